// Search: driver and time allocation, root search, alpha-beta, quiescence,
// move ordering, pondering and input polling.
#pragma once

#include <cstdint>

#include "eval/eval.h"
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
// A front end that answers commands during the search may poll every 1024
// nodes instead: a fraction of a millisecond between polls.
inline constexpr int FINE_POLL_INTERVAL_MASK = 1023;
inline constexpr int FIRST_POLLED_ITERATION = 5;  // earlier iterations always finish
inline constexpr int FIRST_POSTED_ITERATION = 4;  // earlier iterations print no thinking line
inline constexpr int PV_COLUMNS = 100;
inline constexpr int HISTORY_BONUS_SIZE = 24;
// Deepest ply at which a node still searches moves: a node there makes moves
// at index ply and its line copy reads row ply + 1, both below MAX_PLY.
inline constexpr int MAX_SEARCH_PLY = MAX_PLY - 2;

// The distance in moves of a mate that a score announces, negative when the
// side to move is the one mated, 0 when it announces none. A side mated at
// ply p scores p - MATE_SCORE and the root is ply 1, so the mate is
// MATE_SCORE - |score| - 1 plies away. Beyond the search's plies a large
// score is a table bound, not a mate distance.
constexpr int mate_distance(int score) {
    const int magnitude = score < 0 ? -score : score;
    const int plies = MATE_SCORE - magnitude - 1;
    if (magnitude <= MATE_BOUND || plies < 0 || plies >= MAX_PLY) return 0;
    const int moves = (plies + 1) / 2;
    return score > 0 ? moves : -moves;
}

// ---- The game's result (state.cpp) ----------------------------------------
// The root search records the end of the game it finds (mate, stalemate, a
// mate at once), the game moves a threefold repetition, the console a
// resignation; new_game clears it. The front ends read it as the state of
// the game, and a search stops iterating once it is set.
inline constexpr int RESULT_NONE = 0, RESULT_WHITE_WINS = 1, RESULT_BLACK_WINS = 2,
                     RESULT_STALEMATE = 3, RESULT_REPETITION = 4;

// ---- What the search reads from the front end (state.cpp) -----------------
// The input poll: asked at the node poll (every 4096 nodes from iteration 5
// on); a non-zero answer stops the running iteration at once. A front end
// that reads commands while the engine thinks installs one; nullptr (the
// console) never asks.
using InputPoll = unsigned (*)();

inline constexpr double DEFAULT_CLOCK_SECONDS = 300.0;  // both clocks of a new game
// The clock of a new game: five minutes each, no move count, no increment,
// an empty time bank.
void reset_clock();
// The node counters: node_count and qnode_count.
void reset_node_counters();
// Every per-search counter: the node counters and singular_count.
void reset_search_counters();

// ---- How the search reports (state.cpp) ------------------------------------
// One thinking line. The search hands it to the front end's reporter, which
// prints it in its own format.
struct ThinkingLine {
    bool iteration_done;     // false: a new best root move within an iteration
    int iteration;
    int score;               // side to move's view, centipawns
    long seconds;            // whole wall-clock seconds: from think_start_time for a
                             // new best move, from the search's start at an
                             // iteration's end
    long milliseconds;       // since the search's start, monotonic clock
    std::int64_t nodes;      // searched_nodes(): every search thread's
    const Move* line;        // the principal variation from the root move on
    int line_length;
    int multipv = 0;         // 0: the one best line; K >= 1: the K-th best of several
    int selective_depth = 0; // moves to the deepest node the iteration reached
};
using ThinkingReporter = void (*)(const ThinkingLine&);

