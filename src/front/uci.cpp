// UCI front end: the engine under GUIs and tools that speak the Universal
// Chess Interface. Started with "-uci"; the console and the xboard protocol
// never meet anything here.
//
// The engine has one thread, so it reads commands in two places: the loop
// below, which blocks between searches, and the search's input poll, which
// answers "isready" and acts on "stop", "ponderhit" and "quit" at once and
// keeps every other line for the loop (in order) once the search is over.
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "front/build_config.h"
#include "front/front.h"
#include "hash/hash.h"
#include "search/search.h"

namespace {

const char* const ENGINE_NAME = "Brantock";
const char* const ENGINE_AUTHOR = "the Brantock authors";

// The table size is given in megabytes of 1000000 bytes, so that the default
// of 16 is exactly the start-up's budget; the upper end keeps the byte budget
// within the sizing rule's 32-bit range.
constexpr int HASH_MB_DEFAULT = 16;
constexpr int HASH_MB_MIN = 1;
constexpr int HASH_MB_MAX = 4000;
constexpr std::uint32_t BYTES_PER_MB = 1000000;
static_assert(HASH_MB_DEFAULT * BYTES_PER_MB == DEFAULT_HASH_BYTES);
static_assert(static_cast<std::uint64_t>(HASH_MB_MAX) * BYTES_PER_MB <= UINT32_MAX);

// A line longer than this is dropped whole (a cut "position" line would set up
// the wrong game); a game of several thousand moves still fits.
constexpr std::size_t MAX_LINE_BYTES = 1 << 20;
constexpr long long MAX_GO_NUMBER = 1000000000000000LL;  // beyond any clock or node count
constexpr long long MAX_MOVES_TO_GO = 1000;            // longer counts are cut to this

// ---- Output -----------------------------------------------------------------

// Writes one line (a line feed is added) in a single write: standard output is
// unbuffered, and a line must reach the GUI whole and at once.
void send(const std::string& line) {
    const std::string text = line + "\n";
    std::fwrite(text.data(), 1, text.size(), stdout);
}

void info_string(const std::string& text) { send("info string " + text); }

// ---- Input ------------------------------------------------------------------

// Lines from standard input, read straight from the descriptor (never through
// stdio) so that the search's poll can take whole lines without blocking: a
// line whose line feed has not come yet waits in `partial`.
struct LineReader {
    std::string partial;
    std::deque<std::string> lines;
    bool dropping = false;  // inside an overlong line, skipping to its end
    bool ended = false;     // end of input or a read error: nothing more will come

    // Splits bytes into lines; carriage returns (from CRLF senders) are dropped.
    void take(const char* bytes, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) {
            const char c = bytes[i];
            if (c == '\n') {
                if (dropping)
                    info_string("Line too long, ignored");
                else
                    lines.push_back(partial);
                partial.clear();
                dropping = false;
            } else if (c != '\r' && !dropping) {
                partial.push_back(c);
                if (partial.size() > MAX_LINE_BYTES) {
                    dropping = true;
                    partial.clear();
                }
            }
        }
    }

    // Reads what standard input holds; waits for at least one byte only when
    // block is true. At the end of input a last line without a line feed still
    // counts.
    void fill(bool block) {
        while (!ended) {
            pollfd p = {STDIN_FILENO, POLLIN, 0};
            const int ready = poll(&p, 1, block ? -1 : 0);
            if (ready == 0) return;
            if (ready < 0) {
                if (errno == EINTR) continue;
                ended = true;
                break;
            }
            char buffer[4096];
            const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                ended = true;
                break;
            }
            take(buffer, static_cast<std::size_t>(n));
            block = false;  // more may be waiting; take it without waiting
        }
        if (!partial.empty() && !dropping) lines.push_back(partial);
        partial.clear();
    }

    // The next whole line, waiting for one; false once input has ended and
    // every line has been taken.
    bool next(std::string* line) {
        while (lines.empty() && !ended) fill(true);
        if (lines.empty()) return false;
        *line = lines.front();
        lines.pop_front();
        return true;
    }
};

LineReader input;

std::vector<std::string> words_of(const std::string& line) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        std::size_t j = i;
        while (j < line.size() && !std::isspace(static_cast<unsigned char>(line[j]))) ++j;
        if (j > i) words.push_back(line.substr(i, j - i));
        i = j;
    }
    return words;
}

const char* const COMMANDS[] = {"uci",        "debug",    "isready", "setoption", "register", "ucinewgame",
                                "position",   "go",       "stop",    "ponderhit", "quit",
                                "eval"};

