// The evaluation's constant data: piece-square tables (written as boards, rank 8
// on top, expanded at compile time to the 12 x 12 mailbox) and the small lookup
// tables of the static evaluation, castling terms and exchange evaluator.
#pragma once

#include <array>

#include "position/position.h"

// ---- Piece-square tables ------------------------------------------------------
// A grid is 64 values as a board is printed from White's side: rank 8 first,
// file a on the left of each rank.
using EvalGrid = std::array<int, 64>;
using BoardTable = std::array<int, BOARD_SIZE>;           // by square; border entries 0
using ColourBoardTable = std::array<BoardTable, 2>;       // [colour][square]

// The square of a name such as "e4", at compile time.
consteval int square_named(const char* name) { return make_square(name[0] - 'a', name[1] - '1'); }
static_assert(square_named("a1") == A1 && square_named("h8") == H8 && square_named("e4") == 66);

// Expands a grid to the mailbox; `mirror` reads rank 9 - y for rank y (the
// Black version of a White table).
constexpr BoardTable eval_expand_grid(const EvalGrid& g, bool mirror) {
    BoardTable t{};
    for (int rank0 = 0; rank0 < 8; ++rank0) {
        const int source_rank0 = mirror ? 7 - rank0 : rank0;
        for (int file0 = 0; file0 < 8; ++file0)
            t[make_square(file0, rank0)] = g[(7 - source_rank0) * 8 + file0];
    }
    return t;
}
// White table from the grid, Black table its top-to-bottom mirror.
constexpr ColourBoardTable eval_colour_table(const EvalGrid& g) {
    return {eval_expand_grid(g, true), eval_expand_grid(g, false)};
}
// One table that serves both colours (the grid is symmetric top to bottom).
constexpr BoardTable eval_shared_table(const EvalGrid& g) { return eval_expand_grid(g, false); }

// Base pawn table; the phase set-up uses it as is in the middlegame and doubled
// in the endgame.
inline constexpr ColourBoardTable pawn_square_table = eval_colour_table({
    0,  0,  0,  0,  0,  0,  0,  0,
    5, 10, 15, 20, 20, 15, 10,  5,
    4,  8, 12, 16, 16, 12,  8,  4,
    3,  6,  9, 12, 12,  9,  6,  3,
    2,  4,  6,  8,  8,  6,  4,  2,
    1,  2,  3,  4,  4,  3,  2,  1,
    0,  0,  0,  0,  0,  0,  0,  0,
    0,  0,  0,  0,  0,  0,  0,  0,
});

inline constexpr BoardTable knight_square_table = eval_shared_table({
    -20, -10, -10, -10, -10, -10, -10, -20,
    -10,   0,   0,   0,   0,   0,   0, -10,
    -10,   0,   5,   5,   5,   5,   0, -10,
    -10,   0,   5,  10,  10,   5,   0, -10,
    -10,   0,   5,  10,  10,   5,   0, -10,
    -10,   0,   5,   5,   5,   5,   0, -10,
    -10,   0,   0,   0,   0,   0,   0, -10,
    -20, -10, -10, -10, -10, -10, -10, -20,
});

// Non-zero only on the centre files of ranks 4 to 7 (White's view).
inline constexpr ColourBoardTable knight_outpost_table = eval_colour_table({
    0, 0,  0,  0,  0,  0, 0, 0,
    0, 0,  4,  8,  8,  4, 0, 0,
    0, 0, 12, 20, 20, 12, 0, 0,
    0, 0, 12, 16, 16, 12, 0, 0,
    0, 0,  0,  6,  6,  0, 0, 0,
    0, 0,  0,  0,  0,  0, 0, 0,
    0, 0,  0,  0,  0,  0, 0, 0,
    0, 0,  0,  0,  0,  0, 0, 0,
});

inline constexpr ColourBoardTable bishop_square_table = eval_colour_table({
    -16, -16,  0,  0,  0,  0, -16, -16,
    -16,   2,  4,  4,  4,  4,   2, -16,
     -4,   2,  6,  6,  6,  6,   2,  -4,
     -4,   2,  6,  6,  6,  6,   2,  -4,
     -4,   2,  4,  4,  4,  4,   2,  -4,
     -4,   2,  2,  2,  2,  2,   2,  -4,
    -16,   2,  0,  0,  0,  0,   2, -16,
    -16, -16, -8, -8, -8, -8, -16, -16,
});

