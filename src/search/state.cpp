// The search's global state. What a search changes is per thread
// (thread_local): settings, clocks and the game's result are the main
// thread's, read and written between searches or by the main thread alone.
#include "search/search.h"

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
thread_local constinit SearchLimits search_limits;            // stop rules of the running search

thread_local constinit Move pv[MAX_PLY][PV_COLUMNS]{};          // triangular principal-variation table
thread_local constinit int pv_length[MAX_PLY];                // one past the last move of each row
thread_local constinit int history[BOARD_SIZE][BOARD_SIZE];   // from/to cut-off history
// Bonus by depth; deeper cut-offs read the last entry (see search code).
const int history_bonus[HISTORY_BONUS_SIZE] = {0,  0,  1,  1,  2,   2,   4,   4,   8,   8,   16, 16,
                                               32, 32, 64, 64, 128, 128, 256, 256, 512, 512, 0,  0};
thread_local constinit std::int32_t node_count;               // nodes entered through a legal move
thread_local constinit std::int32_t qnode_count;              // quiescence nodes
thread_local constinit std::int32_t singular_count;           // singular re-searches
thread_local constinit std::int32_t hash_hits;                // probes that gave a bound or a move
thread_local constinit std::int32_t hash_depth_sum;           // depths of those probes
thread_local constinit std::int32_t hash_stores;              // put_hash calls made by the search
thread_local constinit int stop_search;                       // set by the poll: unwind at once

// What a promotion to each code adds to the quiescence margin test (pawns 0).
const int promotion_gain[CODE_COUNT] = {0,   0,   0, 0, 310, 310, 0, 0, 4500, 4500, 0, 0,
                                        515, 515, 0, 0, 955, 955, 0, 0, 325,  325,  0, 0,
                                        0,   0,   0, 0, 0,   0,   0, 0, 100,  100};

std::int64_t think_start_time;         // now_ms() when the front end started the move
double time_bank;                      // seconds carried between searches (may be negative)
thread_local constinit double time_budget;                    // seconds the running iteration may use
thread_local constinit int iteration;                         // iteration now running
thread_local constinit int best_score;                        // score of the root's best move
thread_local constinit int follow_pv;                         // ordering still walks the previous line
double qnode_percent;                  // quiescence share of the last search
Move pv_blank[MAX_PLY][PV_COLUMNS];    // cleared line copied into pv before a search
thread_local constinit std::int64_t root_start_time;          // now_ms() when the iteration began
thread_local constinit double time_ceiling = NO_TIME_CEILING;  // seconds an early iteration may use
thread_local constinit int root_incomplete;                   // no root move searched to the end yet
int multipv = MULTIPV_DEFAULT;         // root lines reported
thread_local constinit RootLine root_lines[MAX_MOVES]{};        // best lines of the iteration, when several
thread_local constinit int root_line_count;
thread_local constinit std::uint32_t root_filter[MAX_MOVES];  // root moves a search may play, none: all
thread_local constinit int root_filter_count;
thread_local constinit int deepest_ply;                       // deepest node of the iteration
thread_local constinit int root_move_number;                  // root move now searched, from 1
thread_local constinit Move root_move{};
RootMoveReporter root_move_reporter;   // the front end's current-move printer

void add_search_state(ThreadState& blocks) {
    const StateBlock list[] = {
        {root_filter, sizeof root_filter},
        {&root_filter_count, sizeof root_filter_count},
    };
    blocks.insert(blocks.end(), std::begin(list), std::end(list));
}
