// Pondering: iterative deepening of the current position while the engine
// waits for input, to fill the table and post thinking lines.
#include "search/search.h"

// Searches the current position until the input poll stops an iteration
// (polled from iteration 5 on), the position is decided, or after the last
// iteration; a mate score does not end it. Writes the per-search state
// (counters, history, pv, hash_age, iteration, time_budget, qnode_percent);
// leaves singular_count, time_bank and the clocks alone. The board is as on
// entry afterwards, and so is game_result: the pondered position is not the
// game's to decide (a mate at once found here is only the side to move's
// threat), and the engine's next own search judges the game afresh.
void ponder() {
    best_score = -INFINITE_SCORE;
    reset_node_counters();
    root_incomplete = 0;
    const int result_before = game_result;
    SearchLimits limits;
    limits.stop_at_mate = false;
    limits.stop_when_polled = true;
    run_search(limits, now_ms());
    game_result = result_before;
}
