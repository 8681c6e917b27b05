// Board set-up: the piece list rebuild, the FEN loader and the debug
// consistency check of the position.
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "position/position.h"
#include "position/repetition.h"

// Derives the position's redundant tables from pos.board, loads a board from FEN text and checks
// that the tables agree with each other. Occupancy and slider sets come straight from the board;
// the piece list rebuild refreshes them and adds the slots, the census and the pawn key. The FEN
// loader parses into locals, borrows pos.board for its check test and commits only after that,
// computing the hash last because it reads the finished state. King squares, castling state and
// the en-passant square are not derived by the rebuild, so whoever changes the board must set them
// too.
void set_occupancy_from_board() {
    pos.occupied_by[BLACK] = pos.occupied_by[WHITE] = 0;
    for (auto& colour : pos.line_movers) colour[LINES_STRAIGHT] = colour[LINES_DIAGONAL] = 0;
    for (int s = FIRST_SQUARE; s <= LAST_SQUARE; ++s) {
        const int code = pos.board[s];
        // Off-board, empty and en-passant marker squares have codes above LAST_PIECE_CODE;
        // skipping them also keeps them from indexing line_mover_mask.
        if (code > LAST_PIECE_CODE) continue;
        pos.occupied_by[code & 3] |= square_bit(s);
        for (const int lines : {LINES_STRAIGHT, LINES_DIAGONAL})
            pos.line_movers[code & 3][lines] |= square_bit(s) & line_mover_mask[lines][code];
    }
}

// Slots are numbered from 1 in ascending square order, and piece_squares and piece_index are kept
// as inverses of each other. Index 0 stands for no piece, which is why the count is raised before
// it is used as a slot number. Rebuilding renumbers the slots, so a slot number held from before
// the call may mean another piece.
void build_piece_list() {
    pos.piece_count = 0;
    pos.piece_squares[0] = 0;
    for (int& n : pos.piece_census) n = 0;
    pos.colour_slot_count[BLACK] = pos.colour_slot_count[WHITE] = 0;
    pos.non_pawn_slots[BLACK] = pos.non_pawn_slots[WHITE] = 0;
    set_occupancy_from_board();
    for (int s = FIRST_SQUARE; s <= LAST_SQUARE; ++s) {
        if (pos.board[s] <= LAST_PIECE_CODE) {
            ++pos.piece_census[pos.board[s]];
            ++pos.piece_count;
            const int colour = pos.board[s] & 3;
            if (pos.colour_slot_count[colour] < MAX_PIECES) pos.colour_slots[colour][pos.colour_slot_count[colour]++] = pos.piece_count;
            pos.piece_squares[pos.piece_count] = s;
            // Relies on both pawn codes being no greater than W_PAWN and those of the other pieces
            // being above it.
            if (pos.board[s] > W_PAWN) pos.non_pawn_slots[colour] |= slot_bit(pos.piece_count);
            pos.piece_index[s] = pos.piece_count;
        } else {
            pos.piece_index[s] = 0;
        }
    }
    pos.pawn_key = compute_pawn_key();
}

namespace {

// Piece code of a FEN letter, -1 for anything else.
int fen_piece(char ch) {
    // The letter's case gives the colour: 'N' is a white knight, 'n' a black one. The cast matters
    // because the ctype functions are undefined for negative char values.
    const int colour = std::isupper(static_cast<unsigned char>(ch)) ? WHITE : BLACK;
    switch (std::tolower(static_cast<unsigned char>(ch))) {
        case 'p': return piece_code(PAWN, colour);
        case 'n': return piece_code(KNIGHT, colour);
        case 'b': return piece_code(BISHOP, colour);
        case 'r': return piece_code(ROOK, colour);
        case 'q': return piece_code(QUEEN, colour);
        case 'k': return piece_code(KING, colour);
        default: return -1;
    }
}

// Copies the next blank-separated field of *p into out (size out_size);
// false when there is none or it does not fit.
bool next_field(const char*& p, char* out, std::size_t out_size) {
    while (*p == ' ' || *p == '\t') ++p;
    std::size_t n = 0;
    while (*p != '\0' && *p != ' ' && *p != '\t') {
        // Keeps one byte for the NUL, so a buffer of 4 takes at most 3 characters. On failure p
        // stays inside the field that was too long.
        if (n + 1 >= out_size) return false;
        out[n++] = *p++;
    }
    out[n] = '\0';
    return n > 0;
}

// A whole field of decimal digits, at most 9 of them.
bool parse_count(const char* field, int* value) {
    const std::size_t len = std::strlen(field);
    // Nine digits reach at most 999999999, below the 32-bit int limit of 2147483647, so atoi
    // cannot overflow.
    if (len == 0 || len > 9) return false;
    for (std::size_t i = 0; i < len; ++i)
        if (!std::isdigit(static_cast<unsigned char>(field[i]))) return false;
    *value = std::atoi(field);
    return true;
}

}  // namespace

