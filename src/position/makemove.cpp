// Making and unmaking moves during the search, and the castling-rights
// bookkeeping both they and the game move rely on.
#include <cassert>
#include <cstring>

#include "position/position.h"
#include "position/repetition.h"

namespace {

// King and rook home squares, the only squares whose moves change rights.
constexpr SquareTable make_home_squares() {
    SquareTable t{};
    constexpr int homes[6] = {A1, E1, H1, A8, E8, H8};
    for (const int s : homes) t.v[s] = 1;
    return t;
}
constexpr SquareTable home_square = make_home_squares();

// Which line_movers sets a piece code belongs to, as bits, from
// line_mover_mask: a byte to test is cheaper in make/unmake than the masks.
constexpr int STRAIGHT_MOVER = 1, DIAGONAL_MOVER = 2;
struct CodeBytes { std::uint8_t v[CODE_COUNT]; constexpr int operator[](int c) const { return v[c]; } };
constexpr CodeBytes make_line_kinds() {
    CodeBytes t{};
    for (int c = 0; c < CODE_COUNT; ++c)
        t.v[c] = static_cast<std::uint8_t>((line_mover_mask[LINES_STRAIGHT][c] != 0 ? STRAIGHT_MOVER : 0) |
                                           (line_mover_mask[LINES_DIAGONAL][c] != 0 ? DIAGONAL_MOVER : 0));
    return t;
}
constexpr CodeBytes line_kinds = make_line_kinds();

// Moves a rook from `from` to `to` on the board and in the piece list.
inline void move_rook(int from, int to, int code) {
    const int k = pos.piece_index[from];
    pos.board[from] = EMPTY;
    pos.board[to] = code;
    pos.piece_squares[k] = to;
    pos.piece_index[to] = k;
    pos.piece_index[from] = 0;
}

// Clears one castling right if it is still held and marks the record
// changed; says whether it did.
bool drop_right(CastleState& s, std::int8_t CastleState::*right) {
    if (!(s.*right)) return false;
    s.*right = 0;
    s.rights_changed = 1;
    return true;
}

}  // namespace

namespace {

// The rights a move from or to a king or rook home square gives up, for
// update_castle_state. Kept out of line: most moves never get here.
[[gnu::noinline]] void update_castle_state_at_home(const Move& m) {
    const int p = pos.ply;
    const int c = pos.side_to_move;
    const int o = 1 - c;
    CastleState mine = pos.castle_state[c][p - 1];
    CastleState theirs = pos.castle_state[o][p - 1];
    mine.rights_changed = 0;
    theirs.rights_changed = 0;
    if (pos.touch_count[king_home[c]] == 0 && m.from == king_home[c]) {
        // The king's first move clears both rights.
        drop_right(mine, &CastleState::kingside_right);
        drop_right(mine, &CastleState::queenside_right);
    } else {
        // Rook moves and captures on rook home squares, in this order; a
        // capture that takes the opponent's right ends the update.
        do {
            if (m.from == kingside_rook_home[c]) drop_right(mine, &CastleState::kingside_right);
            if (m.to == kingside_rook_home[o] && drop_right(theirs, &CastleState::kingside_right)) break;
            if (m.from == queenside_rook_home[c]) drop_right(mine, &CastleState::queenside_right);
            if (m.to == queenside_rook_home[o] && drop_right(theirs, &CastleState::queenside_right)) break;
            if (m.castling != CASTLE_NONE) {
                mine.kingside_right = 0;
                mine.queenside_right = 0;
                mine.rights_changed = 1;
            }
        } while (false);
    }
    pos.castle_state[c][p] = mine;
    pos.castle_state[o][p] = theirs;
}

}  // namespace

// Copies both colours' castle_state from index ply - 1 to ply and clears the
// rights that Move m gives up (king's first move, a rook leaving or being
// captured on its home square, castling). Must run before the board changes.
// Reads side_to_move (the mover), touch_count.
void update_castle_state(const Move& m) {
    // Only a move from or to a king or rook home square can change a right
    // (castling starts on the king's square); most moves just carry both
    // records forward.
    if (home_square[m.from] || home_square[m.to]) {
        update_castle_state_at_home(m);
        return;
    }
    const int p = pos.ply;
    pos.castle_state[WHITE][p] = pos.castle_state[WHITE][p - 1];
    pos.castle_state[BLACK][p] = pos.castle_state[BLACK][p - 1];
    pos.castle_state[WHITE][p].rights_changed = 0;
    pos.castle_state[BLACK][p].rights_changed = 0;
}

