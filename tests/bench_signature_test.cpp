// The bench tool's search: the node-count signature must not depend on what
// ran before it in the process, and the EPD reader's move notation.
//
// The tool's sources are compiled into the tests (they are not part of the
// engine library), so that the very bench the tool runs is run here.
#include <gtest/gtest.h>

#include "hash/hash.h"
#include "search/search.h"
#include "test_support.h"

namespace {

class BenchTool : public EngineTest {};

// The search's signature: the node count of "brantock-bench bench". A change
// to the search that changes it must change this number on purpose.
TEST_F(BenchTool, SignatureIsRecorded) { EXPECT_EQ(bench_run(BENCH_ITERATIONS, false), 15516097); }

// The program as this build compiled it (its optimisation flags included)
// searches the very same nodes: the benchmark command's own output, checked by
// its node count and never by a time. Under the sanitizers the in-process
// check above stands for it.
TEST(BenchCommand, SearchesTheSignatureNodes) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the optimised build runs the whole bench";
#endif
    std::string out;
    ASSERT_EQ(run_bench("bench", out, STDOUT_ONLY), 0) << out;
    EXPECT_NE(out.find("\nNodes searched: 15516097\nNodes/second: "), std::string::npos) << out;
}

TEST_F(BenchTool, SignatureIsTheSameOnEveryRun) {
    const long long first = bench_run(3, false);
    // Leave different state behind: another search, a different generation.
    ASSERT_TRUE(setup_from_text("fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"));
    post_enabled = 0;
    bench_search_iterations(4, nullptr);
    post_enabled = 1;
    advance_hash_age();
    const long long second = bench_run(3, false);
    EXPECT_GT(first, 1000);
    EXPECT_EQ(first, second);
}

// The pawn-structure cache changes no evaluation, so the bench searches the
// very same trees with and without it.
TEST_F(BenchTool, PawnCacheLeavesTheSearchUnchanged) {
    pawn_cache_enabled = false;
    const long long without = bench_run(4, false);
    pawn_cache_enabled = true;
    const long long with = bench_run(4, false);
    EXPECT_EQ(with, without);
}

TEST_F(BenchTool, FixedIterationsStopAtAMate) {
    ASSERT_TRUE(setup_from_text("fen 6k1/pp4p1/2p5/2bp4/8/P5Pb/1P3rrP/2BRRN1K b - - 0 1"));
    reset_table_and_counters();
    static int last = 0;
    Move m = bench_search_iterations(8, [](int n) { last = n; });
    EXPECT_EQ(text_of(m), "g2g1");
    EXPECT_EQ(last, 2) << "a mate score ends the iterations";
}

