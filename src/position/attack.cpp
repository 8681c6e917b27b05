// Attack detection, check, legality of a just-made move, and the
// square-pair direction table used by the exchange evaluator.
#include <cstdio>

#include "position/position.h"

namespace {

// Whether colour C attacks `square` on the current board. The answer does not
// depend on the order of the tests, so the cheap contact tests come first.
template <int C>
int attacked_by(int square) {
    constexpr int king = piece_code(KING, C);
    constexpr int rook = piece_code(ROOK, C);
    constexpr int queen = piece_code(QUEEN, C);
    constexpr int bishop = piece_code(BISHOP, C);
    constexpr int knight = piece_code(KNIGHT, C);
    constexpr int pawn = piece_code(PAWN, C);
    // A pawn attacks diagonally forward, so look backwards from the square.
    constexpr int pawn_a = C == WHITE ? -13 : 13;
    constexpr int pawn_b = C == WHITE ? -11 : 11;
    if (board[square + pawn_a] == pawn || board[square + pawn_b] == pawn) return 1;
    for (const int k : knight_offsets)
        if (board[square + k] == knight) return 1;
    // Sliders and the king: walk each line through EMPTY and markers.
    for (int j = 0; j < 8; ++j) {
        const int d = ray_offsets[j];
        const int slider = j < 4 ? rook : bishop;
        int s = square + d;
        int code = board[s];
        if (code == king) return 1;
        while (code > LAST_PIECE_CODE) {
            if (code == OFF_BOARD) break;
            s += d;
            code = board[s];
        }
        if (code == slider || code == queen) return 1;
    }
    return 0;
}

}  // namespace

// 1 if a piece of `colour` attacks `square` (a playing square) on the current
// board, else 0. The content of the square itself is not looked at.
int is_attacked(int square, int colour) {
    return colour == WHITE ? attacked_by<WHITE>(square) : attacked_by<BLACK>(square);
}

// 1 if the king of side_to_move is attacked by the other colour.
int in_check() {
    return side_to_move == WHITE ? attacked_by<BLACK>(white_king_square)
                                 : attacked_by<WHITE>(black_king_square);
}

// Legality of list[i] right after make_move (side_to_move already switched):
// the mover's king is not attacked; for castling, none of the king's start,
// crossed and arrival squares is attacked. Returns 1 legal, 0 illegal, -1
// after printing "err" for an impossible castling code or side.
int legal_after_make(Move* list, int i) {
    switch (list[i].castling) {
        case CASTLE_NONE:
            if (side_to_move == BLACK) return !attacked_by<BLACK>(white_king_square);
            if (side_to_move == WHITE) return !attacked_by<WHITE>(black_king_square);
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

// Fills ray_direction[a][b] with the index in ray_offsets of the line from a
// to b across playing squares, NO_LINE for every other pair. Writes ray_direction.
void init_ray_directions() {
    for (auto& row : ray_direction)
        for (int& v : row) v = NO_LINE;
    for (int a = FIRST_SQUARE; a <= LAST_SQUARE; ++a) {
        if (!is_playing_square(a)) continue;
        for (int j = 0; j < 8; ++j)
            for (int b = a + ray_offsets[j]; is_playing_square(b); b += ray_offsets[j])
                ray_direction[a][b] = j;
    }
}
