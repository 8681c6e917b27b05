// Board set-up, FEN loading, move generation order, make/unmake details,
// castling rights, hashing and attack tests.
#include <gtest/gtest.h>

#include "test_support.h"

#include <string>
#include <vector>

#include "bench.h"
#include "front/front.h"
#include "position/position.h"
#include "search/internal.h"

namespace {

// Besides being a game start, this is the known state that the rejection test loads first and
// expects to find untouched after a bad FEN.
constexpr const char* START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Takes the words of a position command, e.g. {"startpos", "moves", "e2e4"}. Listed moves are
// really played, so the board ends up with en passant markers and touch counts that a plain FEN
// load does not leave behind.
void setup(const std::vector<std::string>& args) { setup_position(args); }

// ASSERT_TRUE needs a void function and returns from this helper alone, so the calling test runs
// on after a failed load.
void setup_fen(const char* fen) {
    // Must come before load_fen, because the loaded position is given a hash and that needs the
    // key tables.
    init_tables_once();
    // captures_only is global and would stay 1 if an earlier test stopped on a failed ASSERT
    // before its reset.
    pos.captures_only = 0;
    ASSERT_TRUE(load_fen(fen)) << fen;
}

// Returns a copy in generator order that the caller owns. make_move writes into the entry it plays
// (captured_index), so the same vector must be kept until the matching unmake_move.
std::vector<Move> generate() {
    Move list[MAX_MOVES];
    int count = 0;
    generate_moves(list, &count);
    return std::vector<Move>(list, list + count);
}

// The moves of the list that start on `from`, as texts with their
// captured / en_passant fields, e.g. "e5d6:32:1".
std::vector<std::string> moves_from(const std::vector<Move>& list, int from) {
    // Keeps generator order, so comparing the result also checks the order of the moves and shows
    // duplicates.
    std::vector<std::string> out;
    for (const Move& m : list)
        if (m.from == from)
            out.push_back(text_of(m) + ":" + std::to_string(m.captured) + ":" + std::to_string(m.en_passant));
    return out;
}

// Index of the first move of `list` with this text, -1 if none.
int find_move(std::vector<Move>& list, const std::string& text) {
    // With duplicates the earlier entry wins: while an en passant marker stands, "e5d6" finds the
    // marker capture and not the ep_square one. The callers that index with the result mostly
    // assert it is not -1 first.
    for (std::size_t i = 0; i < list.size(); ++i)
        if (text_of(list[i]) == text) return static_cast<int>(i);
    return -1;
}

// Turns "e3" into make_square(4, 2), file and rank both counted from 0. There is no range check,
// so the name must be a lower-case file letter followed by a rank digit.
constexpr int sq(const char* name) { return make_square(name[0] - 'a', name[1] - '1'); }

}  // namespace

// Slots are numbered from 1 in ascending square order: ranks 1 and 2 fill 1 to 16, so a2 is slot 9
// and a7 is slot 17. Slot 0 holds no piece, which lets a piece_index of 0 mean "nothing here".
TEST(Board, BuildPieceListOfInitialPosition) {
    setup_fen(START);
    EXPECT_EQ(pos.piece_count, 32);
    EXPECT_EQ(pos.piece_squares[1], A1);
    EXPECT_EQ(pos.piece_squares[5], E1);
    EXPECT_EQ(pos.piece_squares[9], sq("a2"));
    EXPECT_EQ(pos.piece_squares[17], sq("a7"));
    EXPECT_EQ(pos.piece_squares[32], H8);
    for (int k = 2; k <= 32; ++k) EXPECT_LT(pos.piece_squares[k - 1], pos.piece_squares[k]);
    // Runs over the whole array, border squares included, so those must have index 0 as well.
    for (int s = 0; s < BOARD_SIZE; ++s) {
        if (pos.board[s] <= LAST_PIECE_CODE)
            EXPECT_EQ(pos.piece_squares[pos.piece_index[s]], s);
        else
            EXPECT_EQ(pos.piece_index[s], 0) << s;
    }
}

TEST(LoadFen, SetsTheWholePositionState) {
    setup_fen("r3k2r/8/8/3pP3/8/8/8/R3K2R w Kq d6 7 30");
    EXPECT_EQ(pos.side_to_move, WHITE);
    EXPECT_EQ(pos.white_king_square, E1);
    EXPECT_EQ(pos.black_king_square, E8);
    // Ep square and castling state are stored per ply, one index behind the ply counter: a loaded
    // position has ply 1 and its state at index 0, and the first make_move writes index 1.
    EXPECT_EQ(pos.ep_square[0], sq("d6"));
    // Only ep_square records the right after a load. The marker on the board comes from a double
    // step that was played, so a loaded position lists an en passant capture once instead of
    // twice.
    EXPECT_EQ(pos.board[sq("d6")], EMPTY);  // no marker
    EXPECT_EQ(pos.fifty_count, 7);
    EXPECT_EQ(pos.ply, 1);
    const CastleState w = pos.castle_state[WHITE][0], b = pos.castle_state[BLACK][0];
    EXPECT_EQ(w.kingside_right, 1);
    EXPECT_EQ(w.queenside_right, 0);
    EXPECT_EQ(b.kingside_right, 0);
    EXPECT_EQ(b.queenside_right, 1);
    EXPECT_EQ(w.castled_side, NOT_CASTLED);
    // The flag tells whether the last move altered the rights, and loading is not a move.
    EXPECT_EQ(w.rights_changed, 0);
    // Denied rights show as touched home squares; kings keep 0 while a right remains.
    EXPECT_EQ(pos.touch_count[A1], 1);
    EXPECT_EQ(pos.touch_count[H8], 1);
    EXPECT_EQ(pos.touch_count[H1], 0);
    EXPECT_EQ(pos.touch_count[A8], 0);
    EXPECT_EQ(pos.touch_count[E1], 0);
    EXPECT_EQ(pos.touch_count[E8], 0);
    // The stored hash is kept up to date move by move; compute_hash builds it from scratch, so
    // equality shows that the two agree.
    const KeyPair h = compute_hash();
    EXPECT_EQ(pos.hash_lock, h.lock);
    EXPECT_EQ(pos.hash_key, h.key);
    // The loaded position itself is the first entry of the repetition stack.
    ASSERT_EQ(pos.rep_stack_count, 1);
    EXPECT_EQ(rep_top().lock, pos.hash_lock);
    EXPECT_TRUE(position_is_ok());
}

