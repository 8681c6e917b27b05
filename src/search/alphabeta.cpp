// Alpha-beta search of interior nodes, and the null move it tries.
#include "eval/eval.h"
#include "hash/hash.h"
#include "position/repetition.h"
#include "search/internal.h"

namespace {

constexpr int CHECK_EXTENSION_LAST_PLY = MAX_ITERATION;  // checks extend up to this ply
constexpr int ONE_PLY = 2;                                // depth units per move

}  // namespace

int history_bonus_for(int depth) {
    if (depth >= HISTORY_BONUS_SIZE) depth = HISTORY_BONUS_SIZE - 1;
    return history_bonus[depth];
}

// Passes the move: the same position with the other side to move and no
// en-passant capture. Called at the node's ply before the caller raises it;
// writes castle_state and ep_square at index ply, the hash words and
// side_to_move.
void make_null_move() {
    pos.castle_state[WHITE][pos.ply] = pos.castle_state[WHITE][pos.ply - 1];
    pos.castle_state[BLACK][pos.ply] = pos.castle_state[BLACK][pos.ply - 1];
    pos.ep_square[pos.ply] = 0;
    hash_null_move();
    pos.side_to_move = 1 - pos.side_to_move;
}

// Takes the null move back, after the caller lowered ply again: the hash
// words come from the calling node's own repetition entry.
void unmake_null_move() {
    KeyPair top = rep_top();
    pos.hash_lock = top.lock;
    pos.hash_key = top.key;
    pos.side_to_move = 1 - pos.side_to_move;
}

