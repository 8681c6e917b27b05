// The search's time source and the rule that turns the clock into thinking
// time for one move. Every front end and the search read the time here.
#include <algorithm>
#include <ctime>

#include "search/search.h"

namespace {

constexpr double DEFAULT_DIVISOR = 30.0;          // moves the remaining time is spread over
constexpr double BEHIND_DIVISOR = 40.0;           // under the protocol, well behind on the clock
constexpr double SLIGHTLY_BEHIND_DIVISOR = 35.0;
constexpr double LONG_TIME_LEFT = 60.0;           // seconds: above this, a share of the clock
constexpr double LAST_MINUTE_ALLOTMENT = 1.0;     // seconds

// A period (a move count) is spread over its moves to go and this many more,
// so that what searches leave unused reaches the moves after them a little
// at a time and does not pile up on the period's last move.
constexpr double PERIOD_SPARE_MOVES = 1.0;

constexpr double RESERVE_CAP = 2.0;               // seconds a long clock always keeps
constexpr double RESERVE_BASE = 0.3;              // seconds: a cushion for a short clock
constexpr double RESERVE_SHARE = 0.1;             // of the clock
constexpr double MOST_RESERVED_SHARE = 0.5;       // of the clock, for the whole reserve without a move count
constexpr double INCREMENT_SHARE = 0.75;          // of the increment, in the even share
constexpr double CEILING_SHARES = 2.0;            // even shares one move may take at most
constexpr double FLOOR_CAP = 1.0;                 // seconds: the floor is the share up to this

}  // namespace

std::int64_t now_ms() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

double seconds_since(std::int64_t start_ms) { return static_cast<double>(now_ms() - start_ms) / 1000.0; }

long whole_seconds_since(std::int64_t start_ms) { return static_cast<long>((now_ms() - start_ms) / 1000); }

void reset_clock() {
    moves_to_go = 0;
    time_increment = 0.0;
    time_left = DEFAULT_CLOCK_SECONDS;
    opponent_time = DEFAULT_CLOCK_SECONDS;
    time_bank = 0.0;
}

bool set_move_overhead(long long ms) {
    if (ms < MOVE_OVERHEAD_MIN_MS || ms > MOVE_OVERHEAD_MAX_MS) return false;
    move_overhead_ms = static_cast<int>(ms);
    return true;
}

// The thinking time for one move.
//
// Every move costs its thinking plus the overhead V that the engine's own
// clock does not see (the interface, the pipes, the machine). The clock
// keeps a reserve R that is never planned for thinking:
// - min(2 s, 0.3 s + T / 10): the 2 s of a long clock, a cushion and a
//   tenth of a short one;
// - V for this move and for each move still to play before time arrives
//   (the moves to go, or D without a move count), less what the increment
//   pays back for the moves after this one;
// - without a move count, in all at most half of T, so that a short clock
//   still thinks.
// Of the rest, U = T - R, the even share is S = U / N + 3/4 (I - V) (N = M,
// or D; the increment counts only beyond the overhead it pays), and one
// move may take at most the ceiling C = min(U, 2 S).
//
// With a move count the allotment is U / (M + 1) + 3/4 (I - V): the period
// is spread evenly over its moves, and what a search leaves unused is spread
// again over the moves after it. The spare move keeps the time searches
// save from piling up on the period's last move; about a move's worth and
// the reserve are left at the control.
//
// Without one, the classic allotment: T / D (D = 30, or 35 and 40 under the
// protocol when behind the opponent) plus the increment while it leaves more
// than a second; in the last minute I + 1 when that leaves more than a
// second, else 1. An allotment above C is not affordable: S instead; one
// below min(S, 1 s) (zero, negative, a fraction of a second) is raised to
// it; anything else is kept as it is.
//
// C is also the move's limit: the search stops there even in its first
// iterations, which otherwise always run to the end.
Allotment allot_time(const ClockInput& clock) {
    const double t = clock.time_left;
    const double o = clock.opponent_time;
    const int m = std::max(clock.moves_to_go, 0);
    const double inc = clock.increment;
    const double overhead = std::max(clock.overhead, 0.0);
    Allotment out{0.0, 0.0, clock.bank};

    double divisor = DEFAULT_DIVISOR;
    if (clock.behind_divisors) {
        if (o - t > o / 10)
            divisor = BEHIND_DIVISOR;
        else if (o - t > o / 20)
            divisor = SLIGHTLY_BEHIND_DIVISOR;
    }
    const double moves_ahead = m != 0 ? m : divisor;
    const double later_overhead = std::max(0.0, overhead - inc) * (moves_ahead - 1);
    // Without a move count the thirty moves to come are a guess: on a short
    // clock their overheads could claim all of it and leave every move one
    // iteration, so the reserve then takes at most half of the clock.
    const double full_reserve =
        std::min(RESERVE_CAP, RESERVE_BASE + std::max(t, 0.0) * RESERVE_SHARE) + overhead + later_overhead;
    const double reserve = m != 0 ? full_reserve : std::min(full_reserve, std::max(t, 0.0) * MOST_RESERVED_SHARE);
    const double usable = std::max(0.0, t - reserve);
    // What the increment brings beyond the overhead of a move is for thinking.
    const double increment_share = INCREMENT_SHARE * std::max(0.0, inc - overhead);
    const double share = usable / moves_ahead + increment_share;
    const double ceiling = std::min(usable, CEILING_SHARES * share);

    double a;
    if (m != 0) {
        a = usable / (m + PERIOD_SPARE_MOVES) + increment_share;
    } else {
        if (t > LONG_TIME_LEFT) {
            a = t / divisor;
            if (inc != 0 && t - a - inc > 1) a += inc;
        } else {
            a = (inc != 0 && t - LAST_MINUTE_ALLOTMENT - inc > 1) ? inc + LAST_MINUTE_ALLOTMENT
                                                                  : LAST_MINUTE_ALLOTMENT;
        }
        const double floor = std::min(share, FLOOR_CAP);
        if (a > ceiling)
            a = share;
        else if (a < floor)
            a = floor;
    }
    out.seconds = std::min(a, ceiling);
    out.limit = ceiling;
    return out;
}
