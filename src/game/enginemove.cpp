// The engine's move as the console and xboard make it: the book while the
// game is young, otherwise the search on the clock; and the clocks of the move.
#include <cstdio>

#include "game/game.h"
#include "platform/platform.h"

Move engine_move() {
    if (own_book && book_ply < BOOK_PLIES) {
        const Move book = choose_book_move();
        if (book.from != 0) {
            // A book move searches no node; singular_count keeps the last
            // search's count (the console's statistics print it).
            reset_node_counters();
            if (post_enabled != 0) std::printf("0 0 0 0 (Book Move)\n");
            return book;
        }
    }
    return think();
}

void start_engine_clocks() {
    pos.ply = SEARCH_ENTRY_PLY;
    think_start_clock = process_clock_ms();
    think_start_time = now_ms();
}

Move timed_engine_move() {
    start_engine_clocks();
    return engine_move();
}

void charge_move_time() {
    last_move_cpu_seconds = static_cast<double>(process_clock_ms() - think_start_clock) / 1000.0;
    last_move_seconds = seconds_since(think_start_time);
    time_left = time_left - last_move_seconds + time_increment;
}
