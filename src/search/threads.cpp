// Parallel search: a pool of helper threads that search the main thread's
// root position alongside it and share what they find through the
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
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "eval/eval.h"
#include "platform/platform.h"
#include "search/internal.h"

int thread_count = 1;
thread_local constinit bool helper_thread = false;

namespace {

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
    bool started = false;                   // the thread exists (and is to be joined)
    int searches_seen = 0;                  // search_number when it last took a search
};

// The state a helper starts a search from: the main thread's objects as they
// were when the search began, copied whole.
struct StartState {
    Position pos;
    EvalState ev;
    SearchState ss;
};

// The pool. pool_lock guards search_number, helpers_busy and quitting; a
// helper waits on wake for the next search, the main thread on idle for the
// helpers to finish one.
pthread_mutex_t pool_lock = PTHREAD_MUTEX_INITIALIZER;
pthread_cond_t wake = PTHREAD_COND_INITIALIZER;
pthread_cond_t idle = PTHREAD_COND_INITIALIZER;
int search_number;                          // searches started; a helper runs each new one
int helpers_busy;                           // helpers still in the running search
bool quitting;                              // the pool is ending: helpers leave their loop

Helper helpers[MAX_THREADS - 1];
int helper_count;                           // helpers in the pool
bool searching;                             // between start_helpers and stop_helpers
std::atomic<int> main_iteration{0};         // the main thread's running iteration
std::atomic<int> pawn_cache_generation{0};  // raised when a new game starts
StartState* start_state;                    // written by the main thread before a search
bool helpers_niced;                         // helpers run at a lower priority

thread_local constinit Helper* own_helper = nullptr;

// The deepest iteration that counts which a helper has searched in the
// running search, with its move and score: the main thread plays it when it
// ranks above the iteration its own move comes from. Guarded by result_lock.
struct HelperResult {
    int rank = 0;  // iteration_rank of the iteration
    Move move{};
    int score = 0;
};
pthread_mutex_t result_lock = PTHREAD_MUTEX_INITIALIZER;
HelperResult deepest_result;

void offer_helper_result(int rank, const Move& m, int score) {
    pthread_mutex_lock(&result_lock);
    if (rank > deepest_result.rank) deepest_result = HelperResult{rank, m, score};
    pthread_mutex_unlock(&result_lock);
}

// Debug and sanitizer builds: a helper's starting position must be the main
// thread's, hash words and repetition history included, and consistent.
void check_helper_start([[maybe_unused]] const Position& main_pos) {
#ifndef NDEBUG
    // The hash words recomputed as the root sees them (the search may be
    // entered from the root's parent ply).
    const int entry_ply = pos.ply;
    pos.ply = 1;
    const KeyPair k = compute_hash();
    pos.ply = entry_ply;
    if (!same_search_start(pos, main_pos) || k.lock != pos.hash_lock || k.key != pos.hash_key ||
        !position_is_ok()) {
        std::fprintf(stderr, "helper %d: starting position differs from the main thread's\n", own_helper->index);
        std::abort();
    }
#endif
}

// One search of a helper: the main thread's position, evaluation and search
// state, then a fresh history, line table and counters, then iterative
// deepening until the main thread stops it. Every thread searches the same
// iteration, and they share its tree out node by node: a node puts off a
// move whose position another thread is searching (see child_busy), and the
// table brings each thread what the others finished. (Helpers one iteration
// ahead of the main thread reached a fixed depth more slowly.) A helper that
// falls behind the main thread catches up with it, and it does not stop at
// the main thread's last iteration: it goes on helping with that one until
// the main thread is done.
void helper_search(int& cache_generation) {
    pos = start_state->pos;
    ev = start_state->ev;
    ss = start_state->ss;
    check_helper_start(start_state->pos);
    const int generation = pawn_cache_generation.load(std::memory_order_relaxed);
    if (generation != cache_generation) {
        clear_pawn_cache();
        cache_generation = generation;
    }
    std::memset(ss.history, 0, sizeof ss.history);
    std::memcpy(ss.pv, pv_blank, sizeof ss.pv);
    reset_search_counters();
    ss.stop_search = 0;
    int saved_board[BOARD_SIZE];
    std::memcpy(saved_board, pos.board, sizeof saved_board);
    int n = 1;
    while (n <= MAX_ITERATION && !helpers_stopped()) {
        ss.iteration = n;
        ss.time_budget = UNLIMITED_SECONDS;
        ss.time_ceiling = NO_TIME_CEILING;
        const Move best = search_iteration(n);
        // An iteration the stop cut short still counts once one root move
        // was searched to the end, as on the main thread.
        if (best.from != 0 && !ss.root_incomplete) offer_helper_result(iteration_rank(n, !ss.stop_search), best, ss.best_score);
        if (ss.stop_search) break;
        std::memcpy(pos.board, saved_board, sizeof saved_board);
        n = std::max(n + 1, main_iteration.load(std::memory_order_relaxed));
    }
    publish_helper_nodes();
}

