// Pseudo-legal move generation in the fixed order the search and the front
// ends rely on: piece-list order, then each piece's steps in table order.
#include <array>
#include <cstddef>

#include "position/position.h"

namespace {

// The king's steps in generation order (knights use knight_offsets).
constexpr int king_steps[8] = {1, -1, 11, -11, 12, -12, 13, -13};

// Appends one Move. A list never grows past MAX_MOVES: a position with more
// pseudo-legal moves than that loses the excess instead of corrupting memory.
inline void add_move(Move* list, int& n, int from, int to, int captured, int ep, int promo,
                     int castling) {
    if (n < MAX_MOVES) [[likely]]
        list[n++] = Move{from, to, captured, ep, promo, castling, 0};
}

// One target of a knight, king or slider of colour C. Returns 1 when a ray
// may continue past `to`.
template <int C, bool CAPTURES>
inline int target(Move* list, int& n, int from, int to) {
    const int t = pos.board[to];
    if (t == OFF_BOARD) return 0;
    if (t <= LAST_PIECE_CODE) {
        if ((t & 3) != C) add_move(list, n, from, to, t, 0, 0, 0);
        return 0;
    }
    if (!CAPTURES) add_move(list, n, from, to, t, 0, 0, 0);  // EMPTY or a marker
    return 1;
}

// One ray of a slider of colour C. Captures alone need only the first piece
// on the ray, which the occupancy gives without walking the empty squares.
template <int C, bool CAPTURES, int STEP>
inline void slide(Move* list, int& n, int from) {
    if constexpr (CAPTURES) {
        const int to = first_piece_from<STEP>(from);
        const int t = pos.board[to];  // OFF_BOARD when the ray meets no piece
        if (t <= LAST_PIECE_CODE && (t & 3) != C) add_move(list, n, from, to, t, 0, 0, 0);
    } else {
        for (int to = from + STEP; target<C, CAPTURES>(list, n, from, to); to += STEP) {
        }
    }
}

// The rays of one slider, in the order given.
template <int C, bool CAPTURES, int... STEPS>
inline void slide_rays(Move* list, int& n, int from) {
    (slide<C, CAPTURES, STEPS>(list, n, from), ...);
}

// A knight or king of colour C on s, its steps in table order. In the
// captures mode a piece none of whose steps reaches an enemy piece is passed
// over without trying each step.
template <int C, bool CAPTURES, std::size_t N>
inline void step_moves(Move* list, int& n, int s, const int (&steps)[N], const std::array<std::uint64_t, 64>& squares) {
    if (CAPTURES && (squares[bit_of[s]] & pos.occupied_by[1 - C]) == 0) return;
    for (const int d : steps) target<C, CAPTURES>(list, n, s, s + d);
}

// The squares a pawn of each colour attacks from each playing square, as bits.
constexpr int white_pawn_captures[2] = {13, 11};
constexpr int black_pawn_captures[2] = {-13, -11};
constexpr std::array<std::uint64_t, 64> pawn_capture_squares[2] = {make_step_squares(black_pawn_captures),
                                                                   make_step_squares(white_pawn_captures)};

// The four promotions of one pawn move, queen first.
template <int C>
inline void add_promotions(Move* list, int& n, int from, int to, int captured) {
    add_move(list, n, from, to, captured, 0, piece_code(QUEEN, C), 0);
    add_move(list, n, from, to, captured, 0, piece_code(ROOK, C), 0);
    add_move(list, n, from, to, captured, 0, piece_code(KNIGHT, C), 0);
    add_move(list, n, from, to, captured, 0, piece_code(BISHOP, C), 0);
}

// A diagonal capture of a pawn of colour C from s to `to`, then the
// en-passant capture taken from ep_square on the same square.
template <int C>
inline void pawn_capture(Move* list, int& n, int s, int to, bool promotes, int ep) {
    const int t = pos.board[to];
    if ((t & 3) == 1 - C) {
        if (promotes)
            add_promotions<C>(list, n, s, to, t);
        else
            add_move(list, n, s, to, t, t >> 5, 0, 0);
    }
    if (to == ep) add_move(list, n, s, to, BLACK_EP_MARKER, 1, 0, 0);
}

// A pawn of colour C on s: forward steps, then the two diagonals, each
// followed by its en-passant test against ep_square[ply - 1]. Black mirrors
// White, so both go first along the 13-offset diagonal (h-file for White,
// a-file for Black).
template <int C, bool CAPTURES>
inline void pawn_moves(Move* list, int& n, int s) {
    constexpr int up = C == WHITE ? UP : -UP;
    constexpr int diag_first = C == WHITE ? 13 : -13;
    constexpr int diag_second = C == WHITE ? 11 : -11;
    constexpr int last_rank_from = C == WHITE ? 7 : 2;  // a step from here promotes
    constexpr int start_rank = C == WHITE ? 2 : 7;
    constexpr int passing_rank = C == WHITE ? 5 : 4;  // where en-passant targets are in reach
    if constexpr (CAPTURES) {
        // Short of promotion and off the passing rank, a pawn can only take
        // a piece on one of its two diagonal squares: one mask tells whether
        // it has anything to list.
        const int r = rank_of[s];
        if (r != last_rank_from && r != passing_rank && (pawn_capture_squares[C][bit_of[s]] & pos.occupied_by[1 - C]) == 0)
            return;
    }
    const bool promotes = rank_of[s] == last_rank_from;

    // Forward step (quiet moves only in the full mode, promotions always).
    if (pos.board[s + up] == EMPTY) {
        if (promotes) {
            add_promotions<C>(list, n, s, s + up, EMPTY);
        } else if (!CAPTURES) {
            add_move(list, n, s, s + up, EMPTY, 0, 0, 0);
            if (rank_of[s] == start_rank && pos.board[s + 2 * up] == EMPTY)
                add_move(list, n, s, s + 2 * up, EMPTY, 0, 0, 0);
        }
    }
    // Captures; an opponent's marker counts as a target (then en_passant
    // is 1), and the ep_square test may list the same capture a second time.
    const int ep = pos.ep_square[pos.ply - 1];
    pawn_capture<C>(list, n, s, s + diag_first, promotes, ep);
    pawn_capture<C>(list, n, s, s + diag_second, promotes, ep);
}

// Castling of colour C, decided from the board and touch_count only; whether
// the king passes attacked squares is tested after the move is made.
template <int C>
inline void castling_moves(Move* list, int& n, int s) {
    constexpr int king = C == WHITE ? E1 : E8;
    constexpr int rook = piece_code(ROOK, C);
    constexpr int kside_rook = C == WHITE ? H1 : H8;
    constexpr int qside_rook = C == WHITE ? A1 : A8;
    constexpr int kside = C == WHITE ? CASTLE_WK : CASTLE_BK;
    constexpr int qside = C == WHITE ? CASTLE_WQ : CASTLE_BQ;
    if (s != king || pos.touch_count[king] != 0) return;
    if (pos.touch_count[kside_rook] == 0 && pos.board[kside_rook] == rook && pos.board[king + 1] == EMPTY &&
        pos.board[king + 2] == EMPTY)
        add_move(list, n, king, king + 2, EMPTY, 0, 0, kside);
    if (pos.touch_count[qside_rook] == 0 && pos.board[qside_rook] == rook && pos.board[king - 1] == EMPTY &&
        pos.board[king - 2] == EMPTY && pos.board[king - 3] == EMPTY)
        add_move(list, n, king, king - 2, EMPTY, 0, 0, qside);
}

template <int C, bool CAPTURES>
int generate(Move* list) {
    int n = 0;
    // The slots of colour C in ascending order: the piece-list order.
    const int slots = pos.colour_slot_count[C];
    for (int k = 0; k < slots; ++k) {
        const int s = pos.piece_squares[pos.colour_slots[C][k]];
        const int c = pos.board[s];  // a slot holding 0 finds OFF_BOARD and is skipped
        if (c > LAST_PIECE_CODE) continue;
        switch (c >> 2) {
            case PAWN:
                pawn_moves<C, CAPTURES>(list, n, s);
                break;
            case KNIGHT:
                step_moves<C, CAPTURES>(list, n, s, knight_offsets, knight_step_squares);
                break;
            case KING:
                step_moves<C, CAPTURES>(list, n, s, king_steps, king_step_squares);
                if (!CAPTURES) castling_moves<C>(list, n, s);
                break;
            // The rook takes the horizontal rays as +1, -1, the queen as
            // -1, +1: both orders are part of the generation order.
            case ROOK:
                slide_rays<C, CAPTURES, 12, -12, 1, -1>(list, n, s);
                break;
            case QUEEN:
                slide_rays<C, CAPTURES, 12, -12, -1, 1, 13, -13, 11, -11>(list, n, s);
                break;
            default:  // BISHOP
                slide_rays<C, CAPTURES, 13, -13, 11, -11>(list, n, s);
                break;
        }
    }
    return n;
}

}  // namespace

int generate_moves(Move* list, int* count) {
    if (pos.side_to_move == WHITE)
        *count = pos.captures_only ? generate<WHITE, true>(list) : generate<WHITE, false>(list);
    else
        *count = pos.captures_only ? generate<BLACK, true>(list) : generate<BLACK, false>(list);
    return 1;
}

// The shared step of knights, kings and sliders for the piece on `from`:
// appends at most one Move and returns 1 when a ray may continue past `to`.
int try_target(Move* list, int* count, int from, int to) {
    const int t = pos.board[to];
    if (t == OFF_BOARD) return 0;
    if (t <= LAST_PIECE_CODE) {
        if ((t & 3) != (pos.board[from] & 3)) add_move(list, *count, from, to, t, 0, 0, 0);
        return 0;
    }
    if (!pos.captures_only) add_move(list, *count, from, to, t, 0, 0, 0);
    return 1;
}