namespace {

// make_move, with or without the update of the hash words.
template <bool KEEP_HASH>
int make_move_with(Move* list, int i) {
    assert(position_is_ok());
    Move& m = list[i];
    const int f = m.from, t = m.to;
    const int mover = pos.board[f];

    // Per-ply state, then the hash, both from the board before the move.
    update_castle_state(m);
    pos.ep_square[pos.ply] = passed_square(mover, f, t);
    if constexpr (KEEP_HASH) hash_move(m);
    // The pawn hash changes when a pawn moves, promotes or is captured.
    pos.pawn_key_saved[pos.ply] = pos.pawn_key;
    if (mover <= W_PAWN) {
        pos.pawn_key ^= pawn_square_key(mover, f);
        if (m.promotion == 0) pos.pawn_key ^= pawn_square_key(mover, t);
        if (m.en_passant != 0) pos.pawn_key ^= pawn_square_key(1 - mover, mover == W_PAWN ? t - UP : t + UP);
    }
    if (pos.board[t] <= W_PAWN) pos.pawn_key ^= pawn_square_key(pos.board[t], t);

    // Occupancy: the mover's bits, and the bit of a piece captured on t;
    // the line movers likewise (below for a captured piece and a
    // promotion's new piece).
    const int mover_colour = mover & 3;
    const std::uint64_t from_bit = square_bit(f), to_bit = square_bit(t);
    pos.occupied_saved[pos.ply][BLACK] = pos.occupied_by[BLACK];
    pos.occupied_saved[pos.ply][WHITE] = pos.occupied_by[WHITE];
    pos.occupied_by[mover_colour] ^= from_bit | to_bit;
    pos.occupied_by[1 - mover_colour] &= ~to_bit;
    std::memcpy(pos.line_movers_saved[pos.ply], pos.line_movers, sizeof pos.line_movers);
    if (const int lines = line_kinds[mover]; lines != 0) {
        if (lines & STRAIGHT_MOVER) pos.line_movers[mover_colour][LINES_STRAIGHT] ^= from_bit | to_bit;
        if (lines & DIAGONAL_MOVER) pos.line_movers[mover_colour][LINES_DIAGONAL] ^= from_bit | to_bit;
    }

    // Piece list: the mover keeps its slot; a captured piece's slot empties.
    const int captured_slot = pos.piece_index[t];
    m.captured_index = captured_slot;
    if (captured_slot != 0) {
        --pos.piece_census[pos.board[t]];
        pos.line_movers[1 - mover_colour][LINES_STRAIGHT] &= ~to_bit;
        pos.line_movers[1 - mover_colour][LINES_DIAGONAL] &= ~to_bit;
    }
    pos.non_pawn_slots[1 - mover_colour] &= ~slot_bit(captured_slot);  // slot 0 is never set
    const int k = pos.piece_index[f];
    pos.piece_squares[k] = t;
    pos.piece_squares[captured_slot] = 0;  // slot 0 when nothing is captured
    pos.piece_index[t] = k;
    pos.piece_index[f] = 0;

    // Fifty-move counter.
    pos.fifty_saved[pos.ply] = pos.fifty_count;
    if (mover <= W_PAWN || captured_slot != 0)
        pos.fifty_count = 0;
    else
        ++pos.fifty_count;

    // The previous move's markers go.
    clear_ep_markers();

    // A double step leaves its marker on the passed square.
    if (const int over = pos.ep_square[pos.ply]; over != 0) pos.board[over] = mover == W_PAWN ? WHITE_EP_MARKER : BLACK_EP_MARKER;

    if (m.castling != CASTLE_NONE) {
        // The rook's part; the king moves below as a plain move.
        const CastlingRook& r = castling_rook[m.castling];
        move_rook(r.from, r.to, r.code);
        pos.occupied_by[r.colour] ^= square_bit(r.from) | square_bit(r.to);
        pos.line_movers[r.colour][LINES_STRAIGHT] ^= square_bit(r.from) | square_bit(r.to);
        ++pos.touch_count[r.from];
        ++pos.touch_count[r.to];
        pos.castle_state[r.colour][pos.ply].castled_side = castled_side_of(m.castling);
    } else if (m.en_passant != 0) {
        // En passant: the captured pawn stands behind the target square.
        const int q = mover == W_PAWN ? t - UP : t + UP;
        pos.board[t] = mover;
        pos.board[f] = EMPTY;
        pos.board[q] = EMPTY;
        pos.occupied_by[1 - mover_colour] &= ~square_bit(q);
        ++pos.touch_count[t];
        ++pos.touch_count[f];
        ++pos.touch_count[q];
        const int slot = pos.piece_index[q];
        m.captured_index = slot;
        --pos.piece_census[1 - mover];
        pos.piece_squares[slot] = 0;
        pos.piece_index[q] = 0;
        pos.side_to_move = 1 - pos.side_to_move;
        assert(position_is_ok());
        return 1;
    }

    // Plain part (also the king of a castling).
    int arriving = mover;
    if (m.promotion != 0) {
        arriving = m.promotion;
        pos.non_pawn_slots[mover_colour] |= slot_bit(k);
        if (line_kinds[arriving] & STRAIGHT_MOVER) pos.line_movers[mover_colour][LINES_STRAIGHT] |= to_bit;
        if (line_kinds[arriving] & DIAGONAL_MOVER) pos.line_movers[mover_colour][LINES_DIAGONAL] |= to_bit;
        --pos.piece_census[mover];
        ++pos.piece_census[arriving];
    } else if (mover == W_KING) {
        pos.white_king_square = t;
    } else if (mover == B_KING) {
        pos.black_king_square = t;
    }
    pos.board[t] = arriving;
    pos.board[f] = EMPTY;
    ++pos.touch_count[t];
    ++pos.touch_count[f];

    // Other side to move.
    pos.side_to_move = 1 - pos.side_to_move;
    assert(position_is_ok());
    return 1;
}

}  // namespace

