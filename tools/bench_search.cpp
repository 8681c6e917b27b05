// brantock-bench search and bench: fixed-iteration searches and the node
// count signature over the bench positions.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "bench.h"
#include "eval/eval.h"
#include "front/front.h"
#include "hash/hash.h"
#include "search/search.h"

namespace {


void (*bench_iteration_hook)(int n) = nullptr;
void call_iteration_hook(const ThinkingLine& t) { bench_iteration_hook(t.iteration); }
}  // namespace

// Iterative deepening of the current position without a clock, as the
// driver runs it: iterations 1..iterations, stopping after a game end or a
// mate score. Counters are reset; per_iteration, when given, is called after
// every iteration. Returns the move the driver would play.
Move bench_search_iterations(int iterations, void (*per_iteration)(int n)) {
    reset_search_counters();
    ss.best_score = -INFINITE_SCORE;
    SearchLimits limits;
    limits.max_iteration = iterations;
    limits.report_every_iteration = true;
    const int saved_post = post_enabled;
    const ThinkingReporter saved_reporter = thinking_reporter;
    const InputPoll saved_poll = input_poll;
    bench_iteration_hook = per_iteration;
    post_enabled = per_iteration != nullptr;
    thinking_reporter = call_iteration_hook;
    input_poll = nullptr;
    const Move m = run_search(limits, now_ms());
    post_enabled = saved_post;
    thinking_reporter = saved_reporter;
    input_poll = saved_poll;
    return m;
}

// Runs the bench list to a fixed iteration count, each position from a
// fresh state; prints one line per position when verbose. Returns the total
// node count.
long long bench_run(int iterations, bool verbose) {
    long long total = 0;
    int index = 0;
    const int saved_post = post_enabled;
    post_enabled = 0;
    for (const char* text : bench_positions) {
        ++index;
        if (!setup_from_text(text)) {
            std::printf("Bad bench position %d: %s\n", index, text);
            continue;
        }
        reset_table_and_counters();
        Move m = bench_search_iterations(iterations, nullptr);
        total += searched_nodes();
        if (verbose)
            std::printf("%2d %-7s score %6d nodes %9ld  %s\n", index, text_or_none(m).c_str(), ss.best_score,
                        static_cast<long>(searched_nodes()), text);
    }
    post_enabled = saved_post;
    return total;
}

// brantock-bench search ITERATIONS [POSITION]
int bench_search(const std::vector<std::string>& args) {
    if (args.empty()) {
        std::fprintf(stderr, "usage: brantock-bench search ITERATIONS [POSITION]\n");
        return 1;
    }
    const int iterations = parse_count(args[0], 0);
    if (iterations == 0) {
        std::fprintf(stderr, "ITERATIONS must be 1 to %d\n", MAX_ITERATION);
        return 1;
    }
    if (!bench_setup_whole_position(args, 1)) return 1;
    const int saved_post = post_enabled;
    post_enabled = 0;
    reset_table_and_counters();
    const auto t0 = std::chrono::steady_clock::now();
    Move m = bench_search_iterations(iterations, [](int n) {
        std::printf("iteration %d score %d nodes %ld pv", n, ss.best_score, static_cast<long>(searched_nodes()));
        print_line_moves();
        std::printf("\n");
    });
    const auto t1 = std::chrono::steady_clock::now();
    post_enabled = saved_post;
    std::printf("bestmove %s\n", text_or_none(m).c_str());
    std::printf("Nodes searched: %ld\n", static_cast<long>(searched_nodes()));
    std::printf("Nodes/second: %lld\n", nodes_per_second(searched_nodes(), seconds_between(t0, t1)));
    return 0;
}

// brantock-bench bench [ITERATIONS]
int bench_bench(const std::vector<std::string>& args) {
    const int iterations = args.empty() ? BENCH_ITERATIONS : parse_count(args[0], 0);
    if (iterations == 0) {
        std::fprintf(stderr, "ITERATIONS must be 1 to %d\n", MAX_ITERATION);
        return 1;
    }
    const auto t0 = std::chrono::steady_clock::now();
    const long long total = bench_run(iterations, true);
    const auto t1 = std::chrono::steady_clock::now();
    std::printf("Nodes searched: %lld\n", total);
    std::printf("Nodes/second: %lld\n", nodes_per_second(total, seconds_between(t0, t1)));
    return 0;
}

