// Search behaviour: root game-end recognition, extensions, draws inside the
// tree, quiescence, the deep-ply guard and known mates.
#include <gtest/gtest.h>

#include "test_support.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench.h"
#include "eval/eval.h"
#include "front/front.h"
#include "hash/hash.h"
#include "search/internal.h"

namespace {

void setup(const std::string& text) { setup_position(text); }

class Search : public EngineTest {
   protected:
    void SetUp() override {
        reset_search_state();
        ss.time_budget = 1.0e9;
    }
    void TearDown() override { post_enabled = 1; }

    // Iterations 1..n as the driver runs them without a clock, stopping after
    // a game end or a mate score; returns the move the driver would play.
    static Move iterate(int n) {
        SearchLimits limits;
        limits.max_iteration = n;
        return run_search(limits, now_ms());
    }
    // The node searched directly at the root ply, after the per-search set-up.
    static int node(int alpha, int beta, int depth) {
        prepare_search();
        ss.iteration = 1;
        pos.ply = 1;
        return alpha_beta(alpha, beta, depth, 1);
    }
};

TEST_F(Search, MateInOneIsFoundAtIterationOneAndEndsTheGame) {
    struct Case {
        const char* position;
        const char* move;
        int result;
    };
    const Case cases[] = {
        {"fen 6k1/5ppp/8/8/8/8/8/4R1K1 w - - 0 1", "e1e8", RESULT_WHITE_WINS},
        {"fen 4r1k1/8/8/8/8/8/5PPP/6K1 b - - 0 1", "e8e1", RESULT_BLACK_WINS},
    };
    for (const Case& c : cases) {
        setup(c.position);
        prepare_search();
        ss.iteration = 1;
        Move m = search_iteration(1);
        EXPECT_EQ(text_of(m), c.move) << c.position;
        EXPECT_EQ(ss.best_score, MATE_SCORE - 2) << c.position;
        EXPECT_EQ(game_result, c.result) << c.position;
        EXPECT_EQ(pos.ply, 1);
    }
}

TEST_F(Search, RootWithoutLegalMovesGivesTheEmptyMoveAndTheResult) {
    struct Case {
        const char* position;
        int result;
    };
    const Case cases[] = {
        {"fen rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3", RESULT_BLACK_WINS},  // white mated
        {"fen r1bqkb1r/pppp1Qpp/2n2n2/4p3/2B1P3/8/PPPP1PPP/RNB1K1NR b KQkq - 0 4", RESULT_WHITE_WINS},
        {"fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", RESULT_STALEMATE},
        {"fen 8/8/8/8/8/5k2/5p2/5K2 w - - 0 1", RESULT_STALEMATE},
    };
    for (const Case& c : cases) {
        setup(c.position);
        Move m = iterate(5);
        EXPECT_EQ(m.from, 0) << c.position;
        EXPECT_EQ(m.to, 0) << c.position;
        EXPECT_EQ(game_result, c.result) << c.position;
        EXPECT_EQ(ss.iteration, 1) << "the game end stops the search at once";
        EXPECT_EQ(ss.node_count, 0);
        // The root stores its result, 0 with no move.
        int score = 1;
        std::uint32_t move = 1;
        EXPECT_EQ(probe_hash(pos.hash_lock, pos.hash_key, 0, 0, 0, &score, &move), EXACT);
        EXPECT_EQ(score, 0);
        EXPECT_EQ(move, 0u);
    }
}

TEST_F(Search, RootInCheckSearchesHalfAPlyDeeper) {
    // The root stores its result at the depth it searched.
    struct Case {
        const char* position;
        int depth;
    };
    const Case cases[] = {
        {"fen rnbqk1nr/pppp1ppp/8/4p3/1b1PP3/8/PPP2PPP/RNBQKBNR w KQkq - 1 3", 7},  // in check
        {"fen rnbqk1nr/pppp1ppp/8/2b1p3/4P3/3P4/PPP2PPP/RNBQKBNR w KQkq - 1 3", 6},
    };
    for (const Case& c : cases) {
        setup(c.position);
        iterate(3);
        ASSERT_EQ(ss.iteration, 4);
        int score = 0;
        std::uint32_t move = 0;
        EXPECT_EQ(probe_hash(pos.hash_lock, pos.hash_key, 0, 0, c.depth, &score, &move) != HASH_MISS, true)
            << c.position;
        EXPECT_EQ(probe_hash(pos.hash_lock, pos.hash_key, 0, 0, c.depth + 1, &score, &move), HASH_MISS) << c.position;
    }
}

// node() enters the game's current position as a child node would, so its
// own push is one more occurrence of a position already on the line.
TEST_F(Search, ThirdOccurrenceOnTheLineIsADraw) {
    // White is a queen up. After the shuffle the position stands on the game
    // line twice; the node's push is its third occurrence: 0, whatever the window.
    const std::string base = "fen 6k1/8/8/8/8/8/8/1Q4K1 w - - 0 1";
    setup(base + " moves g1h1 g8h8 h1g1 h8g8");
    const int stack_before = pos.rep_stack_count;
    const int tree_before = pos.rep_tree_count;
    EXPECT_EQ(node(-INFINITE_SCORE, INFINITE_SCORE, 4), 0);
    EXPECT_EQ(node(500, INFINITE_SCORE, 4), 0);
    EXPECT_EQ(pos.rep_stack_count, stack_before) << "the node pops what it pushed";
    EXPECT_EQ(pos.rep_tree_count, tree_before);
}

TEST_F(Search, SecondOccurrenceIsADrawOnlyBelowZeroBeta) {
    // The position is on the line once; the node's push is the second occurrence.
    const std::string base = "fen 6k1/8/8/8/8/8/8/1Q4K1 w - - 0 1";
    for (const std::string& moves : {std::string(), std::string(" moves g1h1 g8h8")}) {
        setup(base + moves);
        EXPECT_GT(node(-INFINITE_SCORE, INFINITE_SCORE, 4), 500) << moves;
        EXPECT_EQ(node(-INFINITE_SCORE, -1, 4), 0) << "0 fails high at once" << moves;
        EXPECT_GT(node(-INFINITE_SCORE, 0, 4), 500) << "beta 0 is not below 0: searched" << moves;
    }
    // Black, a queen down, is pleased with a draw by the second occurrence.
    setup("fen 6k1/8/8/8/8/8/8/1Q4K1 b - - 0 1");
    EXPECT_EQ(node(-INFINITE_SCORE, -1, 4), 0);
    EXPECT_LT(node(-INFINITE_SCORE, INFINITE_SCORE, 4), -500);
}

TEST_F(Search, FiftyMoveCounterAbove100DrawsAfterTheMoveLoop) {
    // White to move, a rook up; depth 2 leaves the children to quiescence.
    struct Case {
        const char* position;
        int fifty;
        bool draw;
    };
    const Case cases[] = {
        {"fen 4k3/8/8/8/8/8/8/4K2R w - - 0 1", 100, false},
        {"fen 4k3/8/8/8/8/8/8/4K2R w - - 0 1", 101, true},
        {"fen 4k3/8/8/8/8/8/8/4K2R w - - 0 1", 150, true},
    };
    for (const Case& c : cases) {
        setup(c.position);
        clear_hash();  // a stored result would cut the node off before the counter is seen
        pos.fifty_count = c.fifty;
        const int s = node(-INFINITE_SCORE, INFINITE_SCORE, 2);
        if (c.draw) {
            EXPECT_EQ(s, 0) << c.fifty;
        } else {
            EXPECT_GT(s, 300) << c.fifty;
        }
        EXPECT_EQ(pos.fifty_count, c.fifty);
    }
    // A mated node returns its mate score first.
    setup("fen 6k1/5ppp/8/8/8/8/8/4R1K1 w - - 0 1 moves e1e8");
    pos.fifty_count = 120;
    prepare_search();
    ss.iteration = 1;
    for (int i = 1; i <= 2; ++i) {  // the node at ply 3 reads index 2
        pos.castle_state[WHITE][i] = pos.castle_state[WHITE][0];
        pos.castle_state[BLACK][i] = pos.castle_state[BLACK][0];
        pos.ep_square[i] = 0;
    }
    pos.ply = 3;
    EXPECT_EQ(alpha_beta(-INFINITE_SCORE, INFINITE_SCORE, 4, 1), 3 - MATE_SCORE);
}

TEST_F(Search, NodeWithoutLegalMovesScoresMateOrStalemate) {
    setup("fen 6k1/5ppp/8/8/8/8/8/4R1K1 w - - 0 1 moves e1e8");  // black mated
    EXPECT_EQ(node(-INFINITE_SCORE, INFINITE_SCORE, 2), 1 - MATE_SCORE);
    setup("fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1");  // black stalemated
    EXPECT_EQ(node(-INFINITE_SCORE, INFINITE_SCORE, 2), 0);
}

TEST_F(Search, QuiescenceStandsPatOrResolvesCaptures) {
    prepare_search();
    // Nothing to capture: the stand-pat score, even below alpha.
    setup("fen 4k3/8/8/8/8/8/8/4K2R w - - 0 1");
    set_eval_phase();
    const int e = evaluate(-INFINITE_SCORE, INFINITE_SCORE);
    pos.ply = 1;
    EXPECT_EQ(quiesce(-INFINITE_SCORE, INFINITE_SCORE, QUIESCE_DEPTH), e);
    set_eval_phase();
    const int below = evaluate(e + 10, e + 1000);
    set_eval_phase();
    EXPECT_EQ(quiesce(e + 10, e + 1000, QUIESCE_DEPTH), below) << "the stand pat, though not above alpha";
    EXPECT_EQ(quiesce(0, 77, 0), 77) << "depth exhausted returns beta";

    // A stand-pat score at or above beta returns before any capture is tried.
    setup("fen 4k3/8/8/3p4/8/8/8/3QK3 w - - 0 1");
    set_eval_phase();
    ss.node_count = 0;
    const int e2 = evaluate(-INFINITE_SCORE, INFINITE_SCORE);
    EXPECT_GE(quiesce(-INFINITE_SCORE, e2 - 50, QUIESCE_DEPTH), e2 - 50);
    EXPECT_EQ(ss.node_count, 0);

    // A queen taking an undefended pawn is tried; a defended one is not
    // (the exchange loses material).
    struct Case {
        const char* position;
        bool tried;
    };
    const Case cases[] = {
        {"fen 4k3/8/8/3p4/8/8/8/3QK3 w - - 0 1", true},
        {"fen 4k3/8/4p3/3p4/8/8/8/3QK3 w - - 0 1", false},
        {"fen 4k3/8/4p3/3p4/4P3/8/8/3QK3 w - - 0 1", true},  // the pawn takes first
    };
    for (const Case& c : cases) {
        setup(c.position);
        set_eval_phase();
        ss.qnode_count = 0;
        pos.ply = 1;
        quiesce(-INFINITE_SCORE, INFINITE_SCORE, QUIESCE_DEPTH);
        EXPECT_EQ(ss.qnode_count > 0, c.tried) << c.position;
        EXPECT_EQ(pos.captures_only, 0);
        EXPECT_EQ(pos.ply, 1);
    }

    // Only illegal captures (the knight is pinned): the stand-pat score.
    setup("fen 4r1k1/8/8/8/3p4/8/4N3/4K3 w - - 0 1");
    set_eval_phase();
    pos.ply = 1;
    ss.qnode_count = 0;
    const int e3 = evaluate(-INFINITE_SCORE, INFINITE_SCORE);
    EXPECT_EQ(quiesce(-INFINITE_SCORE, INFINITE_SCORE, QUIESCE_DEPTH), e3);
    EXPECT_EQ(ss.qnode_count, 0);
}

TEST_F(Search, QuiescenceMarginDropsCapturesThatCannotReachAlpha) {
    // The margin is alpha - stand pat - 150; a capture whose victim (plus
    // promotion) is worth less is not tried. A wide lazy margin keeps the
    // evaluation exact, so that the stand-pat score is known.
    struct Case {
        const char* position;  // the queen can take one undefended man on d5
        int behind;            // alpha above the stand-pat score
        bool tried;
    };
    const Case cases[] = {
        {"fen 4k3/8/8/3p4/8/8/8/3QK3 w - - 0 1", 200, true},   // margin 50: a pawn is enough
        {"fen 4k3/8/8/3p4/8/8/8/3QK3 w - - 0 1", 251, false},  // margin 101
        {"fen 4k3/8/8/3b4/8/8/8/3QK3 w - - 0 1", 500, false},  // margin 350: a bishop is not
        {"fen 4k3/8/8/3r4/8/8/8/3QK3 w - - 0 1", 500, true},   // a rook is
    };
    for (const Case& c : cases) {
        setup(c.position);
        set_eval_phase();
        ev.lazy_margin = INFINITE_SCORE;
        const int e = evaluate(-INFINITE_SCORE, INFINITE_SCORE);
        ss.qnode_count = 0;
        pos.ply = 1;
        const int alpha = e + c.behind;
        const int s = quiesce(alpha, alpha + 1000, QUIESCE_DEPTH);
        EXPECT_EQ(ss.qnode_count > 0, c.tried) << c.position << " " << c.behind;
        if (!c.tried) {
            EXPECT_EQ(s, e) << "nothing tried: the stand-pat score";
        }
    }
}

TEST_F(Search, NodesNearThePlyLimitStayInsideTheTables) {
    // A node at the deepest ply takes its static score; one just above it
    // searches its moves with children that do. Run under the address
    // sanitizer this shows that nothing is written past MAX_PLY.
    setup("fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
    prepare_search();
    ss.iteration = 1;
    for (int p = MAX_PLY - 3; p < MAX_PLY; ++p) {
        pos.castle_state[WHITE][p - 1] = pos.castle_state[WHITE][0];
        pos.castle_state[BLACK][p - 1] = pos.castle_state[BLACK][0];
        pos.ep_square[p - 1] = 0;
        pos.ply = p;
        const int s = alpha_beta(-INFINITE_SCORE, INFINITE_SCORE, 8, 1);
        EXPECT_EQ(pos.ply, p);
        EXPECT_GT(s, -MATE_BOUND);
        EXPECT_LT(s, MATE_BOUND);
        EXPECT_LE(ss.pv_length[p], MAX_PLY);
        pos.ply = p;
        quiesce(-INFINITE_SCORE, INFINITE_SCORE, QUIESCE_DEPTH);
        EXPECT_EQ(pos.ply, p);
    }
    pos.ply = MAX_PLY - 1;
    EXPECT_EQ(alpha_beta(-INFINITE_SCORE, INFINITE_SCORE, 8, 1), evaluate(-INFINITE_SCORE, INFINITE_SCORE));
    pos.ply = 1;
}

TEST_F(Search, HistoryBonusNeverReadsPastItsTable) {
    EXPECT_EQ(history_bonus_for(2), 1);
    EXPECT_EQ(history_bonus_for(20), 512);
    EXPECT_EQ(history_bonus_for(23), 0);
    EXPECT_EQ(history_bonus_for(24), history_bonus[HISTORY_BONUS_SIZE - 1]);
    EXPECT_EQ(history_bonus_for(61), history_bonus[HISTORY_BONUS_SIZE - 1]);
}

TEST_F(Search, KnownMatesAreFoundWithinFourIterations) {
    // Mates in two and three from published problem collections.
    struct Case {
        const char* fen;
        const char* first_move;
        int score;
    };
    const Case cases[] = {
        // Legall-style: 1.Nf6+ gxf6 2.Bxf7#.
        {"r2qkb1r/pp2nppp/3p4/2pNN1B1/2BnP3/3P4/PPP2PPP/R2bK2R w KQkq - 1 1", "d5f6", MATE_SCORE - 4},
        // Morphy: 1.Ra6 bxa6 2.b7#.
        {"kbK5/pp6/1P6/8/8/8/8/R7 w - - 0 1", "a1a6", MATE_SCORE - 4},
        // 1.Qd5+ Ka6 2.cxb8=N#.
        {"1rb4r/pkPp3p/1b1P3n/1Q6/N3Pp2/8/P1P3PP/7K w - - 1 1", "b5d5", MATE_SCORE - 4},
        // 1...Rg1+ 2.Kxg1 Rf1#.
        {"6k1/pp4p1/2p5/2bp4/8/P5Pb/1P3rrP/2BRRN1K b - - 0 1", "g2g1", MATE_SCORE - 4},
        // 1...Bc5+ 2.Kxc5 Qb6+ 3.Kd5 Qd6#.
        {"r1b1kb1r/pppp1ppp/5q2/4n3/3KP3/2N3PN/PPP4P/R1BQ1B1R b kq - 0 1", "f8c5", MATE_SCORE - 6},
        // 1...Qg6+ 2.Kg4 Qf5+ 3.Kh5 Qh3#.
        {"2r3k1/p4p2/3Rp2p/1p2P1pK/8/1P4P1/P3Q2P/1q6 b - - 0 1", "b1g6", MATE_SCORE - 6},
    };
    for (const Case& c : cases) {
        setup(std::string("fen ") + c.fen);
        Move m = iterate(4);
        EXPECT_EQ(text_of(m), c.first_move) << c.fen;
        EXPECT_EQ(ss.best_score, c.score) << c.fen;
        EXPECT_EQ(game_result, RESULT_NONE) << "a mate in more than one is no game end";
    }
}

}  // namespace
