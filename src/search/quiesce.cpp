// Quiescence search: stand pat or resolve captures and promotions, filtered
// by a margin test and by static exchange.
#include "eval/eval.h"
#include "search/internal.h"

namespace {
constexpr int QUIESCE_MARGIN = 150;  // how far behind alpha a capture may leave us
}

// Fail-soft quiescence at the current ply. Reads the position; writes
// node_count, qnode_count, the line table and (around its generation)
// captures_only. Returns with the position and ply as on entry; the hash
// words stay those of the calling node throughout (nothing here reads them,
// so its moves are made without updating them).
int quiesce(int alpha, int beta, int qdepth) {
    if (pos.ply > ss.deepest_ply) ss.deepest_ply = pos.ply;
    // Depth exhausted.
    if (qdepth <= 0) return beta;

    // Stand pat.
    const int e = evaluate(alpha, beta);
    if (e > alpha) {
        if (e >= beta) return e;
        alpha = e;
    }
    int best = e;

    // The move lists and the line table end at MAX_PLY: this deep the node
    // stands on its static score (the line ends here).
    if (pos.ply > MAX_SEARCH_PLY) {
        clear_line();
        return best;
    }

    // Margin: a capture must gain at least this much to reach alpha.
    const int margin = alpha - e - QUIESCE_MARGIN;

    // Captures and promotions.
    Move moves[MAX_MOVES];
    int count;
    pos.captures_only = 1;
    generate_moves(moves, &count);
    clear_line();

    // Filter, in generator order. The filtered list is kept as indices
    // into the generated one (the moves themselves stay where they are).
    std::uint8_t accepted[MAX_MOVES];
    MoveOrder ordering;
    int n = 0;
    for (int i = 0; i < count; ++i) {
        const Move& m = moves[i];
        const int v = capture_value[m.captured];
        const int a = capture_value[pos.board[m.from]];
        int score;
        if (v + promotion_gain[m.promotion] < margin) continue;
        if (a < v) {
            score = v;
        } else if (a > v || margin > 0) {
            const int x = static_exchange(m.from, m.to, pos.side_to_move);
            if (x < 0) continue;
            score = x;
        } else {
            score = v;
        }
        accepted[n] = static_cast<std::uint8_t>(i);
        ordering.scores[n] = score;
        ++n;
    }

    // Best first: the sort's order, worked out as the loop reaches each
    // position.
    ordering.start(n);
    pos.captures_only = 0;

    // Search them. Whether the side to move stands in check is worked out
    // only once a second move is searched (a first one often cuts off); out
    // of check, most legality tests need no attack test.
    int in_chk = -1;
    for (int k = 0; k < n; ++k) {
        const int i = accepted[ordering.index_at(k)];
        if (k == 1) in_chk = in_check();
        make_move_unhashed(moves, i);
        prefetch_pawn_entry();
        ++pos.ply;
        const int legal = in_chk == 0 ? legal_after_make_not_in_check(moves, i) : legal_after_make(moves, i);
        int s = 0;
        if (legal) {
            ++ss.node_count;
            ++ss.qnode_count;
            s = -quiesce(-beta, -alpha, qdepth - 1);
        }
        --pos.ply;
        unmake_move(moves, i);
        if (!legal) continue;
        if (s > best) best = s;
        if (s > alpha) {
            if (s >= beta) return s;
            alpha = s;
            record_line(moves[i]);
        }
    }

    // Stand-pat score unless a capture did better.
    return best;
}