// ---- Several lines and chosen root moves (root.cpp) -------------------------
// With multipv above 1 the root keeps the best multipv moves of an iteration,
// each with its score and line, and every iteration that is reported reports
// them all, best first. Each move is searched with the window opened down to
// the multipv-th best score so far, so the scores of the lines kept are
// exact. With 1 the root searches and reports exactly as with one line.
inline constexpr int MULTIPV_DEFAULT = 1;
inline constexpr int MULTIPV_MAX = 256;  // above any position's count of legal moves
inline constexpr int MAX_LEVEL_LINES = 8;  // the most lines a strength level chooses among
struct RootLine {
    int score;
    int length;  // moves in line
    Move line[PV_COLUMNS];
};
// Sets multipv; false (nothing changed) outside 1..MULTIPV_MAX.
bool set_multipv(long lines);


// Told of each of the main thread's root moves as its search starts
// (nullptr: nobody is); helpers report nothing.
using RootMoveReporter = void (*)(const Move& m, int number);

// ---- Iterative deepening (driver.cpp) --------------------------------------
// The stop rules of one search. run_search keeps a copy in search_limits and
// reads it before every iteration, so an input poll may change it while the
// search runs (for instance max_iteration = 0 to end the search after the
// running iteration).
inline constexpr double UNLIMITED_SECONDS = 100000.0;  // budget of an untimed iteration
inline constexpr double NO_TIME_CEILING = 1.0e9;       // no limit on an early iteration
struct SearchLimits {
    int max_iteration = MAX_ITERATION;  // last iteration started (depth limit)
    bool timed = false;                 // the allotment below rules the search
    double seconds = 0.0;               // wall-clock allotment: no iteration
                                        // from the fifth on starts after two thirds
                                        // of it, none after all of it, and every
                                        // iteration may use what is left
    double limit_seconds = NO_TIME_CEILING;  // timed: the most the move may take;
                                        // the poll stops even the first iterations
                                        // (not the first) there, and no iteration
                                        // starts after it
    bool stop_at_mate = true;           // a mate score ends the search
    bool stop_when_polled = false;      // an iteration the poll stopped ends the search
    int first_polled_iteration = FIRST_POLLED_ITERATION;  // the node poll (clock and
                                        // input) runs from this iteration on
    int poll_interval_mask = POLL_INTERVAL_MASK;  // ... at the nodes whose count has
                                        // these bits all 0
    bool report_every_iteration = false;  // report every iteration the poll did not
                                        // stop, from the first, the one that ends
                                        // the search included (otherwise: the
                                        // iterations that count, from the fourth on)
    // A strength level's limits (none at full strength): the poll stops the
    // search once it has searched node_budget nodes, and the root keeps at
    // least level_lines lines for the level to choose from.
    std::int32_t node_budget = 0;
    int level_lines = 0;
    // The search is no game move (an analysis, a search to a depth): it
    // plays at full strength even with a level set.
    bool full_strength = false;
};

// ==== Shared state ===========================================================
// One for the process (state.cpp, threads.cpp). Set by the front end between
// searches; during a search only the main thread writes any of it, and the
// helpers read only the constant tables and thread_count.
//
// The game's result (RESULT_*).
extern int game_result;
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
// Reporting and input, installed by the front end.
extern int post_enabled;          // thinking lines are wanted
extern ThinkingReporter thinking_reporter;  // nullptr: nothing is reported
extern RootMoveReporter root_move_reporter;  // nullptr: nobody is told of root moves
extern InputPoll input_poll;      // nullptr: the search never asks
// Settings.
extern int multipv;               // root lines kept and reported
extern int thread_count;          // search threads, the main one included
// What the last search leaves for the front end.
extern double qnode_percent;      // quiescence share of the last search's nodes
// Constant tables.
extern Move pv_blank[MAX_PLY][PV_COLUMNS];  // cleared line table copied into pv before a search
extern const int history_bonus[HISTORY_BONUS_SIZE];
extern const int promotion_gain[CODE_COUNT];

