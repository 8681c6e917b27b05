// Root search: one iteration over every legal move, new best moves reported, game-end
// recognition and the root's table store.
#include "eval/eval.h"
#include "hash/hash.h"
#include "search/internal.h"

namespace {
constexpr int MATE_AT_ONCE = MATE_SCORE - 2;  // the mated side is at ply 2
constexpr int ROOT_CHECK_EXTENSION = 1;       // half a ply, unlike inner nodes

// The lines the root keeps: multipv, or more for a strength level to choose from.
int lines_kept() { return multipv > ss.search_limits.level_lines ? multipv : ss.search_limits.level_lines; }

// The lowest score a root move must beat to be one of the lines kept: the
// window's own alpha until all the lines are kept, then the last line's score.
int line_floor(int alpha, int kept) {
    if (ss.root_line_count < kept) return alpha;
    const int last = ss.root_lines[kept - 1].score;
    return last > alpha ? last : alpha;
}

// Keeps root move m with score s and the line the child at ply 2 left behind
// it among the lines, in score order after any equal score; the lines past
// those kept drop out. The generator lists an en-passant capture twice: its
// second search adds no second line.
void keep_line(const Move& m, int s, int room) {
    for (int k = 0; k < ss.root_line_count; ++k)
        if (pack_move(ss.root_lines[k].line[0]) == pack_move(m)) return;
    int at = ss.root_line_count < room ? ss.root_line_count : room - 1;
    while (at > 0 && ss.root_lines[at - 1].score < s) {
        ss.root_lines[at] = ss.root_lines[at - 1];
        --at;
    }
    RootLine& kept = ss.root_lines[at];
    kept.score = s;
    kept.line[0] = m;
    kept.length = 1;
    for (int c = 2; c < ss.pv_sound[2] && kept.length < PV_COLUMNS; ++c) kept.line[kept.length++] = ss.pv[2][c];
    if (ss.root_line_count < room) ++ss.root_line_count;
}
}  // namespace

bool set_multipv(long lines) {
    if (lines < 1 || lines > MULTIPV_MAX) return false;
    multipv = static_cast<int>(lines);
    return true;
}

void set_root_filter(const std::uint32_t* packed, int count) {
    ss.root_filter_count = 0;
    for (int i = 0; i < count && i < MAX_MOVES; ++i) ss.root_filter[ss.root_filter_count++] = packed[i];
}

// One iteration n over the root moves with the window alpha..beta. Writes
// stop_search, root_start_time, root_incomplete, best_score, root_side,
// game_result, ply (1 on return), pv row 1, history and the table. Returns
// the best move, the empty move when there is no legal move.
Move search_root(int alpha, int beta, int n) {
    // Set-up.
    const int entry_alpha = alpha;
    std::uint32_t table_move = 0;
    Move best{};
    ev.root_side = pos.side_to_move;
    int depth = 2 * n;
    ss.root_start_time = now_ms();
    int first = 1;
    pos.captures_only = 0;
    ss.stop_search = 0;
    pos.ply = 1;
    ss.root_incomplete = 1;
    clear_line();

    // Check extends the root by half a ply.
    if (in_check()) depth += ROOT_CHECK_EXTENSION;

    // The table only supplies the move to try first.
    int ignored_score = 0;
    probe_hash(pos.hash_lock, pos.hash_key, alpha, beta, depth, &ignored_score, &table_move);

    // Moves.
    Move list[MAX_MOVES];
    int count;
    generate_moves(list, &count);
    order_moves(list, count, table_move);

    // Search each legal move (of those the front end allows). With several
    // lines each move's window opens down to the lowest line kept.
    const int kept = lines_kept();
    const bool several = kept > 1;
    ss.root_line_count = 0;
    ss.root_move_number = 0;
    ss.deepest_ply = 1;
    // In a shared search a root move past the first whose position another
    // thread is searching is put off to the end, as inner nodes do: the
    // threads then take different root moves instead of the same one.
    PutOffMoves put_off;
    for (int k = 0; k < count + put_off.count; ++k) {
        const bool in_order = k < count;
        const int i = in_order ? k : put_off.index[k - count];
        if (!root_move_allowed(pack_move(list[i])) || takes_king(list[i])) continue;
        const int floor = several ? line_floor(entry_alpha, kept) : alpha;
        make_move(list, i);
        prefetch_hash(pos.hash_key);
        ++pos.ply;
        const int legal = legal_after_make(list, i);
        int accepted = 0;
        int s = 0;
        const bool shared = legal && ss.shared_search && !first;
        const std::uint64_t child = busy_key();
        if (shared && !take_child(child, in_order)) {
            put_off.take_back(list, i);
            continue;
        }
        if (legal) {
            ++ss.node_count;
            ss.root_move = list[i];
            ++ss.root_move_number;
            if (root_move_reporter != nullptr && !helper_thread) root_move_reporter(list[i], ss.root_move_number);
            s = -alpha_beta(-beta, -floor, depth - 2, 1);
            if (!ss.stop_search) {
                accepted = 1;
                ss.root_incomplete = 0;
            } else if (first) {
                accepted = 1;  // a stopped first move still gives a move to play
            }
            first = 0;
            if (shared) clear_child_busy(child);
        }
        --pos.ply;
        unmake_move(list, i);
        if (several && legal && !ss.stop_search && s > floor) keep_line(list[i], s, kept);
        if (legal && accepted && s > alpha) {
            ss.history[list[i].from][list[i].to] += history_bonus_for(depth);
            best = list[i];
            alpha = s;
            ss.best_score = s;
            record_line(list[i]);
            if (n >= FIRST_POSTED_ITERATION && !ss.stop_search && multipv == 1 && posting())
                report_thinking(false, n, s, think_start_time);
        }
        if (ss.stop_search) return best;
    }

    // Result score.
    const int result = first ? 0 : alpha;

    // Game end: the main thread's to record (its helpers search the same root).
    if (!helper_thread) {
        if (first) {
            const int mated = pos.side_to_move == WHITE ? is_attacked(pos.white_king_square, BLACK)
                                                    : is_attacked(pos.black_king_square, WHITE);
            if (mated)
                game_result = pos.side_to_move == WHITE ? RESULT_BLACK_WINS : RESULT_WHITE_WINS;
            else
                game_result = RESULT_STALEMATE;
        } else if (result == MATE_AT_ONCE) {
            game_result = pos.side_to_move == WHITE ? RESULT_WHITE_WINS : RESULT_BLACK_WINS;
        }
    }

    // Store.
    put_hash(pos.hash_lock, pos.hash_key, result, entry_alpha, beta, depth, pack_move(best));
    ++ss.hash_stores;

    return best;
}

Move search_iteration(int n) {
    ss.follow_pv = 1;
    ss.best_score = 0;
    return search_root(-INFINITE_SCORE, INFINITE_SCORE, n);
}
