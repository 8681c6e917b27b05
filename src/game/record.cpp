// The game's record: the printed texts by move number, and the take-back
// history (the position the game started from and every move played since).
#include <cstring>

#include "game/game.h"

static const char* const EMPTY_RECORD_TEXT = "...";

void record_move_text(int number, int which, const char* text) {
    if (number < 1 || number >= GAME_RECORD_SIZE) return;
    char* entry = game_record[number][which];
    int i = 0;
    for (; i < MOVE_TEXT_SIZE - 1 && text[i] != '\0'; ++i) entry[i] = text[i];
    entry[i] = '\0';
}

void clear_game_record() {
    for (int n = 0; n < GAME_RECORD_SIZE; ++n)
        for (int c = 0; c < 2; ++c) std::strcpy(game_record[n][c], EMPTY_RECORD_TEXT);
}

void start_game_history() {
    GameStart& s = game_start;
    std::memcpy(s.board, pos.board, sizeof s.board);
    s.side_to_move = pos.side_to_move;
    s.white_king_square = pos.white_king_square;
    s.black_king_square = pos.black_king_square;
    std::memcpy(s.touch_count, pos.touch_count, sizeof s.touch_count);
    s.fifty_count = pos.fifty_count;
    s.castle_state[BLACK] = pos.castle_state[BLACK][0];
    s.castle_state[WHITE] = pos.castle_state[WHITE][0];
    s.ep_square = pos.ep_square[0];
    s.hash_lock = pos.hash_lock;
    s.hash_key = pos.hash_key;
    s.book_ply = book_ply;
    std::memcpy(s.game_line, game_line, sizeof s.game_line);
    game_history_count = 0;
}

void record_game_move(const Move& m) {
    if (game_history_count >= GAME_HISTORY_CAPACITY) start_game_history();
    game_history[game_history_count++] = m;
}

void restore_game_start() {
    const GameStart& s = game_start;
    std::memcpy(pos.board, s.board, sizeof s.board);
    pos.side_to_move = s.side_to_move;
    pos.white_king_square = s.white_king_square;
    pos.black_king_square = s.black_king_square;
    std::memcpy(pos.touch_count, s.touch_count, sizeof s.touch_count);
    pos.fifty_count = s.fifty_count;
    pos.castle_state[BLACK][0] = s.castle_state[BLACK];
    pos.castle_state[WHITE][0] = s.castle_state[WHITE];
    pos.ep_square[0] = s.ep_square;
    pos.hash_lock = s.hash_lock;
    pos.hash_key = s.hash_key;
    book_ply = s.book_ply;
    std::memcpy(game_line, s.game_line, sizeof game_line);
    pos.ply = GAME_PLY;
    build_piece_list();
    rep_restart(pos.hash_lock, pos.hash_key);
    game_result = RESULT_NONE;
    game_history_count = 0;
}
