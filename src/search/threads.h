// The search's thread pool (threads.cpp).
#pragma once

#include <cstdint>

#include "position/position.h"

// A search may run on several threads at once, all searching the same root
// position, each with its own objects (pos, ev, pawn_cache, ss), sharing the
// transposition table. The helpers make the table richer for the main
// thread, which alone polls the clock and input, reports, decides the move
// and sets game_result. The helpers are a pool: created when the thread
// count is set, woken by run_search after its per-search reset and waited
// for before it returns, so between searches no helper runs and the front
// end may change anything; ended when the count changes or the process
// ends. With one thread there is no helper: the search is exactly the
// single-threaded one.
extern int thread_count;          // search threads, the main one included
inline constexpr int MAX_THREADS = 64;
// Sets the number of search threads: true when n is 1..MAX_THREADS (the pool
// is made that size, at once or, during a search, when it ends), otherwise
// false and nothing changes.
bool set_thread_count(long n);
// Ends the pool's threads (at quit; also run at the process's exit). The
// next search that needs helpers creates them again.
void end_search_threads();
// The helper threads in the pool now.
int pool_helpers();
// A new game: each helper empties its pawn cache before its next search.
void clear_helper_pawn_caches();
// Wakes the thread_count - 1 helpers on a copy of the calling thread's
// objects; the per-search reset (prepare_search) comes first.
void start_helpers();
// The main thread's iteration n has begun: helpers aim at it or beyond.
void main_iteration_started(int n);
// Tells every helper to stop at once and waits until all are idle.
void stop_helpers();
// How far an iteration that counts got: a deeper iteration ranks higher,
// and of two of the same depth the one searched to the end.
constexpr int iteration_rank(int n, bool finished) { return 2 * n + (finished ? 1 : 0); }
// After stop_helpers: the move and score of the highest-ranked iteration
// that counts which a helper searched in the last search, when it ranks
// above rank (that of the main thread's move); false otherwise, and with one
// thread.
bool deeper_helper_result(int rank, Move* m, int* score);
// The nodes of the running or last search, summed over its threads
// (shared.cpp).
std::int64_t searched_nodes();
