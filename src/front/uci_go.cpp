// UCI's "go": its limits, the search it runs, the commands taken while it
// runs, and the info and bestmove lines.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "front/uci.h"
#include "hash/hash.h"
#include "search/strength.h"

namespace {

constexpr long long MAX_GO_NUMBER = 1000000000000000LL;  // beyond any clock or node count
constexpr long long MAX_MOVES_TO_GO = 1000;            // longer counts are cut to this

// What "go" asked for; -1 (or false) where the GUI gave nothing. Times in
// milliseconds.
struct GoRequest {
    long long wtime = -1, btime = -1, winc = 0, binc = 0, movestogo = 0;
    long long movetime = -1, depth = -1, nodes = -1, mate = -1;
    bool infinite = false, ponder = false;
    bool searchmoves_given = false;
    std::vector<std::string> searchmoves;  // the words after "searchmoves"
};

const char* const GO_KEYWORDS[] = {"wtime", "btime", "winc",  "binc",     "movestogo",  "movetime",
                                   "depth", "nodes", "mate",  "infinite", "ponder",     "searchmoves"};

bool is_go_keyword(const std::string& w) {
    return std::find_if(std::begin(GO_KEYWORDS), std::end(GO_KEYWORDS),
                        [&](const char* k) { return w == k; }) != std::end(GO_KEYWORDS);
}

// "go" with its limits in any order. A number that cannot be read is reported
// and that limit is left out; the search still runs and answers.
GoRequest parse_go(const std::vector<std::string>& words) {
    struct NumberWord {
        const char* word;
        long long GoRequest::*field;
        long long low;  // below it the value is refused; clocks and increments are clamped to 0
    };
    static const NumberWord numbers[] = {
        {"wtime", &GoRequest::wtime, LLONG_MIN}, {"btime", &GoRequest::btime, LLONG_MIN},
        {"winc", &GoRequest::winc, LLONG_MIN},   {"binc", &GoRequest::binc, LLONG_MIN},
        {"movestogo", &GoRequest::movestogo, 0}, {"movetime", &GoRequest::movetime, 0},
        {"depth", &GoRequest::depth, 1},         {"nodes", &GoRequest::nodes, 1},
        {"mate", &GoRequest::mate, 1},
    };
    GoRequest g;
    for (std::size_t i = 1; i < words.size(); ++i) {
        const std::string& w = words[i];
        if (w == "infinite") {
            g.infinite = true;
        } else if (w == "ponder") {
            g.ponder = true;
        } else if (w == "searchmoves") {
            g.searchmoves_given = true;
            while (i + 1 < words.size() && !is_go_keyword(words[i + 1])) g.searchmoves.push_back(words[++i]);
        } else if (is_go_keyword(w)) {
            const NumberWord* n = std::find_if(std::begin(numbers), std::end(numbers),
                                               [&](const NumberWord& k) { return w == k.word; });
            const bool has_word = i + 1 < words.size() && !is_go_keyword(words[i + 1]);
            long long v = 0;
            // Clock readings can be negative when a GUI's clock has run past zero.
            if (has_word && read_integer(words[i + 1], -MAX_GO_NUMBER, MAX_GO_NUMBER, &v) && v >= n->low)
                g.*(n->field) = std::max(v, 0LL);
            else
                uci_info("Invalid value for go " + w + (has_word ? ": " + words[i + 1] : ""));
            if (has_word) ++i;
        } else {
            uci_info("Unknown word in go: " + w);
        }
    }
    return g;
}

// The running "go", read and written by the input poll while the search runs.
struct RunningGo {
    bool pondering = false;        // "go ponder" that no ponderhit has made the real search yet
    bool stop = false;             // end the search: stop, quit, a limit reached, or the end of
                                   // input in a search that only stop could end
    bool quit = false;             // quit came during the search
    bool clock = false;            // the go gave the side to move's clock
    long long node_limit = -1;     // nodes
    long long time_limit_ms = -1;  // the search ends when it has run this long
    std::int64_t start_ms = 0;     // monotonic clock at the start of the search
    GoRequest request;
    long last_status_ms = 0;       // when the last plain status line went out
    Move line[PV_COLUMNS];         // principal variation of the last iteration reported
    int line_length = 0;
    int line_score = 0;            // its score
    long line_ms = 0;              // and when it was reported (ms into the search)
    const StrengthLevel* level = nullptr;  // a level's search outside think, its move still to choose
};
RunningGo running;

long elapsed_ms() { return now_ms() - running.start_ms; }

// Scores as UCI shows them: the mate distance, or centipawns.
std::string score_text(int score) {
    const int distance = mate_distance(score);
    return distance != 0 ? "mate " + std::to_string(distance) : "cp " + std::to_string(score);
}

// Whether an iteration's one best line repeats the last one reported, move
// for move and with the same score, within moments of it: what the table
// answers at once when a search starts where the last one looked ahead (a
// ponder search on the expected move) rather than anything new. Only a
// ponder search leaves such lines out: a search for the engine's own move
// reports every iteration, so its last line shows the depth reached. A line
// that holds for longer is reported again, so the depth shown keeps up.
constexpr long REPEAT_QUIET_MS = 100;

bool repeats_last_line(const ThinkingLine& t) {
    if (!running.pondering || t.multipv > 1 || running.line_length == 0 || t.line_length != running.line_length ||
        t.score != running.line_score || t.milliseconds - running.line_ms >= REPEAT_QUIET_MS)
        return false;
    for (int i = 0; i < t.line_length; ++i)
        if (pack_move(t.line[i]) != pack_move(running.line[i])) return false;
    return true;
}

}  // namespace

