// UCI's "go": its limits, the search it runs, and the bestmove line that
// answers it.
#include <algorithm>
#include <climits>
#include <iterator>
#include <string>
#include <vector>

#include "front/uci.h"
#include "hash/hash.h"
#include "search/strength.h"

RunningGo running_go;

namespace {

constexpr long long MAX_GO_NUMBER = 1000000000000000LL;  // beyond any clock or node count
constexpr long long MAX_MOVES_TO_GO = 1000;            // longer counts are cut to this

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

// Searches for the go's move: on the clock, or untimed under the go's
// limits (depth, nodes, mate, movetime), or pondering or infinite until told.
Move search(const GoRequest& g) {
    SearchLimits limits;
    limits.stop_when_polled = true;
    limits.report_every_iteration = true;
    limits.report_held_after_stop = true;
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
    // The node count and the move time count from the start of the go; a
    // ponder search holds them back until ponderhit.
    limits.pondering = g.ponder;
    if (g.nodes > 0) limits.node_limit = g.nodes;
    if (g.movetime >= 0) limits.deadline_ms = running_go.start_ms + g.movetime;
    start_engine_clocks();
    // The engine's clock rules the search unless it ponders, analyses or has
    // a fixed time; think resets the search counters itself (and plays at
    // the level when one is set).
    if (running_go.clock && !g.ponder && !g.infinite && g.movetime < 0) {
        set_clock(g);
        return think(limits);
    }
    reset_search_counters();
    // A level's search (a fixed move time, or pondering) keeps to the
    // level's limits; its move is chosen when the go answers. With a fixed
    // move time the level thinks for its share of it.
    const StrengthLevel* level = limits.full_strength ? nullptr : active_strength_level();
    running_go.level = level;
    const bool timed_level = level != nullptr && !g.ponder && g.movetime >= 0;
    long long level_ms = 0;
    if (level != nullptr) {
        apply_strength_limits(*level, &limits);
        if (timed_level) {
            level_ms = static_cast<long long>(static_cast<double>(g.movetime) * level->time_share);
            limits.deadline_ms = running_go.start_ms + level_ms;
        }
    }
    const Move m = run_search(limits, think_start_time);
    if (timed_level) strength_pause(think_start_time, static_cast<double>(level_ms) / 1000.0 * STRENGTH_PAUSE_SHARE);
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
    if (running_go.line_length >= 2 && pack_move(running_go.line[0]) == pack_move(best)) {
        move_text(running_go.line[1], text);
        return true;
    }
    return table_reply(best, text);
}

}  // namespace

Move uci_go_search(const std::vector<std::string>& words) {
    const GoRequest g = parse_go(words);
    running_go = RunningGo{};
    running_go.request = g;
    running_go.start_ms = now_ms();
    running_go.clock = (pos.side_to_move == WHITE ? g.wtime : g.btime) >= 0;
    // The game's end is the GUI's to judge; the search starts without a result.
    game_result = RESULT_NONE;

    Move best{};
    // The book plays the moves of a game on the clock (or of a go without
    // limits) from the start position; an analysis, a ponder search, a search
    // to a fixed depth, node count, mate or move time, or one kept to chosen
    // moves, searches.
    const bool analysis = g.infinite || g.ponder || g.depth > 0 || g.nodes > 0 || g.mate > 0 ||
                          g.movetime >= 0 || g.searchmoves_given;
    if (g.searchmoves_given) choose_search_moves(g.searchmoves);
    if (own_book && !analysis && book_ply < BOOK_PLIES) {
        const Move book = choose_book_move();
        if (book.from != 0) {
            uci_info("Book move");
            // Its info line gives a depth, a score and the ponder move, as
            // tournament runners and analysers expect of every line.
            best = search_book_move(book);
        }
    }
    if (best.from == 0) best = search(g);
    return best;
}

bool uci_go_waits() {
    const GoRequest& g = running_go.request;
    return (g.infinite || (g.ponder && search_pondering())) && !stop_requested();
}

void uci_ponderhit() {
    if (!search_pondering()) return;
    const GoRequest& g = running_go.request;
    if (g.movetime < 0 && running_go.clock) {
        set_clock(g);
        const Allotment a = allot_move_time();
        limit_search_time(a.seconds, a.limit, running_go.start_ms + static_cast<long long>(a.seconds * 1000.0));
    }
    ponderhit_search();
}

void uci_answer_go(Move best) {
    // A level's search outside think chooses its move as the go answers.
    if (running_go.level != nullptr && best.from != 0) best = choose_strength_move(*running_go.level, best);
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
