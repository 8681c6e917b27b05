// What a front end may change in a running search, and the node poll's
// question to it.
#include "platform/platform.h"
#include "search/internal.h"

// Each setter edits the limits that run_search and the node poll read, so a change reaches a
// search already under way; run_search clears the stop flag as it begins, dropping any earlier
// request.
void request_stop() { ss.stop_requested = true; }

bool stop_requested() { return ss.stop_requested; }

void ponderhit_search() { ss.search_limits.pondering = false; }

bool search_pondering() { return ss.search_limits.pondering; }

void limit_search_depth(int n) { ss.search_limits.max_iteration = n; }

// The two second counts take effect when the next iteration starts, the deadline at the next poll.
void limit_search_time(double seconds, double limit_seconds, std::int64_t deadline_ms) {
    SearchLimits& limits = ss.search_limits;
    limits.timed = true;
    limits.seconds = seconds;
    limits.limit_seconds = limit_seconds;
    limits.deadline_ms = deadline_ms;
}

void stop_on_waiting_input() {
    if (input_waiting() != 0) request_stop();
}

bool poll_front_end() {
    // Runs before the limits are tested, so a ponderhit or deadline it sets counts in this same
    // poll.
    if (input_poll != nullptr) input_poll();
    const SearchLimits& limits = ss.search_limits;
    if (!limits.pondering && ((limits.node_limit > 0 && searched_nodes() >= limits.node_limit) ||
                              (limits.deadline_ms != NO_DEADLINE && now_ms() >= limits.deadline_ms)))
        request_stop();
    return ss.stop_requested;
}