TEST(LoadFen, NoRightsTouchesKingAndRooksAndCountersMayBeMissing) {
    // With no right left for a side its king square is touched too, unlike in the test above,
    // where one right remained per side. The string has four fields, so the fifty count falls back
    // to 0.
    setup_fen("r3k2r/8/8/8/8/8/8/R3K2R b - -");
    for (int s : {A1, E1, H1, A8, E8, H8}) EXPECT_EQ(pos.touch_count[s], 1) << s;
    EXPECT_EQ(pos.side_to_move, BLACK);
    EXPECT_EQ(pos.fifty_count, 0);
    // A right whose rook is not at home could never be used: dropped.
    setup_fen("4k3/8/8/8/8/8/8/4K2R w KQ - 0 1");
    EXPECT_EQ(pos.castle_state[WHITE][0].kingside_right, 1);
    EXPECT_EQ(pos.castle_state[WHITE][0].queenside_right, 0);
}

// Each string is tried against the same loaded start position. The hash lock serves as a
// fingerprint of the old state and the king on e1 as a direct look at the board, so a loader that
// wrote to pos before finishing its checks would be caught.
TEST(LoadFen, RejectsMalformedAndImpossiblePositionsWithoutChangingAnything) {
    const char* bad[] = {
        "",
        "garbage",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP w KQkq - 0 1",            // seven ranks
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/8 w KQkq - 0 1",  // nine ranks
        "rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",   // nine files
        "rnbqkbnr/ppppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",  // nine files
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPP/RNBQKBNR w KQkq - 0 1",    // seven files
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNX w KQkq - 0 1",   // bad letter
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1",   // bad side
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkx - 0 1",   // bad castling
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e4 0 1",  // ep on wrong rank
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e6 0 1",  // ep without the pawn
        "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e3 0 1",  // ep of the mover
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - -1 1",  // negative count
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 x",  // trailing field
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQQBNR w KQkq - 0 1",   // no white king
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBKKBNR w KQkq - 0 1",   // two white kings
        "P3k3/8/8/8/8/8/8/4K3 w - - 0 1",                             // pawn on rank 8
        "4k3/8/8/8/8/8/8/p3K3 w - - 0 1",                             // pawn on rank 1
        "4k3/pppppppp/p7/8/8/8/8/4K3 w - - 0 1",                      // nine black pawns
        "QQQQkQQQ/QQQQQQQQ/8/8/8/8/8/4K3 w - - 0 1",                  // 16 queens and a king
        "4k2R/8/8/8/8/8/8/4K3 w - - 0 1",                             // black, not to move, in check
    };
    setup_fen(START);
    const std::uint32_t lock = pos.hash_lock;
    // Counts the strings tried, not the successes, since a failed EXPECT_FALSE does not leave the
    // loop.
    int rejected = 0;
    for (const char* fen : bad) {
        EXPECT_FALSE(load_fen(fen)) << fen;
        ++rejected;
        EXPECT_EQ(pos.hash_lock, lock) << fen;
        EXPECT_EQ(pos.board[E1], W_KING) << fen;
    }
    EXPECT_FALSE(load_fen(nullptr));
    // The list has 22 strings and the null pointer is not counted, so this fails if the list
    // shrinks to 20 or fewer.
    EXPECT_GT(rejected, 20);
}

// The order follows the piece list: slot 2 (b1) and slot 7 (g1) come before the pawns in slots 9
// to 16, and a pawn's single step precedes its double step. A change in slot numbering or step
// order shows up here.
TEST(Generate, InitialPositionOrderAndCaptureMode) {
    setup_fen(START);
    std::vector<std::string> texts;
    for (const Move& m : generate()) texts.push_back(text_of(m));
    const std::vector<std::string> expected = {"b1a3", "b1c3", "g1f3", "g1h3", "a2a3", "a2a4", "b2b3",
                                               "b2b4", "c2c3", "c2c4", "d2d3", "d2d4", "e2e3", "e2e4",
                                               "f2f3", "f2f4", "g2g3", "g2g4", "h2h3", "h2h4"};
    EXPECT_EQ(texts, expected);
    // No capture or promotion exists in the initial position, so capture mode must give an empty
    // list.
    pos.captures_only = 1;
    EXPECT_TRUE(generate().empty());
    pos.captures_only = 0;
}

// The promotion field holds a full piece code, type times 4 plus colour: 17 is type 4 for White
// (1) and 16 the same type for Black (0). Captured codes read the same way, 12 being a black rook
// and 13 a white one, while 26 is EMPTY for the straight step.
TEST(Generate, PromotionsQueenRookKnightBishopWithCaptures) {
    struct Case {
        const char* fen;
        int from;
        std::vector<std::string> moves;  // text:captured:promotion
    };
    const Case cases[] = {
        {"3r4/4P3/8/8/8/8/k7/7K w - - 0 1", sq("e7"),
         {"e7e8q:26:17", "e7e8r:26:13", "e7e8n:26:5", "e7e8b:26:21", "e7d8q:12:17", "e7d8r:12:13",
          "e7d8n:12:5", "e7d8b:12:21"}},
        // Black captures towards the a-file first.
        {"7k/8/8/8/8/8/4p3/3R1N1K b - - 0 1", sq("e2"),
         {"e2e1q:26:16", "e2e1r:26:12", "e2e1n:26:4", "e2e1b:26:20", "e2d1q:13:16", "e2d1r:13:12",
          "e2d1n:13:4", "e2d1b:13:20", "e2f1q:5:16", "e2f1r:5:12", "e2f1n:5:4", "e2f1b:5:20"}},
    };
    for (const Case& c : cases) {
        setup_fen(c.fen);
        for (int mode = 0; mode < 2; ++mode) {  // promotions are listed in both modes
            pos.captures_only = mode;
            std::vector<std::string> got;
            // The king moves as well, and its quiet moves vanish in capture mode, so only the
            // pawn's moves are compared.
            for (const Move& m : generate())
                if (m.from == c.from)
                    got.push_back(text_of(m) + ":" + std::to_string(m.captured) + ":" +
                                  std::to_string(m.promotion));
            EXPECT_EQ(got, c.moves) << c.fen << " mode " << mode;
        }
        pos.captures_only = 0;
    }
}