TEST_F(BenchTool, StandardNotationOfLegalMoves) {
    struct Case {
        const char* position;
        const char* move;  // coordinate text
        const char* san;
    };
    const Case cases[] = {
        {"startpos", "g1f3", "Nf3"},
        {"startpos", "e2e4", "e4"},
        {"startpos moves e2e4 d7d5", "e4d5", "exd5"},
        {"startpos moves e2e4 g8f6 e4e5 d7d5", "e5d6", "exd6"},                 // en passant
        {"fen 3r4/2P3k1/8/8/8/8/5K2/8 w - - 0 1", "c7d8q", "cxd8=Q"},
        {"fen 3r4/2P3k1/8/8/8/8/5K2/8 w - - 0 1", "c7c8n", "c8=N"},
        {"fen 4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", "e1g1", "O-O"},
        {"fen 4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", "e1c1", "O-O-O"},
        {"fen 4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", "a1a8", "Ra8+"},
        {"fen 6k1/5ppp/8/8/8/8/8/4R1K1 w - - 0 1", "e1e8", "Re8#"},
        {"fen 4k3/8/8/8/8/2N3N1/8/4K3 w - - 0 1", "c3e4", "Nce4"},              // file tells
        {"fen 4k3/8/8/R7/8/8/8/R3K3 w - - 0 1", "a1a3", "R1a3"},                // rank tells
        {"fen 6k1/8/8/8/Q6Q/8/8/Q3K3 w - - 0 1", "a4d4", "Qa4d4"},              // only both tell
        {"fen 4k3/8/8/8/8/8/3N4/4K1N1 w - - 0 1", "g1f3", "Ngf3"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(setup_from_text(c.position)) << c.position;
        const LegalMoves legal = legal_moves();
        std::string san;
        for (int i = 0; i < legal.count; ++i)
            if (text_of(legal.moves[i]) == c.move) san = san_of(legal.moves[i], legal);
        EXPECT_EQ(san, c.san) << c.position << " " << c.move;
        // And read back: the text names that move and no other.
        Move back{};
        EXPECT_TRUE(move_of_san(c.san, legal, &back)) << c.san;
        EXPECT_EQ(text_of(back), c.move) << c.san;
        EXPECT_EQ(pos.ply, 1);
    }
    // Text that names two moves, or none, names no move.
    ASSERT_TRUE(setup_from_text("fen 4k3/8/8/8/8/2N3N1/8/4K3 w - - 0 1"));
    Move m{};
    EXPECT_FALSE(move_of_san("Ne4", legal_moves(), &m));
    EXPECT_FALSE(move_of_san("Nd4", legal_moves(), &m));
    EXPECT_FALSE(move_of_san("e4", legal_moves(), &m));
    // More of the origin than needed, or coordinates, name the one move.
    const struct {
        const char* position;
        const char* text;
        const char* move;  // "" for none
    } lenient[] = {
        {"startpos", "Ng1f3", "g1f3"},     {"startpos", "Ngf3", "g1f3"},   {"startpos", "N1f3", "g1f3"},
        {"startpos", "e2-e4", "e2e4"},     {"startpos", "e2e4", "e2e4"},   {"startpos", "Nbf3", ""},
        {"startpos", "Bf1c4", ""},         {"startpos", "Kg1", ""},
        {"fen 3r4/2P3k1/8/8/8/8/5K2/8 w - - 0 1", "c7xd8=Q", "c7d8q"},
        {"fen 3r4/2P3k1/8/8/8/8/5K2/8 w - - 0 1", "c7c8N", "c7c8n"},
        {"fen 4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", "Ke1g1", ""},
    };
    for (const auto& c : lenient) {
        ASSERT_TRUE(setup_from_text(c.position));
        Move found{};
        const bool named = move_of_san(c.text, legal_moves(), &found);
        EXPECT_EQ(named ? text_of(found) : "", c.move) << c.position << ": " << c.text;
    }
}

TEST_F(BenchTool, EpdNotationIsComparedLeniently) {
    EXPECT_EQ(san_key("Nxe5+"), san_key("Ne5"));
    EXPECT_EQ(san_key("0-0"), san_key("O-O"));
    EXPECT_NE(san_key("O-O"), san_key("O-O-O"));
    EXPECT_EQ(san_key("e8=Q#"), san_key("e8Q"));
    EXPECT_EQ(san_key("e8q"), san_key("e8=Q"));
    EXPECT_NE(san_key("e8=Q"), san_key("e8=N"));
    EXPECT_EQ(san_key("Qd5!?"), san_key("Qd5"));

    EpdRecord rec;
    ASSERT_TRUE(parse_epd("1k1r4/pp1b1R2/3q2pp/4p3/2B5/4Q3/PPP2B2/2K5 b - - bm Qd1+ Qd2; am Qxf7; id \"BK.01; x\";",
                          rec));
    EXPECT_EQ(rec.fen, "1k1r4/pp1b1R2/3q2pp/4p3/2B5/4Q3/PPP2B2/2K5 b - - 0 1");
    EXPECT_EQ(rec.best, (std::vector<std::string>{"Qd1+", "Qd2"}));
    EXPECT_EQ(rec.avoid, (std::vector<std::string>{"Qxf7"}));
    EXPECT_EQ(rec.id, "BK.01; x");
    EXPECT_FALSE(parse_epd("\n", rec));
}

}  // namespace