// The words of a line from its first command on: words before it are
// skipped, as the protocol asks of words an engine does not know.
std::vector<std::string> command_words(const std::string& line) {
    std::vector<std::string> words = words_of(line);
    const auto first = std::find_if(words.begin(), words.end(), [](const std::string& w) {
        return std::find_if(std::begin(COMMANDS), std::end(COMMANDS), [&](const char* c) { return w == c; }) !=
               std::end(COMMANDS);
    });
    words.erase(words.begin(), first);
    return words;
}

// The words from index from up to (not including) the first word equal to
// stop (or the end), joined by single blanks; *next is left at the stop word.
std::string join_until(const std::vector<std::string>& words, std::size_t from, const char* stop,
                       std::size_t* next) {
    std::string text;
    std::size_t i = from;
    for (; i < words.size() && words[i] != stop; ++i) text += (text.empty() ? "" : " ") + words[i];
    *next = i;
    return text;
}

bool equal_ignoring_case(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// A whole decimal number (an optional sign, then digits) within
// [low, high]; false for anything else, overflow included.
bool parse_number(const std::string& text, long long low, long long high, long long* value) {
    std::size_t i = text[0] == '-' || text[0] == '+' ? 1 : 0;
    if (i == text.size() || text.size() - i > 18) return false;
    for (std::size_t k = i; k < text.size(); ++k)
        if (!std::isdigit(static_cast<unsigned char>(text[k]))) return false;
    const long long v = std::strtoll(text.c_str(), nullptr, 10);
    if (v < low || v > high) return false;
    *value = v;
    return true;
}

// ---- Options ----------------------------------------------------------------

void print_identity_and_options() {
    send(std::string("id name ") + ENGINE_NAME + " " + BRANTOCK_VERSION);
    send(std::string("id author ") + ENGINE_AUTHOR);
    send("option name Hash type spin default " + std::to_string(HASH_MB_DEFAULT) + " min " +
         std::to_string(HASH_MB_MIN) + " max " + std::to_string(HASH_MB_MAX));
    send("option name Ponder type check default false");
    send("option name OwnBook type check default true");
    send("option name Clear Hash type button");
    send("option name MultiPV type spin default " + std::to_string(MULTIPV_DEFAULT) + " min 1 max " +
         std::to_string(MULTIPV_MAX));
    send("uciok");
}

bool parse_check(const std::string& value, bool* on) {
    if (equal_ignoring_case(value, "true")) {
        *on = true;
        return true;
    }
    if (equal_ignoring_case(value, "false")) {
        *on = false;
        return true;
    }
    return false;
}

// "setoption name NAME [value VALUE]": names and check values in any case. A
// name that is no option or a value the option cannot take changes nothing
// and is reported with an info string.
void set_option(const std::vector<std::string>& words) {
    std::size_t i = 1;
    if (i >= words.size() || words[i] != "name") {
        info_string("setoption needs: name <option> [value <value>]");
        return;
    }
    const std::string name = join_until(words, i + 1, "value", &i);
    const bool has_value = i < words.size();
    const std::string value = has_value ? join_until(words, i + 1, "", &i) : "";
    auto bad_value = [&](const std::string& expected) {
        info_string("Invalid value for " + name + ": '" + value + "' (" + expected + ")");
    };

    if (equal_ignoring_case(name, "Hash")) {
        long long mb = 0;
        if (!has_value || !parse_number(value, HASH_MB_MIN, HASH_MB_MAX, &mb)) {
            bad_value("a whole number of megabytes from " + std::to_string(HASH_MB_MIN) + " to " +
                      std::to_string(HASH_MB_MAX));
            return;
        }
        // The sizing rule prints its own line; under UCI it goes out as an info string.
        std::fputs("info string ", stdout);
        set_hash_size(static_cast<std::uint32_t>(mb) * BYTES_PER_MB);
    } else if (equal_ignoring_case(name, "Ponder") || equal_ignoring_case(name, "OwnBook")) {
        bool on = false;
        if (!has_value || !parse_check(value, &on)) {
            bad_value("true or false");
            return;
        }
        // Ponder is checked and otherwise ignored: the GUI sends "go ponder"
        // when it wants a ponder search, and nothing else depends on it.
        if (equal_ignoring_case(name, "OwnBook")) own_book = on;
    } else if (equal_ignoring_case(name, "MultiPV")) {
        long long lines = 0;
        if (!has_value || !parse_number(value, 1, MULTIPV_MAX, &lines)) {
            bad_value("a whole number from 1 to " + std::to_string(MULTIPV_MAX));
            return;
        }
        set_multipv(static_cast<long>(lines));
    } else if (equal_ignoring_case(name, "Clear Hash")) {
        if (has_value) {
            bad_value("a button takes no value");
            return;
        }
        clear_hash();
    } else {
        info_string("No such option: " + name);
    }
}

// ---- Positions ----------------------------------------------------------------

// What "position" asked for: the start position or a FEN, then moves.
struct PositionRequest {
    bool from_start = true;
    std::string fen;
    std::vector<std::string> moves;
};

// The last position that was set up whole; a rejected "position" line sets
// it up again, so the game is never left half changed.
PositionRequest current_position;

// Sets the game up from a request: the position, then every move played as a
// game move, so that the repetition history and the fifty-move count follow
// the moves. The book follows only games from the start position. Returns ""
// or what was wrong; on failure the position is half set up and the caller
// restores the previous one.
std::string set_up(const PositionRequest& r) {
    if (!load_fen(r.from_start ? START_FEN : r.fen.c_str())) return "Illegal position: " + r.fen;
    start_game_from_position(r.from_start);
    for (const std::string& m : r.moves)
        if (!looks_like_move(m) || play_text_move(m.c_str()) == 0) return "Illegal move: " + m;
    return "";
}

// "position startpos|fen FEN [moves M...]". The FEN's last fields may be
// missing. Anything wrong is reported and the previous position stays.
void set_position(const std::vector<std::string>& words) {
    PositionRequest r;
    std::size_t i = 1;
    if (i < words.size() && words[i] == "startpos") {
        ++i;
    } else if (i < words.size() && words[i] == "fen") {
        r.from_start = false;
        r.fen = join_until(words, i + 1, "moves", &i);
    } else {
        info_string("position needs: startpos | fen <fen>, then optionally moves <moves>");
        return;
    }
    if (i < words.size()) {
        if (words[i] != "moves") {
            info_string("Unexpected word in position: " + words[i]);
            return;
        }
        r.moves.assign(words.begin() + static_cast<long>(i) + 1, words.end());
    }
    const std::string error = set_up(r);
    if (error.empty()) {
        current_position = r;
        return;
    }
    info_string(error + "; the position is unchanged");
    set_up(current_position);
}

}  // namespace