// Fail-soft alpha-beta at the current ply with depth in half-plies. Reads and
// writes the search-wide state (pv, history, counters, stop_search, the
// table, the repetition history); returns with the position, ply and the
// repetition stack as on entry. A stopped search returns 0 at every level.
int alpha_beta(int alpha, int beta, int depth, int null_allowed) {
    // Node set-up.
    int best = -INFINITE_SCORE;
    int second = -INFINITE_SCORE;
    int best_index = -1;
    int second_index = -1;
    std::uint32_t table_move = 0;
    int in_chk = 0;
    int no_legal = 1;
    const int entry_alpha = alpha;
    pos.captures_only = 0;
    clear_line();
    if (pos.ply > ss.deepest_ply) ss.deepest_ply = pos.ply;

    // Nothing else bounds ply: a node this deep would make its moves at
    // index MAX_PLY - 1 and copy its line from row MAX_PLY, past the per-ply
    // arrays and the line table. Only long chains of extensions and
    // quiescence captures get here; the node takes its static score.
    if (pos.ply > MAX_SEARCH_PLY) return evaluate(alpha, beta);

    // Repetition: a third occurrence is a draw; a second one is treated
    // as a draw when 0 already fails high.
    int occurrences;
    if (rep_push_search(pos.hash_lock, pos.hash_key, &occurrences)) {
        rep_pop();
        return 0;
    }
    if (beta < 0 && occurrences == 2) {
        rep_pop();
        return 0;
    }

    // Clock and input, every 4096 nodes unless the limits poll finer. Input
    // and the move's allotment are polled from the iteration the search's
    // limits name (the fifth unless a front end asks for earlier); before
    // that, later iterations stop only at the move's ceiling, which matters
    // on a short clock alone. A helper thread asks only whether the main
    // thread has ended the search.
    if ((ss.node_count & ss.search_limits.poll_interval_mask) == 0
        && (ss.iteration > 1 || ss.iteration >= ss.search_limits.first_polled_iteration || helper_thread)) {
        bool stop;
        if (helper_thread) {
            stop = helper_poll();
        } else {
            const double elapsed = seconds_since(ss.root_start_time);
            stop = ss.iteration >= ss.search_limits.first_polled_iteration
                       ? ss.time_budget - elapsed <= 0 || poll_front_end()
                       : ss.time_ceiling - elapsed <= 0;
            // A strength level's node budget (none at full strength).
            if (ss.search_limits.node_budget > 0 && ss.node_count >= ss.search_limits.node_budget) stop = true;
            if (!stop) hand_on_waiting_report();
        }
        if (stop) {
            ss.stop_search = 1;
            rep_pop();
            return 0;
        }
    }

    // Check extension.
    if (in_check()) {
        in_chk = 1;
        if (pos.ply <= CHECK_EXTENSION_LAST_PLY) depth += ONE_PLY;
    }

    // Table probe.
    int hash_score = 0;
    const int found = probe_hash(pos.hash_lock, pos.hash_key, alpha, beta, depth, &hash_score, &table_move);
    if (found != HASH_MISS || table_move != 0) {
        ++ss.hash_hits;
        ss.hash_depth_sum += depth;
    }
    if (found != HASH_MISS) {
        bool cut = false;
        if (found == LOWER_BOUND) {
            if (hash_score >= beta)
                cut = true;
            else if (hash_score > alpha)
                alpha = hash_score;
        } else if (found == UPPER_BOUND) {
            if (hash_score <= alpha)
                cut = true;
            else if (hash_score < beta)
                beta = hash_score;
        } else {
            cut = true;
        }
        if (cut) {
            // The table's move would bring about a third occurrence: the
            // stored score no longer holds, the line is a draw.
            const int result = hash_move_repeats(table_move) ? 0 : hash_score;
            rep_pop();
            return result;
        }
    }

    // Null move.
    static_assert(NULL_REDUCTION != 0, "the null move is tried only with a reduction");
    if (!in_chk && null_allowed == 1 && ev.non_pawn_count > 4 && depth > 3) {
        const int r = depth / 2 < NULL_REDUCTION ? depth / 2 : NULL_REDUCTION;
        ++pos.fifty_count;
        make_null_move();
        prefetch_hash(pos.hash_key);
        ++pos.ply;
        const int v = -alpha_beta(-beta, -beta + 1, depth - r - ONE_PLY, 0);
        --pos.ply;
        unmake_null_move();
        --pos.fifty_count;
        if (ss.stop_search) {
            rep_pop();
            return 0;
        }
        if (v >= beta) {
            rep_pop();
            return v;
        }
        if (v < MATE_THREAT) depth += ONE_PLY;
    }

    // Horizon.
    if (depth <= 1) {
        const int result = quiesce(alpha, beta, QUIESCE_DEPTH);
        put_hash(pos.hash_lock, pos.hash_key, result, alpha, beta, depth, 0);
        ++ss.hash_stores;
        rep_pop();
        return result;
    }

    // Frontier widening.
    if (depth == 2 || depth == 3) beta += WIDENING_MARGIN;

    // Moves; a single pseudo-legal reply extends.
    Move list[MAX_MOVES];
    int count;
    generate_moves(list, &count);
    if (count == 1) depth += ONE_PLY;
    // Ordered as order_moves would sort the list; the positions are worked
    // out as the loop reaches them, and i below is the move's index in the
    // unsorted list.
    MoveOrder ordering;
    score_moves(list, count, table_move, ordering.scores);
    ordering.start(count);

    // Move loop: the moves in order, then those put off because another
    // thread was searching their position (only in a shared search).
    PutOffMoves put_off;
    const bool may_put_off = ss.shared_search && depth >= DEFER_MIN_DEPTH;
    for (int k = 0; k < count + put_off.count; ++k) {
        const bool in_order = k < count;
        const int i = in_order ? ordering.index_at(k) : put_off.index[k - count];
        // Past the first move the node is likely to search them all: start
        // loading the next move's bucket while this one is searched.
        if (k >= 1 && k + 1 < count) prefetch_hash(key_after(list[ordering.index_at(k + 1)]));
        make_move(list, i);
        prefetch_hash(pos.hash_key);  // the child probes this bucket soon
        prefetch_pawn_entry();        // and may evaluate
        ++pos.ply;
        const int legal = in_chk ? legal_after_make(list, i) : legal_after_make_not_in_check(list, i);
        int s = 0;
        if (legal) {
            // The first move is always searched at once: it sets the bound
            // the others are searched with.
            const bool shared = may_put_off && k >= 1;
            const std::uint64_t child = busy_key();
            if (shared && !take_child(child, in_order)) {
                put_off.take_back(list, i);
                continue;
            }
            ++ss.node_count;
            no_legal = 0;
            s = -alpha_beta(-beta, -alpha, depth - ONE_PLY, 1);
            if (shared) clear_child_busy(child);
        }
        --pos.ply;
        unmake_move(list, i);
        if (ss.stop_search) {
            rep_pop();
            return 0;
        }
        if (!legal) continue;
        if (s > best) {
            second = best;
            second_index = best_index;
            best = s;
            best_index = i;
        } else if (s > second) {
            second = s;
            second_index = i;
        }
        if (s > alpha) {
            if (s >= beta) {
                ss.history[list[i].from][list[i].to] += history_bonus_for(depth);
                put_hash(pos.hash_lock, pos.hash_key, s, entry_alpha, beta, depth, pack_move(list[i]));
                ++ss.hash_stores;
                rep_pop();
                return s;
            }
            alpha = s;
            record_line(list[i]);
        }
    }

    // Singular re-search: a move clearly better than the rest at low
    // depth is searched once more, one ply deeper.
    if (depth <= 4 && count > 1 && best > entry_alpha && best - second > WIDENING_MARGIN) {
        const int m = second > entry_alpha ? second : entry_alpha;
        make_move(list, best_index);
        ++pos.ply;
        ++ss.node_count;
        ++ss.singular_count;
        const int s = -alpha_beta(-beta, -m, depth, 1);
        --pos.ply;
        unmake_move(list, best_index);
        if (ss.stop_search) {
            rep_pop();
            return 0;
        }
        best = s;
        // second_index is always set here: every score is above
        // -INFINITE_SCORE, so s cannot fall to an unset second best.
        const bool given_back = s <= second && second_index >= 0;
        if (given_back) {
            best = second;
            best_index = second_index;
        }
        record_line(list[best_index]);
        // The child's row is the re-searched move's line, not the second
        // best's: only the move itself is the node's line.
        if (given_back) ss.pv_sound[pos.ply] = pos.ply + 1;
    }

    // Mate or stalemate.
    if (no_legal) {
        rep_pop();
        return in_chk ? pos.ply - MATE_SCORE : 0;
    }

    // Fifty-move draw.
    if (pos.fifty_count > FIFTY_MOVE_PLIES) {  // the line is drawn only above the count
        rep_pop();
        return 0;
    }

    // Store and return.
    const Move& bm = list[best_index];
    if (best > entry_alpha) ss.history[bm.from][bm.to] += history_bonus_for(depth);
    put_hash(pos.hash_lock, pos.hash_key, best, entry_alpha, beta, depth, pack_move(bm));
    ++ss.hash_stores;
    rep_pop();
    return best;
}
