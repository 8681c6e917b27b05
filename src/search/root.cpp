// Root search: one iteration over every legal move, new best moves reported, game-end
// recognition and the root's table store.
#include "eval/eval.h"
#include "hash/hash.h"
#include "search/search.h"

namespace {
constexpr int MATE_AT_ONCE = MATE_SCORE - 2;  // the mated side is at ply 2
constexpr int ROOT_CHECK_EXTENSION = 1;       // half a ply, unlike inner nodes
}  // namespace

// One iteration n over the root moves with the window alpha..beta. Writes
// stop_search, root_start_time, root_incomplete, best_score, root_side,
// game_result, ply (1 on return), pv row 1, history and the table. Returns
// the best move, the empty move when there is no legal move.
Move search_root(int alpha, int beta, int n) {
    // Set-up.
    const int entry_alpha = alpha;
    std::uint32_t table_move = 0;
    Move best{};
    root_side = side_to_move;
    int depth = 2 * n;
    root_start_time = now_ms();
    int first = 1;
    captures_only = 0;
    stop_search = 0;
    ply = 1;
    root_incomplete = 1;
    pv_length[1] = 1;

    // Check extends the root by half a ply.
    if (in_check()) depth += ROOT_CHECK_EXTENSION;

    // The table only supplies the move to try first.
    int ignored_score = 0;
    probe_hash(hash_lock, hash_key, alpha, beta, depth, &ignored_score, &table_move);

    // Moves.
    Move list[MAX_MOVES];
    int count;
    generate_moves(list, &count);
    order_moves(list, count, table_move);

    // Search each legal move.
    for (int i = 0; i < count; ++i) {
        make_move(list, i);
        prefetch_hash(hash_key);
        ++ply;
        const int legal = legal_after_make(list, i);
        int accepted = 0;
        int s = 0;
        if (legal) {
            ++node_count;
            s = -alpha_beta(-beta, -alpha, depth - 2, 1);
            if (!stop_search) {
                accepted = 1;
                root_incomplete = 0;
            } else if (first) {
                accepted = 1;  // a stopped first move still gives a move to play
            }
            first = 0;
        }
        --ply;
        unmake_move(list, i);
        if (legal && accepted && s > alpha) {
            history[list[i].from][list[i].to] += history_bonus_for(depth);
            best = list[i];
            alpha = s;
            best_score = s;
            record_line(list[i]);
            if (n >= FIRST_POSTED_ITERATION && !stop_search && posting())
                report_thinking(false, n, s, think_start_time);
        }
        if (stop_search) return best;
    }

    // Result score.
    const int result = first ? 0 : alpha;

    // Game end: the main thread's to record (its helpers search the same root).
    if (!helper_thread) {
        if (first) {
            const int mated = side_to_move == WHITE ? is_attacked(white_king_square, BLACK)
                                                    : is_attacked(black_king_square, WHITE);
            if (mated)
                game_result = side_to_move == WHITE ? RESULT_BLACK_WINS : RESULT_WHITE_WINS;
            else
                game_result = RESULT_STALEMATE;
        } else if (result == MATE_AT_ONCE) {
            game_result = side_to_move == WHITE ? RESULT_WHITE_WINS : RESULT_BLACK_WINS;
        }
    }

    // Store.
    put_hash(hash_lock, hash_key, result, entry_alpha, beta, depth, pack_move(best));
    ++hash_stores;

    return best;
}