// A helper's life: wait for a search, search it, report done; until the
// pool ends.
void* helper_main(void* arg) {
    Helper& h = *static_cast<Helper*>(arg);
    helper_thread = true;
    own_helper = &h;
    set_helper_slot(h.index - 1);
    if (helpers_niced)
        setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), getpriority(PRIO_PROCESS, 0) + HELPER_NICENESS);
    int cache_generation = pawn_cache_generation.load(std::memory_order_relaxed);
    pthread_mutex_lock(&pool_lock);
    for (;;) {
        while (!quitting && search_number == h.searches_seen) pthread_cond_wait(&wake, &pool_lock);
        if (quitting) break;
        h.searches_seen = search_number;
        pthread_mutex_unlock(&pool_lock);
        helper_search(cache_generation);
        pthread_mutex_lock(&pool_lock);
        if (--helpers_busy == 0) pthread_cond_signal(&idle);
    }
    pthread_mutex_unlock(&pool_lock);
    return nullptr;
}

// Ends every helper of the pool and waits for them.
void end_pool() {
    if (helper_count == 0) return;
    pthread_mutex_lock(&pool_lock);
    quitting = true;
    pthread_cond_broadcast(&wake);
    pthread_mutex_unlock(&pool_lock);
    for (int i = 0; i < helper_count; ++i)
        if (helpers[i].started) {
            pthread_join(helpers[i].thread, nullptr);
            helpers[i].started = false;
        }
    helper_count = 0;
    count_helpers(0);
    pthread_mutex_lock(&pool_lock);
    quitting = false;
    pthread_mutex_unlock(&pool_lock);
}

// Makes the pool thread_count - 1 helpers strong, ending the old one first
// when its size differs.
void size_pool() {
    const int wanted = thread_count - 1;
    if (helper_count == wanted) return;
    end_pool();
    if (wanted == 0) return;
    if (start_state == nullptr) start_state = new StartState;  // kept for the process
    static bool exit_hook = false;
    if (!exit_hook) exit_hook = std::atexit(end_search_threads) == 0;
    helpers_niced = thread_count > sysconf(_SC_NPROCESSORS_ONLN);
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, THREAD_STACK_BYTES);
    for (int i = 0; i < wanted; ++i) {
        Helper& h = helpers[helper_count];
        h.index = helper_count + 1;
        h.searches_seen = search_number;
        // A helper that cannot be started is done without: the search
        // goes on with the threads it has.
        if (pthread_create(&h.thread, &attributes, helper_main, &h) != 0) break;
        h.started = true;
        ++helper_count;
    }
    pthread_attr_destroy(&attributes);
    count_helpers(helper_count);
}

}  // namespace

bool set_thread_count(long n) {
    if (n < 1 || n > MAX_THREADS) return false;
    thread_count = static_cast<int>(n);
    // During a search (a command read by the input poll) the pool keeps its
    // size until the search ends; the next search sizes it.
    if (!searching) size_pool();
    return true;
}

void end_search_threads() {
    if (!searching) end_pool();
}

int pool_helpers() { return helper_count; }

void clear_helper_pawn_caches() { pawn_cache_generation.fetch_add(1, std::memory_order_relaxed); }

void start_helpers() {
    main_iteration.store(0, std::memory_order_relaxed);
    ss.shared_search = false;
    size_pool();
    if (helper_count == 0) return;
    searching = true;
    set_helpers_stop(false);
    ss.shared_search = true;
    start_state->pos = pos;
    start_state->ev = ev;
    start_state->ss = ss;
    clear_helper_nodes();
    pthread_mutex_lock(&result_lock);
    deepest_result = HelperResult{};
    pthread_mutex_unlock(&result_lock);
    pthread_mutex_lock(&pool_lock);
    helpers_busy = helper_count;
    ++search_number;
    pthread_cond_broadcast(&wake);
    pthread_mutex_unlock(&pool_lock);
}

void main_iteration_started(int n) { main_iteration.store(n, std::memory_order_relaxed); }

void stop_helpers() {
    if (!searching) return;
    set_helpers_stop(true);
    pthread_mutex_lock(&pool_lock);
    while (helpers_busy > 0) pthread_cond_wait(&idle, &pool_lock);
    pthread_mutex_unlock(&pool_lock);
    searching = false;
}

bool deeper_helper_result(int rank, Move* m, int* score) {
    pthread_mutex_lock(&result_lock);
    const HelperResult r = deepest_result;
    pthread_mutex_unlock(&result_lock);
    if (r.rank <= rank) return false;
    *m = r.move;
    *score = r.score;
    return true;
}

