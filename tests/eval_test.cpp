// Tests of the static evaluation: tables, phase set-up, hand-counted scores,
// lazy exit, castling terms, material imbalance, colour symmetry and the
// brantock-bench eval command.
#include <gtest/gtest.h>

#include "test_support.h"

#include <cctype>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "bench.h"
#include "eval/eval.h"
#include "eval/tables.h"
#include "front/front.h"
#include "search/search.h"

namespace {

std::vector<std::string> words(const std::string& text) { return split_words(text); }

void setup(const std::string& position) { setup_position(position); }

// Plays moves below the root as the search does: made, tested, ply increased.
void play_line(const std::string& line) {
    for (const std::string& text : words(line)) {
        Move list[MAX_MOVES];
        int count = 0;
        pos.captures_only = 0;
        generate_moves(list, &count);
        bool played = false;
        for (int i = 0; i < count && !played; ++i) {
            char buf[MOVE_TEXT_SIZE];
            move_text(list[i], buf);
            if (text != buf) continue;
            make_move(list, i);
            ASSERT_TRUE(legal_after_make(list, i)) << text;
            ++pos.ply;
            played = true;
        }
        ASSERT_TRUE(played) << "no such move: " << text;
    }
}

// Full-window evaluation of the position (phase and root_side set at the root
// as a search does), after the optional line.
int eval_of(const std::string& position, const std::string& line = "") {
    setup(position);
    set_eval_phase();
    ev.root_side = pos.side_to_move;
    play_line(line);
    return evaluate(-INFINITE_SCORE, INFINITE_SCORE);
}

std::string fen(const std::string& f) { return "fen " + f; }

// The colour-mirrored FEN: ranks flipped, colours swapped, other side to move.
std::string mirror_fen(const std::string& f) {
    std::vector<std::string> field = words(f);
    std::vector<std::string> ranks;
    std::string rank;
    for (char c : field[0]) {
        if (c == '/') {
            ranks.push_back(rank);
            rank.clear();
        } else {
            rank += std::isupper(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(c))
                                                                : static_cast<char>(std::toupper(c));
        }
    }
    ranks.push_back(rank);
    std::string placement;
    for (auto it = ranks.rbegin(); it != ranks.rend(); ++it) placement += (placement.empty() ? "" : "/") + *it;
    std::string rights;
    for (char c : std::string("kqKQ"))
        if (field[2].find(c) != std::string::npos)
            rights += std::isupper(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(c))
                                                                  : static_cast<char>(std::toupper(c));
    if (rights.empty()) rights = "-";
    std::string ep = field[3];
    if (ep != "-") ep[1] = static_cast<char>('1' + '8' - ep[1]);
    return placement + " " + (field[1] == "w" ? "b" : "w") + " " + rights + " " + ep + " " + field[4] + " " +
           field[5];
}

// The same moves on the mirrored board (e2e4 becomes e7e5).
std::string mirror_moves(const std::string& moves) {
    std::string out;
    for (std::string m : words(moves)) {
        m[1] = static_cast<char>('1' + '8' - m[1]);
        m[3] = static_cast<char>('1' + '8' - m[3]);
        out += (out.empty() ? "" : " ") + m;
    }
    return out;
}

constexpr const char* START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

}  // namespace

// ---- Tables ------------------------------------------------------------------

// Every two-colour table is mirrored top to bottom, the shared ones are
// symmetric (so one table serves both colours), and borders hold 0.
TEST(EvalTables, BlackIsWhiteMirroredAndBordersAreZero) {
    const ColourBoardTable* coloured[] = {&pawn_square_table,         &knight_outpost_table,
                                          &bishop_square_table,       &queen_square_table,
                                          &king_square_table,         &king_endgame_table_both,
                                          &king_endgame_table_kingside, &king_endgame_table_queenside};
    const BoardTable* shared[] = {&knight_square_table, &rook_square_table};
    for (int s = 0; s < BOARD_SIZE; ++s) {
        if (!is_playing_square(s)) {
            for (const ColourBoardTable* t : coloured) EXPECT_EQ((*t)[WHITE][s] | (*t)[BLACK][s], 0) << s;
            for (const BoardTable* t : shared) EXPECT_EQ((*t)[s], 0) << s;
            continue;
        }
        const int flipped = make_square(file_of[s] - 1, 8 - rank_of[s]);
        for (const ColourBoardTable* t : coloured) EXPECT_EQ((*t)[BLACK][s], (*t)[WHITE][flipped]) << s;
        for (const BoardTable* t : shared) EXPECT_EQ((*t)[s], (*t)[flipped]) << s;
    }
}

