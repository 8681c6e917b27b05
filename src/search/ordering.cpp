// Move ordering: scores for a freshly generated list and the quicksort that
// puts the highest score first.
#include "search/internal.h"

namespace {

constexpr int HASH_MOVE_ON_PV = 2000000;  // table move while following the line
constexpr int PV_MOVE = 1000000;          // the previous iteration's move at this ply
constexpr int HASH_MOVE_OFF_PV = 100000;  // table move elsewhere
constexpr int QUIET_BASE = -10000;        // every non-capture

inline bool same_move(const Move& a, const Move& b) {
    return a.from == b.from && a.to == b.to && a.promotion == b.promotion;
}

// Victim value minus attacker value for captures (a marker counts as a pawn),
// the quiet base for everything else. Reads board.
inline int capture_term(const Move& m) {
    if (m.captured == EMPTY) return QUIET_BASE;
    return capture_value[m.captured] - capture_value[pos.board[m.from]];
}

}  // namespace

void score_moves(const Move* list, int count, std::uint32_t hash_move_packed, int* scores) {
    if (ss.follow_pv) {
        ss.follow_pv = 0;
        const Move& line_move = ss.pv[1][pos.ply];
        for (int i = 0; i < count; ++i) {
            const Move& m = list[i];
            int s = move_matches_packed(m, hash_move_packed) ? HASH_MOVE_ON_PV : 0;
            s += capture_term(m);
            if (same_move(m, line_move)) {
                ss.follow_pv = 1;
                s += PV_MOVE;  // no history on top of the line's move
            } else {
                s += ss.history[m.from][m.to];
            }
            scores[i] = s;
        }
    } else {
        for (int i = 0; i < count; ++i) {
            const Move& m = list[i];
            scores[i] = (move_matches_packed(m, hash_move_packed) ? HASH_MOVE_OFF_PV : 0) + capture_term(m) +
                        ss.history[m.from][m.to];
        }
    }
}

// Scores every move and sorts the list, highest first (see score_moves).
void order_moves(Move* list, int count, std::uint32_t hash_move_packed) {
    int scores[MAX_MOVES];
    score_moves(list, count, hash_move_packed, scores);
    sort_moves(list, scores, 0, count - 1);
}

namespace {

// One partition step of the sort on keys[lo..hi]: afterwards [lo..*j] holds
// scores at or above the pivot's, [*i..hi] scores at or below it, and
// anything between is in place. Only the scores are compared; the index in
// a key's low byte rides along, so moving a key moves the score and its
// move together.
inline void partition(SortKey* keys, int lo, int hi, int* i_out, int* j_out) {
    const int pivot = key_score(keys[(lo + hi) / 2]);
    const SortKey above = sort_key(pivot, MAX_MOVES - 1);  // a key beyond has a higher score
    const SortKey below = sort_key(pivot, 0);              // a key short of it has a lower one
    int i = lo;
    int j = hi;
    for (;;) {
        while (keys[i] > above) ++i;
        while (keys[j] < below) --j;
        if (i > j) break;
        const SortKey t = keys[i];
        keys[i] = keys[j];
        keys[j] = t;
        ++i;
        --j;
        if (i > j) break;
    }
    *i_out = i;
    *j_out = j;
}

// The whole sort: partition, then the upper part, then the lower part. The
// two parts are disjoint, so the order in which they are sorted does not
// change the result (MoveOrder relies on that).
void sort_keys(SortKey* keys, int lo, int hi) {
    while (hi > lo) {
        int i, j;
        partition(keys, lo, hi, &i, &j);
        sort_keys(keys, i, hi);
        hi = j;
    }
}

}  // namespace

// Sorts moves[lo..hi] and their scores together, highest score first. This
// exact partition scheme fixes the order of equal scores, which the search's
// tie-breaks depend on; do not replace it with another sort. The sort runs on
// keys of score and index; the moves are rearranged once at the end.
void sort_moves(Move* list, int* scores, int lo, int hi) {
    if (hi <= lo) return;
    SortKey keys[MAX_MOVES];
    Move moved[MAX_MOVES];
    const int n = hi - lo + 1;
    for (int k = 0; k < n; ++k) keys[k] = sort_key(scores[lo + k], k);
    sort_keys(keys, 0, n - 1);
    for (int k = 0; k < n; ++k) {
        moved[k] = list[lo + key_index(keys[k])];
        scores[lo + k] = key_score(keys[k]);
    }
    for (int k = 0; k < n; ++k) list[lo + k] = moved[k];
}

// Prepares the positions of n moves whose scores are filled in. Nothing is
// sorted yet: a node often cuts off on its first move, and when the highest
// score is unique that move is known without any partition.
void MoveOrder::start(int n) {
    count = n;
    sorting = 0;
}

// The unsorted index of the move at position k (asked for 0, 1, 2, ... in
// turn), while the sort is not set up.
int MoveOrder::first_index_at(int k) {
    if (k == 0) {
        // A unique highest score stands first whatever the sort does
        // with ties further down.
        int best = 0;
        bool unique = true;
        for (int i = 1; i < count; ++i) {
            if (scores[i] > scores[best]) {
                best = i;
                unique = true;
            } else if (scores[i] == scores[best]) {
                unique = false;
            }
        }
        if (unique) return best;
    }
    // Set the sort up and bring it to where an eager sort would be.
    for (int i = 0; i < count; ++i) keys[i] = sort_key(scores[i], i);
    pending = 0;
    if (count > 1) {
        pending_lo[0] = 0;
        pending_hi[0] = static_cast<std::uint8_t>(count - 1);
        pending = 1;
    }
    sorting = 1;
    for (int p = 0; p <= k; ++p) settle(p);
    return key_index(keys[k]);
}

// Makes position k final: partitions the leftmost unsorted range while it
// starts at k (positions before k are final already). A position outside
// every pending range is final.
void MoveOrder::settle(int k) {
    while (pending > 0 && pending_lo[pending - 1] == k) {
        --pending;
        const int lo = pending_lo[pending];
        const int hi = pending_hi[pending];
        int i, j;
        partition(keys, lo, hi, &i, &j);
        if (hi > i) {  // the upper part waits below the lower one
            pending_lo[pending] = static_cast<std::uint8_t>(i);
            pending_hi[pending] = static_cast<std::uint8_t>(hi);
            ++pending;
        }
        if (j > lo) {
            pending_lo[pending] = static_cast<std::uint8_t>(lo);
            pending_hi[pending] = static_cast<std::uint8_t>(j);
            ++pending;
        }
    }
}
