// Thinking lines as the search hands them to the front end: each line is
// checked move by move from the root, a line that stops at its root move is
// completed from the table, and a run of iterations the table answers at
// once is reported once, as the last of them.
#include <cstring>

#include "hash/hash.h"
#include "search/internal.h"

namespace {

std::int64_t search_start_ms;  // now_ms() when the running search began
// The root's board as the search began: the root's moves take en-passant
// markers off the board without putting them back, and a line is played
// from the position the search started from.
int root_board[BOARD_SIZE];
// The main thread's node count when its running iteration began.
std::int32_t iteration_start_nodes;

// A line as it is reported, with room for its moves.
struct ShownLine {
    ThinkingLine t;
    Move moves[PV_COLUMNS];
};
// The last iteration's end shown (handed on or held back), for the
// comparison; the held line waits to be handed on.
ShownLine last_done;
bool have_last_done;
ShownLine held;
bool holding;
std::int64_t held_since_ms;

// A held line is handed on once it has waited this long (at the main
// thread's next poll), so that an iteration that takes long shows the
// depth the table gave without delay worth noticing.
constexpr long HOLD_MS = 100;

bool same_move(const Move& a, const Move& b) {
    return a.from == b.from && a.to == b.to && a.promotion == b.promotion;
}

// Makes the legal move of the position at ply that matches m (from, to and
// promotion) and raises ply; made receives it as made. False, with the
// position unchanged, when no legal move matches.
bool play_if_legal(const Move& m, Move* made) {
    Move list[MAX_MOVES];
    int count = 0;
    generate_moves(list, &count);
    for (int i = 0; i < count; ++i) {
        if (!same_move(list[i], m)) continue;
        if (takes_king(list[i])) return false;
        make_move(list, i);
        ++pos.ply;
        if (legal_after_make(list, i)) {
            *made = list[i];
            return true;
        }
        --pos.ply;
        unmake_move(list, i);
        return false;
    }
    return false;
}

// Whether the position on the board occurred before on the walk: the root,
// then after each of the first `made` moves.
bool walk_repeats(const KeyPair* keys, int made) {
    for (int k = 0; k <= made; ++k)
        if (keys[k].lock == pos.hash_lock && keys[k].key == pos.hash_key) return true;
    return false;
}

// The moves of line (length of them) that are legal one after another from
// the root, into out; when that leaves only the root move, the table's
// moves follow it as long as each is legal and no position repeats.
// Returns the count. The position is as on entry afterwards.
int shown_moves(const Move* line, int length, Move* out) {
    constexpr int MOST = PV_COLUMNS < MAX_SEARCH_PLY - 1 ? PV_COLUMNS : MAX_SEARCH_PLY - 1;
    if (length > MOST) length = MOST;
    int board[BOARD_SIZE];
    std::memcpy(board, pos.board, sizeof board);
    std::memcpy(pos.board, root_board, sizeof board);
    const KeyPair hash{pos.hash_lock, pos.hash_key};
    const int captures_only = pos.captures_only;
    const int ply = pos.ply;
    pos.captures_only = 0;

    Move made[PV_COLUMNS];
    KeyPair keys[PV_COLUMNS + 1];
    keys[0] = hash;
    int n = 0;
    while (n < length && play_if_legal(line[n], &made[n])) {
        out[n] = line[n];
        keys[++n] = KeyPair{pos.hash_lock, pos.hash_key};
    }
    if (n == 1 && length == 1) {
        while (n < MOST) {
            int score = 0;
            std::uint32_t packed = 0;
            probe_hash(pos.hash_lock, pos.hash_key, -INFINITE_SCORE, INFINITE_SCORE, 0, &score, &packed);
            Move next{};
            next.from = static_cast<int>(packed & 0xff);
            next.to = static_cast<int>(packed >> 8 & 0xff);
            next.promotion = static_cast<int>(packed >> 16);
            if (packed == 0 || !play_if_legal(next, &made[n])) break;
            if (walk_repeats(keys, n)) {
                --pos.ply;
                unmake_move(made, n);
                break;
            }
            out[n] = made[n];
            keys[++n] = KeyPair{pos.hash_lock, pos.hash_key};
        }
    }
    for (int k = n - 1; k >= 0; --k) {
        --pos.ply;
        unmake_move(made, k);
    }

    pos.ply = ply;
    pos.captures_only = captures_only;
    pos.hash_lock = hash.lock;
    pos.hash_key = hash.key;
    std::memcpy(pos.board, board, sizeof board);
    return n;
}

bool same_line(const ShownLine& a, const ShownLine& b) {
    if (a.t.score != b.t.score || a.t.line_length != b.t.line_length) return false;
    for (int i = 0; i < a.t.line_length; ++i)
        if (!same_move(a.moves[i], b.moves[i])) return false;
    return true;
}

void hand_on(const ShownLine& s) {
    ThinkingLine t = s.t;
    t.line = s.moves;
    thinking_reporter(t);
}

void hand_on_held() {
    if (!holding) return;
    holding = false;
    hand_on(held);
}

// The line of the current position's search: moves checked and completed,
// then handed on, or held back when the iteration so far has searched no
// more nodes than its root moves (every child answered by the table at
// once, or no move beyond the root's), or when it ends an iteration with
// the line and score of the last iteration's end, within HOLD_MS of it. A
// held line is handed on when a line that is not the same follows, when it
// has waited HOLD_MS, or when the search ends; one that is the same
// replaces it.
void report_line(const ThinkingLine& line, bool single) {
    ShownLine s;
    s.t = line;
    s.t.line_length = shown_moves(line.line, line.line_length, s.moves);
    s.t.line = s.moves;
    if (!single) {
        hand_on(s);
        return;
    }
    const bool at_once = ss.node_count - iteration_start_nodes <= ss.root_move_number;
    const bool repeats = line.iteration_done && have_last_done && same_line(s, last_done) &&
                         s.t.milliseconds - last_done.t.milliseconds < HOLD_MS;
    if (line.iteration_done) {
        last_done = s;
        have_last_done = true;
    }
    if (at_once || repeats) {
        if (holding && !same_line(s, held)) hand_on_held();
        if (!holding) held_since_ms = now_ms();
        held = s;
        holding = true;
        return;
    }
    hand_on_held();
    hand_on(s);
}

}  // namespace