// ---- Phase -------------------------------------------------------------------

TEST(EvalPhase, MiddlegameWhileEitherSideHasFifteenUnits) {
    struct Case {
        const char* fen;
        int middlegame;
        int non_pawns;
        const char* what;
    } cases[] = {
        {START, 1, 16, "initial position, 32 units a side"},
        {"r2qk3/pppppppp/8/8/8/8/PPPPPPPP/R2QK3 w - - 0 1", 1, 6, "queen and rook each: 15 is not below 15"},
        {"3qkb2/pppppppp/8/8/8/8/PPPPPPPP/3QKB2 w - - 0 1", 0, 6, "queen and bishop each: 13"},
        {"3qk3/8/8/8/8/8/8/RN2KBN1 w - - 0 1", 0, 7, "rook and three minors (14) against a queen"},
        {"r2qk3/8/8/8/8/8/8/RR2K1N1 w - - 0 1", 1, 7, "two rooks and a knight (13) against queen and rook"},
        {"4k3/8/8/8/8/8/8/1Q1QK3 w - - 0 1", 1, 4, "a promoted second queen counts: 20 units"},
        {"4k3/8/8/8/8/8/8/3QK3 w - - 0 1", 0, 3, "one queen alone: 10 units"},
        {"4k3/pppp4/8/8/8/8/4PPPP/4K3 w - - 0 1", 0, 2, "kings and pawns"},
    };
    for (const Case& c : cases) {
        setup(fen(c.fen));
        ev.lazy_margin = 777;
        set_eval_phase();
        EXPECT_EQ(ev.middlegame_phase, c.middlegame) << c.what;
        EXPECT_EQ(ev.non_pawn_count, c.non_pawns) << c.what;
        EXPECT_EQ(ev.lazy_margin, LAZY_MARGIN_START) << c.what;
    }
}

TEST(EvalPhase, EndgameDoublesThePawnTable) {
    constexpr int e7 = square_named("e7"), e2 = square_named("e2"), d5 = square_named("d5");
    setup(fen("4k3/8/8/8/8/8/4P3/4K3 w - - 0 1"));
    set_eval_phase();
    EXPECT_EQ(ev.active_pawn_table[WHITE][e7], 40);
    EXPECT_EQ(ev.active_pawn_table[BLACK][e2], 40);
    EXPECT_EQ(ev.active_pawn_table[WHITE][d5], 24);

    setup("startpos");
    set_eval_phase();
    EXPECT_EQ(ev.active_pawn_table[WHITE][e7], 20);
    EXPECT_EQ(ev.active_king_table[BLACK][G8], 10);
    EXPECT_EQ(ev.active_king_table[WHITE][G1], 10);
}

// ---- Whole scores counted by hand ----------------------------------------------

