// Time allotment: the reserve, the overhead kept for the moves to play, the
// even spread of a period and the floor and ceiling where the classic
// allotment does not fit the clock (the classic cases are in the driver's
// tests), whole games of clock keeping at the common controls, and the time
// source.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "search/search.h"

namespace {

constexpr double OVERHEAD = 0.03;  // seconds a move costs beyond its thinking

ClockInput clock_of(double left, int to_go, double increment, double bank = 0, double overhead = OVERHEAD) {
    return ClockInput{left, left, to_go, increment, bank, false, overhead};
}

TEST(Allotment, ReplacesWhatTheClockCannotAffordOrIsTooLittle) {
    // Reserve R = min(2, 0.3 + T / 10) + V for this move and each still to
    // play (less what an increment pays back), U = T - R; even share
    // S = U / N + 3/4 (I - V); ceiling min(U, 2 S). A move count allots
    // U / (M + 1) + 3/4 (I - V).
    struct Case {
        const char* what;
        ClockInput clock;
        double seconds, limit;
    };
    const double v = OVERHEAD;
    const Case cases[] = {
        {"40/20, first move", clock_of(20, 40, 0), (18 - 40 * v) / 41, 2 * (18 - 40 * v) / 40},
        {"40/60, first move", clock_of(60, 40, 0), (58 - 40 * v) / 41, 2 * (58 - 40 * v) / 40},
        {"40/20, late", clock_of(5, 10, 0), (4.2 - 10 * v) / 11, 2 * (4.2 - 10 * v) / 10},
        // The period's last moves: they may take all that is usable, and are
        // allotted an even part of it; the bank is not drawn on.
        {"last move, bank", clock_of(10, 1, 0, 9), (8.7 - v) / 2, 8.7 - v},
        {"two moves, bank", clock_of(10, 2, 0, 9), (8.7 - 2 * v) / 3, 8.7 - 2 * v},
        {"last move, 1.5 s", clock_of(1.5, 1, 0), (1.05 - v) / 2, 1.05 - v},
        // An increment above V pays the overhead of the moves after this one;
        // what it brings beyond V counts for thinking.
        {"40/20 + 0.1 s", clock_of(20, 40, 0.1), (18 - v) / 41 + 0.75 * (0.1 - v),
         2 * ((18 - v) / 40 + 0.75 * (0.1 - v))},
        {"10 s + 0.1 s", clock_of(10, 0, 0.1), (8.7 - v) / 30 + 0.75 * (0.1 - v),
         2 * ((8.7 - v) / 30 + 0.75 * (0.1 - v))},
        // Ten seconds left without an increment: the fixed second is more than
        // twice the share.
        {"short sudden death", clock_of(9, 0, 0), (7.8 - 30 * v) / 30, 2 * (7.8 - 30 * v) / 30},
        // An empty or overdrawn clock, or one that holds no more than the
        // overhead of the moves to play, allots nothing: one iteration.
        {"empty clock", clock_of(0, 0, 0), 0, 0},
        {"overdrawn clock", clock_of(-1, 5, 0), 0, 0},
        {"only the overhead left", clock_of(0.8, 30, 0), 0, 0},
        {"a long overhead", clock_of(5, 5, 0, 0, 1.0), 0, 0},
    };
    for (const Case& c : cases) {
        const Allotment a = allot_time(c.clock);
        EXPECT_NEAR(a.seconds, c.seconds, 1e-12) << c.what;
        EXPECT_NEAR(a.limit, c.limit, 1e-12) << c.what;
        EXPECT_DOUBLE_EQ(a.bank, c.clock.bank) << c.what;
    }
}

// A model of the search's spending: a move ends between two thirds of its
// allotment and all of it (a finished iteration, or the poll at the
// allotment); every fifth move runs on to its limit (early iterations that
// always finish).
struct Spending {
    bool limit_often;   // every fifth move to its limit
    double overhead = MOVE_OVERHEAD_DEFAULT_MS / 1000.0;  // lost by every move, and kept for it
};
double spent_on(const Allotment& a, int move, const Spending& how) {
    if (how.limit_often && move % 5 == 4) return a.limit;
    const double fraction = 2.0 / 3.0 + (move * 7 % 11) / 10.0 / 3.0;  // 2/3 .. 1, spread
    return std::min(a.seconds * std::min(fraction, 1.0), a.limit);
}

// Plays out the engine's side of a game on the clock as a GUI keeps it: every
// move spends what the model says plus the overhead, the bank follows the
// driver's rule, and the period's time and the increment arrive as the
// control says.
struct TimeControl {
    const char* name;
    int period_moves;  // 0: the whole game is one period
    double base, increment;
};
struct GameFigures {
    double least_left = 0;
    double mean_spent = 0;
    // Over the periods that end in the game: the largest move over the
    // period's mean think time, and the time left at the control as a share
    // of the period's time.
    double worst_move_ratio = 0;
    double worst_left_share = 0;
};
GameFigures play_on_clock(const TimeControl& control, const Spending& how, int moves) {
    const int period_moves = control.period_moves;
    const double base = control.base, increment = control.increment;
    double left = base, bank = 0, spent_total = 0;
    double period_spent = 0, period_largest = 0;
    GameFigures f;
    f.least_left = base;
    for (int made = 0; made < moves; ++made) {
        const int to_go = period_moves > 0 ? period_moves - made % period_moves : 0;
        const Allotment a = allot_time(clock_of(left, to_go, increment, bank, how.overhead));
        const double thought = spent_on(a, made, how);
        bank = a.bank + a.seconds - thought;
        if (to_go > 0 && increment != 0) bank += increment;
        left -= thought + how.overhead;
        f.least_left = std::min(f.least_left, left);
        if (left < 0) break;
        spent_total += thought;
        period_spent += thought;
        period_largest = std::max(period_largest, thought);
        left += increment;
        if (period_moves > 0 && (made + 1) % period_moves == 0) {
            const double mean = period_spent / period_moves;
            f.worst_move_ratio = std::max(f.worst_move_ratio, period_largest / mean);
            f.worst_left_share = std::max(f.worst_left_share, (left - increment) / base);
            left += base;
            period_spent = period_largest = 0;
        }
    }
    f.mean_spent = spent_total / moves;
    return f;
}

TEST(Allotment, APeriodIsSpentEvenly) {
    // No move above three times the period's mean think time, at most a fifth
    // of the period's time left at the control: whether the searches use
    // their allotments, fall well short of them or often run to their limits.
    const TimeControl controls[] = {
        {"40/20", 40, 20, 0},     {"40/60", 40, 60, 0},     {"40/20 + 0.1", 40, 20, 0.1},
        {"40/60 + 1", 40, 60, 1}, {"40/5", 40, 5, 0},       {"40/300", 40, 300, 0},
        {"20/10", 20, 10, 0},
    };
    const Spending ways[] = {{false}, {true}, {false, 0.0}, {true, 0.2}};
    for (const TimeControl& c : controls) {
        for (const Spending& how : ways) {
            // A period whose overheads alone take half its time is not one to play.
            if (how.overhead * c.period_moves > c.base / 2) continue;
            const GameFigures f = play_on_clock(c, how, 120);
            const std::string what = std::string(c.name) + (how.limit_often ? " with limits" : "") +
                                     ", overhead " + std::to_string(how.overhead);
            EXPECT_GT(f.least_left, 0) << what;
            EXPECT_LE(f.worst_move_ratio, 3.0) << what;
            EXPECT_LE(f.worst_left_share, 0.2) << what;
            EXPECT_GE(f.mean_spent, c.base / c.period_moves / 2 - how.overhead) << what << ": the clock is used";
        }
    }
}

TEST(Allotment, WholeGamesNeverRunOutOfTime) {
    const TimeControl controls[] = {
        {"10 s + 0.1 s", 0, 10, 0.1}, {"2 s + 0.05 s", 0, 2, 0.05}, {"2 min + 12 s", 0, 120, 12},
        {"3 s + 1 s", 0, 3, 1},       {"1 min", 0, 60, 0},          {"5 min", 0, 300, 0},
    };
    for (const TimeControl& c : controls) {
        EXPECT_GT(play_on_clock(c, {false}, 120).least_left, 0.05) << c.name;
        // Time arrives in these controls, so even a move that always runs to
        // its limit must leave the clock something.
        if (c.increment > 0) {
            EXPECT_GT(play_on_clock(c, {true}, 120).least_left, 0.05) << c.name << " at the limit";
        }
    }
}

TEST(Allotment, TheOverheadIsKeptForEveryMoveToPlay) {
    // On a low clock, a move that runs to its limit and then loses the whole
    // overhead still leaves the overhead of each move still to play before
    // time arrives (the increment pays for the moves after this one when it
    // covers the overhead); a clock that cannot keep that much allots
    // nothing, but without a move count (where the moves to play are a
    // guess) it keeps at most half of itself, so that its moves still think.
    for (const double overhead : {0.0, 0.01, 0.03, 0.1, 0.5}) {
        for (const double increment : {0.0, 0.02, 0.05, 1.0}) {
            for (const int to_go : {0, 1, 2, 5, 40}) {
                for (double left = 0.0; left <= 6.0; left += 0.05) {
                    const Allotment a = allot_time(clock_of(left, to_go, increment, 0, overhead));
                    const int after = (to_go != 0 ? to_go : 30) - 1;
                    const double kept = std::max(0.0, overhead - increment) * after;
                    EXPECT_GE(a.seconds, 0.0);
                    EXPECT_LE(a.seconds, a.limit + 1e-12);
                    const double must_keep = to_go != 0 ? overhead + kept : std::min(overhead + kept, left / 2);
                    EXPECT_LE(a.limit, std::max(0.0, left - must_keep) + 1e-9)
                        << "left " << left << " to go " << to_go << " increment " << increment << " overhead "
                        << overhead;
                }
            }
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
