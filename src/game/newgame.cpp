// The new-game reset: puts every subsystem back to the start of a game.
#include "game/game.h"
#include "hash/hash.h"

void new_game() {
    // Initial board, border included.
    for (int s = 0; s < BOARD_SIZE; ++s) pos.board[s] = initial_board[s];
    // Forget every stored search result; the helpers' pawn caches start
    // empty in the new game.
    clear_hash();
    clear_helper_pawn_caches();
    // Both sides may castle either way and have not castled (rights_changed untouched).
    for (int c = BLACK; c <= WHITE; ++c) {
        pos.castle_state[c][0].kingside_right = 1;
        pos.castle_state[c][0].queenside_right = 1;
        pos.castle_state[c][0].castled_side = NOT_CASTLED;
    }
    // No en-passant square, White to move, the game position at index 0.
    pos.ep_square[0] = 0;
    pos.side_to_move = WHITE;
    pos.ply = GAME_PLY;
    // Hash words of the initial position (reads the index-0 state set above).
    KeyPair h = compute_hash();
    pos.hash_lock = h.lock;
    pos.hash_key = h.key;
    // The repetition history holds just the initial position.
    rep_restart(pos.hash_lock, pos.hash_key);
    // No square has seen a move (castling reads these counts).
    for (int s = 0; s < BOARD_SIZE; ++s) pos.touch_count[s] = 0;
    // Empty game record.
    clear_game_record();
    // Blank principal-variation template: the six fields the generator writes.
    for (int r = 0; r < MAX_PLY; ++r)
        for (int c = 0; c < PV_COLUMNS; ++c) {
            Move& m = pv_blank[r][c];
            m.from = m.to = m.captured = m.en_passant = m.promotion = m.castling = 0;
        }
    // Piece list from the board.
    build_piece_list();
    // Game counters and flags.
    pos.fifty_count = 0;
    new_game_requested = 0;
    move_number = 1;
    game_over = 0;
    // King squares.
    pos.white_king_square = E1;
    pos.black_king_square = E8;
    // Thinking output on, default clocks, empty time bank.
    post_enabled = 1;
    reset_clock();
    // No result yet, the book from the first move, and the take-back history
    // starts from this position.
    start_game_from_position(true);
}

void start_game_from_position(bool with_book) {
    game_result = RESULT_NONE;
    book_ply = with_book && book_loaded == 1 ? 0 : NO_BOOK_PLY;
    game_line[0] = '\0';
    start_game_history();
}