// The reporter of the search: one info line per iteration that counts (per
// root line with MultiPV), and the best line kept for the ponder move. An
// iteration that only repeats the last line at once is not reported again.
void uci_report_iteration(const ThinkingLine& t) {
    if (!t.iteration_done || t.line_length <= 0) return;
    if (repeats_last_line(t)) return;
    const long ms = std::max(t.milliseconds, 0L);
    const long long nps = static_cast<long long>(t.nodes) * 1000 / std::max(ms, 1L);
    const std::string line_number = t.multipv > 0 ? " multipv " + std::to_string(t.multipv) : "";
    std::string text = "info depth " + std::to_string(t.iteration) + " seldepth " +
                       std::to_string(std::max(t.selective_depth, t.line_length)) + line_number + " score " +
                       score_text(t.score) + " time " + std::to_string(ms) + " nodes " + std::to_string(t.nodes) +
                       " nps " + std::to_string(nps) + " hashfull " + std::to_string(hash_permille()) + " pv";
    char move[MOVE_TEXT_SIZE];
    for (int i = 0; i < t.line_length; ++i) {
        move_text(t.line[i], move);
        text += std::string(" ") + move;
    }
    uci_send(text);
    // The best line gives the ponder move and answers "go mate N" (a mate in
    // N moves or fewer).
    if (t.multipv > 1) return;
    running.line_length = std::min(t.line_length, PV_COLUMNS);
    running.line_score = t.score;
    running.line_ms = t.milliseconds;
    std::copy(t.line, t.line + running.line_length, running.line);
    const int distance = mate_distance(t.score);
    if (running.request.mate > 0 && distance > 0 && distance <= running.request.mate)
        ss.search_limits.max_iteration = t.iteration;
}

namespace {

// The clock of a go for the side to move, into the search's clock values.
void set_clock(const GoRequest& g) {
    const bool white = pos.side_to_move == WHITE;
    const long long own = white ? g.wtime : g.btime;
    const long long other = white ? g.btime : g.wtime;
    time_left = static_cast<double>(own) / 1000.0;
    opponent_time = other >= 0 ? static_cast<double>(other) / 1000.0 : time_left;
    time_increment = static_cast<double>(white ? g.winc : g.binc) / 1000.0;
    moves_to_go = static_cast<int>(std::min(g.movestogo, static_cast<long long>(MAX_MOVES_TO_GO)));
}

// ponderhit: the pondered move was played, and the search goes on as the
// engine's own. The time it has already spent pondering counts toward the
// move: movetime, or the allotment of the go's clock, is counted from the
// start of the go, so a move pondered long enough is played at once. On the
// clock no iteration starts late, as in a search on the clock.
void ponderhit() {
    if (!running.pondering) return;
    running.pondering = false;
    const GoRequest& g = running.request;
    if (g.movetime >= 0) {
        running.time_limit_ms = g.movetime;
    } else if (running.clock) {
        set_clock(g);
        const Allotment a = allot_move_time();
        running.time_limit_ms = static_cast<long long>(a.seconds * 1000.0);
        ss.search_limits.timed = true;
        ss.search_limits.seconds = a.seconds;
        ss.search_limits.limit_seconds = a.limit;
    }
}

// Takes the waiting lines: the commands that act during a search (isready,
// stop, ponderhit, quit) act at once, every other line is held back for the
// loop. "quit" stops the search and is held too: the loop ends the program.
// Waits for a line first when block is true.
void take_search_commands(bool block) {
    if (block) {
        InputLine first;
        peek_input_line(&first);
    }
    std::string line;
    while (!running.quit && uci_take_waiting_line(&line)) {
        const std::vector<std::string> words = uci_command_words(line);
        const std::string c = words.empty() ? "" : words[0];
        if (c == "isready") {
            uci_send("readyok");
        } else if (c == "stop") {
            running.stop = true;
        } else if (c == "ponderhit") {
            ponderhit();
        } else {
            if (c == "quit") running.stop = running.quit = true;
            uci_hold_line(line);
        }
    }
    // Without input nothing can end an infinite or pondering search any more;
    // a search with limits runs on, and the loop ends once it has answered.
    if (input_exhausted() && (running.request.infinite || running.pondering)) running.stop = true;
}

// What a GUI shows while a long iteration runs: after the first second, the
// root move being searched, and about once a second the node count, speed
// and table fill.
constexpr long STATUS_INTERVAL_MS = 1000;

void send_status() {
    const long ms = elapsed_ms();
    if (ms - running.last_status_ms < STATUS_INTERVAL_MS) return;
    running.last_status_ms = ms;
    const long long nodes = searched_nodes();
    const long long nps = nodes * 1000 / std::max(ms, 1L);
    uci_send("info nodes " + std::to_string(nodes) + " nps " + std::to_string(nps) + " hashfull " +
             std::to_string(hash_permille()) + " time " + std::to_string(ms));
}

}  // namespace