TEST(Generate, EnPassantListedTwiceWhileTheMarkerStands) {
    // White: the marker capture and the ep_square capture, both captured 32.
    setup({"startpos", "moves", "e2e4", "a7a6", "e4e5", "d7d5"});
    EXPECT_EQ(pos.board[sq("d6")], BLACK_EP_MARKER);
    EXPECT_EQ(moves_from(generate(), sq("e5")),
              (std::vector<std::string>{"e5e6:26:0", "e5d6:32:1", "e5d6:32:1"}));
    // Without the marker only the ep_square entry remains.
    setup_fen("rnbqkbnr/1pp1pppp/p7/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 3");
    EXPECT_EQ(moves_from(generate(), sq("e5")), (std::vector<std::string>{"e5e6:26:0", "e5d6:32:1"}));
    // Black: the marker entry carries the white marker's code, the other 32.
    setup({"startpos", "moves", "a2a3", "d7d5", "a3a4", "d5d4", "e2e4"});
    EXPECT_EQ(moves_from(generate(), sq("d4")),
              (std::vector<std::string>{"d4d3:26:0", "d4e3:33:1", "d4e3:32:1"}));
    // The step d4d3 drops out in capture mode, but both en passant entries stay, in the same
    // order.
    pos.captures_only = 1;
    EXPECT_EQ(moves_from(generate(), sq("d4")), (std::vector<std::string>{"d4e3:33:1", "d4e3:32:1"}));
    pos.captures_only = 0;
}


// Makes a move of list picked at random (seed steps a small linear
// congruential generator) that proves legal, ply advanced; the index made,
// or -1 when none of the tries found a legal one.
int make_random_legal_move(std::vector<Move>& list, unsigned& seed) {
    for (std::size_t tries = 0; tries < list.size(); ++tries) {
        seed = seed * 1103515245u + 12345u;
        // The high bits are used because the low bits of such a generator repeat after short
        // periods. With 32-bit unsigned, seed 31 becomes 4144213868, whose upper half is 63235; on
        // the 20 moves of the initial position that picks index 15, f2f4.
        const int i = static_cast<int>((seed >> 16) % list.size());
        make_move(list.data(), i);
        // Ply is advanced before the legality test and put back before the unmake, so make_move
        // and unmake_move see the same ply.
        ++pos.ply;
        if (legal_after_make(list.data(), i) == 1) return i;
        --pos.ply;
        unmake_move(list.data(), i);
    }
    return -1;
}

// Plays random games and, at each position reached, filters the full list with a separate rule and
// expects capture mode to give the same entries in the same order. The filter is written here on
// purpose in terms of the Move fields, so it does not lean on the generator's own mode switch.
TEST(Generate, CaptureModeListsTheCapturesAndPromotionsOfTheFullListInOrder) {
    // What the capture mode keeps of the full list: promotions, captures of
    // pieces, and a pawn's captures of markers (a piece stepping onto a
    // marker is a quiet move).
    auto kept = [](const Move& m) {
        // Reads the board at m.from, so it has to run before a move of the list is made.
        const bool pawn = pos.board[m.from] == W_PAWN || pos.board[m.from] == B_PAWN;
        // EMPTY (26) and the markers (32 and 33) lie above LAST_PIECE_CODE, so the middle test
        // catches real pieces and the last one en passant. A pawn cannot step straight onto a
        // marker, because the pawn that made the double step stands in the way.
        return m.promotion != 0 || m.captured <= LAST_PIECE_CODE || (pawn && m.captured != EMPTY);
    };
    auto texts = [](const std::vector<Move>& list) {
        std::vector<std::string> t;
        for (const Move& m : list) t.push_back(text_of(m) + ":" + std::to_string(m.captured) + ":" + std::to_string(m.en_passant));
        return t;
    };
    const char* fens[] = {
        START,
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
        "rnbqkbnr/1pp1pppp/p7/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 3",
    };
    // The seed is set once and carried through the games, so games from the same position take
    // different paths but the run repeats exactly.
    unsigned seed = 31;
    int compared = 0;
    for (const char* fen : fens) {
        for (int game = 0; game < 6; ++game) {
            setup_fen(fen);
            std::vector<std::vector<Move>> lists;
            std::vector<int> made;
            for (int p = 0; p < 60; ++p) {
                pos.captures_only = 0;
                lists.push_back(generate());
                std::vector<Move> expected;
                for (const Move& m : lists.back())
                    if (kept(m)) expected.push_back(m);
                pos.captures_only = 1;
                ASSERT_EQ(texts(generate()), texts(expected)) << fen << " game " << game << " ply " << p;
                pos.captures_only = 0;
                ++compared;
                // A reference, not a copy: make_move records undo data in the entry, and the
                // unwinding loop below reads it from lists. It is taken after the push_back, which
                // may have moved the stored vectors.
                std::vector<Move>& list = lists.back();
                const int chosen = make_random_legal_move(list, seed);
                if (chosen < 0 || pos.ply >= MAX_PLY - 1) {
                    lists.pop_back();
                    break;
                }
                made.push_back(chosen);
            }
            // Moves are taken back last first, each with ply lowered before unmake_move, the
            // mirror of making and then raising it.
            while (!made.empty()) {
                --pos.ply;
                unmake_move(lists.back().data(), made.back());
                lists.pop_back();
                made.pop_back();
            }
        }
    }
    // At most 5 positions times 6 games times 60 plies, 1800 lists, can be compared. The lower
    // limit catches games that end so early that little is tested.
    EXPECT_GT(compared, 1000);
}

