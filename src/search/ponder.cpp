// Pondering and analysis: iterative deepening of the current position while
// the engine waits for input, to fill the table and post thinking lines.
#include "search/internal.h"

void search_until_input(bool report_every_iteration, std::int64_t start) {
    reset_node_counters();
    const int result_before = game_result;
    SearchLimits limits;
    limits.stop_at_mate = false;
    limits.stop_when_polled = true;
    limits.report_every_iteration = report_every_iteration;
    run_search(limits, start);
    game_result = result_before;
}

void ponder() { search_until_input(false, now_ms()); }
