// Perft node counts against reference values, the make/unmake round trip
// along whole perft trees, and the brantock-bench perft command.
#include <gtest/gtest.h>

#include "test_support.h"
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench.h"
#include "front/front.h"
#include "position/position.h"
#include "search/search.h"

namespace {

void setup(const std::vector<std::string>& args) { setup_position(args); }

std::vector<std::string> fen_args(const std::string& fen) {
    std::vector<std::string> args = {"fen"};
    std::size_t start = 0;
    while (start < fen.size()) {
        const std::size_t end = fen.find(' ', start);
        args.push_back(fen.substr(start, end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return args;
}

const char* const KIWIPETE = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
const char* const ENDGAME = "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1";
const char* const PROMOTIONS = "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1";
const char* const PROMOTIONS_MIRRORED = "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1";
const char* const TACTICAL = "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8";
const char* const START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

}  // namespace

// Reference counts. The optimised build runs the deep ones; the sanitizer
// build one ply less (those counts were checked against the deep ones).
TEST(Perft, ReferenceCounts) {
    const struct {
        const char* fen;
        int depth;
        std::uint64_t nodes;
        int shallow_depth;
        std::uint64_t shallow_nodes;
    } cases[] = {
        {START, 5, 4865609, 4, 197281},
        {KIWIPETE, 4, 4085603, 3, 97862},
        {ENDGAME, 5, 674624, 4, 43238},
        {PROMOTIONS, 4, 422333, 3, 9467},
        {PROMOTIONS_MIRRORED, 4, 422333, 3, 9467},
        {TACTICAL, 4, 2103487, 3, 62379},
    };
    for (const auto& c : cases) {
        setup(fen_args(c.fen));
#ifdef NDEBUG
        EXPECT_EQ(perft_nodes(c.depth), c.nodes) << c.fen;
#else
        EXPECT_EQ(perft_nodes(c.shallow_depth), c.shallow_nodes) << c.fen;
#endif
        EXPECT_EQ(pos.ply, 1);
        EXPECT_EQ(pos.rep_stack_count, 1);
    }
}

// Positions reached by game moves carry en-passant markers on the board
// (the generator then lists the capture twice); their counts must equal
// those of the same position loaded from FEN, which has no marker.
TEST(Perft, GameMovePositionsMatchTheirFen) {
    const struct {
        std::vector<std::string> moves;
        const char* fen;
    } cases[] = {
        {{"startpos", "moves", "e2e4", "d7d5", "e4e5", "f7f5"},
         "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3"},
        {{"startpos", "moves", "a2a3", "d7d5", "a3a4", "d5d4", "e2e4"},
         "rnbqkbnr/ppp1pppp/8/8/P2pP3/8/1PPP1PPP/RNBQKBNR b KQkq e3 0 3"},
        {{"startpos", "moves", "e2e4", "e7e5", "g1f3", "b8c6", "f1c4", "g8f6", "e1g1"},
         "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQ1RK1 b kq - 5 4"},
    };
    for (const auto& c : cases) {
        setup(fen_args(c.fen));
        const std::uint64_t expected = perft_nodes(3);
        setup(c.moves);
        EXPECT_EQ(perft_nodes(3), expected) << c.fen;
    }
}

namespace {

// Walks the pseudo-legal tree (legal moves are entered) checking, after
// every make and ply increase, the incremental hash against a full
// computation and the predicted key of ordinary moves, out of check the
// legality shortcut against the full test, and, after every unmake, the
// restored state. Counts failures.
void walk(int depth, int& failures, std::string& first_failure, std::string line) {
    const PositionSnapshot node = take_snapshot();
    const bool node_in_check = in_check() != 0;
    Move list[MAX_MOVES];
    int count = 0;
    generate_moves(list, &count);
    for (int i = 0; i < count && failures < 10; ++i) {
        char text[MOVE_TEXT_SIZE];
        move_text(list[i], text);
        const std::string here = line + " " + text;
        const std::uint32_t predicted = key_after(list[i]);
        make_move(list, i);
        // The early bucket load aims at the right bucket for every move but
        // castling, en passant and moves that change castling rights.
        const bool ordinary = list[i].castling == CASTLE_NONE && list[i].en_passant == 0 &&
                              !pos.castle_state[WHITE][pos.ply].rights_changed && !pos.castle_state[BLACK][pos.ply].rights_changed;
        if (ordinary && predicted != pos.hash_key) {
            if (failures++ == 0) first_failure = "key_after for" + here;
        }
        const int legal = legal_after_make(list, i);
        if (!node_in_check && legal_after_make_not_in_check(list, i) != legal) {
            if (failures++ == 0) first_failure = "legality shortcut after" + here;
        }
        ++pos.ply;
        const KeyPair h = compute_hash();
        if (h.lock != pos.hash_lock || h.key != pos.hash_key) {
            if (failures++ == 0) first_failure = "hash after" + here;
        }
        if (pos.pawn_key != compute_pawn_key()) {
            if (failures++ == 0) first_failure = "pawn_key after" + here;
        }
        std::array<int, CODE_COUNT> census{};
        for (int s = FIRST_SQUARE; s <= LAST_SQUARE; ++s)
            if (pos.board[s] <= LAST_PIECE_CODE) ++census[pos.board[s]];
        if (!std::equal(census.begin(), census.end(), pos.piece_census)) {
            if (failures++ == 0) first_failure = "piece_census after" + here;
        }
        if (!position_is_ok()) {
            if (failures++ == 0) first_failure = "position after" + here;
        }
        // The line movers: each colour's rooks and queens, bishops and queens.
        std::uint64_t movers[2][2] = {};
        for (int s = FIRST_SQUARE; s <= LAST_SQUARE; ++s) {
            const int code = pos.board[s];
            if (code > LAST_PIECE_CODE) continue;
            const int kind = code >> 2;
            if (kind == ROOK || kind == QUEEN) movers[code & 3][LINES_STRAIGHT] |= square_bit(s);
            if (kind == BISHOP || kind == QUEEN) movers[code & 3][LINES_DIAGONAL] |= square_bit(s);
        }
        if (std::memcmp(movers, pos.line_movers, sizeof movers) != 0) {
            if (failures++ == 0) first_failure = "line_movers after" + here;
        }
        if (legal && depth > 1) {
            int reps = 0;
            rep_push(pos.hash_lock, pos.hash_key, &reps);
            walk(depth - 1, failures, first_failure, here);
            rep_pop();
        }
        --pos.ply;
        unmake_move(list, i);
        // Only markers may differ, as a make clears the previous move's marker
        // (a move onto the marker square restores it: its `captured` is the marker).
        const std::string d = snapshot_differences(node, take_snapshot(), MARKERS_MAY_CLEAR);
        if (!d.empty() && failures++ == 0) first_failure = "unmake of" + here + ":" + d;
    }
}

}  // namespace

TEST(Perft, MakeUnmakeRoundTripAlongTrees) {
    const std::vector<std::vector<std::string>> positions = {
        {"startpos"},
        fen_args(KIWIPETE),
        fen_args(ENDGAME),
        fen_args(PROMOTIONS_MIRRORED),
        fen_args(TACTICAL),
        // Markers on the board, both colours, and a castled king.
        {"startpos", "moves", "e2e4", "d7d5", "e4e5", "f7f5"},
        {"startpos", "moves", "a2a3", "d7d5", "a3a4", "d5d4", "e2e4"},
        {"fen", "r3k2r/1P4P1/8/2pP4/8/8/1p4p1/R3K2R", "w", "KQkq", "c6", "0", "1"},
        // The pawn taken en passant shields the king from a bishop.
        {"fen", "4k3/4b3/8/2pP4/8/K7/8/8", "w", "-", "c6", "0", "1"},
    };
    for (const auto& args : positions) {
        setup(args);
        int failures = 0;
        std::string first;
        walk(3, failures, first, "");
        EXPECT_EQ(failures, 0) << args.back() << ": " << first;
    }
}

TEST(Perft, BenchCommandDividesAndRejectsBadArguments) {
    std::string out;
    ASSERT_EQ(run_bench("perft 1", out, STDOUT_ONLY), 0);
    EXPECT_NE(out.find("b1a3: 1\nb1c3: 1\n"), std::string::npos) << out;
    EXPECT_NE(out.find("h2h4: 1\nNodes searched: 20\n"), std::string::npos) << out;

    // The en-passant capture listed twice counts once.
    ASSERT_EQ(run_bench("perft 2 startpos moves e2e4 d7d5 e4e5 f7f5", out, STDOUT_ONLY), 0);
    EXPECT_NE(out.find("e5f6: 29\n"), std::string::npos) << out;
    ASSERT_EQ(run_bench("perft 1 fen 8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", out, STDOUT_ONLY), 0);
    EXPECT_NE(out.find("Nodes searched: 14\n"), std::string::npos) << out;

    for (const char* bad : {"perft", "perft 0", "perft x", "perft 3x", "perft 1 moves e2e5",
                            "perft 1 fen 8/8/8 w - - 0 1", "perft 1 fen 8/8", "perft 1 startpos extra"})
        EXPECT_EQ(run_bench(bad, out, STDOUT_ONLY), 1) << bad;
}