namespace {

// ---- Searching --------------------------------------------------------------------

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
            if (has_word && parse_number(words[i + 1], -MAX_GO_NUMBER, MAX_GO_NUMBER, &v) && v >= n->low)
                g.*(n->field) = std::max(v, 0LL);
            else
                info_string("Invalid value for go " + w + (has_word ? ": " + words[i + 1] : ""));
            if (has_word) ++i;
        } else {
            info_string("Unknown word in go: " + w);
        }
    }
    return g;
}

}  // namespace

namespace {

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
    std::size_t examined = 0;      // input lines the poll has left for the loop
    GoRequest request;
    long last_status_ms = 0;       // when the last plain status line went out
    Move line[PV_COLUMNS];         // principal variation of the last iteration reported
    int line_length = 0;
};
RunningGo running;

long elapsed_ms() { return now_ms() - running.start_ms; }

// The distance in moves of a mate that a score announces, negative when the
// engine is the side mated, 0 when it announces none. A side mated at ply p
// scores p - MATE_SCORE and the root is ply 1, so the mate is
// MATE_SCORE - |score| - 1 plies away. Beyond the search's plies a large
// score is a table bound, not a mate distance.
int mate_distance(int score) {
    const int plies = MATE_SCORE - std::abs(score) - 1;
    if (std::abs(score) <= MATE_BOUND || plies < 0 || plies >= MAX_PLY) return 0;
    const int moves = (plies + 1) / 2;
    return score > 0 ? moves : -moves;
}

// Scores as UCI shows them: the mate distance, or centipawns.
std::string score_text(int score) {
    const int distance = mate_distance(score);
    return distance != 0 ? "mate " + std::to_string(distance) : "cp " + std::to_string(score);
}

// The reporter of the search: one info line per iteration that counts, and
// its line kept for the ponder move.
void report_iteration(const ThinkingLine& t) {
    if (!t.iteration_done || t.line_length <= 0) return;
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
    send(text);
    // The best line gives the ponder move and answers "go mate N" (a mate in
    // N moves or fewer).
    if (t.multipv > 1) return;
    running.line_length = std::min(t.line_length, PV_COLUMNS);
    std::copy(t.line, t.line + running.line_length, running.line);
    const int distance = mate_distance(t.score);
    if (running.request.mate > 0 && distance > 0 && distance <= running.request.mate)
        search_limits.max_iteration = t.iteration;
}

