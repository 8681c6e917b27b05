// Time allotment: the floor, ceiling and reserve where the classic allotment
// does not fit the clock (the classic cases are in the driver's tests), whole
// games of clock keeping at the common controls, and the time source.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "search/search.h"

namespace {

ClockInput clock_of(double left, int to_go, double increment, double bank = 0) {
    return ClockInput{left, left, to_go, increment, bank, false};
}

TEST(Allotment, ReplacesWhatTheClockCannotAffordOrIsTooLittle) {
    // Even share S = (T - R) / N + 3/4 I with the reserve R = min(2, 0.3 + T / 10).
    struct Case {
        const char* what;
        ClockInput clock;
        double seconds, limit;
    };
    const Case cases[] = {
        // 40 moves in 20 s: T / M - 1 is negative; the share (20 - 2) / 40.
        {"40/20, first move", clock_of(20, 40, 0), 0.45, 0.9},
        // 40/60: T / M - 1 = 0.5 is raised to one second, below the share 1.45.
        {"40/60, first move", clock_of(60, 40, 0), 1, 2.9},
        // A share under a second is taken whole.
        {"40/20, late", clock_of(5, 10, 0), 0.42, 0.84},
        // Ten seconds left without an increment: the fixed second is more than
        // twice the share 7.8 / 30.
        {"short sudden death", clock_of(9, 0, 0), 7.8 / 30, 15.6 / 30},
        {"10 s + 0.1 s", clock_of(10, 0, 0.1), 8.7 / 30 + 0.075, 2 * (8.7 / 30 + 0.075)},
        // The period's last move may use all but the reserve, the bank's extra
        // included, and never more.
        {"last move, bank", clock_of(10, 1, 0, 9), 8.7, 8.7},
        {"two moves, bank", clock_of(10, 2, 0, 9), 4.35, 8.7},
        {"last move, 1.5 s", clock_of(1.5, 1, 0), 1.0, 1.05},
        // An empty or overdrawn clock allots nothing: one iteration is searched.
        {"empty clock", clock_of(0, 0, 0), 0, 0},
        {"overdrawn clock", clock_of(-1, 5, 0), 0, 0},
    };
    for (const Case& c : cases) {
        const Allotment a = allot_time(c.clock);
        EXPECT_NEAR(a.seconds, c.seconds, 1e-12) << c.what;
        EXPECT_NEAR(a.limit, c.limit, 1e-12) << c.what;
    }
}

// Plays out the engine's side of a game on the clock as a GUI keeps it: every
// move spends its allotment (or, pessimistically, its whole limit) plus a
// few milliseconds of answering, the bank follows the driver's rule, and the
// period's time and the increment arrive as the control says.
struct TimeControl {
    const char* name;
    int period_moves;  // 0: the whole game is one period
    double base, increment;
};
struct GameFigures {
    double least_left;
    double mean_spent;
};
GameFigures play_on_clock(const TimeControl& control, bool spend_limit, int moves) {
    constexpr double ANSWER = 0.005;
    const int period_moves = control.period_moves;
    const double base = control.base, increment = control.increment;
    double left = base, bank = 0, spent_total = 0, least = base;
    for (int made = 0; made < moves; ++made) {
        const int to_go = period_moves > 0 ? period_moves - made % period_moves : 0;
        const Allotment a = allot_time(clock_of(left, to_go, increment, bank));
        const double spent = (spend_limit ? a.limit : a.seconds) + ANSWER;
        bank = a.bank + a.seconds - spent;
        if (to_go > 0 && increment != 0) bank += increment;
        left -= spent;
        least = std::min(least, left);
        if (left < 0) break;
        spent_total += spent;
        left += increment;
        if (period_moves > 0 && (made + 1) % period_moves == 0) left += base;
    }
    return {least, spent_total / moves};
}

TEST(Allotment, WholeGamesNeverRunOutOfTime) {
    const TimeControl controls[] = {
        {"40/20", 40, 20, 0},  {"40/5", 40, 5, 0},        {"40/60", 40, 60, 0},
        {"40/300", 40, 300, 0}, {"10 s + 0.1 s", 0, 10, 0.1}, {"2 min + 12 s", 0, 120, 12},
        {"3 s + 1 s", 0, 3, 1},  {"1 min", 0, 60, 0},       {"5 min", 0, 300, 0},
    };
    for (const TimeControl& c : controls) {
        const GameFigures typical = play_on_clock(c, false, 120);
        EXPECT_GT(typical.least_left, 0.05) << c.name;
        if (c.period_moves > 0) {
            const double even_share = c.base / c.period_moves;
            EXPECT_GE(typical.mean_spent, even_share / 2) << c.name << ": the clock is used";
        }
        // Time arrives in these controls, so even a move that always runs to
        // its limit must leave the clock something.
        if (c.period_moves > 0 || c.increment > 0) {
            const GameFigures worst = play_on_clock(c, true, 120);
            EXPECT_GT(worst.least_left, 0.05) << c.name << " at the limit";
        }
    }
}

TEST(Clock, MonotonicMillisecondsAndWholeSeconds) {
    const std::int64_t start = now_ms();
    const timespec nap = {0, 30 * 1000 * 1000};
    nanosleep(&nap, nullptr);
    const double elapsed = seconds_since(start);
    EXPECT_GE(elapsed, 0.03);
    EXPECT_LT(elapsed, 5.0);
    EXPECT_EQ(whole_seconds_since(start), 0) << "thinking lines count whole seconds";
    EXPECT_EQ(whole_seconds_since(start - 2500), 2);
}

}  // namespace
