// Search: driver and time allocation, root search, alpha-beta, quiescence,
// move ordering, repetition history, pondering and input polling.
#pragma once

#include <cstdint>

#include "position/position.h"

// ---- Constants -------------------------------------------------------------
inline constexpr int INFINITE_SCORE = 100000;   // widest window
inline constexpr int MATE_SCORE = 100000;       // mated at ply p scores p - MATE_SCORE
inline constexpr int MATE_BOUND = 10000;        // |score| above this: a mate was found
inline constexpr int MATE_THREAT = -99000;      // null-move score below this: mate threat
inline constexpr int WIDENING_MARGIN = 50;      // frontier beta widening / singular margin
inline constexpr int MAX_ITERATION = 30;        // `max_depth`
inline constexpr int NULL_REDUCTION = 4;
inline constexpr int QUIESCE_DEPTH = 30;
inline constexpr int POLL_INTERVAL_MASK = 4095;  // poll every 4096 nodes
inline constexpr int FIRST_POLLED_ITERATION = 5;  // earlier iterations always finish
inline constexpr int FIRST_POSTED_ITERATION = 4;  // earlier iterations print no thinking line
inline constexpr int PV_COLUMNS = 100;
inline constexpr int HISTORY_BONUS_SIZE = 24;
inline constexpr int REP_CAPACITY = 4096;       // repetition stack and tree entries
// Deepest ply at which a node still searches moves: a node there makes moves
// at index ply and its line copy reads row ply + 1, both below MAX_PLY.
inline constexpr int MAX_SEARCH_PLY = MAX_PLY - 2;

// Game results.
inline constexpr int RESULT_NONE = 0, RESULT_WHITE_WINS = 1, RESULT_BLACK_WINS = 2,
                     RESULT_STALEMATE = 3, RESULT_REPETITION = 4;

// Packed move: from | to << 8 | promotion << 16.
constexpr std::uint32_t pack_move(const Move& m) {
    return static_cast<std::uint32_t>(m.from) | static_cast<std::uint32_t>(m.to) << 8 |
           static_cast<std::uint32_t>(m.promotion) << 16;
}
constexpr bool move_matches_packed(const Move& m, std::uint32_t packed) {
    return pack_move(m) == packed;
}

// ---- Search-wide state (alphabeta.cpp) -------------------------------------
extern Move pv[MAX_PLY][PV_COLUMNS];
extern int pv_length[MAX_PLY];
extern int history[BOARD_SIZE][BOARD_SIZE];
extern const int history_bonus[HISTORY_BONUS_SIZE];
extern std::int32_t node_count;
extern std::int32_t qnode_count;
extern std::int32_t singular_count;
extern std::int32_t hash_hits;
extern std::int32_t hash_depth_sum;
extern std::int32_t hash_stores;
extern int stop_search;
extern const int capture_value[CODE_COUNT];
extern const int promotion_gain[CODE_COUNT];

// ---- Driver and root state (driver.cpp, root.cpp) --------------------------
extern std::int64_t think_start_time;  // now_ms(), set by the front end before think()
extern double time_bank;
extern double time_budget;            // seconds the current iteration may use
extern int iteration;
extern int best_score;
extern int follow_pv;
extern double qnode_percent;
extern Move pv_blank[MAX_PLY][PV_COLUMNS];
extern std::int64_t root_start_time;  // now_ms() at the iteration's start
// Seconds the current iteration may run, counted like time_budget, before
// the poll stops even one of the first iterations (not the first): a move's
// limit on a short clock. NO_TIME_CEILING outside the driver's search.
extern double time_ceiling;
inline constexpr double NO_TIME_CEILING = 1.0e9;
extern int root_incomplete;
extern int root_side;                 // side to move at the root; read by evaluate