// The clock of a go for the side to move, into the search's clock values.
void set_clock(const GoRequest& g) {
    const bool white = side_to_move == WHITE;
    const long long own = white ? g.wtime : g.btime;
    const long long other = white ? g.btime : g.wtime;
    time_left = static_cast<double>(own) / 1000.0;
    opponent_time = other >= 0 ? static_cast<double>(other) / 1000.0 : time_left;
    time_increment = static_cast<double>(white ? g.winc : g.binc) / 1000.0;
    moves_to_go = static_cast<int>(std::min(g.movestogo, static_cast<long long>(MAX_MOVES_TO_GO)));
}

// ponderhit: the pondered move was played, and the search goes on as the
// engine's own, its time counted from now: movetime, or the allotment of the
// go's clock, ends it.
void ponderhit() {
    if (!running.pondering) return;
    running.pondering = false;
    const GoRequest& g = running.request;
    if (g.movetime >= 0) {
        running.time_limit_ms = elapsed_ms() + g.movetime;
    } else if (running.clock) {
        set_clock(g);
        running.time_limit_ms = elapsed_ms() + static_cast<long long>(allot_move_time().seconds * 1000.0);
    }
}

// Handles the commands that act during a search (isready, stop, ponderhit,
// quit) and leaves every other line, in order, for the loop. Waits for
// input first when block is true.
void take_search_commands(bool block) {
    input.fill(block);
    while (running.examined < input.lines.size()) {
        const std::vector<std::string> words = command_words(input.lines[running.examined]);
        const std::string c = words.empty() ? "" : words[0];
        if (c == "isready") {
            send("readyok");
        } else if (c == "stop") {
            running.stop = true;
        } else if (c == "ponderhit") {
            ponderhit();
        } else if (c == "quit") {
            running.stop = running.quit = true;
        } else {
            ++running.examined;
            continue;
        }
        input.lines.erase(input.lines.begin() + static_cast<long>(running.examined));
    }
    // Without input nothing can end an infinite or pondering search any more;
    // a search with limits runs on, and the loop ends once it has answered.
    if (input.ended && (running.request.infinite || running.pondering)) running.stop = true;
}

// What a GUI shows while a long iteration runs: after the first second, the
// root move being searched, and about once a second the node count, speed
// and table fill.
constexpr long STATUS_INTERVAL_MS = 1000;

void send_current_move(const Move& m, int number) {
    if (elapsed_ms() < STATUS_INTERVAL_MS) return;
    char text[MOVE_TEXT_SIZE];
    move_text(m, text);
    send("info depth " + std::to_string(iteration) + " currmove " + text + " currmovenumber " +
         std::to_string(number));
}

void send_status() {
    const long ms = elapsed_ms();
    if (ms - running.last_status_ms < STATUS_INTERVAL_MS) return;
    running.last_status_ms = ms;
    const long long nps = static_cast<long long>(node_count) * 1000 / std::max(ms, 1L);
    send("info nodes " + std::to_string(node_count) + " nps " + std::to_string(nps) + " hashfull " +
         std::to_string(hash_permille()) + " time " + std::to_string(ms));
}

// The search's input poll: commands, then the go's node and time limits,
// which wait while pondering (a search on the clock keeps its allotment
// itself). Non-zero ends the running search.
unsigned poll_during_search() {
    take_search_commands(false);
    send_status();
    if (!running.pondering) {
        const long ms = elapsed_ms();
        if (running.node_limit > 0 && node_count >= running.node_limit) running.stop = true;
        if (running.time_limit_ms >= 0 && ms >= running.time_limit_ms) running.stop = true;
    }
    return running.stop ? 1 : 0;
}

// Searches for the go's move: on the clock, or untimed under the go's
// limits (depth, nodes, mate, movetime), or pondering or infinite until told.
Move search(const GoRequest& g) {
    SearchLimits limits;
    limits.stop_when_polled = true;
    limits.report_every_iteration = true;
    limits.first_polled_iteration = 1;  // stop and isready are answered at once
    if (g.depth > 0) limits.max_iteration = static_cast<int>(std::min<long long>(g.depth, MAX_ITERATION));
    // A mate in N moves is found within 2N - 1 plies; a longer mate found on
    // the way does not end the search (report_iteration ends it at one of N
    // moves or fewer).
    if (g.mate > 0) {
        limits.max_iteration = static_cast<int>(std::min<long long>(2 * g.mate - 1, MAX_ITERATION));
        limits.stop_at_mate = false;
    }
    running.node_limit = g.nodes;
    if (!g.ponder && g.movetime >= 0) running.time_limit_ms = g.movetime;
    ply = 0;
    think_start_time = now_ms();
    // The engine's clock rules the search unless it ponders, analyses or has
    // a fixed time; think resets the search counters itself.
    if (running.clock && !g.ponder && !g.infinite && g.movetime < 0) {
        set_clock(g);
        return think(limits);
    }
    reset_search_counters();
    return run_search(limits, think_start_time);
}

