// Parallel search: helper threads that search the main thread's root
// position alongside it and share what they find through the
// transposition table.
//
// Platform layer (POSIX threads): a helper needs a larger stack than a
// thread gets by default, since its per-thread state (the pawn cache above
// all) may be placed in the same allocation as its stack.
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

#include "eval/eval.h"
#include "search/search.h"

int thread_count = 1;
thread_local constinit bool helper_thread = false;

namespace {

constexpr std::size_t HELPER_STACK_BYTES = 64u * 1024u * 1024u;  // reserved, touched as used
// How much lower a helper's scheduling priority is than the main thread's
// when the threads outnumber the machine's processors: the main thread,
// which answers the interface and watches the clock, then keeps the larger
// share, so stop, isready and the clock are answered as promptly as on one
// thread. With a processor for every thread the helpers run at the main
// thread's priority. A request the system refuses is harmless.
constexpr int HELPER_NICENESS = 5;

struct Helper {
    pthread_t thread{};
    int index = 0;                          // 1.. among the helpers
    bool started = false;
    std::atomic<std::int64_t> nodes{0};     // its node count, published at its polls
};

Helper helpers[MAX_THREADS - 1];
int helper_count;                           // helpers of the running or last search
std::atomic<bool> helpers_stop{false};      // the main thread has ended the search
std::atomic<int> main_iteration{0};         // the main thread's running iteration
std::vector<unsigned char> start_state;     // the main thread's state at the start

thread_local constinit Helper* own_helper = nullptr;

ThreadState thread_state_blocks() {
    ThreadState blocks;
    add_position_state(blocks);
    add_eval_state(blocks);
    add_search_state(blocks);
    return blocks;
}

// A helper's search: the main thread's position, a fresh history and line
// table, then iterative deepening until the main thread stops it. Helpers
// are diversified by the iteration they search: every other one works one
// iteration beyond the main thread's, so that the main thread's next
// iteration finds the table already filled; a helper that falls behind the
// main thread catches up with it. A helper does not stop at the main
// thread's last iteration: it goes on helping with that one until the main
// thread is done.
void* helper_main(void* arg) {
    Helper& h = *static_cast<Helper*>(arg);
    helper_thread = true;
    own_helper = &h;
    if (thread_count > sysconf(_SC_NPROCESSORS_ONLN))
        setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), getpriority(PRIO_PROCESS, 0) + HELPER_NICENESS);
    load_thread_state(thread_state_blocks(), start_state);
    std::memset(history, 0, sizeof history);
    std::memcpy(pv, pv_blank, sizeof pv);
    reset_search_counters();
    int saved_board[BOARD_SIZE];
    std::memcpy(saved_board, board, sizeof saved_board);
    const int ahead = h.index & 1;
    int n = 1 + ahead;
    while (n <= MAX_ITERATION && !helpers_stop.load(std::memory_order_relaxed)) {
        iteration = n;
        time_budget = UNLIMITED_SECONDS;
        time_ceiling = NO_TIME_CEILING;
        search_iteration(n);
        if (stop_search) break;
        std::memcpy(board, saved_board, sizeof saved_board);
        n = std::max(n + 1, main_iteration.load(std::memory_order_relaxed) + ahead);
    }
    h.nodes.store(node_count, std::memory_order_relaxed);
    return nullptr;
}

}  // namespace

bool set_thread_count(long n) {
    if (n < 1 || n > MAX_THREADS) return false;
    thread_count = static_cast<int>(n);
    return true;
}

void start_helpers() {
    helper_count = 0;
    main_iteration.store(0, std::memory_order_relaxed);
    if (thread_count <= 1) return;
    helpers_stop.store(false, std::memory_order_relaxed);
    start_state = save_thread_state(thread_state_blocks());
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, HELPER_STACK_BYTES);
    for (int i = 0; i < thread_count - 1; ++i) {
        Helper& h = helpers[i];
        h.index = i + 1;
        h.nodes.store(0, std::memory_order_relaxed);
        // A helper that cannot be started is done without: the search
        // goes on with the threads it has.
        h.started = pthread_create(&h.thread, &attributes, helper_main, &h) == 0;
        ++helper_count;
    }
    pthread_attr_destroy(&attributes);
}

void main_iteration_started(int n) { main_iteration.store(n, std::memory_order_relaxed); }

void stop_helpers() {
    helpers_stop.store(true, std::memory_order_relaxed);
    for (int i = 0; i < helper_count; ++i)
        if (helpers[i].started) {
            pthread_join(helpers[i].thread, nullptr);
            helpers[i].started = false;
        }
}

bool helper_poll() {
    own_helper->nodes.store(node_count, std::memory_order_relaxed);
    return helpers_stop.load(std::memory_order_relaxed);
}

std::int64_t searched_nodes() {
    std::int64_t total = node_count;
    for (int i = 0; i < helper_count; ++i) total += helpers[i].nodes.load(std::memory_order_relaxed);
    return total;
}
