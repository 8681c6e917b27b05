// Pondering and analysis: iterative deepening of the current position while
// the engine waits for input, to fill the table and post thinking lines.
#include "search/internal.h"

// Searches the current position until the input poll stops an iteration
// (polled from iteration 5 on), the position is decided, or after the last
// iteration; a mate score does not end it. Writes the per-search state
// (node counters, history, pv, hash_age, iteration, time_budget,
// qnode_percent); leaves singular_count, time_bank and the clocks alone. The
// board is as on entry afterwards, and so is game_result: the searched
// position is not the game's to decide (a mate at once found here is only the
// side to move's threat), and the engine's next own search judges the game
// afresh.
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