// A blocker on the first square must stop the double step too, since a pawn cannot jump; a blocker
// on the second square leaves the single step.
TEST(Generate, PawnStepsStopAtBlockers) {
    const struct {
        const char* fen;
        std::vector<std::string> moves;
    } cases[] = {
        {"4k3/8/8/8/p7/8/P7/4K3 w - - 0 1", {"a2a3:26:0"}},
        {"4k3/8/8/8/8/p7/P7/4K3 w - - 0 1", {}},
        {"4k3/p7/P7/8/8/8/8/4K3 b - - 0 1", {}},
    };
    for (const auto& c : cases) {
        setup_fen(c.fen);
        const int from = pos.side_to_move == WHITE ? sq("a2") : sq("a7");
        EXPECT_EQ(moves_from(generate(), from), c.moves) << c.fen;
    }
}

// A marker is not a piece, yet the move onto it carries the marker's code in captured. Code that
// asks whether a move takes something must therefore compare with LAST_PIECE_CODE, not with EMPTY.
TEST(Generate, SliderOntoMarkerIsQuiet) {
    // The FEN fields are passed as separate words. Playing e2e4 is what puts the marker on e3, in
    // the path of the rook on a3.
    setup({"fen", "4k3/8/8/8/8/r7/4P3/4K3", "w", "-", "-", "0", "1", "moves", "e2e4"});
    ASSERT_EQ(pos.board[sq("e3")], WHITE_EP_MARKER);
    std::vector<Move> list = generate();
    const int i = find_move(list, "a3e3");
    ASSERT_GE(i, 0);
    EXPECT_EQ(list[i].captured, WHITE_EP_MARKER);
    EXPECT_EQ(list[i].en_passant, 0);
    // Slides on past the marker.
    EXPECT_GE(find_move(list, "a3h3"), 0);
    pos.captures_only = 1;
    list = generate();
    EXPECT_EQ(find_move(list, "a3e3"), -1);
    pos.captures_only = 0;
}

// After the round trips of rook or king the pieces stand as they did at the start, so the board
// cannot show that the right is gone; the touch count of the square does. The generator leaves
// attacked squares to legal_after_make, which keeps listing cheap but means that a listed castling
// may be illegal.
TEST(Generate, CastlingFromBoardAndTouchCounts) {
    const struct {
        std::vector<std::string> args;
        std::vector<int> castlings;  // castling moves of the side to move, in order
    } cases[] = {
        {{"fen", "r3k2r/8/8/8/8/8/8/R3K2R", "w", "KQkq", "-", "0", "1"}, {CASTLE_WK, CASTLE_WQ}},
        {{"fen", "r3k2r/8/8/8/8/8/8/R3K2R", "b", "KQkq", "-", "0", "1"}, {CASTLE_BK, CASTLE_BQ}},
        {{"fen", "r3k2r/8/8/8/8/8/8/R3K2R", "w", "Qkq", "-", "0", "1"}, {CASTLE_WQ}},
        // The rook went away and came back: its square has been touched.
        {{"fen", "r3k2r/8/8/8/8/8/8/R3K2R", "w", "KQkq", "-", "0", "1", "moves", "h1h2", "h8h7", "h2h1",
          "h7h8"},
         {CASTLE_WQ}},
        // The king went away and came back.
        {{"fen", "r3k2r/8/8/8/8/8/8/R3K2R", "w", "KQkq", "-", "0", "1", "moves", "e1d1", "e8d8", "d1e1",
          "d8e8"},
         {}},
        // A piece between king and rook; b1 counts for the queen side.
        {{"fen", "r3k2r/8/8/8/8/8/8/RN2K1NR", "w", "KQkq", "-", "0", "1"}, {}},
        // Attacked squares do not matter to the generator.
        {{"fen", "r3k2r/8/8/8/8/8/5r2/R3K2R", "w", "KQkq", "-", "0", "1"}, {CASTLE_WK, CASTLE_WQ}},
    };
    for (const auto& c : cases) {
        setup(c.args);
        std::vector<Move> list = generate();
        std::vector<int> got;
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i].castling != CASTLE_NONE) {
                got.push_back(list[i].castling);
                // Castling comes right after the king's own steps.
                EXPECT_EQ(list[i].from, pos.side_to_move == WHITE ? E1 : E8);
            }
        EXPECT_EQ(got, c.castlings) << c.args[1];
        pos.captures_only = 1;
        // Castling takes nothing, so capture mode must not list it even when it is available.
        for (const Move& m : generate()) EXPECT_EQ(m.castling, CASTLE_NONE);
        pos.captures_only = 0;
    }
}

TEST(MakeMove, WhiteCastlesKingSide) {
    setup_fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQK2R w KQkq - 0 1");
    std::vector<Move> list = generate();
    const int i = find_move(list, "e1g1");
    ASSERT_GE(i, 0);
    ASSERT_EQ(list[i].castling, CASTLE_WK);
    // A piece keeps its slot while it moves and only the square stored there changes, so the slot
    // is noted first and checked after both make and unmake.
    const int rook_slot = pos.piece_index[H1];
    // Ply is not advanced here, so the new castling state is read at index 1, the current ply.
    make_move(list.data(), i);
    EXPECT_EQ(pos.board[G1], W_KING);
    EXPECT_EQ(pos.board[F1], W_ROOK);
    EXPECT_EQ(pos.board[E1], EMPTY);
    EXPECT_EQ(pos.board[H1], EMPTY);
    EXPECT_EQ(pos.white_king_square, G1);
    EXPECT_EQ(pos.piece_squares[rook_slot], F1);
    // Castling touches the squares left and the squares entered, four in total. Because these are
    // counts and not flags, unmake can lower them to 0 again.
    for (int s : {E1, F1, G1, H1}) EXPECT_EQ(pos.touch_count[s], 1) << s;
    const CastleState& w = pos.castle_state[WHITE][1];
    EXPECT_EQ(w.castled_side, CASTLED_KINGSIDE);
    EXPECT_EQ(w.kingside_right, 0);
    EXPECT_EQ(w.queenside_right, 0);
    EXPECT_EQ(w.rights_changed, 1);
    // The rights_changed flag belongs to one colour; White's castling must leave Black's at 0.
    EXPECT_EQ(pos.castle_state[BLACK][1].rights_changed, 0);
    EXPECT_EQ(legal_after_make(list.data(), i), 1);
    unmake_move(list.data(), i);
    EXPECT_EQ(pos.board[E1], W_KING);
    EXPECT_EQ(pos.board[H1], W_ROOK);
    EXPECT_EQ(pos.piece_squares[rook_slot], H1);
    for (int s : {E1, F1, G1, H1}) EXPECT_EQ(pos.touch_count[s], 0) << s;
}

