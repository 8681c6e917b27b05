// Taking moves back: the game keeps the position it started from and the
// moves applied since; a take-back restores the start and replays all but
// the last moves through apply_game_move, so every piece of game state
// (hash words, repetition history, castling and en-passant state, fifty-move
// count, touch counts, book line) comes out exactly as it was when that
// position was first reached.
#include <cstring>

#include "front/front.h"
#include "search/search.h"

// The current game position becomes the start; the history is emptied.
// Reads the position state at index 0 and the book state.
void start_game_history() {
    GameStart& s = game_start;
    std::memcpy(s.board, board, sizeof s.board);
    s.side_to_move = side_to_move;
    s.white_king_square = white_king_square;
    s.black_king_square = black_king_square;
    std::memcpy(s.touch_count, touch_count, sizeof s.touch_count);
    s.fifty_count = fifty_count;
    s.castle_state[BLACK] = castle_state[BLACK][0];
    s.castle_state[WHITE] = castle_state[WHITE][0];
    s.ep_square = ep_square[0];
    s.hash_lock = hash_lock;
    s.hash_key = hash_key;
    s.book_ply = book_ply;
    std::memcpy(s.game_line, game_line, sizeof s.game_line);
    game_history_count = 0;
}

// Appends a move as apply_game_move received it (before it was played).
// A game longer than the history can hold moves its start up to the current
// position: moves before it can no longer be taken back.
void record_game_move(const Move& m) {
    if (game_history_count >= GAME_HISTORY_CAPACITY) start_game_history();
    game_history[game_history_count++] = m;
}

// Takes back the last n plies by replaying the others from the start. The
// replay records its moves again in the same places. game_result starts
// from "running" and only a repetition in the replay sets it again: a mate
// or stalemate is judged by the next search.
int take_back_plies(int n) {
    if (n < 0 || n > game_history_count) return 0;
    const int keep = game_history_count - n;
    const GameStart& s = game_start;
    std::memcpy(board, s.board, sizeof s.board);
    side_to_move = s.side_to_move;
    white_king_square = s.white_king_square;
    black_king_square = s.black_king_square;
    std::memcpy(touch_count, s.touch_count, sizeof s.touch_count);
    fifty_count = s.fifty_count;
    castle_state[BLACK][0] = s.castle_state[BLACK];
    castle_state[WHITE][0] = s.castle_state[WHITE];
    ep_square[0] = s.ep_square;
    hash_lock = s.hash_lock;
    hash_key = s.hash_key;
    book_ply = s.book_ply;
    std::memcpy(game_line, s.game_line, sizeof game_line);
    ply = 1;
    build_piece_list();
    rep_restart(hash_lock, hash_key);
    game_result = RESULT_NONE;

    game_history_count = 0;
    for (int i = 0; i < keep; ++i) {
        apply_game_move(game_history[i]);
        side_to_move = 1 - side_to_move;
    }
    return 1;
}