// Plays list[i] at the current ply (the caller raises ply afterwards):
// writes castle_state / ep_square / fifty_saved at index ply, the hash words,
// board, king squares, piece list (captured slot into list[i].captured_index),
// touch_count, fifty_count, markers and side_to_move. Always returns 1.
int make_move(Move* list, int i) { return make_move_with<true>(list, i); }

int make_move_unhashed(Move* list, int i) { return make_move_with<false>(list, i); }

// Takes list[i] back; called with the same ply as its make_move, on the
// position that make produced. The hash words come from rep_top, which must
// be the position before the move. A marker cleared by the make is not put
// back unless the move itself went onto it (its `captured` is the marker).
// Always returns 1.
int unmake_move(Move* list, int i) {
    assert(position_is_ok());
    const Move& m = list[i];
    const int f = m.from, t = m.to;

    // Hash words of the position before the move.
    const KeyPair top = rep_top();
    pos.hash_lock = top.lock;
    pos.hash_key = top.key;

    // Piece list; slot 0 receives t as scratch when nothing was captured.
    const int k = pos.piece_index[t];
    pos.piece_index[f] = k;
    pos.piece_index[t] = m.captured_index;
    pos.piece_squares[m.captured_index] = t;
    pos.piece_squares[k] = f;
    // A captured piece other than a pawn takes its slot's bit back.
    if (m.captured > W_PAWN && m.captured <= LAST_PIECE_CODE) pos.non_pawn_slots[m.captured & 3] |= slot_bit(m.captured_index);

    // Fifty-move counter, pawn hash, occupancy and line movers.
    pos.fifty_count = pos.fifty_saved[pos.ply];
    pos.pawn_key = pos.pawn_key_saved[pos.ply];
    pos.occupied_by[BLACK] = pos.occupied_saved[pos.ply][BLACK];
    pos.occupied_by[WHITE] = pos.occupied_saved[pos.ply][WHITE];
    std::memcpy(pos.line_movers, pos.line_movers_saved[pos.ply], sizeof pos.line_movers);

    if (m.castling != CASTLE_NONE) {
        // The rook goes home; the king follows below as a plain move.
        const CastlingRook& r = castling_rook[m.castling];
        move_rook(r.to, r.from, r.code);
        --pos.touch_count[r.from];
        --pos.touch_count[r.to];
    }
    if (m.en_passant != 0) {
        // The captured pawn returns behind the target; the target stays empty.
        const int pawn = pos.board[t];
        const int q = pawn == W_PAWN ? t - UP : t + UP;
        pos.board[f] = pawn;
        pos.board[t] = EMPTY;
        pos.board[q] = 1 - pawn;  // the other colour's pawn
        ++pos.piece_census[1 - pawn];
        --pos.touch_count[q];
        pos.piece_index[q] = m.captured_index;
        pos.piece_squares[m.captured_index] = q;
        pos.piece_index[t] = 0;
    } else if (m.promotion != 0) {
        // The pawn comes back, the captured code (or EMPTY) returns to t.
        pos.board[f] = (m.promotion & 1) ? W_PAWN : B_PAWN;
        pos.non_pawn_slots[m.promotion & 1] &= ~slot_bit(k);
        pos.board[t] = m.captured;
        ++pos.piece_census[pos.board[f]];
        --pos.piece_census[m.promotion];
        if (m.captured <= LAST_PIECE_CODE) ++pos.piece_census[m.captured];
    } else if (const int piece = pos.board[t], over = passed_square(piece, f, t); over != 0) {
        // A double step takes its marker away.
        pos.board[f] = piece;
        pos.board[t] = EMPTY;
        pos.board[over] = EMPTY;
    } else {
        // Everything else, the castling king included, moves back.
        if (piece == W_KING)
            pos.white_king_square = f;
        else if (piece == B_KING)
            pos.black_king_square = f;
        pos.board[f] = piece;
        pos.board[t] = m.captured;
        if (m.captured <= LAST_PIECE_CODE) ++pos.piece_census[m.captured];
    }
    --pos.touch_count[t];
    --pos.touch_count[f];

    // Side back.
    pos.side_to_move = 1 - pos.side_to_move;
    assert(position_is_ok());
    return 1;
}