// A right is lost when its king or rook leaves home and also when the rook is taken there: a1a8
// costs White the queen side because the rook left, and Black the queen side because a8 was
// captured on. The changed flag is set only when a right really goes, so e1e2 with just "kq"
// leaves it 0.
TEST(MakeMove, CastleStateUpdates) {
    // Rights after the move: white K, Q, changed; black K, Q, changed.
    const struct {
        const char* fen;
        const char* move;
        int w[3];
        int b[3];
    } cases[] = {
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1e2", {0, 0, 1}, {1, 1, 0}},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1c1", {0, 0, 1}, {1, 1, 0}},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "h1h2", {0, 1, 1}, {1, 1, 0}},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "a1a2", {1, 0, 1}, {1, 1, 0}},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "a1a8", {1, 0, 1}, {1, 0, 1}},
        // h8xh1 clears Black's king side, then White's, and stops there.
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "h8h1", {0, 1, 1}, {0, 1, 1}},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "a8a1", {1, 0, 1}, {1, 0, 1}},
        // A king move that keeps rights already gone changes nothing.
        {"r3k2r/8/8/8/8/8/8/R3K2R w kq - 0 1", "e1e2", {0, 0, 0}, {1, 1, 0}},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1f1", {0, 0, 1}, {1, 1, 0}},
    };
    for (const auto& c : cases) {
        setup_fen(c.fen);
        std::vector<Move> list = generate();
        const int i = find_move(list, c.move);
        ASSERT_GE(i, 0) << c.fen << " " << c.move;
        make_move(list.data(), i);
        const CastleState& w = pos.castle_state[WHITE][1];
        const CastleState& b = pos.castle_state[BLACK][1];
        EXPECT_EQ((std::vector<int>{w.kingside_right, w.queenside_right, w.rights_changed}),
                  (std::vector<int>(c.w, c.w + 3)))
            << c.fen << " " << c.move;
        EXPECT_EQ((std::vector<int>{b.kingside_right, b.queenside_right, b.rights_changed}),
                  (std::vector<int>(c.b, c.b + 3)))
            << c.fen << " " << c.move;
        // The hash follows the rights.
        ++pos.ply;
        const KeyPair h = compute_hash();
        EXPECT_EQ(h.lock, pos.hash_lock) << c.move;
        EXPECT_EQ(h.key, pos.hash_key) << c.move;
        --pos.ply;
        unmake_move(list.data(), i);
    }
}

// The marker belongs to the latest move alone: the next make_move must clear it from e3 although
// a7a6 goes nowhere near that square.
TEST(MakeMove, DoubleStepMarkerLastsOneMove) {
    setup_fen(START);
    std::vector<Move> l1 = generate();
    const int i = find_move(l1, "e2e4");
    make_move(l1.data(), i);
    EXPECT_EQ(pos.ep_square[1], sq("e3"));
    EXPECT_EQ(pos.board[sq("e3")], WHITE_EP_MARKER);
    ++pos.ply;
    int reps = 0;
    // Two moves are stacked here, so the first is entered in the repetition stack before the
    // second is made. The steps are undone in exact reverse: unmake, rep_pop, ply down, unmake.
    // The count written to reps is not used.
    rep_push(pos.hash_lock, pos.hash_key, &reps);
    std::vector<Move> l2 = generate();
    const int j = find_move(l2, "a7a6");
    make_move(l2.data(), j);
    EXPECT_EQ(pos.board[sq("e3")], EMPTY);
    // Zero means no en passant square; index 2 is the ply of the second move.
    EXPECT_EQ(pos.ep_square[2], 0);
    unmake_move(l2.data(), j);
    rep_pop();
    --pos.ply;
    unmake_move(l1.data(), i);
    EXPECT_EQ(pos.board[sq("e3")], EMPTY);
    EXPECT_EQ(pos.board[sq("e2")], W_PAWN);
    EXPECT_EQ(pos.board[sq("e4")], EMPTY);
}

// Starting at 10, a quiet knight move gives 11, while a pawn step and two captures by pieces give
// 0.
TEST(MakeMove, FiftyCounter) {
    const struct {
        const char* move;
        int after;
    } cases[] = {{"b1c3", 11}, {"e2e3", 0}, {"d5e6", 0}, {"a1a6", 0}};
    for (const auto& c : cases) {
        setup_fen("4k3/8/r3p3/3B4/8/8/4P3/RN2K3 w - - 10 40");
        std::vector<Move> list = generate();
        const int i = find_move(list, c.move);
        ASSERT_GE(i, 0) << c.move;
        make_move(list.data(), i);
        EXPECT_EQ(pos.fifty_count, c.after) << c.move;
        unmake_move(list.data(), i);
        // A reset to 0 cannot be undone by subtracting one, so unmake has to bring back a saved
        // value.
        EXPECT_EQ(pos.fifty_count, 10) << c.move;
    }
}