void uci_send_current_move(const Move& m, int number) {
    if (elapsed_ms() < STATUS_INTERVAL_MS) return;
    char text[MOVE_TEXT_SIZE];
    move_text(m, text);
    uci_send("info depth " + std::to_string(ss.iteration) + " currmove " + text + " currmovenumber " +
             std::to_string(number));
}

// The search's input poll: commands, then the go's node and time limits,
// which wait while pondering (a search on the clock keeps its allotment
// itself). Non-zero ends the running search.
unsigned uci_poll_during_search() {
    if (input_waiting() != 0) take_search_commands(false);
    send_status();
    if (!running.pondering) {
        const long ms = elapsed_ms();
        if (running.node_limit > 0 && searched_nodes() >= running.node_limit) running.stop = true;
        if (running.time_limit_ms >= 0 && ms >= running.time_limit_ms) running.stop = true;
    }
    return running.stop ? 1 : 0;
}

namespace {

// Searches for the go's move: on the clock, or untimed under the go's
// limits (depth, nodes, mate, movetime), or pondering or infinite until told.
Move search(const GoRequest& g) {
    SearchLimits limits;
    limits.stop_when_polled = true;
    limits.report_every_iteration = true;
    // stop and isready are answered at once, from the first iteration on and
    // within a fraction of a millisecond
    limits.first_polled_iteration = 1;
    limits.poll_interval_mask = FINE_POLL_INTERVAL_MASK;
    if (g.depth > 0) limits.max_iteration = static_cast<int>(std::min<long long>(g.depth, MAX_ITERATION));
    // A mate in N moves is found within 2N - 1 plies; a longer mate found on
    // the way does not end the search (uci_report_iteration ends it at one of N
    // moves or fewer).
    if (g.mate > 0) {
        limits.max_iteration = static_cast<int>(std::min<long long>(2 * g.mate - 1, MAX_ITERATION));
        limits.stop_at_mate = false;
    }
    // A strength level plays the game's moves only: an analysis, or a search
    // to a depth, node count or mate, is at full strength.
    limits.full_strength = g.infinite || g.depth > 0 || g.nodes > 0 || g.mate > 0 || g.searchmoves_given;
    running.node_limit = g.nodes;
    if (!g.ponder && g.movetime >= 0) running.time_limit_ms = g.movetime;
    start_engine_clocks();
    // The engine's clock rules the search unless it ponders, analyses or has
    // a fixed time; think resets the search counters itself (and plays at
    // the level when one is set).
    if (running.clock && !g.ponder && !g.infinite && g.movetime < 0) {
        set_clock(g);
        return think(limits);
    }
    reset_search_counters();
    // A level's search (a fixed move time, or pondering) keeps to the
    // level's limits; its move is chosen when the go answers. With a fixed
    // move time the level thinks for its share of it.
    const StrengthLevel* level = limits.full_strength ? nullptr : active_strength_level();
    running.level = level;
    if (level != nullptr) {
        apply_strength_limits(*level, &limits);
        if (running.time_limit_ms >= 0)
            running.time_limit_ms = static_cast<long long>(static_cast<double>(running.time_limit_ms) * level->time_share);
    }
    const Move m = run_search(limits, think_start_time);
    if (level != nullptr && !g.ponder && running.time_limit_ms >= 0)
        strength_pause(think_start_time, static_cast<double>(running.time_limit_ms) / 1000.0 * STRENGTH_PAUSE_SHARE);
    return m;
}

// "go searchmoves ...": the search keeps to the legal moves among them; the
// others are named and ignored, and with none legal every move is searched.
void choose_search_moves(const std::vector<std::string>& texts) {
    const std::vector<std::string> rejected = choose_root_moves(texts);
    for (const std::string& t : rejected) uci_info("searchmoves: " + t + " is no legal move here, ignored");
    if (rejected.size() == texts.size()) uci_info("searchmoves: no legal move given; every move is searched");
}

// The opponent's reply to best that the table holds, for the ponder move
// when the reported line ends at best (cut short by the table, or a stop
// before any line came): best played, the table's move of the position
// reached, if it is legal there, then best taken back. False when there is
// none.
bool table_reply(const Move& best, char* text) {
    play_game_move(best);
    bool found = false;
    int score = 0;
    std::uint32_t packed = 0;
    probe_hash(pos.hash_lock, pos.hash_key, -INFINITE_SCORE, INFINITE_SCORE, 0, &score, &packed);
    if (packed != 0 && game_result == RESULT_NONE) {
        Move moves[MAX_MOVES];
        const int count = legal_game_moves(moves);
        for (int i = 0; i < count && !found; ++i)
            if (pack_move(moves[i]) == packed) {
                move_text(moves[i], text);
                found = true;
            }
    }
    take_back_plies(1);
    return found;
}

// The ponder move for best: the second move of the last line reported when
// that line starts with best, otherwise the table's reply.
bool ponder_move(const Move& best, char* text) {
    if (running.line_length >= 2 && pack_move(running.line[0]) == pack_move(best)) {
        move_text(running.line[1], text);
        return true;
    }
    return table_reply(best, text);
}

}  // namespace