inline constexpr BoardTable rook_square_table = eval_shared_table({
    0, 0, 4, 6, 6, 4, 0, 0,
    0, 0, 4, 6, 6, 4, 0, 0,
    0, 0, 4, 6, 6, 4, 0, 0,
    0, 0, 4, 6, 6, 4, 0, 0,
    0, 0, 4, 6, 6, 4, 0, 0,
    0, 0, 4, 6, 6, 4, 0, 0,
    0, 0, 4, 6, 6, 4, 0, 0,
    0, 0, 4, 6, 6, 4, 0, 0,
});

inline constexpr ColourBoardTable queen_square_table = eval_colour_table({
      0,   0,  0,  0,  0,  0,   0,   0,
    -15,   0,  4,  5,  5,  4,   0, -15,
      0,   2,  4, 10, 10,  4,   2,   0,
      0,   2, 10, 12, 12, 10,   2,   0,
    -10,   2, 10, 12, 12, 10,   2, -10,
    -10, -10,  4, 10, 10,  4, -10, -10,
    -10,   2,  8,  8,  8,  8,   2, -10,
    -10,  -8,  0,  0,  0,  0,  -8, -10,
});

// Base middlegame king table.
inline constexpr ColourBoardTable king_square_table = eval_colour_table({
    -70, -70, -70, -70, -70, -70, -70, -70,
    -60, -60, -60, -60, -60, -60, -60, -60,
    -50, -50, -50, -50, -50, -50, -50, -50,
    -40, -40, -40, -40, -40, -40, -40, -40,
    -30, -30, -30, -30, -30, -30, -30, -30,
    -20, -20, -20, -20, -20, -20, -20, -20,
    -10, -10, -10, -10, -10, -10, -10, -10,
     -5,  10,  10,   0,   0,   5,  10,  -5,
});

// Endgame king, pawns on both wings.
inline constexpr ColourBoardTable king_endgame_table_both = eval_colour_table({
    -50, -30, -30, -30, -30, -30, -30, -50,
    -30, -30,   0,   0,   0,   0, -30, -30,
    -30, -10,  30,  40,  40,  30, -10, -30,
    -30, -10,  30,  40,  40,  30, -10, -30,
    -30, -10,  20,  30,  30,  20, -10, -30,
    -30, -10,   0,  10,  10,   0, -10, -30,
    -30, -20, -10,   0,   0, -10, -20, -30,
    -50, -40, -30, -20, -20, -30, -40, -50,
});

// Endgame king, every pawn on files e to h.
inline constexpr ColourBoardTable king_endgame_table_kingside = eval_colour_table({
    -90, -70, -50, -30, -30, -30, -30, -30,
    -70, -50, -30, -30,   0,   0,   0, -10,
    -70, -50, -30, -10,  30,  30,  30,   0,
    -70, -50, -30, -10,  30,  30,  30,   0,
    -70, -50, -30, -10,  30,  30,  30,   0,
    -70, -50, -30, -10,  20,  20,  20,   0,
    -70, -50, -30, -20, -10, -10, -10, -10,
    -90, -70, -50, -40, -30, -20, -20, -30,
});

// Endgame king, every pawn on files a to d. Not quite the left-right image of
// the kingside table: e7 holds -20 where the kingside d7 holds -30. That is the
// data as tuned; leave it.
inline constexpr ColourBoardTable king_endgame_table_queenside = eval_colour_table({
    -30, -30, -30, -30, -30, -50, -70, -90,
    -10,   0,   0,   0, -20, -30, -50, -70,
      0,  30,  30,  30, -10, -30, -50, -70,
      0,  30,  30,  30, -10, -30, -50, -70,
      0,  30,  30,  30, -10, -30, -50, -70,
      0,  20,  20,  20, -10, -30, -50, -70,
    -10, -10, -10, -10, -20, -30, -50, -70,
    -30, -20, -20, -30, -40, -50, -70, -90,
});

// A few known entries, so that a slip in a grid or in the expansion cannot compile.
static_assert(pawn_square_table[WHITE][square_named("e7")] == 20 && pawn_square_table[BLACK][square_named("e2")] == 20);
static_assert(pawn_square_table[BLACK][square_named("d2")] == 20 && pawn_square_table[BLACK][square_named("e7")] == 0);
static_assert(king_square_table[BLACK][B8] == 10 && king_square_table[BLACK][C8] == 10 &&
              king_square_table[BLACK][G8] == 10 && king_square_table[BLACK][E1] == -70);