// The captured pawn is not on the destination square, so make and unmake have to handle a third
// square besides from and to.
TEST(MakeMove, EnPassantEmptiesAndRestoresTheCapturedSlot) {
    const struct {
        const char* fen;
        const char* move;
        const char* victim;
        int pawn;
    } cases[] = {
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", "d5", W_PAWN},
        {"4k3/8/8/8/3Pp3/8/8/4K3 b - d3 0 1", "e4d3", "d4", B_PAWN},
    };
    for (const auto& c : cases) {
        setup_fen(c.fen);
        const int victim = sq(c.victim);
        // Noted before the move, because make_move empties the slot and the index can no longer be
        // asked for afterwards.
        const int slot = pos.piece_index[victim];
        const int count = pos.piece_count;
        std::vector<Move> list = generate();
        const int i = find_move(list, c.move);
        ASSERT_GE(i, 0);
        ASSERT_EQ(list[i].en_passant, 1);
        make_move(list.data(), i);
        EXPECT_EQ(pos.board[victim], EMPTY);
        EXPECT_EQ(pos.board[list[i].to], c.pawn);
        // make_move leaves the victim's slot in the list entry, and unmake_move puts the pawn back
        // into that slot.
        EXPECT_EQ(list[i].captured_index, slot);
        EXPECT_EQ(pos.piece_squares[slot], 0);
        // The emptied slot stays as a hole with square 0, so the other pieces keep their slots.
        // piece_count is therefore the number of slots in use, not of pieces alive, and a loop
        // over the list has to pass over zeros.
        EXPECT_EQ(pos.piece_count, count);
        EXPECT_EQ(pos.touch_count[victim], 1);
        ++pos.ply;
        const KeyPair h = compute_hash();
        EXPECT_EQ(h.lock, pos.hash_lock);
        --pos.ply;
        unmake_move(list.data(), i);
        // The pawn codes are 0 for Black and 1 for White, so 1 minus the mover's code is the other
        // side's pawn. It also means that a board value of 0 is a black pawn, not an empty square.
        EXPECT_EQ(pos.board[victim], 1 - c.pawn);
        EXPECT_EQ(pos.piece_index[victim], slot);
        EXPECT_EQ(pos.piece_squares[slot], victim);
        EXPECT_EQ(pos.board[list[i].to], EMPTY);
        EXPECT_EQ(pos.touch_count[victim], 0);
    }
}

// Unmake has two things to undo on one square: the new knight must turn back into the pawn on e7,
// and the rook it took must return to d8. The hash is compared in between, since the piece that
// arrives differs from the one that left.
TEST(MakeMove, PromotionCaptureUnmakes) {
    setup_fen("3r4/4P3/8/8/8/8/k7/7K w - - 0 1");
    std::vector<Move> list = generate();
    const int i = find_move(list, "e7d8n");
    ASSERT_GE(i, 0);
    make_move(list.data(), i);
    EXPECT_EQ(pos.board[D8], W_KNIGHT);
    EXPECT_EQ(pos.board[sq("e7")], EMPTY);
    ++pos.ply;
    const KeyPair h = compute_hash();
    EXPECT_EQ(h.lock, pos.hash_lock);
    EXPECT_EQ(h.key, pos.hash_key);
    --pos.ply;
    unmake_move(list.data(), i);
    EXPECT_EQ(pos.board[sq("e7")], W_PAWN);
    EXPECT_EQ(pos.board[D8], B_ROOK);
}

TEST(Hash, KeysAreRepeatableAndMarkersHashAsEmpty) {
    init_tables_once();
    // Copies are taken before the keys are built again; building twice has to give the same
    // numbers, or hashes stored earlier would no longer match.
    const KeyPair a = piece_keys[W_KING][E1], e = ep_keys[sq("e3")], s = side_keys[WHITE];
    init_hash_keys();
    EXPECT_EQ(piece_keys[W_KING][E1].lock, a.lock);
    EXPECT_EQ(piece_keys[W_KING][E1].key, a.key);
    EXPECT_EQ(ep_keys[sq("e3")].key, e.key);
    EXPECT_EQ(side_keys[WHITE].lock, s.lock);
    for (int f = 0; f < 8; ++f) {
        const int r3 = make_square(f, 2), r6 = make_square(f, 5);
        // White markers stand on rank 3 and black ones on rank 6. With the key of EMPTY there, a
        // position loaded without a marker and the same one reached by a double step do not differ
        // in hash on its account.
        EXPECT_EQ(piece_keys[WHITE_EP_MARKER][r3].lock, piece_keys[EMPTY][r3].lock);
        EXPECT_EQ(piece_keys[BLACK_EP_MARKER][r6].key, piece_keys[EMPTY][r6].key);
    }
    // Odd and even words both occur, and keys differ from one another.
    int odd = 0;
    for (int c = 0; c < CODE_COUNT; ++c) odd += piece_keys[c][sq("e4")].lock & 1;
    EXPECT_GT(odd, 0);
    // Fails if the low bit is set for each code, as the check before fails if it is set for none;
    // a constant bit would be useless for telling keys apart.
    EXPECT_LT(odd, CODE_COUNT);
    EXPECT_NE(piece_keys[W_PAWN][sq("e2")].lock, piece_keys[W_PAWN][sq("e3")].lock);
}

TEST(Hash, SideToMoveAndNullMove) {
    setup_fen("4k3/8/8/8/8/8/4P3/4K3 w - - 0 1");
    const KeyPair white = {pos.hash_lock, pos.hash_key};
    setup_fen("4k3/8/8/8/8/8/4P3/4K3 b - - 0 1");
    // The two positions differ only in the side to move, so XOR cancels the shared keys and leaves
    // the two side keys.
    EXPECT_EQ(white.lock ^ pos.hash_lock, side_keys[0].lock ^ side_keys[1].lock);
    EXPECT_EQ(white.key ^ pos.hash_key, side_keys[0].key ^ side_keys[1].key);

    // A double step, then a null move: the ep key of e3 goes, ep_keys[0] comes.
    setup_fen("4k3/8/8/8/8/8/4P3/4K3 w - - 0 1");
    std::vector<Move> list = generate();
    make_move(list.data(), find_move(list, "e2e4"));
    ++pos.ply;
    const KeyPair after_step = {pos.hash_lock, pos.hash_key};
    make_null_move();
    // "No en passant square" has a key of its own at index 0, so clearing the square means
    // swapping two keys and not just removing one.
    EXPECT_EQ(after_step.lock ^ pos.hash_lock, side_keys[0].lock ^ side_keys[1].lock ^ ep_keys[sq("e3")].lock ^
                                               ep_keys[0].lock);
    // Like make_move, make_null_move leaves ply to the caller.
    ++pos.ply;
    const KeyPair h = compute_hash();
    EXPECT_EQ(h.lock, pos.hash_lock);
    EXPECT_EQ(h.key, pos.hash_key);
    // Neither move is taken back, so ply is put back by hand.
    pos.ply = 1;
}