// Runs one "go" and answers it with exactly one bestmove line, with the
// expected reply as its ponder move when the line or the table knows it. An
// infinite or pondering search that ends by itself waits for stop or
// ponderhit.
void uci_go(const std::vector<std::string>& words) {
    const GoRequest g = parse_go(words);
    running = RunningGo{};
    running.request = g;
    running.pondering = g.ponder;
    running.start_ms = now_ms();
    running.clock = (pos.side_to_move == WHITE ? g.wtime : g.btime) >= 0;
    // The game's end is the GUI's to judge; the search starts without a result.
    game_result = RESULT_NONE;

    Move best{};
    // The book plays timed moves of a game from the start position, never
    // an analysis, a ponder search, a search to a fixed depth, node count or
    // mate, or one kept to chosen moves.
    const bool analysis =
        g.infinite || g.ponder || g.depth > 0 || g.nodes > 0 || g.mate > 0 || g.searchmoves_given;
    if (g.searchmoves_given) choose_search_moves(g.searchmoves);
    if (own_book && !analysis && book_ply < BOOK_PLIES) {
        best = choose_book_move();
        // Tournament runners expect every go to show at least one info line
        // beyond info strings before its bestmove: a book move is depth 0.
        if (best.from != 0) {
            uci_info("Book move");
            char text[MOVE_TEXT_SIZE];
            move_text(best, text);
            uci_send(std::string("info depth 0 pv ") + text);
        }
    }
    if (best.from == 0) best = search(g);
    while ((g.infinite || running.pondering) && !running.stop) take_search_commands(true);
    // A level's search outside think chooses its move as the go answers.
    if (running.level != nullptr && best.from != 0) best = choose_strength_move(*running.level, best);
    game_result = RESULT_NONE;
    clear_root_filter();

    // Without a legal move the search reports nothing; the info line still
    // comes, with the score of the game's end (mate 0 when mated).
    if (best.from == 0) uci_send(in_check() ? "info depth 0 score mate 0" : "info depth 0 score cp 0");
    char text[MOVE_TEXT_SIZE] = "0000";
    if (best.from != 0) move_text(best, text);
    std::string answer = std::string("bestmove ") + text;
    if (best.from != 0 && ponder_move(best, text)) answer += std::string(" ponder ") + text;
    uci_send(answer);
}
