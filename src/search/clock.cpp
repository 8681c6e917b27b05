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
constexpr double PERIOD_MARGIN = 1.0;             // seconds a move count's share keeps back
constexpr double LAST_MINUTE_ALLOTMENT = 1.0;     // seconds
constexpr double BANK_DRAW_THRESHOLD = 1.0;       // seconds in the bank before it is drawn on
constexpr double BANK_DRAW_SHARE = 2.0 / 3.0;

constexpr double RESERVE_CAP = 2.0;               // seconds a long clock always keeps
constexpr double RESERVE_BASE = 0.3;              // seconds for answering and scheduling
constexpr double RESERVE_SHARE = 0.1;             // of the clock
constexpr double INCREMENT_SHARE = 0.75;          // of the increment, in the even share
constexpr double CEILING_SHARES = 2.0;            // even shares one move may take at most
constexpr double FLOOR_CAP = 1.0;                 // seconds: the floor is the share up to this

}  // namespace

// Monotonic milliseconds: never jumps with the calendar, so differences are
// true durations.
std::int64_t now_ms() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

double seconds_since(std::int64_t start_ms) { return static_cast<double>(now_ms() - start_ms) / 1000.0; }

long whole_seconds_since(std::int64_t start_ms) { return static_cast<long>((now_ms() - start_ms) / 1000); }

// The thinking time for one move.
//
// First the classic allotment: with a move count, T / M - 1 plus two thirds
// of a bank of a second or more; without one, T / D (D = 30, or 35 and 40
// under the protocol when behind the opponent) plus the increment while it
// leaves more than a second; in the last minute I + 1 when that leaves more
// than a second, else 1.
//
// Then the rule that keeps it sound on every clock:
// - reserve R = min(2 s, 0.3 s + T / 10) never goes: the 2 s of a long clock,
//   a tenth of a short one, and a little for answering on a busy machine;
// - even share S = (T - R) / N + 3/4 I, with N = M, or D without a count;
// - ceiling C = min(T - R, 2 S): the most one move may take;
// - an allotment above C is not affordable: S instead;
// - an allotment below min(S, 1 s) (zero, negative, a fraction of a second)
//   is raised to it;
// - anything else is kept as it is.
// C is also the move's limit: the search stops there even in its first
// iterations, which otherwise always run to the end.
// The floor meets T / M - 1 at one second, so the allotment grows steadily
// with the clock; the share of a move never exceeds twice its even share.
Allotment allot_time(const ClockInput& clock) {
    const double t = clock.time_left;
    const double o = clock.opponent_time;
    const int m = std::max(clock.moves_to_go, 0);
    const double inc = clock.increment;
    Allotment out{0.0, 0.0, clock.bank};

    double divisor = DEFAULT_DIVISOR;
    if (clock.behind_divisors) {
        if (o - t > o / 10)
            divisor = BEHIND_DIVISOR;
        else if (o - t > o / 20)
            divisor = SLIGHTLY_BEHIND_DIVISOR;
    }
    double a;
    if (m != 0) {
        a = t / m - PERIOD_MARGIN;
        if (clock.bank >= BANK_DRAW_THRESHOLD) {
            a += clock.bank * BANK_DRAW_SHARE;
            out.bank = clock.bank - clock.bank * BANK_DRAW_SHARE;
        }
    } else if (t > LONG_TIME_LEFT) {
        a = t / divisor;
        if (inc != 0 && t - a - inc > 1) a += inc;
    } else {
        a = (inc != 0 && t - LAST_MINUTE_ALLOTMENT - inc > 1) ? inc + LAST_MINUTE_ALLOTMENT : LAST_MINUTE_ALLOTMENT;
    }

    const double reserve = std::min(RESERVE_CAP, RESERVE_BASE + t * RESERVE_SHARE);
    const double usable = std::max(0.0, t - reserve);
    const double share = usable / (m != 0 ? m : divisor) + INCREMENT_SHARE * inc;
    const double ceiling = std::min(usable, CEILING_SHARES * share);
    const double floor = std::min(share, FLOOR_CAP);
    if (a > ceiling)
        a = share;
    else if (a < floor)
        a = floor;
    out.seconds = std::min(a, ceiling);
    out.limit = ceiling;
    return out;
}
