// Castling and development terms of the static evaluation, for a side that
// could still castle when the search began.
#include "eval/eval.h"
#include "eval/tables.h"

namespace {

// Terms for colour C, as a White-positive number. Reads board, the king
// squares, count_by_code and the pawn rank arrays filled by evaluate's
// gathering pass, castle_state of C at ply - 1 and 0, and root_side.
template <int C>
int castling_terms() {
    constexpr int SIGN = C == WHITE ? 1 : -1;
    constexpr int THEM = 1 - C;
    constexpr int PAWN_CODE = piece_code(PAWN, C);
    constexpr int UP = C == WHITE ? 12 : -12;
    constexpr int home_c = C == WHITE ? square_named("c2") : square_named("c7");
    constexpr int home_d = C == WHITE ? square_named("d2") : square_named("d7");
    constexpr int home_e = C == WHITE ? square_named("e2") : square_named("e7");
    constexpr int queen_home = C == WHITE ? D1 : D8;

    const CastleState& now = pos.castle_state[C][pos.ply - 1];
    const CastleState& root = pos.castle_state[C][0];
    int t = 0;

    // C-pawn blocked by a minor piece in a d4 opening. Deliberately not
    // mirrored for Black: both colours test for a White pawn on d4 and none
    // on e4, and the step assigns rather than adds.
    constexpr int D4 = square_named("d4"), E4 = square_named("e4");
    if (pos.board[D4] == W_PAWN && pos.board[E4] != W_PAWN && pos.board[home_c] == PAWN_CODE &&
        (pos.board[home_c + UP] == piece_code(KNIGHT, C) || pos.board[home_c + UP] == piece_code(BISHOP, C)))
        t = -SIGN * 6;

    // Centre pawns at home with something in front of them.
    if (pos.board[home_d] == PAWN_CODE && pos.board[home_d + UP] != EMPTY) t -= SIGN * 12;
    if (pos.board[home_e] == PAWN_CODE && pos.board[home_e + UP] != EMPTY) t -= SIGN * 12;

    // The queen has left home while castling is still possible.
    const bool any_right = now.kingside_right || now.queenside_right;
    if (pos.board[queen_home] != piece_code(QUEEN, C) && any_right) t -= SIGN * 12;

    // Shelterless files (no own pawn on the two ranks in front of the
    // king's rank) on each wing.
    const int* own_rear = C == WHITE ? ev.white_pawn_min_rank : ev.black_pawn_max_rank;
    auto shelterless = [&](int f) { return (C == WHITE ? own_rear[f] : 9 - own_rear[f]) > 3; };
    const int q = shelterless(1) + shelterless(2) + shelterless(3) + shelterless(4);
    const int k = shelterless(5) + shelterless(6) + shelterless(7) + shelterless(8);

    // Castling (or keeping the right) towards the barer wing.
    if (root.kingside_right && root.queenside_right) {
        int own = -1, other = 0;
        if (now.castled_side != NOT_CASTLED) {
            const int king = C == WHITE ? pos.white_king_square : pos.black_king_square;
            own = file_of[king] > 4 ? k : q;
            other = file_of[king] > 4 ? q : k;
        } else if (now.kingside_right != now.queenside_right) {
            own = now.kingside_right ? k : q;
            other = now.kingside_right ? q : k;
        }
        if (own > other) t -= SIGN * castle_wing_penalty[own - other];
    }

    // Rights lost without castling (or by castling): dearer for the side
    // the search runs for, and twice as dear while the enemy has a queen.
    if (!any_right) {
        const int u = ev.count_by_code[piece_code(QUEEN, THEM)] != 0 ? 2 : 1;
        t -= SIGN * (ev.root_side == C ? 40 : 20) * u;
    }

    // Not castled yet.
    if (now.castled_side == NOT_CASTLED) t -= SIGN * 40;
    return t;
}

}  // namespace

// White's castling and development terms (White-positive); called by evaluate
// after its gathering pass.
int white_castling_terms() { return castling_terms<WHITE>(); }

// Black's castling and development terms (White-positive, so good for Black is
// negative); called by evaluate after its gathering pass.
int black_castling_terms() { return castling_terms<BLACK>(); }
