// The engine's move as the console and xboard make it: the book while the
// game is young, otherwise the search on the clock; and the clocks of the move.
#include <cstdio>

#include "game/game.h"
#include "platform/platform.h"

Move engine_move() {
    if (own_book && book_ply < BOOK_PLIES) {
        const Move book = choose_book_move();
        if (book.from != 0) {
            if (book_moves_searched) return search_book_move(book);
            // A book move searches no node; singular_count keeps the last
            // search's count (the console's statistics print it).
            reset_node_counters();
            if (post_enabled != 0) std::printf("0 0 0 0 (Book Move)\n");
            return book;
        }
    }
    return think();
}

namespace {
// Iterations of a book move's search: the first one posted, before any poll.
constexpr int BOOK_MOVE_DEPTH = FIRST_POSTED_ITERATION;
static_assert(BOOK_MOVE_DEPTH < FIRST_POLLED_ITERATION, "the book move's search runs to its end");
}  // namespace

Move search_book_move(const Move& book) {
    const std::uint32_t packed = pack_move(book);
    set_root_filter(&packed, 1);
    SearchLimits limits;
    limits.max_iteration = BOOK_MOVE_DEPTH;
    limits.full_strength = true;
    start_engine_clocks();
    reset_search_counters();
    const Move m = run_search(limits, think_start_time);
    clear_root_filter();
    return m.from != 0 ? m : book;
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
