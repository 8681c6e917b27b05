// Search driver: the one iterative-deepening loop and its stop rules, the
// engine's move on the clock, time allocation and the time bank.
#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <cstring>

#include "eval/eval.h"
#include "hash/hash.h"
#include "search/internal.h"
#include "search/strength.h"

namespace {

constexpr double SHORT_TIME_LEFT = 10.0;       // seconds: few iterations on a last-second allotment
constexpr int SHORT_ITERATION_LIMIT = 4;
constexpr double LATE_START_SHARE = 0.6666666666666666;  // of the allotment, for iteration 5 on

// The finished iteration's root lines, for a strength level to choose from.
void keep_level_candidates() {
    ss.level_candidate_count = std::min(ss.root_line_count, MAX_LEVEL_LINES);
    for (int k = 0; k < ss.level_candidate_count; ++k)
        ss.level_candidates[k] = {ss.root_lines[k].line[0], ss.root_lines[k].score};
}

}  // namespace

void prepare_search() {
    std::memset(ss.history, 0, sizeof ss.history);
    std::memcpy(ss.pv, pv_blank, sizeof ss.pv);
    set_eval_phase();
    advance_hash_age();
}

Move run_search(const SearchLimits& limits, std::int64_t start) {
    ss.search_limits = limits;
    const SearchLimits& rules = ss.search_limits;  // an input poll may change them
    begin_reports(now_ms());
    ss.stop_requested = false;
    int saved_board[BOARD_SIZE];
    std::memcpy(saved_board, pos.board, sizeof saved_board);
    prepare_search();
    start_helpers();

    Move r{};
    Move best_move{};
    int move_rank = 0;  // iteration_rank of the iteration best_move comes from
    ss.level_candidate_count = 0;
    for (ss.iteration = 1; ss.iteration <= rules.max_iteration; ++ss.iteration) {
        // A strength level's node budget, once spent, starts no iteration.
        if (rules.node_budget > 0 && ss.node_count >= rules.node_budget && ss.iteration > 1) break;
        if (rules.timed) {
            const double e = seconds_since(start);
            if (e > rules.seconds * LATE_START_SHARE && ss.iteration >= FIRST_POLLED_ITERATION) break;
            if (e > rules.seconds && ss.iteration > 1) break;
            // Nothing left under the move's limit (an empty clock allots none).
            if (e >= rules.limit_seconds && ss.iteration > 1) break;
            ss.time_budget = rules.seconds - e;
            ss.time_ceiling = rules.limit_seconds - e;
        } else {
            ss.time_budget = UNLIMITED_SECONDS;
            ss.time_ceiling = NO_TIME_CEILING;
        }
        main_iteration_started(ss.iteration);
        begin_iteration_reports();
        r = search_iteration(ss.iteration);
        if (rules.report_every_iteration && !ss.stop_search && posting())
            report_thinking(true, ss.iteration, ss.best_score, start);
        if (rules.stop_when_polled && ss.stop_search) {
            // Stopped in its first iteration, the search still has a move:
            // the first root move, which a stop never takes away.
            if (ss.iteration == 1) best_move = r;
            break;
        }
        if (game_result != RESULT_NONE) break;
        if (rules.stop_at_mate && std::abs(ss.best_score) > MATE_BOUND) break;
        // A stopped iteration counts only when one root move was searched
        // to the end (or when it is the first iteration). Only an iteration
        // that counts is reported: one stopped in its first root move has
        // the placeholder score 0 and a line that is not the move played.
        const bool counts = !ss.root_incomplete || ss.iteration == 1;
        if (counts) {
            best_move = r;
            move_rank = iteration_rank(ss.iteration, !ss.stop_search);
        }
        if (rules.level_lines > 0 && !ss.stop_search) keep_level_candidates();
        if (!rules.report_every_iteration && counts && ss.iteration >= FIRST_POSTED_ITERATION && posting())
            report_thinking(true, ss.iteration, ss.best_score, start);
        std::memcpy(pos.board, saved_board, sizeof saved_board);
    }

    stop_helpers();
    end_reports(!ss.stop_search || !rules.stop_when_polled || rules.report_held_after_stop);
    ss.time_ceiling = NO_TIME_CEILING;

    // A position without legal moves searches no node; its share is 0.
    qnode_percent = ss.node_count != 0 ? static_cast<double>(ss.qnode_count) / ss.node_count * 100.0 : 0.0;

    if (game_result != RESULT_NONE || (rules.stop_at_mate && std::abs(ss.best_score) > MATE_BOUND)) return r;
    // A helper whose iteration got further than the one the main thread's
    // move comes from knows the better move: it is played, with its score.
    // A level chooses among the main thread's own lines.
    Move deeper{};
    int deeper_score = 0;
    if (thread_count > 1 && rules.level_lines == 0 && deeper_helper_result(move_rank, &deeper, &deeper_score)) {
        best_move = deeper;
        ss.best_score = deeper_score;
    }
    return best_move;
}

Move think(const SearchLimits& rules) {
    ss.best_score = -INFINITE_SCORE;
    reset_search_counters();
    const std::int64_t start = now_ms();
    SearchLimits limits = rules;
    limits.timed = true;
    const bool on_clock = seconds_per_move <= 0.0;
    if (on_clock) {
        const Allotment allotment = allot_move_time();
        limits.seconds = allotment.seconds;
        limits.limit_seconds = allotment.limit;
    } else {
        // A fixed time per move is also the most the move may take.
        limits.seconds = seconds_per_move;
        limits.limit_seconds = seconds_per_move;
    }
    // A last-second allotment leaves room for a few iterations only.
    if (on_clock && time_left <= SHORT_TIME_LEFT && limits.seconds == 1.0)
        limits.max_iteration = std::min(limits.max_iteration, SHORT_ITERATION_LIMIT);
    if (depth_limit > 0 && depth_limit < limits.max_iteration) limits.max_iteration = depth_limit;
    const StrengthLevel* level = rules.full_strength ? nullptr : active_strength_level();
    if (level != nullptr) apply_strength_limits(*level, &limits);
    Move m = run_search(limits, start);
    if (level != nullptr && m.from != 0 && game_result == RESULT_NONE) {
        m = choose_strength_move(*level, m);
        strength_pause(start, limits.seconds * STRENGTH_PAUSE_SHARE);
    }

    // What the last iteration was allowed and did not use goes to the bank
    // (a fixed time per move does not carry over).
    if (on_clock) {
        time_bank = time_bank + ss.time_budget - seconds_since(start);
        if (moves_to_go > 0 && time_increment != 0) time_bank += time_increment;
    }
    return m;
}

Allotment allot_move_time() {
    if (moves_to_go < 0) moves_to_go = 0;
    const Allotment a = allot_time(ClockInput{time_left, opponent_time, moves_to_go, time_increment, time_bank,
                                              use_opponent_clock != 0, move_overhead_ms / 1000.0});
    time_bank = a.bank;
    return a;
}