void begin_reports(std::int64_t start_ms) {
    search_start_ms = start_ms;
    std::memcpy(root_board, pos.board, sizeof root_board);
    have_last_done = false;
    holding = false;
}

void begin_iteration_reports() { iteration_start_nodes = ss.node_count; }

void end_reports(bool hand_on_last) {
    if (hand_on_last && posting()) hand_on_held();
    holding = false;
}

void hand_on_waiting_report() {
    if (holding && now_ms() - held_since_ms >= HOLD_MS && posting()) hand_on_held();
}

void report_thinking(bool iteration_done, int n, int score, std::int64_t since) {
    ThinkingLine line{};
    line.iteration_done = iteration_done;
    line.iteration = n;
    line.score = score;
    line.seconds = whole_seconds_since(since);
    line.milliseconds = static_cast<long>(now_ms() - search_start_ms);
    line.nodes = searched_nodes();
    line.selective_depth = ss.deepest_ply - 1;
    if (iteration_done && multipv > 1 && ss.root_line_count > 0) {
        for (int k = 0; k < ss.root_line_count; ++k) {
            line.score = ss.root_lines[k].score;
            line.line = ss.root_lines[k].line;
            line.line_length = ss.root_lines[k].length;
            line.multipv = k + 1;
            report_line(line, false);
        }
        return;
    }
    line.line = &ss.pv[1][1];
    line.line_length = ss.pv_sound[1] - 1;
    report_line(line, true);
}
