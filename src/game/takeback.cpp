// Taking moves back: a take-back restores the game's start and replays all
// but the last moves as game moves, so every piece of game state (hash words,
// repetition history, castling and en-passant state, fifty-move count, touch
// counts, book line) comes out exactly as it was when that position was
// first reached.
#include "game/game.h"

int take_back_plies(int n) {
    if (n < 0 || n > game_history_count) return 0;
    const int keep = game_history_count - n;
    restore_game_start();
    // The replay reads the moves from the history it refills: each is read
    // before its own slot is written again.
    for (int i = 0; i < keep; ++i) play_game_move(game_history[i]);
    return 1;
}
