// Attack detection, check, legality of a just-made move, and the
// square-pair direction table used by the exchange evaluator.
#include <array>
#include <cstdint>
#include <cstdio>

#include "position/position.h"

namespace {

static_assert(LAST_PIECE_CODE < OFF_BOARD && OFF_BOARD < EMPTY && EMPTY < BLACK_EP_MARKER);

// Whether colour C attacks `square` on the current board. The answer does not
// depend on the order of the tests, so the cheap contact tests come first.
template <int C>
int attacked_by(int square) {
    constexpr int king = piece_code(KING, C);
    constexpr int knight = piece_code(KNIGHT, C);
    constexpr int pawn = piece_code(PAWN, C);
    // A pawn attacks diagonally forward, so look backwards from the square.
    constexpr int pawn_a = C == WHITE ? -13 : 13;
    constexpr int pawn_b = C == WHITE ? -11 : 11;
    const int* b = pos.board + square;
    if (b[pawn_a] == pawn || b[pawn_b] == pawn) return 1;
    // Knights and the king are looked for only where C has a piece a step
    // away, which around a square under test is seldom.
    const int bit = bit_of[square];
    if ((knight_step_squares[bit] & pos.occupied_by[C]) != 0 &&
        (b[10] == knight || b[-10] == knight || b[14] == knight || b[-14] == knight || b[23] == knight ||
         b[-23] == knight || b[25] == knight || b[-25] == knight))
        return 1;
    if ((king_step_squares[bit] & pos.occupied_by[C]) != 0 &&
        (b[1] == king || b[-1] == king || b[11] == king || b[-11] == king || b[12] == king || b[-12] == king ||
         b[13] == king || b[-13] == king))
        return 1;
    // Sliders: the first piece along each line that holds a rook, bishop
    // or queen of C moving along it.
    const std::uint64_t occupied = pos.occupied_by[BLACK] | pos.occupied_by[WHITE];
    const std::uint64_t straight = pos.line_movers[C][LINES_STRAIGHT];
    const std::uint64_t diagonal = pos.line_movers[C][LINES_DIAGONAL];
    return first_on_ray_is<true>(ray_squares<12>.v[bit], straight, occupied) ||
           first_on_ray_is<false>(ray_squares<-12>.v[bit], straight, occupied) ||
           first_on_ray_is<false>(ray_squares<-1>.v[bit], straight, occupied) ||
           first_on_ray_is<true>(ray_squares<1>.v[bit], straight, occupied) ||
           first_on_ray_is<true>(ray_squares<13>.v[bit], diagonal, occupied) ||
           first_on_ray_is<false>(ray_squares<-13>.v[bit], diagonal, occupied) ||
           first_on_ray_is<true>(ray_squares<11>.v[bit], diagonal, occupied) ||
           first_on_ray_is<false>(ray_squares<-11>.v[bit], diagonal, occupied);
}

// The index in ray_offsets of the step that leads from a square to another
// one up to seven steps along it, indexed by their difference +
// LAST_DIFFERENCE; NO_LINE where no step does. Two squares whose difference
// has no step share no line; for one with a step, the ray from the first
// square in that direction tells what lies between.
constexpr int LAST_DIFFERENCE = BOARD_SIZE - 1;
constexpr std::array<std::int8_t, 2 * LAST_DIFFERENCE + 1> make_line_indices() {
    std::array<std::int8_t, 2 * LAST_DIFFERENCE + 1> t{};
    for (auto& v : t) v = NO_LINE;
    for (int k = 0; k < 8; ++k)
        for (int i = 1; i <= 7; ++i) t[LAST_DIFFERENCE + i * ray_offsets[k]] = static_cast<std::int8_t>(k);
    return t;
}
constexpr auto line_index = make_line_indices();
static_assert(line_index[LAST_DIFFERENCE + 36] == 0 && line_index[LAST_DIFFERENCE - 2] == 2 &&
              line_index[LAST_DIFFERENCE + 5] == 3 && line_index[LAST_DIFFERENCE] == NO_LINE);

}  // namespace

int is_attacked(int square, int colour) {
    return colour == WHITE ? attacked_by<WHITE>(square) : attacked_by<BLACK>(square);
}

// 1 if the king of side_to_move is attacked by the other colour.
int in_check() {
    return pos.side_to_move == WHITE ? attacked_by<BLACK>(pos.white_king_square)
                                 : attacked_by<WHITE>(pos.black_king_square);
}

// Legality of list[i] right after make_move (side_to_move already switched):
// the mover's king is not attacked; for castling, none of the king's start,
// crossed and arrival squares is attacked. Returns 1 legal, 0 illegal, -1
// after printing "err" for an impossible castling code or side.
int legal_after_make(Move* list, int i) {
    switch (list[i].castling) {
        case CASTLE_NONE:
            if (pos.side_to_move == BLACK) return !attacked_by<BLACK>(pos.white_king_square);
            if (pos.side_to_move == WHITE) return !attacked_by<WHITE>(pos.black_king_square);
            break;
        case CASTLE_WK:
            return !attacked_by<BLACK>(E1) && !attacked_by<BLACK>(F1) && !attacked_by<BLACK>(G1);
        case CASTLE_WQ:
            return !attacked_by<BLACK>(E1) && !attacked_by<BLACK>(D1) && !attacked_by<BLACK>(C1);
        case CASTLE_BK:
            return !attacked_by<WHITE>(E8) && !attacked_by<WHITE>(F8) && !attacked_by<WHITE>(G8);
        case CASTLE_BQ:
            return !attacked_by<WHITE>(E8) && !attacked_by<WHITE>(D8) && !attacked_by<WHITE>(C8);
        default:
            break;
    }
    std::printf("err");
    return -1;
}

int legal_after_make_not_in_check(Move* list, int i) {
    const Move& m = list[i];
    const int king = pos.side_to_move == BLACK ? pos.white_king_square : pos.black_king_square;
    if (m.castling != CASTLE_NONE || m.en_passant != 0 || king == m.to || static_cast<unsigned>(pos.side_to_move) > 1)
        return legal_after_make(list, i);
    const int line = line_index[m.from - king + LAST_DIFFERENCE];
    if (line == NO_LINE) return 1;
    const std::uint64_t movers = pos.line_movers[pos.side_to_move][line < 4 ? LINES_STRAIGHT : LINES_DIAGONAL];
    const std::uint64_t occupied = pos.occupied_by[BLACK] | pos.occupied_by[WHITE];
    return !first_on_ray_is(ray_ascends[line], rays_by_index[line]->v[bit_of[king]], movers, occupied);
}

void init_ray_directions() {
    for (auto& row : ray_direction)
        for (std::int8_t& v : row) v = NO_LINE;
    for (int a = FIRST_SQUARE; a <= LAST_SQUARE; ++a) {
        if (!is_playing_square(a)) continue;
        for (int j = 0; j < 8; ++j)
            for (int b = a + ray_offsets[j]; is_playing_square(b); b += ray_offsets[j])
                ray_direction[a][b] = static_cast<std::int8_t>(j);
    }
}
