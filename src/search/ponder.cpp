// Pondering: iterative deepening of the current position while the engine
// waits for input, to fill the table and post thinking lines.
#include <cstring>

#include "front/front.h"
#include "search/search.h"

namespace {
constexpr double PONDER_BUDGET = 100000.0;  // seconds: only input stops pondering
}

// Searches the current position until input arrives (polled from iteration
// 5 on), the position is decided, or after the last iteration. Writes the
// per-search state (counters, history, pv, hash_age, iteration,
// time_budget, qnode_percent); leaves singular_count, time_bank and the
// clocks alone. The board is as on entry afterwards.
void ponder() {
    // 1. 2.
    best_score = -INFINITE_SCORE;
    node_count = 0;
    qnode_count = 0;
    const std::int64_t start = now_ms();
    time_budget = PONDER_BUDGET;
    // 3. 4.
    int saved_board[BOARD_SIZE];
    std::memcpy(saved_board, board, sizeof saved_board);
    root_incomplete = 0;
    const int result_before = game_result;
    prepare_search();

    // 5.
    for (iteration = 1; iteration <= MAX_ITERATION; ++iteration) {
        const Move r = search_iteration(iteration);
        if (stop_search || game_result != RESULT_NONE) {
            // A mate at once found here is the opponent's threat, not the
            // end of the game: only a position without legal moves (the
            // empty move) really ends it. The front end reads game_result
            // as the state of the game, so the forecast is not kept.
            if (game_result != result_before && r.from != 0) game_result = result_before;
            break;
        }
        if (!root_incomplete && iteration >= FIRST_POSTED_ITERATION && post_enabled)
            print_thinking_line(iteration, best_score,
                                whole_seconds_since(start), node_count);
        std::memcpy(board, saved_board, sizeof saved_board);
    }

    // 6. A position without legal moves searches no node; its share is 0.
    qnode_percent = node_count != 0 ? static_cast<double>(qnode_count) / node_count * 100.0 : 0.0;
}
