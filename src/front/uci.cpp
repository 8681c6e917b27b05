// UCI front end: the engine under GUIs and tools that speak the Universal
// Chess Interface. Started with "-uci"; the console and the xboard protocol
// never meet anything here. This file holds the command table, positions
// and the loop; uci.h tells how the parts share the work.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "eval/eval.h"
#include "front/uci.h"

namespace {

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
        uci_info("position needs: startpos | fen <fen>, then optionally moves <moves>");
        return;
    }
    if (i < words.size()) {
        if (words[i] != "moves") {
            uci_info("Unexpected word in position: " + words[i]);
            return;
        }
        r.moves.assign(words.begin() + static_cast<long>(i) + 1, words.end());
    }
    const std::string error = set_up(r);
    if (error.empty()) {
        current_position = r;
        return;
    }
    uci_info(error + "; the position is unchanged");
    set_up(current_position);
}

void command_uci(CommandLine&) { uci_identify(); }
void command_isready(CommandLine&) { uci_send("readyok"); }
void command_setoption(CommandLine& c) { uci_set_option(c.words); }
void command_ucinewgame(CommandLine&) {
    new_game();
    current_position = PositionRequest{};
}
void command_position(CommandLine& c) { set_position(c.words); }
// "go": the search, then, for an infinite or pondering search that ends by
// itself, the wait for stop or ponderhit, then exactly one bestmove line.
void command_go(CommandLine& c) {
    const Move best = uci_go_search(c.words);
    while (uci_go_waits()) uci_take_search_commands(true);
    uci_answer_go(best);
}
void command_quit(CommandLine& c) { c.done = true; }
// While a search runs: stop ends it, ponderhit makes a ponder search the
// engine's own, and quit ends the search and waits to end the program.
void command_stop_search(CommandLine&) { request_stop(); }
void command_ponderhit(CommandLine&) { uci_ponderhit(); }
void command_quit_search(CommandLine& c) {
    request_stop();
    running_go.quit = true;
    uci_hold_line(c.text);
}
// An extension GUIs ignore: the position's evaluation by term.
void command_eval(CommandLine&) {
    for (const std::string& text : eval_trace_lines(trace_root_evaluation())) uci_send(text);
}
// "debug" and "register" need nothing; "stop" and "ponderhit" mean something
// only while a search runs.
void command_nothing(CommandLine&) {}

// The commands, each known by the line's first command word (see
// uci_command_words): what it does between searches and, for the few a
// search takes at once, while one runs. Every other line that comes during
// a search waits, in order, until the search is over.
constexpr Command UCI_COMMANDS[] = {
    {"uci", Match::first_word, command_uci},
    {"debug", Match::first_word, command_nothing},
    {"isready", Match::first_word, command_isready, command_isready},
    {"setoption", Match::first_word, command_setoption},
    {"register", Match::first_word, command_nothing},
    {"ucinewgame", Match::first_word, command_ucinewgame},
    {"position", Match::first_word, command_position},
    {"go", Match::first_word, command_go},
    {"stop", Match::first_word, command_nothing, command_stop_search},
    {"ponderhit", Match::first_word, command_nothing, command_ponderhit},
    {"quit", Match::first_word, command_quit, command_quit_search},
    {"eval", Match::first_word, command_eval},
};

// The search's input poll: the commands that came, then the status line.
void poll_during_search() {
    if (input_waiting() != 0) uci_take_search_commands(false);
    uci_send_status();
}

}  // namespace

void uci_take_search_commands(bool block) {
    if (block) {
        InputLine first;
        peek_input_line(&first);
    }
    std::string line;
    while (!running_go.quit && uci_take_waiting_line(&line)) {
        CommandLine c{line, uci_command_words(line), false};
        const Command* command = c.words.empty() ? nullptr : find_command(UCI_COMMANDS, c.words[0]);
        if (command != nullptr && command->while_searching != nullptr)
            command->while_searching(c);
        else
            uci_hold_line(line);
    }
    // Without input nothing can end an infinite or pondering search any more;
    // a search with limits runs on, and the loop ends once it has answered.
    if (input_exhausted() && (running_go.request.infinite || search_pondering())) request_stop();
}

int uci_handle_line(const char* line) {
    CommandLine c{line, uci_command_words(line), false};
    if (c.words.empty()) {
        if (!split_words(line).empty()) uci_info(std::string("Unknown command: ") + line);
        return 1;
    }
    const Command* command = find_command(UCI_COMMANDS, c.words[0]);
    if (command != nullptr) command->run(c);
    return c.done ? 0 : 1;
}

// The UCI front end: a new game, unbuffered output, then one command after
// another until "quit" or the end of input, which end the process with
// status 0.
void uci_loop() {
    // What the search reads from this front end: iterations reported as info
    // lines, commands taken while it runs, and the opponent's clock counted.
    thinking_reporter = uci_report_iteration;
    input_poll = poll_during_search;
    root_move_reporter = uci_send_current_move;
    use_opponent_clock = 1;
    new_game();
    std::fflush(stdout);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::signal(SIGINT, SIG_IGN);
    std::string line;
    while (uci_next_line(&line))
        if (uci_handle_line(line.c_str()) == 0) break;
    std::exit(0);
}