// Returns false on malformed or impossible input with the previous position still in place. Every
// test comes before the commit, and the one that needs pos.board undoes its change when it fails.
bool load_fen(const char* fen) {
    if (fen == nullptr) return false;
    const char* p = fen;
    // The longest valid placement is 64 piece letters and 7 slashes, 71 characters, so 96 bytes
    // suffice.
    char placement[96], side_field[4], castle_field[8], ep_field[4], half_field[16], full_field[16];
    if (!next_field(p, placement, sizeof placement) || !next_field(p, side_field, sizeof side_field) ||
        !next_field(p, castle_field, sizeof castle_field) || !next_field(p, ep_field, sizeof ep_field))
        return false;
    // The two counters may be missing.
    int halfmove = 0;
    // A counter too long for its buffer also makes next_field return false, but its unread
    // characters remain at p and the end-of-text test below refuses them. The full-move number is
    // only validated, not stored.
    if (next_field(p, half_field, sizeof half_field)) {
        if (!parse_count(half_field, &halfmove)) return false;
        int fullmove = 0;
        if (next_field(p, full_field, sizeof full_field) && !parse_count(full_field, &fullmove))
            return false;
    }
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r') ++p;
    if (*p != '\0') return false;

    // Placement, rank 8 first.
    int new_board[BOARD_SIZE];
    for (int s = 0; s < BOARD_SIZE; ++s) new_board[s] = is_playing_square(s) ? EMPTY : OFF_BOARD;
    int rank = 7, file = 0;
    int men[2] = {0, 0}, pawns[2] = {0, 0}, kings[2] = {0, 0}, king_sq[2] = {0, 0};
    for (const char* q = placement; *q; ++q) {
        const char ch = *q;
        if (ch == '/') {
            // A rank must be exactly full before its slash, and a slash after rank 1 is refused.
            // In "4k3/" the 4 moves file to 4, the king lands on the e-file and makes it 5, and
            // the 3 brings it to 8.
            if (file != 8 || rank == 0) return false;
            --rank;
            file = 0;
        } else if (ch >= '1' && ch <= '8') {
            file += ch - '0';
            if (file > 8) return false;
        } else {
            const int code = fen_piece(ch);
            if (code < 0 || file > 7) return false;
            const int colour = code & 3;
            // The piece kind sits above the two colour bits of a code, hence the shift here and
            // the mask with 3 above.
            if (code >> 2 == PAWN) {
                if (rank == 0 || rank == 7) return false;
                ++pawns[colour];
            }
            if (code >> 2 == KING) {
                ++kings[colour];
                king_sq[colour] = make_square(file, rank);
            }
            ++men[colour];
            new_board[make_square(file, rank)] = code;
            ++file;
        }
    }
    if (rank != 0 || file != 8) return false;
    if (kings[WHITE] != 1 || kings[BLACK] != 1) return false;
    // Bounds the list to 32 pieces. Promoted pieces are not weighed against missing pawns: a king,
    // eight pawns and seven queens pass.
    if (men[WHITE] > 16 || men[BLACK] > 16 || pawns[WHITE] > 8 || pawns[BLACK] > 8) return false;

    // Side to move.
    int side;
    if (std::strcmp(side_field, "w") == 0)
        side = WHITE;
    else if (std::strcmp(side_field, "b") == 0)
        side = BLACK;
    else
        return false;

    // Castling rights; a right needs its king and rook at home to be usable.
    int rights[2][2] = {{0, 0}, {0, 0}};  // [colour][0 king side, 1 queen side]
    if (std::strcmp(castle_field, "-") != 0) {
        for (const char* q = castle_field; *q; ++q) {
            switch (*q) {
                case 'K': rights[WHITE][0] = 1; break;
                case 'Q': rights[WHITE][1] = 1; break;
                case 'k': rights[BLACK][0] = 1; break;
                case 'q': rights[BLACK][1] = 1; break;
                default: return false;
            }
        }
    }
    for (int c = 0; c < 2; ++c) {
        const int rook = piece_code(ROOK, c);
        // An unusable right is dropped rather than refused: "K" with no white rook on its home
        // square loads without that right.
        const bool king_home_ok = new_board[king_home[c]] == piece_code(KING, c);
        if (!king_home_ok || new_board[kingside_rook_home[c]] != rook) rights[c][0] = 0;
        if (!king_home_ok || new_board[queenside_rook_home[c]] != rook) rights[c][1] = 0;
    }

    // En-passant square: the square a pawn of the side not to move has
    // just passed, so it must be empty with that pawn right behind it.
    int ep = 0;
    if (std::strcmp(ep_field, "-") != 0) {
        if (std::strlen(ep_field) != 2 || ep_field[0] < 'a' || ep_field[0] > 'h') return false;
        const int need_rank = side == WHITE ? '6' : '3';
        if (ep_field[1] != need_rank) return false;
        ep = make_square(ep_field[0] - 'a', ep_field[1] - '1');
        // With White to move and "e6" given, the black pawn must stand on e5, one step below the
        // passed square.
        const int pawn_sq = side == WHITE ? ep - UP : ep + UP;
        if (new_board[ep] != EMPTY || new_board[pawn_sq] != piece_code(PAWN, 1 - side)) return false;
    }

    // The side not to move may not stand in check.
    int saved_board[BOARD_SIZE];
    // is_attacked reads pos.board and the occupancy sets together, so the new board has to be
    // installed and the sets rebuilt before asking.
    std::memcpy(saved_board, pos.board, sizeof pos.board);
    std::memcpy(pos.board, new_board, sizeof pos.board);
    set_occupancy_from_board();
    if (is_attacked(king_sq[1 - side], side)) {
        // Board and occupancy are all that has changed so far, so restoring these two brings back
        // the whole former position.
        std::memcpy(pos.board, saved_board, sizeof pos.board);
        set_occupancy_from_board();
        return false;
    }

    // Commit the rest of the state.
    pos.side_to_move = side;
    pos.white_king_square = king_sq[WHITE];
    pos.black_king_square = king_sq[BLACK];
    build_piece_list();
    std::memset(pos.touch_count, 0, sizeof pos.touch_count);
    for (int c = 0; c < 2; ++c) {
        // Touch counts repeat the castling rights per square. The king's home is marked only when
        // both rights are gone, since a mark there would spoil the one that remains: with only "K"
        // for White, a1 is marked while e1 and h1 stay 0.
        if (!rights[c][0]) pos.touch_count[kingside_rook_home[c]] = 1;
        if (!rights[c][1]) pos.touch_count[queenside_rook_home[c]] = 1;
        if (!rights[c][0] && !rights[c][1]) pos.touch_count[king_home[c]] = 1;
        pos.castle_state[c][0] = CastleState{static_cast<std::int8_t>(rights[c][0]), static_cast<std::int8_t>(rights[c][1]), 0, NOT_CASTLED};
    }
    pos.ep_square[0] = ep;
    pos.fifty_count = halfmove;
    // compute_hash reads castling state and en-passant square at ply - 1, so ply 1 makes it use
    // the entries at index 0 just filled. The side to move and the board must be set by now as
    // well.
    pos.ply = 1;
    const KeyPair h = compute_hash();
    pos.hash_lock = h.lock;
    pos.hash_key = h.key;
    // The repetition record restarts from the new hash words, so this must follow their
    // assignment.
    rep_restart(pos.hash_lock, pos.hash_key);
    return true;
}