// ==== Per-thread state =======================================================
// Everything a search changes is in this object, one per search thread
// (state.cpp). The main thread's is the one the front end and the tools see;
// a helper starts every search with a copy of the main thread's, made whole
// (with the position and the evaluation state), then clears what a search
// of its own starts afresh (threads.cpp).
struct SearchState {
    // The stop rules of the running search (run_search's copy of its limits).
    SearchLimits search_limits;
    // Iterative deepening and the root.
    int iteration;                      // iteration now running
    int best_score;                     // score of the root's best move
    int follow_pv;                      // ordering still walks the previous line
    double time_budget;                 // seconds the running iteration may use
    // Seconds the running iteration may use, counted like time_budget, before
    // the poll stops even one of the first iterations: the move's limit.
    double time_ceiling = NO_TIME_CEILING;
    std::int64_t root_start_time;       // now_ms() when the iteration began
    int root_incomplete;                // no root move searched to the end yet
    int stop_search;                    // set by the poll: unwind at once
    // The line table: row p holds the best line found below the node at
    // ply p, from column p on; pv_length[p] is one past its last move.
    Move pv[MAX_PLY][PV_COLUMNS];
    int pv_length[MAX_PLY];
    int history[BOARD_SIZE][BOARD_SIZE];  // from/to cut-off history
    // Counters of the running search.
    std::int32_t node_count;            // nodes entered through a legal move
    std::int32_t qnode_count;           // quiescence nodes
    std::int32_t singular_count;        // singular re-searches
    std::int32_t hash_hits;             // probes that gave a bound or a move
    std::int32_t hash_depth_sum;        // depths of those probes
    std::int32_t hash_stores;           // put_hash calls made by the search
    // The lines of the running (or last) iteration, best first; ties keep the
    // move searched first. Filled only when more than one line is kept
    // (multipv above 1, or a strength level's lines); the main thread's are
    // reported when multipv is above 1.
    RootLine root_lines[MAX_MOVES];
    int root_line_count;
    // The moves and scores of the lines of the last iteration that a
    // strength level's search finished, best first: what the level chooses from.
    struct LevelCandidate {
        Move move;
        int score;
    };
    LevelCandidate level_candidates[MAX_LEVEL_LINES];
    int level_candidate_count;
    // The root moves a search may play: packed moves, none for every legal
    // move. The front end gives only legal moves of the position, at least
    // one; helpers search the same moves, having a copy.
    std::uint32_t root_filter[MAX_MOVES];
    int root_filter_count;
    // What a GUI shows while an iteration runs: the deepest ply any node of
    // the iteration reached (the root is ply 1, so the selective depth is
    // deepest_ply - 1 moves), and the root move being searched with its
    // number among the legal moves the root has started (from 1).
    int deepest_ply;
    int root_move_number;
    Move root_move;
    // Other threads search this position too (set as the search starts):
    // a node then puts off a move whose position another thread is
    // searching (see child_busy).
    bool shared_search = false;
};
// This thread's search state.
extern thread_local constinit SearchState ss;
// This thread is a helper of the running search (false on the main thread):
// it neither polls, nor reports, nor decides (see threads.cpp). Set once
// when the thread starts; not part of the state copied.
extern thread_local constinit bool helper_thread;

inline bool root_move_allowed(std::uint32_t packed) {
    for (int i = 0; i < ss.root_filter_count; ++i)
        if (ss.root_filter[i] == packed) return true;
    return ss.root_filter_count == 0;
}
void set_root_filter(const std::uint32_t* packed, int count);
inline void clear_root_filter() { ss.root_filter_count = 0; }

// Copies the line below the node at ply behind its new best move m: row ply
// takes m at column ply, then the child's row; pv_length follows the child.
inline void record_line(const Move& m) {
    ss.pv[pos.ply][pos.ply] = m;
    const int end = ss.pv_length[pos.ply + 1];
    for (int c = pos.ply + 1; c < end; ++c) ss.pv[pos.ply][c] = ss.pv[pos.ply + 1][c];
    ss.pv_length[pos.ply] = end;
}