TEST(Attack, IsAttacked) {
    const struct {
        std::vector<std::string> args;
        const char* square;
        // The attacking side, not the owner of whatever stands on the square: h2 holds a white
        // pawn and counts as attacked by White.
        int colour;
        int expected;
    } cases[] = {
        {{"startpos"}, "e3", WHITE, 1},
        {{"startpos"}, "e4", WHITE, 0},
        {{"startpos"}, "h2", WHITE, 1},  // the rook behind, whatever stands on h2
        {{"startpos"}, "f6", BLACK, 1},
        {{"fen", "8/8/8/8/8/3k4/8/K7", "w", "-", "-", "0", "1"}, "e2", BLACK, 1},  // king, first step
        {{"fen", "8/8/8/8/8/3k4/8/K7", "w", "-", "-", "0", "1"}, "e1", BLACK, 0},
        // A rook attacks through a marker, not through a piece of either colour.
        {{"fen", "4k3/8/8/8/8/r7/4P3/4K3", "w", "-", "-", "0", "1", "moves", "e2e4"}, "f3", BLACK, 1},
        {{"fen", "4k3/8/8/8/8/r3N3/8/4K3", "w", "-", "-", "0", "1"}, "f3", BLACK, 0},
        {{"fen", "4k3/8/8/8/8/r3n3/8/4K3", "w", "-", "-", "0", "1"}, "f3", BLACK, 0},
        {{"fen", "4k3/8/8/8/8/8/8/b3K3", "w", "-", "-", "0", "1"}, "h8", BLACK, 1},
        {{"fen", "4k3/8/8/8/8/8/1p6/4K3", "w", "-", "-", "0", "1"}, "a1", BLACK, 1},
        {{"fen", "4k3/8/8/8/8/8/1p6/4K3", "w", "-", "-", "0", "1"}, "b1", BLACK, 0},
        {{"fen", "4k3/8/8/8/8/8/1P6/4K3", "w", "-", "-", "0", "1"}, "c3", WHITE, 1},
        {{"fen", "4k3/8/8/8/8/8/1P6/4K3", "w", "-", "-", "0", "1"}, "b3", WHITE, 0},
        {{"fen", "4k3/8/8/8/8/8/8/1N2K3", "w", "-", "-", "0", "1"}, "c3", WHITE, 1},
        {{"fen", "4k3/8/8/8/8/8/8/1N2K3", "w", "-", "-", "0", "1"}, "b3", WHITE, 0},
        {{"fen", "4k3/8/8/8/8/8/8/1Q2K3", "w", "-", "-", "0", "1"}, "h7", WHITE, 1},
    };
    for (const auto& c : cases) {
        setup(c.args);
        // Compares the returned number itself, so an attack must come back as exactly 1.
        EXPECT_EQ(is_attacked(sq(c.square), c.colour), c.expected) << c.args.back() << " " << c.square;
    }
    setup({"startpos"});
    EXPECT_EQ(in_check(), 0);
    setup_fen("4k3/8/8/8/8/8/8/4K2r w - - 0 1");
    // Takes no colour and answers for the side to move: White's king on e1 is hit by the rook on
    // h1 through the empty f1 and g1.
    EXPECT_EQ(in_check(), 1);
}

// The generator offers these castlings without looking at attacks, so legal_after_make has to
// judge the king's start, crossing and target squares once the move is on the board. Squares that
// only the rook uses do not count, hence the legal case with b1 attacked.
TEST(Attack, CastlingLegalityAfterMake) {
    const struct {
        const char* fen;
        const char* move;
        int legal;
    } cases[] = {
        {"4k3/8/8/8/8/8/6b1/4K2R w K - 0 1", "e1g1", 0},   // f1 attacked
        {"4k3/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", 1},
        {"4k3/8/8/8/8/n7/8/R3K3 w Q - 0 1", "e1c1", 1},    // only b1 attacked
        {"4k3/8/8/8/8/8/8/R3K1r1 w Q - 0 1", "e1c1", 0},   // castling out of check
        {"r3k3/8/8/8/8/8/8/3RK3 b q - 0 1", "e8c8", 0},    // d8 attacked
        {"4k2r/8/8/8/8/8/8/4KR2 b k - 0 1", "e8g8", 0},    // f8 attacked
        {"4k2r/8/8/8/8/8/8/4K1R1 b k - 0 1", "e8g8", 0},   // g8 attacked
        {"4k2r/8/8/8/8/8/8/4K2R b k - 0 1", "e8g8", 1},    // h8 itself may be attacked
    };
    for (const auto& c : cases) {
        setup_fen(c.fen);
        std::vector<Move> list = generate();
        const int i = find_move(list, c.move);
        ASSERT_GE(i, 0) << c.fen;
        // Makes sure the case really tests castling and not an ordinary king step.
        ASSERT_NE(list[i].castling, CASTLE_NONE);
        make_move(list.data(), i);
        EXPECT_EQ(legal_after_make(list.data(), i) != 0, c.legal == 1) << c.fen;
        unmake_move(list.data(), i);
    }
}

TEST(Attack, ImpossibleCastlingCodePrintsErr) {
    setup_fen(START);
    // The move is never made; 7 is a castling code that no real castling has, and it must lead to
    // the error answer of -1.
    Move m[1] = {{E1, G1, EMPTY, 0, 0, 7, 0}};
    testing::internal::CaptureStdout();
    const int r = legal_after_make(m, 0);
    // Ends the capture started above, so later output goes to the console again. The text must
    // match exactly, with no line break.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "err");
    EXPECT_EQ(r, -1);
}

// Opposite directions form pairs that differ in the lowest bit, such as 4 and 5 along the a1-h8
// diagonal. Codes 0 to 3 are the straight lines and 4 to 7 the diagonals.
TEST(Attack, RayDirections) {
    init_tables_once();
    EXPECT_EQ(ray_direction[A1][H8], 4);
    EXPECT_EQ(ray_direction[H8][A1], 5);
    EXPECT_EQ(ray_direction[A1][A8], 0);
    EXPECT_EQ(ray_direction[A8][A1], 1);
    EXPECT_EQ(ray_direction[B1][A1], 2);
    EXPECT_EQ(ray_direction[A1][B1], 3);
    EXPECT_EQ(ray_direction[H1][A8], 6);
    EXPECT_EQ(ray_direction[A8][H1], 7);
    EXPECT_EQ(ray_direction[B1][sq("g2")], NO_LINE);
    EXPECT_EQ(ray_direction[E1][E1], NO_LINE);
    EXPECT_EQ(ray_direction[A1][A1 - 1], NO_LINE);  // border square
    // One diagonal step is 13, so this border square lies on the a1-h8 diagonal extended; the
    // table must still report no line for it.
    EXPECT_EQ(ray_direction[A1 - 13][H8], NO_LINE);
}