TEST(Evaluate, HandCountedScores) {
    struct Case {
        std::string position;
        int want;
        const char* what;
    } cases[] = {
        {"startpos", 0, "initial position, White to move: everything cancels"},
        {fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1"), 0, "initial position, Black to move"},
        {"startpos moves e2e4", -28,
         "1.e4: pawn table 8, -2 side by side, +12 back rank lapses, +10 bishop mobility; Black's view"},
        {fen("4k3/8/8/8/8/8/4P3/4K3 w - - 0 1"), 93,
         "pawn e2: passed 8, isolated -10 -5; kings -30 and +30 in the kingside table"},
        {fen("k7/4P3/8/8/8/8/8/4K3 w - - 0 1"), 345, "pawn e7: table 40, passed 160, -15; kings -30 and +90"},
        {fen("k7/3PP3/8/8/8/8/8/4K3 w - - 0 1"), 714,
         "two rank-7 passed pawns side by side: 40 + 2 + 160 + 40 each; kings -20 and +50"},
        {fen("k7/8/8/8/4P3/4P3/8/4K3 w - - 0 1"), 276,
         "front pawn of a passed pair gives back half its bonus: e3 4, e4 12; kings -30 and +90"},
        {fen("k7/8/8/3pP3/8/8/8/4K3 w - - 0 1"), 66,
         "a Black pawn beside on the same rank leaves e5 passed: 69 - 33 - 20 + 50"},
        {fen("k7/8/3p4/4P3/8/8/8/4K3 w - - 0 1"), 46, "one rank higher it stops it: 9 + 7 - 20 + 50"},
        {fen("k7/8/3N4/8/8/8/8/4K3 w - - 0 1"), 350,
         "unchallenged outpost counts twice: 300 + 5 + 20 + 20 + tropism 5; no pawns, no king table"},
        {fen("k6b/8/3N4/8/8/8/8/4K3 w - - 0 1"), 32,
         "a bishop of the outpost's colour: outpost once; bishop h8 -(-16 + 14)"},
        {fen("k7/8/8/8/8/8/8/3RK3 w - - 0 1"), 690, "rook on an open file: 6 + 5 + 19, imbalance 160"},
        {fen("k7/3p4/8/8/8/8/8/3RK3 w - - 0 1"), 568,
         "rook on a file with only a Black pawn: +5; pawn +7; kings -40 and +30 (queenside table)"},
    };
    for (const Case& c : cases) EXPECT_EQ(eval_of(c.position), c.want) << c.what;
}

// A bishop on a7/h7 (a2/h2 for Black) shut in by a pawn it cannot take safely
// costs 175. Each pair differs only by a knight that does or does not defend
// the pawn from squares the evaluation otherwise treats alike.
TEST(Evaluate, TrappedBishop) {
    struct Case {
        const char* defended;
        const char* undefended;
        int difference;
    } cases[] = {
        {"4k3/B2n4/1p6/8/8/8/8/4K3 w - - 0 1", "4k3/B3n3/1p6/8/8/8/8/4K3 w - - 0 1", -175},
        {"4k3/4n2B/6p1/8/8/8/8/4K3 w - - 0 1", "4k3/3n3B/6p1/8/8/8/8/4K3 w - - 0 1", -175},
        {"4k3/8/8/8/8/1P6/b2N4/4K3 w - - 0 1", "4k3/8/8/8/8/1P6/b3N3/4K3 w - - 0 1", 175},
        {"4k3/8/8/8/8/6P1/4N2b/4K3 w - - 0 1", "4k3/8/8/8/8/6P1/3N3b/4K3 w - - 0 1", 175},
    };
    for (const Case& c : cases) EXPECT_EQ(eval_of(fen(c.defended)) - eval_of(fen(c.undefended)), c.difference)
        << c.defended;
}

// Queens on the far wing (with more than four own pawns) take 8 each off the
// tally against the enemy king, floored at -8 at once, so the piece-list order
// counts. First: knights f6 and h6 (+3 each) before queens a7, b7: 6, -2, -10
// floored to -8 (-25). Second: queens a1, a2 before the knights: -8, -16
// floored to -8, then -5, -2 (-10). Queen tables: -15 against -20. So 5 - 15.
TEST(Evaluate, FarWingQueenFloorFollowsSlotOrder) {
    const int knights_first = eval_of(fen("7k/QQ6/5N1N/8/8/8/2PPPPP1/4K3 w - - 0 1"));
    const int queens_first = eval_of(fen("7k/8/5N1N/8/8/8/Q1PPPPP1/Q3K3 w - - 0 1"));
    EXPECT_EQ(knights_first - queens_first, -10);
}

// ---- Lazy exit -------------------------------------------------------------------

TEST(Evaluate, LazyExitReturnsTheBoundAndKeepsTheMargin) {
    // Knight and six pawns against a bare king: material 900, no imbalance term.
    const std::string ahead = "4k3/8/8/8/8/8/PPPPPP2/1N2K3";
    const std::string behind = "1n2k3/pppppp2/8/8/8/8/8/4K3";
    struct Case {
        std::string fen;
        int alpha, beta, want;
    } cases[] = {
        {ahead + " w - - 0 1", -50, 50, 50},      // 900 - 100 >= 50
        {behind + " w - - 0 1", -50, 50, -50},    // -900 + 100 <= -50
        {ahead + " b - - 0 1", -50, 50, -50},     // the bound follows the side to move
        {ahead + " w - - 0 1", -50, 800, 800},    // exactly lazy_margin above beta still exits
        {behind + " w - - 0 1", -800, 50, -800},  // and exactly below alpha
    };
    for (const Case& c : cases) {
        setup(fen(c.fen));
        set_eval_phase();
        ev.root_side = pos.side_to_move;
        EXPECT_EQ(evaluate(c.alpha, c.beta), c.want) << c.fen;
        EXPECT_EQ(ev.lazy_margin, LAZY_MARGIN_START) << c.fen;
    }
}

// The margin grows to the largest positional part seen, so a later call that
// would have exited lazily before is now evaluated in full.
TEST(Evaluate, LazyMarginAdapts) {
    setup(fen("k7/4P3/8/8/8/8/8/4K3 w - - 0 1"));  // material 100, positional 245
    set_eval_phase();
    ev.root_side = pos.side_to_move;
    EXPECT_EQ(evaluate(300, 400), 300);  // 100 + 100 <= 300: lazy
    EXPECT_EQ(ev.lazy_margin, LAZY_MARGIN_START);
    EXPECT_EQ(evaluate(-INFINITE_SCORE, INFINITE_SCORE), 345);
    EXPECT_EQ(ev.lazy_margin, 245);
    EXPECT_EQ(evaluate(300, 400), 345);  // 100 + 245 > 300: full evaluation
    set_eval_phase();
    EXPECT_EQ(ev.lazy_margin, LAZY_MARGIN_START);
}

// ---- Bishop mobility -------------------------------------------------------------

TEST(Evaluate, BishopMobility) {
    setup("startpos");
    EXPECT_EQ(bishop_mobility(C1), 0);
    setup("startpos moves e2e4");
    EXPECT_EQ(bishop_mobility(F1), 5);
    // After d2d4 the marker on d3 is passed over like an empty square: c1 reaches d2..h6.
    setup("startpos moves d2d4");
    EXPECT_EQ(bishop_mobility(C1), 5);
    EXPECT_EQ(bishop_mobility(F1), 0);
    setup(fen("4k3/8/8/8/3B4/8/8/4K3 w - - 0 1"));
    EXPECT_EQ(bishop_mobility(square_named("d4")), 13);
}

// ---- Castling and development ------------------------------------------------------

// The terms are read after a full evaluation has filled the working data.
TEST(CastlingTerms, Cases) {
    struct Case {
        std::string position;
        std::string line;
        int white, black;
        const char* what;
    } cases[] = {
        {"startpos", "", -40, 40, "only the not-castled term"},
        {"startpos moves d2d4 d7d5 b1c3", "", -46, 40, "c-pawn blocked by the c3 knight in a d4 opening"},
        {"startpos moves d2d4 d7d5 c2c3 b8c6", "", -40, 46,
         "Black's c-pawn step tests White's d4 pawn, not its own d5"},
        {"startpos moves g1f3 d7d5 g2g3 b8c6", "", -40, 40,
         "no White pawn on d4: no c-pawn term for Black despite d5, c7 and c6"},
        {"startpos moves e2e4 e7e5", "e1e2", -120, 40,
         "king walks with a Black queen on the board: lost rights 80, not castled 40"},
        {"startpos moves e2e4 d7d5 d1h5", "", -52, 40, "early queen while castling is possible"},
        {"startpos moves e2e3 e7e6 f1d3 f8d6", "", -52, 52, "d-pawns at home blocked by bishops"},
        {"startpos moves d2d3 d7d6 c1e3 c8e6", "", -52, 52, "e-pawns at home blocked by bishops"},
        // Below: no queens, so while a right remains the early-queen step costs 12.
        {"fen r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 0 1", "e1g1", -40, 52,
         "castled: rights gone (40, no Black queen), not-castled term gone"},
        {"fen r2qk2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 0 1", "e1g1", -80, 40,
         "castled with a Black queen on the board"},
        {"fen r3k2r/pppppppp/8/8/5PPP/8/PPPPP3/R3K2R w KQkq - 0 1", "e1g1", -94, 52,
         "castled towards three bare files against none: 54"},
        {"fen r3k2r/pppppppp/8/8/5PPP/8/PPPP4/R3K2R w KQkq - 0 1", "e1g1", -121, 52,
         "four bare files against none: 81"},
        {"fen r3k2r/pppppppp/8/8/5PPP/8/PPPPP3/R3K2R w Kkq - 0 1", "e1g1", -40, 52,
         "only one right at the root: no wing term"},
        {"fen r3k2r/pppppppp/8/8/5PPP/8/PPPPP3/R3K2R w KQkq - 0 1", "a1b1", -106, 52,
         "only the king-side right left, towards the bare wing: 54, early queen 12, not castled 40"},
        {"fen r3k2r/pppppppp/8/8/5PPP/8/PPPPP3/R3K2R w KQkq - 0 1", "h1g1", -52, 52,
         "only the queen-side right left, towards the sheltered wing: no wing term"},
        {"fen r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R b KQkq - 0 1", "a7a6 e1f1", -60, 52,
         "White loses its rights in a search for Black: 20 per unit"},
        {"fen r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 0 1", "e1f1", -80, 52,
         "the same in a search for White: 40 per unit"},
        {"fen r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 0 1", "a2a3 e8f8", -52, 60,
         "Black loses its rights in a search for White: 20 per unit"},
        {"fen r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R b KQkq - 0 1", "e8f8", -52, 80,
         "the same in a search for Black: 40 per unit"},
    };
    for (const Case& c : cases) {
        eval_of(c.position, c.line);
        EXPECT_EQ(white_castling_terms(), c.white) << c.what;
        EXPECT_EQ(black_castling_terms(), c.black) << c.what;
    }
}

// ---- Material imbalance --------------------------------------------------------------

TEST(MaterialImbalance, Cases) {
    // Counts of knights, bishops, rooks and queens for White and for Black.
    struct Side {
        int n, b, r, q;
    };
    struct Case {
        Side white, black;
        int want;
        const char* what;
    } cases[] = {
        {{2, 2, 2, 1}, {2, 2, 2, 1}, 0, "equal material"},
        {{0, 1, 0, 0}, {1, 0, 0, 0}, 0, "a single minor each"},
        {{1, 0, 0, 0}, {0, 0, 0, 0}, 0, "one minor against none"},
        {{1, 0, 1, 0}, {0, 0, 1, 0}, 160, "a knight for pawns, a rook each"},
        {{1, 1, 2, 0}, {1, 1, 1, 0}, 160, "a rook more, minors equal"},
        {{1, 1, 0, 1}, {1, 1, 0, 0}, 160, "a queen more, minors equal"},
        {{0, 0, 0, 1}, {0, 0, 2, 0}, 80, "queen against two rooks"},
        {{0, 0, 1, 0}, {1, 1, 0, 0}, -160, "rook against two minor pieces"},
        {{0, 0, 1, 0}, {1, 0, 0, 0}, 0, "rook against one minor piece"},
        {{0, 0, 2, 0}, {1, 1, 1, 0}, -160, "two rooks against a rook and two minors"},
        {{0, 0, 0, 1}, {2, 1, 0, 0}, -160, "queen against three minors"},
        {{0, 0, 0, 1}, {1, 1, 0, 0}, 0, "queen against two minors"},
        {{0, 0, 3, 0}, {1, 1, 0, 0}, 0, "majors three apart"},
    };
    for (const Case& c : cases) {
        for (int flip = 0; flip < 2; ++flip) {
            const Side& w = flip ? c.black : c.white;
            const Side& b = flip ? c.white : c.black;
            for (int& n : ev.count_by_code) n = 0;
            ev.count_by_code[W_KNIGHT] = w.n, ev.count_by_code[W_BISHOP] = w.b;
            ev.count_by_code[W_ROOK] = w.r, ev.count_by_code[W_QUEEN] = w.q;
            ev.count_by_code[B_KNIGHT] = b.n, ev.count_by_code[B_BISHOP] = b.b;
            ev.count_by_code[B_ROOK] = b.r, ev.count_by_code[B_QUEEN] = b.q;
            ev.count_by_code[W_PAWN] = ev.count_by_code[B_PAWN] = 8;
            EXPECT_EQ(material_imbalance(), flip ? -c.want : c.want) << c.what << (flip ? " (colours swapped)" : "");
        }
    }
}

// ---- Symmetry -------------------------------------------------------------------------

// Middlegame and endgame positions reached by game moves (so touch counts and
// rights are real), with lines played below the root.
struct SymmetryCase {
    const char* fen;
    const char* moves;
    const char* line;
};
const SymmetryCase symmetry_cases[] = {
    {START, "", ""},
    {START, "e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 d2d3 f8c5", "e1g1 d7d6"},
    {START, "d2d4 g8f6 c2c4 e7e6 b1c3 f8b4 d1c2 e8g8", "a2a3 b4c3 b2c3"},
    {START, "e2e4 c7c5 g1f3 d7d6 d2d4 c5d4 f3d4 g8f6 b1c3 g7g6 c1e3 f8g7 f2f3 e8g8 d1d2 b8c6", "e1c1 c6d4 e3d4"},
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", "", "e1c1 e8g8 e5f7"},
    {"r1bq1rk1/pp2ppbp/2np1np1/8/3NP3/2N1BP2/PPPQ2PP/R3KB1R w KQ - 3 9", "", "e1c1 a7a6"},
    {"2kr3r/ppp2ppp/2n1b3/2bqp3/8/2PP1N2/PP1NBPPP/R2Q1RK1 w - - 2 11", "", "d3d4 e5d4"},
    {"1r3rk1/p1q2pbp/2p1p1p1/2P1P3/3P4/2QB4/P4PPP/R4RK1 b - - 0 19", "", ""},
    {"8/5pk1/6p1/1p5p/1P3P1P/6P1/5K2/8 w - - 0 1", "", "f2e3"},
    {"4k3/8/3p4/2pP4/2P5/8/8/4K3 w - - 0 1", "", ""},
    {"r5k1/1b3ppp/8/8/8/8/5PPP/1B4K1 w - - 0 1", "", ""},
};

// Apart from the lazy exit, only the final sign depends on the side to move:
// the same board with the other side to move (and the same root_side) scores
// the negative.
TEST(EvaluateSymmetry, SideToMoveOnlyFlipsTheSign) {
    for (const SymmetryCase& c : symmetry_cases) {
        const std::string position = fen(c.fen) + (*c.moves ? std::string(" moves ") + c.moves : "");
        for (int root = BLACK; root <= WHITE; ++root) {
            setup(position);
            set_eval_phase();
            play_line(c.line);
            ev.root_side = root;
            const int own = evaluate(-INFINITE_SCORE, INFINITE_SCORE);
            pos.side_to_move = 1 - pos.side_to_move;
            const int other = evaluate(-INFINITE_SCORE, INFINITE_SCORE);
            EXPECT_EQ(own, -other) << position << " line " << c.line << " root " << root;
        }
    }
}

// A position and its colour-mirrored twin (ranks flipped, colours and side to
// move swapped, moves mirrored) score the same for the side to move. The cases
// avoid the two places where the colours deliberately differ: Black's
// c-pawn/development step tests White's d4 and e4 pawns (no side here has a
// c-pawn at home blocked by its own minor piece while a White pawn stands on
// d4 without one on e4), and the far-wing queen's floor on the king-attack
// tally depends on piece-list order (no queen here drives a tally below -8).
TEST(EvaluateSymmetry, ColourMirroredTwinsScoreTheSame) {
    for (const SymmetryCase& c : symmetry_cases) {
        const std::string moves = *c.moves ? std::string(" moves ") + c.moves : "";
        const std::string mirrored_moves = *c.moves ? " moves " + mirror_moves(c.moves) : "";
        const int original = eval_of(fen(c.fen) + moves, c.line);
        const int twin = eval_of(fen(mirror_fen(c.fen)) + mirrored_moves, mirror_moves(c.line));
        EXPECT_EQ(original, twin) << c.fen << moves << " line " << c.line;
    }
}

// Black's c-pawn step tests White's d4/e4 pawns, so a knight on c6 in front of
// c7 costs Black 6 after 1.d4 while the mirrored twin (White's c3 knight after
// 1...d5) costs White nothing: the twins differ by exactly 6.
TEST(EvaluateSymmetry, BlackCPawnStepIsDeliberatelyAsymmetric) {
    const char* moves = "d2d4 b8c6";
    const int original = eval_of(std::string("startpos moves ") + moves);
    const int twin = eval_of(fen(mirror_fen(START)) + " moves " + mirror_moves(moves));
    EXPECT_EQ(original - twin, 6);
}

// ---- Pawn-structure cache ------------------------------------------------------

// The cache gives exactly the evaluation computed without it, along random
// games played below the root as the search plays them (so the pawn hash is
// the one kept by make_move). The first pass keeps the phase of the start
// position, the second sets each position's own phase, so structures cached
// in the middlegame are met again in the endgame.
TEST(PawnCache, CachedEvaluationEqualsUncached) {
    const char* starts[] = {"startpos", "fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
                            "fen 8/pp3k2/2p1p3/3pP1p1/3P2P1/2P2K2/PP6/8 w - - 0 1"};
    int positions = 0;
    for (int pass = 0; pass < 2; ++pass) {
        for (int game = 0; game < 24; ++game) {
            std::mt19937 rng(static_cast<unsigned>(game + 1));
            setup(starts[game % 3]);
            set_eval_phase();
            ev.root_side = pos.side_to_move;
            for (int n = 0; n < 90; ++n) {
                if (pass == 1) set_eval_phase();
                const int margin = ev.lazy_margin;
                pawn_cache_enabled = false;
                const int plain = evaluate(-INFINITE_SCORE, INFINITE_SCORE);
                ev.lazy_margin = margin;
                pawn_cache_enabled = true;
                const int cached = evaluate(-INFINITE_SCORE, INFINITE_SCORE);
                ev.lazy_margin = margin;
                const int again = evaluate(-INFINITE_SCORE, INFINITE_SCORE);
                ASSERT_EQ(cached, plain) << "game " << game << " ply " << pos.ply << " pass " << pass;
                ASSERT_EQ(again, plain) << "game " << game << " ply " << pos.ply << " pass " << pass;
                ++positions;

                // A random legal move, made as the search makes it: the
                // node's position is on the repetition stack for the unmakes.
                int reps = 0;
                rep_push(pos.hash_lock, pos.hash_key, &reps);
                Move list[MAX_MOVES];
                int count = 0;
                pos.captures_only = 0;
                generate_moves(list, &count);
                std::vector<int> legal;
                for (int i = 0; i < count; ++i) {
                    make_move(list, i);
                    if (legal_after_make(list, i)) legal.push_back(i);
                    unmake_move(list, i);
                }
                if (legal.empty()) break;
                make_move(list, legal[rng() % legal.size()]);
                ++pos.ply;
            }
        }
    }
    EXPECT_GT(positions, 3000);
    pawn_cache_enabled = true;
}

// ---- brantock-bench eval ------------------------------------------------------------------

TEST(BenchEval, PrintsTheEvaluationAndRejectsBadLines) {
    // A line's result equals the in-process evaluation of the same line.
    const std::string line_result = "Evaluation: " + std::to_string(eval_of("startpos moves e2e4 e7e5", "e1e2"));
    expect_bench_runs({
        {"eval", 0, "Evaluation: 0"},
        {"eval startpos moves e2e4", 0, "Evaluation: -28"},
        {"eval fen 4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", 0, "Evaluation: 93"},
        // The line keeps the root's phase and root_side: after 1.e4 e5 2.Ke2 in the
        // line, White (searched for) pays 80 for its lost rights with a Black queen.
        {"eval startpos moves e2e4 e7e5 line e1e2", 0, line_result.c_str()},
        {"eval startpos line e2e5", 1, nullptr},
        {"eval fen 4k3/8/8/8/8/8/3r4/4K3 w - - 0 1 line e1d1", 1, nullptr},
        {"eval startpos line e2e4 bogus", 1, nullptr},
    });
}

// ---- The evaluation by term ---------------------------------------------------------------

namespace {

// Between them these positions make every term non-zero: an open game with
// both sides still able to castle, a castled middlegame with kings on opposite
// wings, an exchange of a piece for pawns, a blocked centre with the bishop
// pair, a rook endgame and a pawn ending.
const char* const TRACE_POSITIONS[] = {
    "r1bqkbnr/pppp1ppp/2n5/4p3/3PP3/8/PPP2PPP/RNBQKBNR w KQkq - 1 3",
    "r1bq1rk1/pp2ppbp/2np1np1/8/3NP3/2N1BP2/PPPQ2PP/2KR1B1R b - - 3 9",
    "r4rk1/1bq1bppp/p2ppn2/1p6/3NP3/1BN1B3/PPP2PPP/R2Q1RK1 w - - 0 12",
    "2kr3r/pppq1ppp/2n1bn2/3pp3/3PP1P1/2N1BP2/PPPQ3P/R3KB1R w KQ - 0 10",
    "6k1/5ppp/8/8/8/8/5PPP/3NR1K1 b - - 0 1",
    "8/8/4k3/8/2P5/4K3/8/8 w - - 0 1",
};

EvalTrace trace_of(const std::string& fen_text) {
    setup(fen(fen_text));
    return trace_root_evaluation();
}

}  // namespace

TEST(EvalTrace, TermsAddUpToEvaluateInEveryPositionAndItsMirror) {
    bool term_seen[EVAL_TERM_COUNT] = {};
    for (const char* position : TRACE_POSITIONS) {
        for (const std::string& f : {std::string(position), mirror_fen(position)}) {
            const EvalTrace t = trace_of(f);
            const int expected = eval_of(fen(f));
            int sum = 0;
            for (int term = 0; term < EVAL_TERM_COUNT; ++term) {
                sum += t.points[term][WHITE] - t.points[term][BLACK];
                if (t.points[term][WHITE] != t.points[term][BLACK]) term_seen[term] = true;
            }
            EXPECT_EQ(sum, t.white_view) << f;
            EXPECT_EQ(t.side_to_move_view, pos.side_to_move == WHITE ? sum : -sum) << f;
            EXPECT_EQ(t.side_to_move_view, expected) << f;
            EXPECT_EQ(t.full_score, expected) << f;
            EXPECT_EQ(t.window_score, expected) << f;
            EXPECT_EQ(t.lazy_adjustment, 0) << f;
        }
        // The mirror gives each colour the other's points (the blocked-pawn
        // count is taken from White's pawns only, so that term is left out).
        const EvalTrace a = trace_of(position);
        const EvalTrace b = trace_of(mirror_fen(position));
        for (int term = 0; term < EVAL_TERM_COUNT; ++term) {
            if (term == TERM_BLOCKED_PAWNS) continue;
            EXPECT_EQ(a.points[term][WHITE], b.points[term][BLACK]) << position << " " << term;
            EXPECT_EQ(a.points[term][BLACK], b.points[term][WHITE]) << position << " " << term;
        }
    }
    for (int term = 0; term < EVAL_TERM_COUNT; ++term) EXPECT_TRUE(term_seen[term]) << "term " << term;
}

TEST(EvalTrace, LazyExitIsItsOwnLineAndTheMarginIsLeftAlone) {
    struct Case {
        const char* position;
        int alpha, beta;
    };
    const Case cases[] = {
        {"r4rk1/1bq1bppp/p2ppn2/1p6/3NP3/1BN1B3/PPP2PPP/R2Q1RK1 w - - 0 12", -400, -300},  // fails high
        {"r4rk1/1bq1bppp/p2ppn2/1p6/3NP3/1BN1B3/PPP2PPP/R2Q1RK1 b - - 0 12", 300, 400},    // fails low
        {"r1bq1rk1/pp2ppbp/2np1np1/8/3NP3/2N1BP2/PPPQ2PP/2KR1B1R b - - 3 9", -50, 50},     // no exit
    };
    for (const Case& c : cases) {
        setup(fen(c.position));
        set_eval_phase();
        ev.root_side = pos.side_to_move;
        const int margin = ev.lazy_margin;
        const int windowed = evaluate(c.alpha, c.beta);
        ev.lazy_margin = margin;
        const EvalTrace t = trace_evaluation(c.alpha, c.beta);
        EXPECT_EQ(ev.lazy_margin, margin) << c.position;
        EXPECT_EQ(t.window_score, windowed) << c.position;
        EXPECT_EQ(t.side_to_move_view + t.lazy_adjustment, windowed) << c.position;
        EXPECT_EQ(t.side_to_move_view, eval_of(fen(c.position))) << c.position;
    }
}

TEST(EvalTrace, BenchToolPrintsTheTable) {
    std::string out;
    ASSERT_EQ(run_bench(std::string("eval --trace \"") + TRACE_POSITIONS[1] + "\"", out), 0) << out;
    const int expected = eval_of(fen(TRACE_POSITIONS[1]));
    EXPECT_TRUE(ends_with_line(out, "Evaluation: " + std::to_string(expected))) << out;
    for (const char* term : {"Material", "Opposite wings", "Sum (White)", "Black to move"})
        EXPECT_NE(out.find(std::string("\n") + term), std::string::npos) << term << "\n" << out;
    ASSERT_EQ(run_bench("eval --trace startpos moves e2e4 window 200 300", out), 0) << out;
    EXPECT_NE(out.find("\nLazy exit "), std::string::npos) << out;
    EXPECT_TRUE(ends_with_line(out, "Evaluation: 200")) << out;
    expect_bench_runs({
        {"eval --trace startpos window 5", 1, nullptr},
        {"eval --trace startpos window 5 1", 1, nullptr},
        {"eval --trace 8/8/8 w", 1, nullptr},
    });
}
