// Moves played in the game (permanent, unlike the search's make/unmake) and
// the coordinate move text shared by the front ends and the book.
#include <cctype>
#include <cstdio>
#include <cstring>

#include "front/front.h"
#include "search/search.h"

// Stores in ep_square[ply] the square that a double pawn step from `from` to
// `to` passes over, or 0. Reads board (the mover still on `from`).
void set_game_ep_square(int from, int to) {
    int ep = 0;
    if (board[from] == W_PAWN && rank_of[from] == 2 && rank_of[to] == 4)
        ep = from + UP;
    else if (board[from] == B_PAWN && rank_of[from] == 7 && rank_of[to] == 5)
        ep = from - UP;
    ep_square[ply] = ep;
}

// Writes the coordinate text of m ("e2e4", "e7e8q") into buf (6 bytes). The
// promotion letter is lower case for both colours; any promotion value that
// is not a knight, rook or bishop code reads as a queen.
void move_text(const Move& m, char* buf) {
    char promo = '\0';
    switch (m.promotion) {
        case 0: break;
        case B_KNIGHT: case W_KNIGHT: promo = 'n'; break;
        case B_ROOK: case W_ROOK: promo = 'r'; break;
        case B_BISHOP: case W_BISHOP: promo = 'b'; break;
        default: promo = 'q'; break;
    }
    // Squares outside the table (never produced by the engine) print as a1.
    auto file_letter = [](int s) { return static_cast<char>(s >= 0 && s < BOARD_SIZE ? 96 + file_of[s] : 'a'); };
    auto rank_digit = [](int s) { return static_cast<char>(s >= 0 && s < BOARD_SIZE ? '0' + rank_of[s] : '1'); };
    buf[0] = file_letter(m.from);
    buf[1] = rank_digit(m.from);
    buf[2] = file_letter(m.to);
    buf[3] = rank_digit(m.to);
    buf[4] = promo;
    buf[5] = '\0';
}

// Square number of a typed file letter and rank digit (character codes):
// 26 + (letter - 'a') + 12 * (digit - '1').
int square_from_text(int letter, int digit) { return letter + 12 * digit - 659; }

// Looks for a legal move of list (the current position's generate_moves
// list, ply 1) whose move_text is exactly `text`. Every matching move is made,
// tested and unmade; the position and hash words are left as they were.
TextMatch match_move_text(const char* text, Move* list, int count) {
    TextMatch result{0, 0};
    char buf[MOVE_TEXT_SIZE];
    for (int i = 0; i < count; ++i) {
        move_text(list[i], buf);
        if (std::strcmp(buf, text) != 0) continue;
        make_move(list, i);
        const int legal = legal_after_make(list, i);
        unmake_move(list, i);
        if (legal != 0) {
            result.found = 1;
            if (list[i].en_passant == 1) result.en_passant = 1;
        }
    }
    return result;
}

// Builds the game move of a typed text: squares from characters 1-4,
// promotion = character 5 (upper-cased when White moves), the rest 0; the
// caller sets en_passant from match_move_text. Reads side_to_move.
Move move_from_text(const char* text) {
    Move m{};
    m.from = square_from_text(text[0], text[1]);
    m.to = square_from_text(text[2], text[3]);
    int promo = static_cast<unsigned char>(text[4]);
    if (promo != 0 && side_to_move == WHITE) promo = std::toupper(promo);
    m.promotion = promo;
    return m;
}

// Plays a typed move in the game as the front ends do: matched against the
// generated list at ply 1, built from its text, applied, then the side to move
// flips. Returns 0, changing nothing, when no legal move has that text.
int play_text_move(const char* text) {
    ply = 1;
    Move list[MAX_MOVES];
    int count = 0;
    generate_moves(list, &count);
    const TextMatch match = match_move_text(text, list, count);
    if (match.found == 0) return 0;
    Move m = move_from_text(text);
    m.en_passant = match.en_passant;
    apply_game_move(m);
    side_to_move = 1 - side_to_move;
    return 1;
}

namespace {

// Promotion character of a typed move to its piece code; any other value
// (0, or already a piece code) is returned unchanged.
int promotion_code(int p) {
    switch (p) {
        case 'Q': return W_QUEEN;
        case 'R': return W_ROOK;
        case 'B': return W_BISHOP;
        case 'N': return W_KNIGHT;
        case 'q': return B_QUEEN;
        case 'r': return B_ROOK;
        case 'b': return B_BISHOP;
        case 'n': return B_KNIGHT;
        default: return p;
    }
}

// Moves the piece on `from` to `to` on the board only.
inline void shift(int from, int to) {
    board[to] = board[from];
    board[from] = EMPTY;
}

}  // namespace