// The occupancy bits stand for the pieces on the board (not the markers) after
// every make and unmake, and a line's first piece read from them is the one a
// walk along the board meets. Random games from positions with castling, en
// passant and promotions.
namespace {

// Whether colour c attacks square s, found by walking the board square by
// square (through empty squares and markers).
bool attacked_by_walk(int s, int c) {
    // These lead from the target back to the pawn, so White's are negative. Rows are 12 wide: from
    // c3, minus 13 is b2 and minus 11 is d2, the two squares from which a white pawn attacks c3.
    const int pawn_from[2] = {c == WHITE ? -13 : 13, c == WHITE ? -11 : 11};
    for (const int d : pawn_from)
        if (pos.board[s + d] == piece_code(PAWN, c)) return true;
    for (const int d : knight_offsets)
        if (pos.board[s + d] == piece_code(KNIGHT, c)) return true;
    for (int k = 0; k < 8; ++k) {
        const int step = ray_offsets[k];
        // The king reaches one step, so it is tested on the neighbour before the walk goes on.
        if (pos.board[s + step] == piece_code(KING, c)) return true;
        int t = s + step;
        while (pos.board[t] > OFF_BOARD) t += step;
        // The first four offsets are straight lines and the rest diagonals. The walk ended on a
        // piece or on the border, and the border code equals no piece code, so one comparison is
        // enough.
        const int slider = piece_code(k < 4 ? ROOK : BISHOP, c);
        if (pos.board[t] == slider || pos.board[t] == piece_code(QUEEN, c)) return true;
    }
    return false;
}

}  // namespace

TEST(Occupancy, MatchesTheBoardAndTheWalkThroughRandomGames) {
    // ASSERT leaves just this lambda, so a mismatch is reported with its place and the game goes
    // on.
    auto check_position = [](const std::string& where) {
        std::uint64_t pieces[2] = {0, 0};
        std::uint64_t movers[2][2] = {};
        for (int s = FIRST_SQUARE; s <= LAST_SQUARE; ++s) {
            if (!is_playing_square(s) || pos.board[s] > LAST_PIECE_CODE) continue;
            const int code = pos.board[s];
            // The low two bits of a piece code are the colour and the rest the type. Board indexes
            // run past 63 because of the border, so bit_of gives the bit that fits a 64-bit word.
            pieces[code & 3] |= std::uint64_t{1} << bit_of[s];
            if (code >> 2 == ROOK || code >> 2 == QUEEN) movers[code & 3][LINES_STRAIGHT] |= square_bit(s);
            // A queen moves along both kinds of line, so it appears in both sets.
            if (code >> 2 == BISHOP || code >> 2 == QUEEN) movers[code & 3][LINES_DIAGONAL] |= square_bit(s);
        }
        ASSERT_EQ(pos.occupied_by[BLACK], pieces[BLACK]) << where;
        ASSERT_EQ(pos.occupied_by[WHITE], pieces[WHITE]) << where;
        for (int c = 0; c < 2; ++c) {
            ASSERT_EQ(pos.line_movers[c][LINES_STRAIGHT], movers[c][LINES_STRAIGHT]) << where << " colour " << c;
            ASSERT_EQ(pos.line_movers[c][LINES_DIAGONAL], movers[c][LINES_DIAGONAL]) << where << " colour " << c;
        }
        // The attack test against the walk, on every square for both colours.
        for (int s = FIRST_SQUARE; s <= LAST_SQUARE; ++s) {
            if (!is_playing_square(s)) continue;
            for (int c = 0; c < 2; ++c)
                ASSERT_EQ(is_attacked(s, c) != 0, attacked_by_walk(s, c)) << where << " square " << s << " colour " << c;
        }
        for (int s = FIRST_SQUARE; s <= LAST_SQUARE; ++s) {
            if (!is_playing_square(s)) continue;
            for (const int step : ray_offsets) {
                int t = s + step;
                while (pos.board[t] > OFF_BOARD) t += step;  // through empty squares and markers
                // Index 0 is a border square, so first_piece_along can use 0 for "no piece in this
                // direction" without mixing it up with a real square.
                const int walked = pos.board[t] == OFF_BOARD ? 0 : t;
                ASSERT_EQ(first_piece_along(s, step), walked) << where << " square " << s << " step " << step;
            }
        }
    };
    const char* fens[] = {
        START,
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
    };
    unsigned seed = 2026;
    for (const char* fen : fens) {
        setup_fen(fen);
        check_position(fen);
        // The games of one position are not reloaded; each starts from what the unwinding of the
        // last one left, so an incomplete unmake would carry into the next game.
        for (int game = 0; game < 8; ++game) {
            std::vector<std::vector<Move>> lists;
            std::vector<int> made;
            for (int p = 0; p < 40; ++p) {
                lists.push_back(generate());
                std::vector<Move>& list = lists.back();
                const int chosen = make_random_legal_move(list, seed);
                if (chosen < 0) {
                    // The move tried last has already been taken back, so just its list goes,
                    // which keeps lists and made the same length for the unwinding.
                    lists.pop_back();
                    break;
                }
                made.push_back(chosen);
                check_position(std::string(fen) + " after " + text_of(list[chosen]));
            }
            while (!made.empty()) {
                --pos.ply;
                unmake_move(lists.back().data(), made.back());
                // The list is still needed for the text of the move, so it is dropped after the
                // check.
                check_position(std::string(fen) + " after unmaking " + text_of(lists.back()[made.back()]));
                lists.pop_back();
                made.pop_back();
            }
        }
    }
}
