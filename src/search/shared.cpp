// What the threads of a running search share besides the table: the
// positions being searched, the helpers' node counts and the word by which
// the main thread ends the search for them. Below the thread pool and the
// node search alike, so that each reaches it without calling the other.
#include <atomic>

#include "search/internal.h"

namespace {

// The positions being searched: a tag of each key in the slot its low bits
// name (never 0, which marks an empty slot).
std::atomic<std::uint32_t> busy_children[BUSY_SLOTS];
constexpr std::uint32_t busy_tag(std::uint64_t key) { return static_cast<std::uint32_t>(key >> 32) | 1u; }
std::atomic<std::uint32_t>& busy_slot(std::uint64_t key) { return busy_children[key & (BUSY_SLOTS - 1)]; }

std::atomic<std::int64_t> helper_nodes[MAX_THREADS - 1];  // each helper's count, published at its polls
int counted_helpers;                                       // the helpers searched_nodes adds
std::atomic<bool> helpers_stop{false};                     // the main thread has ended the search
thread_local constinit int own_slot = 0;                   // this helper's count in helper_nodes

}  // namespace

bool child_busy(std::uint64_t key) { return busy_slot(key).load(std::memory_order_relaxed) == busy_tag(key); }

void mark_child_busy(std::uint64_t key) { busy_slot(key).store(busy_tag(key), std::memory_order_relaxed); }

void clear_child_busy(std::uint64_t key) {
    std::uint32_t tag = busy_tag(key);
    busy_slot(key).compare_exchange_strong(tag, 0, std::memory_order_relaxed);
}

void count_helpers(int helpers) {
    counted_helpers = helpers;
    clear_helper_nodes();
}

void clear_helper_nodes() {
    for (int i = 0; i < counted_helpers; ++i) helper_nodes[i].store(0, std::memory_order_relaxed);
}

void set_helper_slot(int slot) { own_slot = slot; }

void publish_helper_nodes() { helper_nodes[own_slot].store(ss.node_count, std::memory_order_relaxed); }

void set_helpers_stop(bool stop) { helpers_stop.store(stop, std::memory_order_relaxed); }

bool helpers_stopped() { return helpers_stop.load(std::memory_order_relaxed); }

bool helper_poll() {
    publish_helper_nodes();
    return helpers_stopped();
}

std::int64_t searched_nodes() {
    std::int64_t total = ss.node_count;
    for (int i = 0; i < counted_helpers; ++i) total += helper_nodes[i].load(std::memory_order_relaxed);
    return total;
}
