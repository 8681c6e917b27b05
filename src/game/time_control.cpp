// The time control of a game: the protocols' "level" lines (console and
// xboard) and their clock readings.
#include <cctype>
#include <cstdio>

#include "game/game.h"
#include "platform/platform.h"

// Turns protocol text into clock values and works out the moves left in a period. A number that
// cannot be read leaves its variable as it was, so a level line without minutes returns the
// earlier base.
void read_clock(const char* line, int index, double* seconds) {
    double centiseconds = 0.0;
    if (std::sscanf(line_tail(line, index), "%lf", &centiseconds) == 1) *seconds = centiseconds / 100.0;
}

double read_time_control(const char* line) {
    const char* p = line_tail(line, 6);
    int used = 0;
    long moves = 0;
    // %n stores the characters consumed without adding to sscanf's result, so p can step to the
    // next field.
    if (std::sscanf(p, "%ld%n", &moves, &used) == 1) {
        moves_to_go = static_cast<int>(moves);
        p += used;
        long minutes = 0;
        if (std::sscanf(p, "%ld%n", &minutes, &used) == 1) {
            base_minutes = minutes;
            base_extra_seconds = 0;
            p += used;
            long seconds = 0;
            bool base_read = true;
            if (*p == ':') {
                // Seconds follow the colon directly: no blank, no sign.
                base_read = std::isdigit(static_cast<unsigned char>(p[1])) &&
                            std::sscanf(p + 1, "%ld%n", &seconds, &used) == 1;
                if (base_read) {
                    base_extra_seconds = seconds;
                    p += 1 + used;
                }
            }
            double increment = 0.0;
            if (base_read && std::sscanf(p, "%lf", &increment) == 1) time_increment = increment;
        }
    }
    // "level 40 5:30 12" gives 5 * 60 + 30 = 330 seconds.
    return static_cast<double>(base_minutes) * 60.0 + static_cast<double>(base_extra_seconds);
}

void count_period_moves() {
    if (period_moves <= 0 || moves_to_go <= 0) return;
    const long made = game_history_count / 2;
    // With 40 moves per period, 85 plies make 42 moves and leave 38; an exact multiple gives a
    // full 40, never 0.
    moves_to_go = static_cast<int>(period_moves - made % period_moves);
}