// Searches the current position by iterative deepening under limits, start
// being the now_ms() at which the search began (the zero of its
// thinking lines). Runs the per-search reset (prepare_search) first; the
// caller resets the counters it wants reset. Stops after an iteration that
// decided the game. Writes iteration, time_budget, qnode_percent and the
// search state; the board is as on entry. Returns the move to play: the last
// iteration's move when the game is decided or a mate was found, otherwise
// the move of the last iteration that counts (finished one root move or was
// the first).
Move run_search(const SearchLimits& limits, std::int64_t start);

// Packed move: from | to << 8 | promotion << 16.
constexpr std::uint32_t pack_move(const Move& m) {
    return static_cast<std::uint32_t>(m.from) | static_cast<std::uint32_t>(m.to) << 8 |
           static_cast<std::uint32_t>(m.promotion) << 16;
}
constexpr bool move_matches_packed(const Move& m, std::uint32_t packed) {
    return pack_move(m) == packed;
}

// Exchange values for ordering and the quiescence filter: the exchange
// evaluator's table (pawn and marker 100, knight 310, bishop 325, rook 515,
// queen 955, king 4500).
inline constexpr const int* capture_value = see_value;

// The engine's own move on the clock: counters reset, time allotted, then
// run_search, then the time bank. The front end's book step comes first.
Move think(const SearchLimits& rules = SearchLimits{});

// ---- Time source and allotment (clock.cpp) ---------------------------------
// Monotonic clock in milliseconds: the one time source of the search and of
// the front ends' move timing.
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
// allot_time for the engine's clock variables (use_opponent_clock picks the
// divisors); a negative moves_to_go becomes 0 and time_bank is drawn on.
Allotment allot_move_time();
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
// A sort key: a move's score above, its index in the unsorted list in the
// low byte. Keys compare as their scores do wherever the scores differ.
using SortKey = std::int64_t;
static_assert(MAX_MOVES <= 256, "move indices are kept in a byte");
constexpr SortKey sort_key(int score, int index) { return SortKey{score} * 256 + index; }
constexpr int key_score(SortKey key) { return static_cast<int>(key >> 8); }
constexpr int key_index(SortKey key) { return static_cast<int>(key & 255); }

// The order sort_moves produces, worked out one position at a time: asking
// for position k partitions only as far as position k needs, so a node that
// cuts off after its first moves never sorts the rest. Fill scores[0..count),
// call start(count), then ask index_at(0), index_at(1), ... in turn; each
// gives the index in the unsorted list of the move at that position.
struct MoveOrder {
    int scores[MAX_MOVES];
    SortKey keys[MAX_MOVES];                 // score and unsorted index by position
    std::uint8_t pending_lo[MAX_MOVES];      // ranges still to sort, the
    std::uint8_t pending_hi[MAX_MOVES];      // leftmost on top
    int pending;
    int count;
    int sorting;                             // the partition state is set up
    void start(int n);
    // Once the sort is set up, most positions are final already: the check
    // is inline, and only a position that starts a pending range calls out.
    int index_at(int k) {
        if (!sorting) return first_index_at(k);
        if (pending > 0 && pending_lo[pending - 1] == k) settle(k);
        return key_index(keys[k]);
    }

   private:
    int first_index_at(int k);  // index_at before the sort is set up
    void settle(int k);
};
// Hands a thinking line of iteration n with score to the reporter: a new
// best root move (iteration_done false) or an iteration's end, its seconds
// counted from since. Only called while posting.
void report_thinking(bool iteration_done, int n, int score, std::int64_t since);
inline bool posting() { return !helper_thread && post_enabled != 0 && thinking_reporter != nullptr; }
// The current position searched until input arrives, thinking lines counted
// from start; with report_every_iteration every finished iteration is posted
// (analysis), otherwise the iterations that count from the fourth on
// (pondering). It never decides the game: game_result is as on entry
// afterwards, and singular_count is left alone.
void search_until_input(bool report_every_iteration, std::int64_t start);
// Pondering: search_until_input from now, posting as the engine's own search does.
void ponder();
// Shared by think, ponder and the bench tools.
// Per-search reset: history cleared, pv from pv_blank, set_eval_phase,
// hash_age advanced.
void prepare_search();
// One iteration as the driver runs it: follow_pv set, best_score 0, then
// search_root with the full window.
Move search_iteration(int n);
// Bonus added to history for a cut-off or improvement at depth.
int history_bonus_for(int depth);

