// The new-game reset: puts every subsystem back to the start of a game.
#include <cstdio>
#include <cstring>

#include "front/front.h"
#include "hash/hash.h"
#include "search/search.h"

static constexpr int NO_BOOK_PLY = BOOK_PLIES + 1;  // book_ply that keeps the book off all game
static constexpr double DEFAULT_CLOCK_SECONDS = 300.0;
static const char* const EMPTY_RECORD_TEXT = "...";

// Resets the game: board, hash words, repetition history, piece list, table,
// record, clocks and the result flags, in this fixed order. Reads book_loaded
// and xboard_mode; leaves computer_side, engine_side, force_mode,
// ponder_enabled, the "level" period values and the statistics alone.
void new_game() {
    // 1. Initial board, border included.
    for (int s = 0; s < BOARD_SIZE; ++s) board[s] = initial_board[s];
    // 2. Forget every stored search result.
    clear_hash();
    // 3. Both sides may castle either way and have not castled (rights_changed untouched).
    for (int c = BLACK; c <= WHITE; ++c) {
        castle_state[c][0].kingside_right = 1;
        castle_state[c][0].queenside_right = 1;
        castle_state[c][0].castled_side = NOT_CASTLED;
    }
    // 4.-6. No en-passant square, White to move, the game position at index 0.
    ep_square[0] = 0;
    side_to_move = WHITE;
    ply = 1;
    // 7. Hash words of the initial position (reads the index-0 state set above).
    KeyPair h = compute_hash();
    hash_lock = h.lock;
    hash_key = h.key;
    // 8. The repetition history holds just the initial position.
    rep_clear();
    int occurrences = 0;
    rep_push(hash_lock, hash_key, &occurrences);
    // 9. No square has seen a move (castling reads these counts).
    for (int s = 0; s < BOARD_SIZE; ++s) touch_count[s] = 0;
    // 10. Empty game record.
    for (int n = 0; n < GAME_RECORD_SIZE; ++n)
        for (int c = 0; c < 2; ++c) std::strcpy(game_record[n][c], EMPTY_RECORD_TEXT);
    // 11. Blank principal-variation template: the six fields the generator writes.
    for (int r = 0; r < MAX_PLY; ++r)
        for (int c = 0; c < PV_COLUMNS; ++c) {
            Move& m = pv_blank[r][c];
            m.from = m.to = m.captured = m.en_passant = m.promotion = m.castling = 0;
        }
    // 12. Piece list from the board.
    build_piece_list();
    // 13. The book is consulted from the first move only when it was loaded.
    book_ply = book_loaded == 1 ? 0 : NO_BOOK_PLY;
    // 14.-18. Game counters and flags.
    fifty_count = 0;
    new_game_requested = 0;
    move_number = 1;
    game_result = RESULT_NONE;
    game_over = 0;
    // 19. King squares.
    white_king_square = E1;
    black_king_square = E8;
    // 20.-24. Thinking output on, default clocks, empty time bank.
    post_enabled = 1;
    moves_to_go = 0;
    time_increment = 0.0;
    time_left = DEFAULT_CLOCK_SECONDS;
    opponent_time = DEFAULT_CLOCK_SECONDS;
    time_bank = 0.0;
    // 25. The console starts every game on a clear screen.
    if (xboard_mode == 0) clear_screen();
}