// Changes nothing. It compares the board with the slot tables in both directions, then the
// non-pawn and occupancy sets and the king squares; the census, slider sets, colour slots and hash
// words are not compared.
bool position_is_ok() {
    if (pos.side_to_move != WHITE && pos.side_to_move != BLACK) return false;
    if (pos.piece_count < 0 || pos.piece_count > MAX_PIECES) return false;
    if (pos.board[0] != OFF_BOARD) return false;
    std::uint64_t occupied[2] = {0, 0};
    for (int s = FIRST_SQUARE; s <= LAST_SQUARE; ++s) {
        const int code = pos.board[s];
        if (!is_playing_square(s)) {
            if (code != OFF_BOARD) return false;
            continue;
        }
        if (code <= LAST_PIECE_CODE) {
            occupied[code & 3] |= square_bit(s);
            const int k = pos.piece_index[s];
            // The range test on k comes first so that piece_squares is not read with a bad index.
            if (k < 1 || k > pos.piece_count || pos.piece_squares[k] != s) return false;
        } else if (code != EMPTY && code != WHITE_EP_MARKER && code != BLACK_EP_MARKER) {
            return false;
        } else if (pos.piece_index[s] != 0) {
            return false;
        }
    }
    std::uint64_t non_pawns[2] = {0, 0};
    for (int k = 1; k <= pos.piece_count; ++k) {
        const int s = pos.piece_squares[k];
        // A slot holding square 0 is accepted as vacant. Any other must be pointed back to by its
        // square, so two slots claiming one square fail: piece_index can name only one of them.
        if (s != 0 && (s < FIRST_SQUARE || s > LAST_SQUARE || pos.board[s] > LAST_PIECE_CODE ||
                       pos.piece_index[s] != k))
            return false;
        if (s != 0 && pos.board[s] > W_PAWN) non_pawns[pos.board[s] & 3] |= slot_bit(k);
    }
    if (non_pawns[BLACK] != pos.non_pawn_slots[BLACK] || non_pawns[WHITE] != pos.non_pawn_slots[WHITE]) return false;
    if (occupied[BLACK] != pos.occupied_by[BLACK] || occupied[WHITE] != pos.occupied_by[WHITE]) return false;
    return pos.board[pos.white_king_square] == W_KING && pos.board[pos.black_king_square] == B_KING;
}
