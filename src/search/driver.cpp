// Search driver: the book step, time allocation, iterative deepening on the
// clock and the time bank.
#include <cstdlib>
#include <cstdio>
#include <cstring>

#include "eval/eval.h"
#include "front/front.h"
#include "hash/hash.h"
#include "search/search.h"

namespace {

constexpr int BOOK_PLIES = 20;                 // the book is asked below this ply
constexpr double SHORT_TIME_LEFT = 10.0;       // seconds: few iterations on a last-second allotment
constexpr int SHORT_ITERATION_LIMIT = 4;
constexpr double LATE_START_SHARE = 0.6666666666666666;  // of the allotment, for iteration 5 on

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

// Iterative deepening with the allotted seconds, up to limit iterations,
// start being the now_ms() at which the move began; ceiling is the most the
// move may take, which stops even the first iterations. Writes time_budget,
// time_ceiling (none again on return), iteration, qnode_percent and
// time_bank; the board is restored after every iteration that goes on.
// Returns the move to play.
Move search_on_clock(double allotted, double ceiling, int limit, std::int64_t start) {
    time_budget = allotted;
    int saved_board[BOARD_SIZE];
    std::memcpy(saved_board, board, sizeof saved_board);
    prepare_search();

    Move r{};
    Move best_move{};
    for (iteration = 1; iteration <= limit; ++iteration) {
        const double e = seconds_since(start);
        if (e > allotted * LATE_START_SHARE && iteration >= FIRST_POLLED_ITERATION) break;
        if (e > allotted && iteration > 1) break;
        // Nothing left under the move's limit (an empty clock allots none).
        if (e >= ceiling && iteration > 1) break;
        time_budget = allotted - e;
        time_ceiling = ceiling - e;
        r = search_iteration(iteration);
        if (game_result != RESULT_NONE) break;
        if (std::abs(best_score) > MATE_BOUND) break;
        // A stopped iteration counts only when one root move was searched
        // to the end (or when it is the first iteration).
        if (!root_incomplete || iteration == 1) best_move = r;
        // Every iteration that gets here is reported, a stopped one too; the
        // test above only decides whose move counts.
        if (iteration >= FIRST_POSTED_ITERATION && post_enabled)
            print_thinking_line(iteration, best_score, whole_seconds_since(start), node_count);
        std::memcpy(board, saved_board, sizeof saved_board);
    }

    time_ceiling = NO_TIME_CEILING;

    // A position without legal moves searches no node; its share is 0.
    qnode_percent = node_count != 0 ? static_cast<double>(qnode_count) / node_count * 100.0 : 0.0;

    // What the last iteration was allowed and did not use goes to the bank.
    time_bank = time_bank + time_budget - seconds_since(start);
    if (moves_to_go > 0 && time_increment != 0) time_bank += time_increment;

    if (game_result != RESULT_NONE || std::abs(best_score) > MATE_BOUND) return r;
    return best_move;
}

// The engine's move: a book move while the game is young, otherwise the
// iterative-deepening search on the clock. The front end has set
// think_start_time and reset node_count and ply. Writes the search state,
// best_score, time_budget, time_bank and possibly moves_to_go.
Move think() {
    best_score = -INFINITE_SCORE;
    if (book_ply < BOOK_PLIES) {
        Move book = choose_book_move();
        if (book.from != 0) {
            std::printf("0 0 0 0 (Book Move)\n");
            return book;
        }
    }
    node_count = 0;
    qnode_count = 0;
    singular_count = 0;
    const std::int64_t start = now_ms();
    const Allotment a = allot_move_time();
    // A last-second allotment on a nearly empty clock searches four iterations at most.
    const int limit =
        (time_left <= SHORT_TIME_LEFT && a.seconds == 1.0) ? SHORT_ITERATION_LIMIT : MAX_ITERATION;
    return search_on_clock(a.seconds, a.limit, limit, start);
}

// The allotment for the engine's clock variables (time_left, opponent_time,
// moves_to_go, time_increment, time_bank; the protocol front end spreads the
// time over more moves when behind). A negative moves_to_go becomes 0; the
// bank is drawn on.
Allotment allot_move_time() {
    if (moves_to_go < 0) moves_to_go = 0;
    const Allotment a = allot_time(
        ClockInput{time_left, opponent_time, moves_to_go, time_increment, time_bank, xboard_mode != 0});
    time_bank = a.bank;
    return a;
}

double allocate_time() { return allot_move_time().seconds; }
