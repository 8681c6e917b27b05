// The search's interface: its limits, the state a search changes, how it
// reports, and the calls that run it (iterative deepening, the engine's own
// move, pondering). The clock and the thread pool come with it.
#pragma once

#include <climits>
#include <cstdint>

#include "eval/eval.h"
#include "position/position.h"
#include "search/clock.h"
#include "search/threads.h"

// ---- Constants -------------------------------------------------------------
inline constexpr int INFINITE_SCORE = 100000;   // widest window
inline constexpr int MATE_SCORE = 100000;       // mated at ply p scores p - MATE_SCORE
inline constexpr int MATE_BOUND = 10000;        // |score| above this: a mate was found
inline constexpr int MATE_THREAT = -99000;      // null-move score below this: mate threat
inline constexpr int WIDENING_MARGIN = 50;      // frontier beta widening / singular margin
inline constexpr int MAX_ITERATION = 30;        // the deepest iteration a search runs
inline constexpr int NULL_REDUCTION = 4;
inline constexpr int QUIESCE_DEPTH = 30;
inline constexpr int POLL_INTERVAL_MASK = 4095;  // poll every 4096 nodes
// A front end that answers commands during the search may poll every 1024
// nodes instead: a fraction of a millisecond between polls.
inline constexpr int FINE_POLL_INTERVAL_MASK = 1023;
inline constexpr int FIRST_POLLED_ITERATION = 5;  // earlier iterations always finish
inline constexpr int FIRST_POSTED_ITERATION = 4;  // earlier iterations print no thinking line
inline constexpr int PV_COLUMNS = 100;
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
// The input poll: asked at the node poll (by default every 4096 nodes from
// iteration 5 on; SearchLimits says when). It reads what has come and tells
// the running search through the calls below (request_stop and the others).
// A front end that reads commands while the engine thinks installs one;
// nullptr (the console) never asks.
using InputPoll = void (*)();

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
// The stop rules of one search: the one object in which a front end gives a
// search its limits. run_search keeps a copy in search_limits and reads it
// before every iteration and at every poll; while the search runs, only the
// calls below change it (ponderhit_search, limit_search_depth,
// limit_search_time) or end it (request_stop).
inline constexpr double UNLIMITED_SECONDS = 100000.0;  // budget of an untimed iteration
inline constexpr double NO_TIME_CEILING = 1.0e9;       // no limit on an early iteration
inline constexpr std::int64_t NO_DEADLINE = INT64_MAX;  // deadline_ms of a search without one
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
    // A front end's limits, asked at every poll from first_polled_iteration
    // on: the search stops once its threads have searched node_limit nodes
    // (0: no limit), or once now_ms() reaches deadline_ms.
    std::int64_t node_limit = 0;
    std::int64_t deadline_ms = NO_DEADLINE;
    // A ponder search: the node limit and the deadline wait until
    // ponderhit_search makes it the engine's own search.
    bool pondering = false;
    // A thinking line held back (see report_thinking) is still reported when
    // the poll has stopped a search that stops when polled: UCI's lines come
    // before its bestmove. Otherwise such a search drops it, since the
    // input that stopped it may bring another position.
    bool report_held_after_stop = false;
};

// ---- Changing a running search (control.cpp) -------------------------------
// What may change while a search runs. The front end calls these from its
// input poll, on the main thread during the search, or after it while its
// answer waits; the next search starts from its own limits again.
//
// Ends the search at its next poll (stop_requested says so until the next
// search starts). A front end's limit, once reached, asks for the stop too.
void request_stop();
bool stop_requested();
// The pondered move was played: the limits the ponder search held back
// count from now on.
void ponderhit_search();
bool search_pondering();
// A new depth limit: no iteration after iteration n starts.
void limit_search_depth(int n);
// The search goes on on the clock, as from think: seconds and limit_seconds
// as SearchLimits has them (from the next iteration on), and a deadline.
void limit_search_time(double seconds, double limit_seconds, std::int64_t deadline_ms);
// An input poll for a front end that lets any waiting line end the search:
// request_stop once input waits.
void stop_on_waiting_input();

// ==== Shared state ===========================================================
// One for the process (state.cpp). Set by the front end between searches;
// during a search only the main thread writes any of it.
//
// The game's result (RESULT_*).
extern int game_result;
// Reporting and input, installed by the front end.
extern int post_enabled;          // thinking lines are wanted
extern ThinkingReporter thinking_reporter;  // nullptr: nothing is reported
extern RootMoveReporter root_move_reporter;  // nullptr: nobody is told of root moves
extern InputPoll input_poll;      // nullptr: the search never asks
// Settings.
extern int multipv;               // root lines kept and reported
// What the last search leaves for the front end.
extern double qnode_percent;      // quiescence share of the last search's nodes
// Constant tables.
extern Move pv_blank[MAX_PLY][PV_COLUMNS];  // cleared line table copied into pv before a search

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
    bool stop_requested;                // request_stop was called in this search
    // The line table: row p holds the best line found below the node at
    // ply p, from column p on; pv_length[p] is one past its last move.
    Move pv[MAX_PLY][PV_COLUMNS];
    int pv_length[MAX_PLY];
    // One past the last move of row p that follows from the moves before it
    // (at most pv_length[p]). The row may go on with moves recorded below
    // another move of the node: a singular re-search that gives the node's
    // best move back to the second best leaves the re-searched move's
    // continuation behind the second best. The copies and the ordering read
    // the row as before; what is reported stops here.
    int pv_sound[MAX_PLY];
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

// The engine's move on the clock, or in seconds_per_move when that is set,
// under rules for everything but the clock (a depth limit, polling) and at
// most depth_limit iterations deep when that is set. Resets the per-search
// counters; the front end has set think_start_time and ply (and asked the
// book). Writes the search state, best_score, time_budget, time_bank and
// possibly moves_to_go.
Move think(const SearchLimits& rules = SearchLimits{});

// Thinking lines go out: the main thread, posting on, a reporter installed.
inline bool posting() { return !helper_thread && post_enabled != 0 && thinking_reporter != nullptr; }
// Searches the current position, thinking lines counted from start; with
// report_every_iteration every finished iteration is posted (analysis),
// otherwise the iterations that count from the fourth on (pondering). It
// ends when the input poll stops an iteration (polled from iteration 5 on),
// the position is decided, or after the last iteration; a mate score does not end it. Writes the per-search state
// (node counters, history, pv, hash_age, iteration, time_budget,
// qnode_percent); leaves singular_count, time_bank and the clocks alone. The
// board is as on entry afterwards, and so is game_result: the searched
// position is not the game's to decide (a mate at once found here is only the
// side to move's threat), and the engine's next own search judges the game
// afresh.
void search_until_input(bool report_every_iteration, std::int64_t start);
// Pondering: search_until_input from now, posting as the engine's own search does.
void ponder();
