// Move ordering: scores for a freshly generated list and the quicksort that
// puts the highest score first.
#include "search/search.h"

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
    return capture_value[m.captured] - capture_value[board[m.from]];
}

}  // namespace

// Scores every move and sorts the list, highest first. Reads ply, board,
// history and row 1 of pv; reads and writes follow_pv (kept set only while
// this list holds the line's move of this ply).
void order_moves(Move* list, int count, std::uint32_t hash_move_packed) {
    int scores[MAX_MOVES];
    if (follow_pv) {
        follow_pv = 0;
        const Move& line_move = pv[1][ply];
        for (int i = 0; i < count; ++i) {
            const Move& m = list[i];
            int s = move_matches_packed(m, hash_move_packed) ? HASH_MOVE_ON_PV : 0;
            s += capture_term(m);
            if (same_move(m, line_move)) {
                follow_pv = 1;
                s += PV_MOVE;  // no history on top of the line's move
            } else {
                s += history[m.from][m.to];
            }
            scores[i] = s;
        }
    } else {
        for (int i = 0; i < count; ++i) {
            const Move& m = list[i];
            scores[i] = (move_matches_packed(m, hash_move_packed) ? HASH_MOVE_OFF_PV : 0) + capture_term(m) +
                        history[m.from][m.to];
        }
    }
    sort_moves(list, scores, 0, count - 1);
}

// Sorts moves[lo..hi] and their scores together, highest score first. This
// exact partition scheme fixes the order of equal scores, which the search's
// tie-breaks depend on; do not replace it with another sort.
void sort_moves(Move* list, int* scores, int lo, int hi) {
    while (hi > lo) {
        const int pivot = scores[(lo + hi) / 2];
        int i = lo;
        int j = hi;
        for (;;) {
            while (scores[i] > pivot) ++i;
            while (scores[j] < pivot) --j;
            if (i > j) break;
            int ts = scores[i];
            scores[i] = scores[j];
            scores[j] = ts;
            Move tm = list[i];
            list[i] = list[j];
            list[j] = tm;
            ++i;
            --j;
            if (i > j) break;
        }
        // The upper part first, then the lower part (as a loop, same order).
        sort_moves(list, scores, i, hi);
        hi = j;
    }
}