Move think();
double allocate_time();  // the seconds of allot_move_time()
Move search_root(int alpha, int beta, int n);
int alpha_beta(int alpha, int beta, int depth, int null_allowed);
void make_null_move();
void unmake_null_move();
int quiesce(int alpha, int beta, int qdepth);
void order_moves(Move* list, int count, std::uint32_t hash_move_packed);
void sort_moves(Move* list, int* scores, int lo, int hi);
// The ordering scores of a fresh list, which order_moves sorts by (reads
// and writes follow_pv as order_moves does).
void score_moves(const Move* list, int count, std::uint32_t hash_move_packed, int* scores);
// The order sort_moves produces, worked out one position at a time: asking
// for position k partitions only as far as position k needs, so a node that
// cuts off after its first moves never sorts the rest. Fill scores[0..count),
// call start(count), then ask index_at(0), index_at(1), ... in turn; each
// gives the index in the unsorted list of the move at that position.
struct MoveOrder {
    int scores[MAX_MOVES];
    std::uint8_t order[MAX_MOVES];           // unsorted index by position
    std::uint8_t pending_lo[MAX_MOVES];      // ranges still to sort, the
    std::uint8_t pending_hi[MAX_MOVES];      // leftmost on top
    int pending;
    int count;
    int sorting;                             // the partition state is set up
    void start(int n);
    int index_at(int k);

   private:
    void settle(int k);
};
void print_thinking_line(int n, int score, long elapsed_seconds, std::int32_t nodes);
void ponder();
// Shared by think, ponder and the bench tools.
// Per-search reset: history cleared, pv from pv_blank, set_eval_phase,
// hash_age advanced.
void prepare_search();
// One iteration as the driver runs it: follow_pv set, best_score 0, then
// search_root with the full window.
Move search_iteration(int n);
// Iterative deepening on the clock (think after its book step and counter
// reset): allotted seconds, the move's limit in seconds (NO_TIME_CEILING for
// none), iteration limit, the now_ms() start of the move.
Move search_on_clock(double allotted, double ceiling, int limit, std::int64_t start);
// Bonus added to history for a cut-off or improvement at depth.
int history_bonus_for(int depth);

// ---- Time source and allotment (clock.cpp) ---------------------------------
// Monotonic clock in milliseconds: the one time source of the search and of
// the front ends' move timing.
std::int64_t now_ms();
double seconds_since(std::int64_t start_ms);
long whole_seconds_since(std::int64_t start_ms);  // what thinking lines print (x 100)

// The clock as one move sees it, in seconds (moves_to_go 0 or below: no move
// count). behind_divisors: spread over more moves when behind the opponent
// (the protocol front end's choice).
struct ClockInput {
    double time_left;
    double opponent_time;
    int moves_to_go;
    double increment;
    double bank;
    bool behind_divisors;
};
struct Allotment {
    double seconds;  // what the search aims at
    double limit;    // the most this move may take: stops even the first iterations
    double bank;     // the time bank after drawing on it
};
Allotment allot_time(const ClockInput& clock);
// allot_time for the engine's clock variables; a negative moves_to_go becomes
// 0 and time_bank is drawn on.
Allotment allot_move_time();

// ---- Repetition history (repetition.cpp) -----------------------------------
inline constexpr int REP_NONE = -1;  // node reference "none"
struct RepNode {
    std::uint32_t lock;
    std::uint32_t key;
    std::int8_t count;
    int parent, left, right;
};
struct RepEntry {
    std::uint32_t lock;
    std::uint32_t key;
    int node;
};
extern RepNode rep_tree[REP_CAPACITY];
extern int rep_tree_count;
extern RepEntry rep_stack[REP_CAPACITY];
extern int rep_stack_count;

void rep_clear();
int rep_find_or_add(std::uint32_t lock, std::uint32_t key);
int rep_push(std::uint32_t lock, std::uint32_t key, int* count);
// Entries a game push keeps free for the deepest search path behind it.
inline constexpr int REP_SEARCH_RESERVE = MAX_PLY + 8;
// A game position counted this often makes the history start afresh, so the
// 8-bit count (plus a search path's repeats) can never overflow.
inline constexpr int REP_GAME_COUNT_LIMIT = 64;
// rep_push for a position reached in the game; rebuilds the history from the
// current position alone when it runs short of room (see repetition.cpp).
int rep_push_game(std::uint32_t lock, std::uint32_t key, int* count);
void rep_pop();
KeyPair rep_top();
int hash_move_repeats(std::uint32_t packed);
int castle_kind(int from, int to);

// ---- Input polling (input.cpp) ---------------------------------------------
extern int input_initialised;   // the first poll has looked at standard input
extern int input_fd;            // descriptor polled (standard input)
extern int input_is_pipe;       // 1: pipe, socket or file; 0: terminal
unsigned input_waiting();