// Plays m in the game for good, side_to_move still the mover's colour (the
// caller flips it). Keeps castle_state / ep_square at index 0, fifty_count,
// the hash words, the repetition history (game_result 4 on a threefold
// repetition), game_line / book_ply, board, king squares, touch_count and
// the piece list in step. Leaves ply at 1. Legality is the caller's business.
void apply_game_move(Move m) {
    // 1. Typed promotion character to piece code.
    const int promo = promotion_code(m.promotion);

    // 2. Stale markers go, whichever side moves.
    for (int s = RANK3_FIRST; s <= RANK3_LAST; ++s)
        if (board[s] == WHITE_EP_MARKER) board[s] = EMPTY;
    for (int s = RANK6_FIRST; s <= RANK6_LAST; ++s)
        if (board[s] == BLACK_EP_MARKER) board[s] = EMPTY;

    // 3. Fifty-move counter.
    if (board[m.from] <= W_PAWN || piece_index[m.to] != 0)
        fifty_count = 0;
    else
        ++fifty_count;

    // 4. The book's record of the opening. The text is taken with the
    // promotion already converted, so an under-promotion typed as a letter
    // keeps its letter (a raw character would always read as a queen).
    if (book_ply < BOOK_PLIES) {
        Move shown = m;
        shown.promotion = promo;
        char text[MOVE_TEXT_SIZE];
        move_text(shown, text);
        if (book_ply <= 0) game_line[0] = '\0';
        const std::size_t used = std::strlen(game_line);
        if (used + std::strlen(text) < sizeof game_line) std::strcat(game_line, text);
    }
    ++book_ply;

    // 5-6. Castling recognised from the squares when the move does not say so.
    if (m.castling == CASTLE_NONE) m.castling = castle_kind(m.from, m.to);
    m.promotion = promo;

    // 7-10. Per-ply state at index 1 and the hash, from the board before the move.
    ply = 1;
    update_castle_state(m);
    set_game_ep_square(m.from, m.to);
    hash_move(m);

    // 11. Index 1 becomes the game position's index 0.
    castle_state[WHITE][0] = castle_state[WHITE][1];
    castle_state[BLACK][0] = castle_state[BLACK][1];
    ep_square[0] = ep_square[1];

    // 12. Repetition history; the third occurrence draws.
    int count = 0;
    if (rep_push_game(hash_lock, hash_key, &count)) game_result = RESULT_REPETITION;

    // 13. The board.
    const int f = m.from, t = m.to;
    const int mover = board[f];
    auto castle = [](int king_from, int king_to, int rook_from, int rook_to, int colour, int side) {
        shift(king_from, king_to);
        shift(rook_from, rook_to);
        ++touch_count[king_from];
        ++touch_count[king_to];
        ++touch_count[rook_from];
        ++touch_count[rook_to];
        castle_state[colour][0].castled_side = side;
        (colour == WHITE ? white_king_square : black_king_square) = king_to;
    };
    switch (m.castling) {
        case CASTLE_WK: castle(E1, G1, H1, F1, WHITE, CASTLED_KINGSIDE); break;
        case CASTLE_WQ: castle(E1, C1, A1, D1, WHITE, CASTLED_QUEENSIDE); break;
        case CASTLE_BK: castle(E8, G8, H8, F8, BLACK, CASTLED_KINGSIDE); break;
        case CASTLE_BQ: castle(E8, C8, A8, D8, BLACK, CASTLED_QUEENSIDE); break;
        default:
            if (m.en_passant == 1) {
                const int q = side_to_move == WHITE ? t - UP : t + UP;
                shift(f, t);
                board[q] = EMPTY;
                ++touch_count[f];
                ++touch_count[t];
                ++touch_count[q];
            } else if (mover == B_PAWN && rank_of[f] == 7 && t == f - 2 * UP) {
                shift(f, t);
                board[f - UP] = BLACK_EP_MARKER;
                ++touch_count[f];
                ++touch_count[t];
            } else if (mover == W_PAWN && rank_of[f] == 2 && t == f + 2 * UP) {
                shift(f, t);
                board[f + UP] = WHITE_EP_MARKER;
                ++touch_count[f];
                ++touch_count[t];
            } else if (m.promotion != 0) {
                board[t] = m.promotion;
                board[f] = EMPTY;
                ++touch_count[f];
                ++touch_count[t];
            } else {
                if (mover == W_KING) white_king_square = t;
                if (mover == B_KING) black_king_square = t;
                shift(f, t);
                ++touch_count[f];
                ++touch_count[t];
            }
            break;
    }

    // 14. Slots in ascending order again.
    build_piece_list();
}