static_assert(bishop_square_table[WHITE][C1] == -8 && bishop_square_table[BLACK][C8] == -8);
static_assert(bishop_square_table[WHITE][A1] == -16 && bishop_square_table[BLACK][A8] == -16);
static_assert(queen_square_table[WHITE][square_named("a7")] == -15 && queen_square_table[WHITE][square_named("h7")] == -15);
static_assert(queen_square_table[BLACK][square_named("a2")] == -15 && queen_square_table[BLACK][square_named("h2")] == -15);
static_assert(knight_square_table[B1] == -10 && knight_square_table[B8] == -10);
static_assert(king_endgame_table_queenside[WHITE][square_named("e7")] == -20 &&
              king_endgame_table_kingside[WHITE][square_named("d7")] == -30);
static_assert(king_endgame_table_kingside[WHITE][E1] == -30 && king_endgame_table_kingside[BLACK][A8] == -90);
static_assert(rook_square_table[0] == 0 && pawn_square_table[WHITE][BOARD_SIZE - 1] == 0);

// ---- Small lookup tables of the static evaluation ------------------------------
// 1 on dark squares (a1, c1, b2, ...), 0 on light squares and the border.
constexpr BoardTable eval_make_square_colour() {
    BoardTable t{};
    for (int rank0 = 0; rank0 < 8; ++rank0)
        for (int file0 = 0; file0 < 8; ++file0) t[make_square(file0, rank0)] = (file0 + rank0 + 1) & 1;
    return t;
}
inline constexpr BoardTable square_colour = eval_make_square_colour();
static_assert(square_colour[A1] == 1 && square_colour[C1] == 1 && square_colour[B1] == 0 && square_colour[H8] == 1);

inline constexpr int passed_pawn_bonus[9] = {0, 0, 8, 16, 32, 60, 120, 160, 0};  // by rank 1..8
// By pawns of one colour on a file. Six is the most any position can hold (ranks
// 2 to 7); the two extra entries only guard the index.
inline constexpr int doubled_pawn_penalty[9] = {0, 0, 5, 10, 20, 25, 30, 30, 30};
inline constexpr int blocked_pawns_penalty[9] = {0, 0, 6, 24, 40, 64, 80, 94, 96};  // by blocked pairs
inline constexpr int shelter_file_penalty[4] = {0, 7, 25, 70};  // by shelterless files next to the king
inline constexpr int knight_tropism[8] = {3, 3, 3, 2, 1, 0, 0, 0};      // by distance to the king
inline constexpr int bishop_tropism[8] = {3, 3, 3, 2, 1, 0, 0, 0};
inline constexpr int rook_tropism[8] = {3, 3, 3, 2, 1, 0, 0, 0};
inline constexpr int rook_file_tropism[8] = {4, 3, 1, 0, 0, 0, 0, 0};   // by file distance
inline constexpr int queen_tropism[8] = {4, 4, 4, 2, 1, 0, 0, 0};
inline constexpr int queen_file_tropism[8] = {5, 5, 3, 0, 0, 0, 0, 0};

// King-attack score by tally; the tally runs from KING_ATTACK_MIN to 119 and is
// read at index tally - KING_ATTACK_MIN.
inline constexpr int KING_ATTACK_MIN = -8;
inline constexpr int KING_ATTACK_SIZE = 128;
constexpr std::array<int, KING_ATTACK_SIZE> eval_make_king_attack_table() {
    std::array<int, KING_ATTACK_SIZE> t{};
    constexpr int negative[8] = {-25, -25, -20, -20, -15, -15, -10, -5};  // tallies -8..-1
    constexpr int small[7] = {0, 2, 5, 10, 12, 16, 20};                  // tallies 0..6
    for (int i = 0; i < KING_ATTACK_SIZE; ++i) {
        const int tally = i + KING_ATTACK_MIN;
        if (tally < 0) t[i] = negative[i];
        else if (tally <= 6) t[i] = small[tally];
        else if (tally <= 27) t[i] = 5 * tally - 10;
        else t[i] = 125;
    }
    return t;
}
inline constexpr std::array<int, KING_ATTACK_SIZE> king_attack_table = eval_make_king_attack_table();
static_assert(king_attack_table[0] == -25 && king_attack_table[8] == 0 && king_attack_table[9] == 2 &&
              king_attack_table[15] == 25 && king_attack_table[35] == 125 && king_attack_table[127] == 125);

// Castling wing choice, by how many more shelterless files the chosen wing has (1..4).
inline constexpr int castle_wing_penalty[5] = {0, 15, 36, 54, 81};
inline constexpr int NO_PAWN_MAX_RANK = 0;  // max-rank value of a pawnless file
