// Moves played in the game (permanent, unlike the search's make/unmake) and
// the coordinate move text shared by the front ends and the book.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "game/game.h"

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

// Square number of a typed file letter and rank digit (character codes).
int square_from_text(int letter, int digit) { return make_square(letter - 'a', digit - '1'); }

int legal_text_matches(const char* text, Move* list, int count, int* found, int room) {
    int written = 0;
    char buf[MOVE_TEXT_SIZE];
    for (int i = 0; i < count; ++i) {
        move_text(list[i], buf);
        if (std::strcmp(buf, text) != 0 || takes_king(list[i])) continue;
        make_move(list, i);
        if (legal_after_make(list, i) != 0 && written < room) found[written++] = i;
        unmake_move(list, i);
    }
    return written;
}

// Looks for a legal move of list (the current position's generate_moves
// list, ply 1) whose move_text is exactly `text`.
TextMatch match_move_text(const char* text, Move* list, int count) {
    int found[MAX_MOVES];
    const int n = legal_text_matches(text, list, count, found, MAX_MOVES);
    TextMatch result{n > 0 ? 1 : 0, 0};
    for (int k = 0; k < n; ++k)
        if (list[found[k]].en_passant == 1) result.en_passant = 1;
    return result;
}

bool looks_like_move(const std::string& text) {
    if (text.size() != 4 && text.size() != 5) return false;
    auto file = [](char c) { return c >= 'a' && c <= 'h'; };
    auto rank = [](char c) { return c >= '1' && c <= '8'; };
    if (!file(text[0]) || !rank(text[1]) || !file(text[2]) || !rank(text[3])) return false;
    return text.size() == 4 || std::strchr("qrbn", text[4]) != nullptr;
}

Move move_from_text(const char* text) {
    Move m{};
    m.from = square_from_text(text[0], text[1]);
    m.to = square_from_text(text[2], text[3]);
    int promo = static_cast<unsigned char>(text[4]);
    if (promo != 0 && pos.side_to_move == WHITE) promo = std::toupper(promo);
    m.promotion = promo;
    return m;
}

void generate_game_moves(Move* list, int* count) {
    pos.ply = GAME_PLY;
    pos.captures_only = 0;  // every move, not the quiescence search's captures only
    *count = 0;
    generate_moves(list, count);
}

int play_text_move(const char* text) {
    Move list[MAX_MOVES];
    int count = 0;
    generate_game_moves(list, &count);
    const TextMatch match = match_move_text(text, list, count);
    if (match.found == 0) return 0;
    Move m = move_from_text(text);
    m.en_passant = match.en_passant;
    play_game_move(m);
    return 1;
}

int legal_game_moves(Move* moves) {
    Move list[MAX_MOVES];
    int count = 0;
    generate_game_moves(list, &count);
    int n = 0;
    for (int i = 0; i < count; ++i) {
        if (takes_king(list[i])) continue;
        make_move(list, i);
        const bool legal = legal_after_make(list, i) != 0;
        unmake_move(list, i);
        // The generator may list one en-passant capture twice.
        const auto same = [&](const Move& m) { return pack_move(m) == pack_move(list[i]); };
        if (legal && std::none_of(moves, moves + n, same)) moves[n++] = list[i];
    }
    return n;
}

bool legal_move_of_text(const std::string& text, std::uint32_t* packed) {
    if (!looks_like_move(text)) return false;
    Move list[MAX_MOVES];
    int count = 0;
    generate_game_moves(list, &count);
    int found = 0;
    if (legal_text_matches(text.c_str(), list, count, &found, 1) == 0) return false;
    *packed = pack_move(list[found]);
    return true;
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

}  // namespace

void play_game_move(Move m) {
    // Kept as received, so that a take-back can replay it.
    record_game_move(m);
    // Typed promotion character to piece code.
    const int promo = promotion_code(m.promotion);

    // The book's record of the opening. The text is taken with the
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

    // Castling recognised from the squares when the move does not say so.
    if (m.castling == CASTLE_NONE) m.castling = castle_kind(m.from, m.to);
    m.promotion = promo;

    // The move is made as the search makes it, at index 1 of the per-ply
    // state. The last move's markers go first: the game's hash words never
    // count a marker, not even one the move lands on.
    clear_ep_markers();
    pos.ply = GAME_PLY;
    make_move(&m, 0);

    // Index 1 becomes the game position's index 0.
    pos.castle_state[WHITE][0] = pos.castle_state[WHITE][1];
    pos.castle_state[BLACK][0] = pos.castle_state[BLACK][1];
    pos.ep_square[0] = pos.ep_square[1];

    // Repetition history; the third occurrence draws.
    int count = 0;
    if (rep_push_game(pos.hash_lock, pos.hash_key, &count)) game_result = RESULT_REPETITION;

    // Slots in ascending order again.
    build_piece_list();
}