// ---- Parallel search (threads.cpp) ----------------------------------------
// A search may run on several threads at once, all searching the same root
// position, each with its own objects (pos, ev, pawn_cache, ss), sharing the
// transposition table. The helpers make the table richer for the main
// thread, which alone polls the clock and input, reports, decides the move
// and sets game_result. The helpers are a pool: created when the thread
// count is set, woken by run_search after its per-search reset and waited
// for before it returns, so between searches no helper runs and the front
// end may change anything; ended when the count changes or the process
// ends. With one thread there is no helper: the search is exactly the
// single-threaded one.
inline constexpr int MAX_THREADS = 64;
// Sets the number of search threads: true when n is 1..MAX_THREADS (the pool
// is made that size, at once or, during a search, when it ends), otherwise
// false and nothing changes.
bool set_thread_count(long n);
// Ends the pool's threads (at quit; also run at the process's exit). The
// next search that needs helpers creates them again.
void end_search_threads();
// The helper threads in the pool now.
int pool_helpers();
// A new game: each helper empties its pawn cache before its next search.
void clear_helper_pawn_caches();
// Wakes the thread_count - 1 helpers on a copy of the calling thread's
// objects; the per-search reset (prepare_search) comes first.
void start_helpers();
// The main thread's iteration n has begun: helpers aim at it or beyond.
void main_iteration_started(int n);
// Tells every helper to stop at once and waits until all are idle.
void stop_helpers();
// How far an iteration that counts got: a deeper iteration ranks higher,
// and of two of the same depth the one searched to the end.
constexpr int iteration_rank(int n, bool finished) { return 2 * n + (finished ? 1 : 0); }
// After stop_helpers: the move and score of the highest-ranked iteration
// that counts which a helper searched in the last search, when it ranks
// above rank (that of the main thread's move); false otherwise, and with one
// thread.
bool deeper_helper_result(int rank, Move* m, int* score);
// Positions some thread is searching now, by their hash key, so that two
// threads at the same node share its moves out instead of searching each
// other's: a node of a shared search at least DEFER_MIN_DEPTH deep puts a
// move whose position another thread searches off to the end of its list,
// by which time that thread's result is usually in the table. One slot a
// key; a collision only makes a move wait or not.
inline constexpr int BUSY_SLOTS = 1 << 15;
inline constexpr int DEFER_MIN_DEPTH = 6;  // half-plies
// The current position's key for that table: both hash words, so that the
// slot comes from the index word and the tag from the verification word.
inline std::uint64_t busy_key() { return std::uint64_t{pos.hash_lock} << 32 | pos.hash_key; }
bool child_busy(std::uint64_t key);
void mark_child_busy(std::uint64_t key);
void clear_child_busy(std::uint64_t key);
// Whether this thread takes the child now: false when another thread is in
// it and the move may still be put off; otherwise the child is marked as
// this thread's (clear_child_busy when done).
inline bool take_child(std::uint64_t key, bool may_put_off) {
    if (may_put_off && child_busy(key)) return false;
    mark_child_busy(key);
    return true;
}
// The moves a node (or the root) puts off because another thread is in their
// positions: searched once its list is through, in the order put off.
struct PutOffMoves {
    int index[MAX_MOVES];
    int count = 0;
    // Takes back move i, just made, and lists it to come last.
    void take_back(Move* list, int i) {
        --pos.ply;
        unmake_move(list, i);
        index[count++] = i;
    }
};
// A helper's node poll: publishes its node count and says whether the
// search is over for it.
bool helper_poll();
// The nodes of the running or last search, summed over its threads.
std::int64_t searched_nodes();
