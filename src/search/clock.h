// The clock: the time source, the game's clock values the front ends keep,
// and the allotment of one move's time (clock.cpp; the values in state.cpp).
#pragma once

#include <cstdint>

inline constexpr double DEFAULT_CLOCK_SECONDS = 300.0;  // both clocks of a new game
// The clock of a new game: five minutes each, no move count, no increment,
// an empty time bank.
void reset_clock();

// The clock, kept by the front end and read by time allocation.
extern double time_left;          // seconds on the engine's clock
extern double opponent_time;      // seconds on the opponent's clock
extern int moves_to_go;           // moves left in the period, 0 = the rest of the game
extern double time_increment;     // seconds added per move
extern int use_opponent_clock;    // 1: the opponent's clock is reported, and
                                  // allocation spends less when behind it
extern double time_bank;          // seconds carried between searches (may be negative)
extern std::int64_t think_start_time;  // now_ms(), set by the front end before think()
// Milliseconds of every move that the engine's own clock does not see: the
// interface reading the move, the pipes, a busy machine's scheduling. The
// allotment keeps this much for this move and for each one still to play.
extern int move_overhead_ms;
inline constexpr int MOVE_OVERHEAD_DEFAULT_MS = 50;
inline constexpr int MOVE_OVERHEAD_MIN_MS = 0;
inline constexpr int MOVE_OVERHEAD_MAX_MS = 5000;
// Sets move_overhead_ms; false (and nothing changed) outside the range.
bool set_move_overhead(long long ms);
// Limits of the engine's own moves (think) besides the clock.
extern int depth_limit;           // at most this many iterations a move, 0 for none
extern double seconds_per_move;   // this allotment for every move instead of the
                                  // clock's, 0 for the clock; nothing goes to the bank

// Monotonic clock in milliseconds: the one time source of the search and of
// the front ends' move timing. It never jumps with the calendar, so
// differences are true durations.
std::int64_t now_ms();
double seconds_since(std::int64_t start_ms);
long whole_seconds_since(std::int64_t start_ms);  // what protocol-1 lines print (x 100)

// The clock as one move sees it, in seconds (moves_to_go 0 or below: no move
// count). behind_divisors: spread over more moves when behind the opponent.
struct ClockInput {
    double time_left;
    double opponent_time;
    int moves_to_go;
    double increment;
    double bank;
    bool behind_divisors;
    double overhead = MOVE_OVERHEAD_DEFAULT_MS / 1000.0;  // seconds a move costs beyond its thinking
};
struct Allotment {
    double seconds;  // what the search aims at
    double limit;    // the most this move may take: stops even the first iterations
    double bank;     // the time bank after drawing on it
};
Allotment allot_time(const ClockInput& clock);
// The allotment for the engine's clock variables (time_left, opponent_time,
// moves_to_go, time_increment, time_bank; use_opponent_clock spreads the
// time over more moves when behind). A negative moves_to_go becomes 0; the
// bank is drawn on.
Allotment allot_move_time();