// "go searchmoves ...": the search keeps to the legal moves among them; the
// others are named and ignored, and with none legal every move is searched.
void choose_search_moves(const std::vector<std::string>& texts) {
    const std::vector<std::string> rejected = choose_root_moves(texts);
    for (const std::string& t : rejected) info_string("searchmoves: " + t + " is no legal move here, ignored");
    if (rejected.size() == texts.size()) info_string("searchmoves: no legal move given; every move is searched");
}

// Runs one "go" and answers it with exactly one bestmove line, with the
// expected reply as its ponder move when the line is known. An infinite or
// pondering search that ends by itself waits for stop or ponderhit.
void go(const GoRequest& g) {
    running = RunningGo{};
    running.request = g;
    running.pondering = g.ponder;
    running.start_ms = now_ms();
    running.clock = (side_to_move == WHITE ? g.wtime : g.btime) >= 0;
    // The game's end is the GUI's to judge; the search starts without a result.
    game_result = RESULT_NONE;

    Move best{};
    // The book plays timed moves of a game from the start position, never
    // an analysis, a ponder search or a search to a fixed depth, node count or mate.
    const bool analysis =
        g.infinite || g.ponder || g.depth > 0 || g.nodes > 0 || g.mate > 0 || g.searchmoves_given;
    if (g.searchmoves_given) choose_search_moves(g.searchmoves);
    if (own_book && !analysis && book_ply < BOOK_PLIES) {
        best = choose_book_move();
        if (best.from != 0) info_string("Book move");
    }
    if (best.from == 0) best = search(g);
    while ((g.infinite || running.pondering) && !running.stop) take_search_commands(true);
    game_result = RESULT_NONE;
    clear_root_filter();

    char text[MOVE_TEXT_SIZE] = "0000";
    if (best.from != 0) move_text(best, text);
    std::string answer = std::string("bestmove ") + text;
    if (best.from != 0 && running.line_length >= 2 && pack_move(running.line[0]) == pack_move(best)) {
        move_text(running.line[1], text);
        answer += std::string(" ponder ") + text;
    }
    send(answer);
    running.examined = 0;
    if (running.quit) std::exit(0);
}

// ---- The loop -----------------------------------------------------------------

}  // namespace

// One command line outside a search. Returns 0 for "quit", 1 otherwise.
int uci_handle_line(const char* line) {
    const std::vector<std::string> words = command_words(line);
    if (words.empty()) {
        if (words_of(line).size() > 0) info_string(std::string("Unknown command: ") + line);
        return 1;
    }
    const std::string& c = words[0];
    if (c == "uci") {
        print_identity_and_options();
    } else if (c == "isready") {
        send("readyok");
    } else if (c == "setoption") {
        set_option(words);
    } else if (c == "ucinewgame") {
        new_game();
        current_position = PositionRequest{};
    } else if (c == "position") {
        set_position(words);
    } else if (c == "go") {
        go(parse_go(words));
    } else if (c == "eval") {
        // An extension GUIs ignore: the position's evaluation by term.
        for (const std::string& text : eval_trace_lines(trace_root_evaluation())) send(text);
    } else if (c == "quit") {
        return 0;
    }
    // "debug" and "register" need nothing; "stop" and "ponderhit" mean
    // something only while a search runs.
    return 1;
}

// The UCI front end: protocol mode (blanks kept, no screen clearing), a new
// game, unbuffered output, then one command after another until "quit" or
// the end of input, which end the process with status 0.
void uci_loop() {
    xboard_mode = 1;
    // What the search reads from this front end: iterations reported as info
    // lines, commands taken while it runs, and the opponent's clock counted.
    thinking_reporter = report_iteration;
    input_poll = poll_during_search;
    root_move_reporter = send_current_move;
    use_opponent_clock = 1;
    new_game();
    std::fflush(stdout);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::signal(SIGINT, SIG_IGN);
    std::string line;
    while (input.next(&line))
        if (uci_handle_line(line.c_str()) == 0) break;
    std::exit(0);
}
