// The search's global state. What a search changes is the search object of
// its thread (ss); settings, clocks and the game's result are shared, read
// and written between searches or by the main thread alone.
#include "search/internal.h"

int game_result;                       // RESULT_* of the game

double time_left = DEFAULT_CLOCK_SECONDS;      // engine's clock, seconds
double opponent_time = DEFAULT_CLOCK_SECONDS;  // opponent's clock, seconds
int moves_to_go;                       // moves left in the period, 0 = whole game
double time_increment;                 // seconds added per move
int use_opponent_clock;                // the protocol reports the opponent's clock
int post_enabled = 1;                  // thinking lines on
int depth_limit;                       // iterations a move at most, 0 none
double seconds_per_move;               // fixed allotment a move, 0 the clock
int move_overhead_ms = MOVE_OVERHEAD_DEFAULT_MS;  // kept per move for the interface and machine
InputPoll input_poll;                  // asked at the node poll; none at the console
ThinkingReporter thinking_reporter;    // the front end's printer of thinking lines
thread_local constinit SearchState ss{};  // this thread's search

// Bonus by depth; deeper cut-offs read the last entry (see search code).
const int history_bonus[HISTORY_BONUS_SIZE] = {0,  0,  1,  1,  2,   2,   4,   4,   8,   8,   16, 16,
                                               32, 32, 64, 64, 128, 128, 256, 256, 512, 512, 0,  0};

// What a promotion to each code adds to the quiescence margin test (pawns 0).
const int promotion_gain[CODE_COUNT] = {0,   0,   0, 0, 310, 310, 0, 0, 4500, 4500, 0, 0,
                                        515, 515, 0, 0, 955, 955, 0, 0, 325,  325,  0, 0,
                                        0,   0,   0, 0, 0,   0,   0, 0, 100,  100};

std::int64_t think_start_time;         // now_ms() when the front end started the move
double time_bank;                      // seconds carried between searches (may be negative)
double qnode_percent;                  // quiescence share of the last search
Move pv_blank[MAX_PLY][PV_COLUMNS];    // cleared line copied into pv before a search
int multipv = MULTIPV_DEFAULT;         // root lines reported
RootMoveReporter root_move_reporter;   // the front end's current-move printer

void reset_node_counters() {
    ss.node_count = 0;
    ss.qnode_count = 0;
}

void reset_search_counters() {
    reset_node_counters();
    ss.singular_count = 0;
}
