// The engine's move as both front ends make it: the book while the game is
// young, otherwise the search on the clock; the clocks of the move; and the
// thinking line both front ends print.
#include <cstdio>

#include "front/front.h"

// Prints a thinking line: iteration, score, elapsed hundredths (whole
// seconds times 100), nodes and the principal variation, each followed by a
// space.
void print_thinking_line(const ThinkingLine& t) {
    std::printf("%d ", t.iteration);
    std::printf("%d ", t.score);
    std::printf("%0.0f ", static_cast<double>(t.seconds) * 100.0);
    std::printf("%li ", static_cast<long>(t.nodes));
    char text[MOVE_TEXT_SIZE + 2];
    for (int c = 0; c < t.line_length; ++c) {
        move_text(t.line[c], text);
        std::printf("%s ", text);
    }
    std::printf("\n");
}

// A book move while the book is on (own_book), book_ply is below BOOK_PLIES
// and the book knows one,
// announced by "0 0 0 0 (Book Move)"; otherwise think(), which resets the
// search counters. The caller has set think_start_time and ply.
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

// The engine's move with its clocks started: ply reset, think_start_clock
// and think_start_time noted, then engine_move.
Move timed_engine_move() {
    ply = 0;
    think_start_clock = process_clock_ms();
    think_start_time = now_ms();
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
