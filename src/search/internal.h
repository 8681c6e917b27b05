// The search's own workings, shared among its files (and its tests): the
// root and inner nodes, quiescence, move ordering and the table of
// positions other threads are searching.
#pragma once

#include <cstdint>

#include "search/search.h"

inline constexpr int HISTORY_BONUS_SIZE = 24;
extern const int history_bonus[HISTORY_BONUS_SIZE];
extern const int promotion_gain[CODE_COUNT];


// Copies the line below the node at ply behind its new best move m: row ply
// takes m at column ply, then the child's row; pv_length and pv_sound
// follow the child.
inline void record_line(const Move& m) {
    ss.pv[pos.ply][pos.ply] = m;
    const int end = ss.pv_length[pos.ply + 1];
    for (int c = pos.ply + 1; c < end; ++c) ss.pv[pos.ply][c] = ss.pv[pos.ply + 1][c];
    ss.pv_length[pos.ply] = end;
    ss.pv_sound[pos.ply] = ss.pv_sound[pos.ply + 1];
}
// Row ply holds no line below the node yet.
inline void clear_line() {
    ss.pv_length[pos.ply] = pos.ply;
    ss.pv_sound[pos.ply] = pos.ply;
}

// Exchange values for ordering and the quiescence filter: the exchange
// evaluator's table (pawn and marker 100, knight 310, bishop 325, rook 515,
// queen 955, king 4500).
inline constexpr const int* capture_value = see_value;

Move search_root(int alpha, int beta, int n);
int alpha_beta(int alpha, int beta, int depth, int null_allowed);
void make_null_move();
void unmake_null_move();
int quiesce(int alpha, int beta, int qdepth);
void order_moves(Move* list, int count, std::uint32_t hash_move_packed);
void sort_moves(Move* list, int* scores, int lo, int hi);
// Ordering scores of a fresh list: the table's move, the previous line's
// move while the search still follows it, captures by victim minus
// attacker, history. Reads ply, board, history and row 1 of pv; reads and
// writes follow_pv (kept set only while this list holds the line's move of
// this ply).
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
// ---- Thinking lines (report.cpp) ----
// Hands a thinking line of iteration n with score to the reporter: a new
// best root move (iteration_done false) or an iteration's end, its seconds
// counted from since. Only called while posting, with the root position on
// the board. With several lines kept, an iteration's end reports each of
// them, best first, numbered from 1; otherwise (or when a stop left none)
// the one best line, numbered 0.
// A line goes only as far as its moves are legal one after another from the
// root, and one that stops at its root move goes on with the table's moves
// (while each is legal and no position repeats). The one best line is held
// back when its iteration has searched no more nodes than its root moves
// (the table answered every one at once), or when it ends an iteration
// with the line and score of the last iteration's end within a tenth of a
// second of it: a held line is handed on when a line that is not the same
// follows, at the main thread's first poll once it has waited a tenth of a
// second, or when the search ends (see report_held_after_stop), and the
// same line replaces it. So a run of iterations the table answers at once
// shows once, as the deepest.
void report_thinking(bool iteration_done, int n, int score, std::int64_t since);
// The search's start, with the now_ms() that thinking lines' milliseconds
// count from and the root on the board (run_search).
void begin_reports(std::int64_t start_ms);
// An iteration's start (run_search, before search_iteration).
void begin_iteration_reports();
// The search's end: a line held back is handed on when hand_on_held is true
// (and posting is on), otherwise dropped.
void end_reports(bool hand_on_held);
// At the main thread's poll: a line held back that has waited long enough
// is handed on.
void hand_on_waiting_report();
// Per-search reset shared by think, ponder and the bench tools: clears
// history, copies pv_blank into pv, fixes the evaluation phase and advances
// hash_age.
void prepare_search();
// Runs iteration n as the driver and pondering do: follow_pv set, best_score
// 0, the full window. Returns search_root's move.
Move search_iteration(int n);
// History bonus for a cut-off or improvement at depth. The table covers
// depths 0..23; deeper nodes (the root of a late iteration is at depth up to
// 61, extensions go further) take the table's last entry instead of reading
// past its end. That entry is 0, like the two before it: the deepest results
// are few and come from the top of the tree, where ordering by history
// matters least.
int history_bonus_for(int depth);

// ---- What the threads of a search share (shared.cpp) ---------------------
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
// The helpers' node counts: count_helpers(n) makes searched_nodes add the
// first n, all 0; clear_helper_nodes sets them to 0 again. Each helper
// thread names its slot once (set_helper_slot) and publishes its count.
void count_helpers(int helpers);
void clear_helper_nodes();
void set_helper_slot(int slot);
void publish_helper_nodes();
// The main thread ends the search for the helpers (or lets them start one).
void set_helpers_stop(bool stop);
bool helpers_stopped();
// A helper's node poll: publishes its node count and says whether the
// search is over for it.
bool helper_poll();

// ---- The front end at the node poll (control.cpp) --------------------------
// Asks the input poll (when there is one), then whether a stop was asked for
// or one of the front end's limits is reached (which asks for the stop).
bool poll_front_end();
