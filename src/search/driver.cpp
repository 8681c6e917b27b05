// Search driver: the one iterative-deepening loop and its stop rules, the
// engine's move on the clock, time allocation and the time bank.
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "eval/eval.h"
#include "hash/hash.h"
#include "search/search.h"

namespace {

constexpr double SHORT_TIME_LEFT = 10.0;       // seconds: few iterations on a last-second allotment
constexpr int SHORT_ITERATION_LIMIT = 4;
constexpr double LATE_START_SHARE = 0.6666666666666666;  // of the allotment, for iteration 5 on
constexpr double DEFAULT_DIVISOR = 30.0;       // moves the remaining time is spread over
constexpr double PERIOD_CLOCK_RESERVE = 2.0;  // seconds a period's last moves leave on the clock
constexpr double BEHIND_DIVISOR = 40.0;        // under the protocol, well behind on the clock
constexpr double SLIGHTLY_BEHIND_DIVISOR = 35.0;
constexpr double LONG_TIME_LEFT = 60.0;        // seconds

// Whole seconds since t on the calendar clock.
inline double seconds_since(std::time_t t) { return std::difftime(std::time(nullptr), t); }

long search_start_ms;  // monotonic clock when the running search began

}  // namespace

// Per-search reset shared by think, ponder and the bench tools: clears
// history, copies pv_blank into pv, fixes the evaluation phase and advances
// hash_age.
void prepare_search() {
    std::memset(history, 0, sizeof history);
    std::memcpy(pv, pv_blank, sizeof pv);
    set_eval_phase();
    advance_hash_age();
}

// Runs iteration n as the driver and pondering do: follow_pv set, best_score
// 0, the full window. Returns search_root's move.
Move search_iteration(int n) {
    follow_pv = 1;
    best_score = 0;
    return search_root(-INFINITE_SCORE, INFINITE_SCORE, n);
}

// Milliseconds on the monotonic clock; only differences mean anything.
long monotonic_ms() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long>(now.tv_sec) * 1000 + static_cast<long>(now.tv_nsec / 1000000);
}

void report_thinking(bool iteration_done, int n, int score, std::time_t since) {
    ThinkingLine line{};
    line.iteration_done = iteration_done;
    line.iteration = n;
    line.score = score;
    line.seconds = static_cast<long>(seconds_since(since));
    line.milliseconds = monotonic_ms() - search_start_ms;
    line.nodes = node_count;
    line.line = &pv[1][1];
    line.line_length = pv_length[1] - 1;
    thinking_reporter(line);
}

Move run_search(const SearchLimits& limits, std::time_t start) {
    search_limits = limits;
    const SearchLimits& rules = search_limits;  // an input poll may change them
    search_start_ms = monotonic_ms();
    int saved_board[BOARD_SIZE];
    std::memcpy(saved_board, board, sizeof saved_board);
    prepare_search();

    Move r{};
    Move best_move{};
    for (iteration = 1; iteration <= rules.max_iteration; ++iteration) {
        if (rules.timed) {
            const double e = seconds_since(start);
            if (e > rules.seconds * LATE_START_SHARE && iteration >= FIRST_POLLED_ITERATION) break;
            if (e > rules.seconds && iteration > 1) break;
            time_budget = rules.seconds - e;
        } else {
            time_budget = UNLIMITED_SECONDS;
        }
        r = search_iteration(iteration);
        if (rules.report_every_iteration && !stop_search && posting())
            report_thinking(true, iteration, best_score, start);
        if (rules.stop_when_polled && stop_search) break;
        if (game_result != RESULT_NONE) break;
        if (rules.stop_at_mate && std::abs(best_score) > MATE_BOUND) break;
        // A stopped iteration counts only when one root move was searched
        // to the end (or when it is the first iteration). Only an iteration
        // that counts is reported: one stopped in its first root move has
        // the placeholder score 0 and a line that is not the move played.
        const bool counts = !root_incomplete || iteration == 1;
        if (counts) best_move = r;
        if (!rules.report_every_iteration && counts && iteration >= FIRST_POSTED_ITERATION && posting())
            report_thinking(true, iteration, best_score, start);
        std::memcpy(board, saved_board, sizeof saved_board);
    }

    // A position without legal moves searches no node; its share is 0.
    qnode_percent = node_count != 0 ? static_cast<double>(qnode_count) / node_count * 100.0 : 0.0;

    if (game_result != RESULT_NONE || (rules.stop_at_mate && std::abs(best_score) > MATE_BOUND)) return r;
    return best_move;
}

// The engine's move on the clock. The front end has set think_start_time
// and reset node_count and ply (and asked the book). Writes the search
// state, best_score, time_budget, time_bank and possibly moves_to_go.
Move think() {
    best_score = -INFINITE_SCORE;
    node_count = 0;
    qnode_count = 0;
    singular_count = 0;
    const std::time_t start = std::time(nullptr);
    SearchLimits limits;
    limits.timed = true;
    limits.seconds = allocate_time();
    // A last-second allotment leaves room for a few iterations only.
    if (time_left <= SHORT_TIME_LEFT && limits.seconds == 1.0) limits.max_iteration = SHORT_ITERATION_LIMIT;
    const Move m = run_search(limits, start);

    // What the last iteration was allowed and did not use goes to the bank.
    time_bank = time_bank + time_budget - seconds_since(start);
    if (moves_to_go > 0 && time_increment != 0) time_bank += time_increment;
    return m;
}

// Seconds allotted to this move from the clock variables (time_left,
// opponent_time, moves_to_go, time_increment, time_bank; use_opponent_clock
// allows the smaller shares). May set a negative moves_to_go to 0 and draw on time_bank.
double allocate_time() {
    const double t = time_left;
    const double o = opponent_time;
    const double inc = time_increment;
    const double bank = time_bank;
    // 1.
    if (moves_to_go < 0) moves_to_go = 0;
    const int m = moves_to_go;
    // 2. A move count: spread the time evenly, plus two thirds of the bank.
    if (m != 0) {
        double a = t / m - 1;
        if (bank >= 1) {
            a = a + 2 * bank / 3;
            time_bank = bank - 2 * bank / 3;
        }
        // On the last moves of a period the share (and the bank on top of it)
        // can reach the whole clock, and time is measured in whole seconds, so
        // a search may overrun its allotment by up to a second. Keep a reserve
        // so the clock never runs out before the period's time arrives.
        if (a > t - PERIOD_CLOCK_RESERVE) a = t - PERIOD_CLOCK_RESERVE;
        return a;
    }
    // 3. The whole game: a thirtieth, less when behind the opponent under the protocol.
    double d = DEFAULT_DIVISOR;
    if (use_opponent_clock) {
        if (o - t > o / 10)
            d = BEHIND_DIVISOR;
        else if (o - t > o / 20)
            d = SLIGHTLY_BEHIND_DIVISOR;
    }
    // 4.
    if (t > LONG_TIME_LEFT) {
        double a = t / d;
        if (inc != 0 && t - a - inc > 1) a = a + inc;
        return a;
    }
    // 5. The last minute.
    if (inc != 0 && t - 1 - inc > 1) return inc + 1;
    return 1;
}
