// The game's record: the printed texts by move number, and the take-back
// history (the position the game started from and every move played since).
#include <cstring>

#include "game/game.h"

// Printed texts and take-back history are kept separately. The history is a snapshot of the
// starting state plus the moves since; restoring puts the snapshot back and zeroes the count, but
// leaves the move slots intact for a replay to read.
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
    game_start.position = pos;
    game_start.book_ply = book_ply;
    std::memcpy(game_start.game_line, game_line, sizeof game_line);
    game_history_count = 0;
}

void record_game_move(const Move& m) {
    // A full history restarts from the current position, which must not yet include m, because m
    // becomes the first move after that snapshot.
    if (game_history_count >= GAME_HISTORY_CAPACITY) start_game_history();
    game_history[game_history_count++] = m;
}

void restore_game_start() {
    pos = game_start.position;
    book_ply = game_start.book_ply;
    std::memcpy(game_line, game_start.game_line, sizeof game_line);
    pos.ply = GAME_PLY;
    build_piece_list();
    // Needs the restored pos, whose hash words seed the repetition history.
    rep_restart(pos.hash_lock, pos.hash_key);
    game_result = RESULT_NONE;
    game_history_count = 0;
}
