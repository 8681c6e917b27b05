// Lines and directions on the board: occupancy bits by square, the squares
// of each ray, the steps of the line pieces, the knight and the king, and the
// direction from one square to another.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "position/types.h"

// The two sets of line_movers: rooks and queens, bishops and queens.
inline constexpr int LINES_STRAIGHT = 0, LINES_DIAGONAL = 1;

constexpr SquareTable make_bit_of() {
    SquareTable t{};
    for (int s = 0; s < BOARD_SIZE; ++s) t.v[s] = is_playing_square(s) ? (s % 12 - 2) + 8 * (s / 12 - 2) : -1;
    return t;
}
inline constexpr SquareTable bit_of = make_bit_of();  // -1 off the playing area
struct SquareOfBit { int v[64]; constexpr int operator[](int b) const { return v[b]; } };
constexpr SquareOfBit make_square_of_bit() {
    SquareOfBit t{};
    for (int b = 0; b < 64; ++b) t.v[b] = make_square(b % 8, b / 8);
    return t;
}
inline constexpr SquareOfBit square_of_bit = make_square_of_bit();
constexpr std::uint64_t square_bit(int s) { return std::uint64_t{1} << bit_of[s]; }

// The squares a step of STEP (a line direction of the mailbox) passes from
// each playing square to the edge, as bits; `length` counts them.
struct RayTable {
    std::uint64_t v[64];
    std::int8_t length[64];
};
template <int STEP>
constexpr RayTable make_ray_table() {
    RayTable t{};
    for (int b = 0; b < 64; ++b)
        for (int s = square_of_bit[b] + STEP; is_playing_square(s); s += STEP) {
            t.v[b] |= square_bit(s);
            ++t.length[b];
        }
    return t;
}
template <int STEP>
inline constexpr RayTable ray_squares = make_ray_table<STEP>();

// Which line_movers move along each piece code's lines, as all-ones masks
// (0 for every other code): rooks and queens straight, bishops and queens
// diagonally.
struct CodeMasks { std::uint64_t v[CODE_COUNT]; constexpr std::uint64_t operator[](int c) const { return v[c]; } };
constexpr CodeMasks make_line_mover_masks(int lines) {
    CodeMasks t{};
    for (int colour = BLACK; colour <= WHITE; ++colour) {
        t.v[4 * QUEEN + colour] = ~std::uint64_t{0};
        t.v[4 * (lines == LINES_STRAIGHT ? ROOK : BISHOP) + colour] = ~std::uint64_t{0};
    }
    return t;
}
inline constexpr CodeMasks line_mover_mask[2] = {make_line_mover_masks(LINES_STRAIGHT),
                                                  make_line_mover_masks(LINES_DIAGONAL)};

// The first piece met going from playing square s (as bit b) along a ray,
// given the ray's squares; whether it is one of `movers` (a set of
// line_movers). Steps that go up the board go up the bit order as well.
template <bool ASCENDING>
inline bool first_on_ray_is(std::uint64_t ray, std::uint64_t movers, std::uint64_t occupied) {
    if ((ray & movers) == 0) return false;
    const std::uint64_t hits = ray & occupied;  // not empty: a mover stands on the ray
    const int first = ASCENDING ? std::countr_zero(hits) : 63 - std::countl_zero(hits);
    return ((movers >> first) & 1) != 0;
}

// The ray tables by index in ray_offsets (below), for a direction known only
// at run time; ray_ascends says which of them go up the bit order.
inline constexpr const RayTable* rays_by_index[8] = {&ray_squares<12>, &ray_squares<-12>, &ray_squares<-1>,
                                                     &ray_squares<1>,  &ray_squares<13>,  &ray_squares<-13>,
                                                     &ray_squares<11>, &ray_squares<-11>};
inline constexpr bool ray_ascends[8] = {true, false, false, true, true, false, true, false};
// first_on_ray_is for a direction known only at run time.
inline bool first_on_ray_is(bool ascending, std::uint64_t ray, std::uint64_t movers, std::uint64_t occupied) {
    return ascending ? first_on_ray_is<true>(ray, movers, occupied) : first_on_ray_is<false>(ray, movers, occupied);
}

inline constexpr int ray_offsets[8] = {12, -12, -1, 1, 13, -13, 11, -11};
inline constexpr int knight_offsets[8] = {10, -10, 14, -14, 23, -23, 25, -25};
// The squares one step of `steps` leads to from each playing square, as bits.
template <std::size_t N>
constexpr std::array<std::uint64_t, 64> make_step_squares(const int (&steps)[N]) {
    std::array<std::uint64_t, 64> t{};
    for (int b = 0; b < 64; ++b)
        for (const int d : steps)
            if (is_playing_square(square_of_bit[b] + d)) t[b] |= square_bit(square_of_bit[b] + d);
    return t;
}
inline constexpr auto knight_step_squares = make_step_squares(knight_offsets);
inline constexpr auto king_step_squares = make_step_squares(ray_offsets);  // a king steps along every line
inline constexpr int NO_LINE = -1;
// Direction index a->b, or NO_LINE; a byte each, so that the exchange
// evaluator's look-ups stay in the processor's nearest cache.
extern std::int8_t ray_direction[BOARD_SIZE][BOARD_SIZE];
// Fills ray_direction[a][b] with the index in ray_offsets of the line from a
// to b across playing squares, NO_LINE for every other pair. Writes ray_direction.
void init_ray_directions();
