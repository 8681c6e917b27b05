// The engine's move as the console and xboard make it: the book while the
// game is young, otherwise the search on the clock; and the clocks of the move.
#include <cstdio>

#include "game/game.h"
#include "platform/platform.h"

// A book move while the book is on (own_book), book_ply is below BOOK_PLIES
// and the book knows one,
// announced by "0 0 0 0 (Book Move)"; otherwise think(), which resets the
// search counters. The caller has started the clocks (start_engine_clocks).
Move engine_move() {
    if (own_book && book_ply < BOOK_PLIES) {
        const Move book = choose_book_move();
        if (book.from != 0) {
            // A book move searches no node; singular_count keeps the last
            // search's count (the console's statistics print it).
            reset_node_counters();
            std::printf("0 0 0 0 (Book Move)\n");
            return book;
        }
    }
    return think();
}

// The search starts from the root's parent ply; the clocks of the move
// start with it.
void start_engine_clocks() {
    pos.ply = SEARCH_ENTRY_PLY;
    think_start_clock = process_clock_ms();
    think_start_time = now_ms();
}

// The engine's move with its clocks started, then engine_move.
Move timed_engine_move() {
    start_engine_clocks();
    return engine_move();
}

// Charges the move's time: last_move_cpu_seconds and last_move_seconds
// measured since timed_engine_move began, the engine's clock run down by
// the wall time and the increment added.
void charge_move_time() {
    last_move_cpu_seconds = static_cast<double>(process_clock_ms() - think_start_clock) / 1000.0;
    last_move_seconds = seconds_since(think_start_time);
    time_left = time_left - last_move_seconds + time_increment;
}
