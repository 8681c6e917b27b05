// xboard protocol (version 1): the engine under a graphical chess interface.
// The version-2 commands live in xboard2.cpp.
#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "front/front.h"
#include "search/strength.h"

namespace {

const char* const WHITE_MATES = "1-0 {White Mates}\n";
const char* const BLACK_MATES = "0-1 {Black Mates}\n";
const char* const DRAW = "1/2-1/2 {Draw}\n";
const char* const FIFTY_MOVE_DRAW = "1/2-1/2 {50 Move Rule}\n";
constexpr int CLOCK_VALUE_AT = 5;  // "time N" and "otim N": the number's position

// The result line for a decided game (game_result non-zero), by fifty_count
// for draws.
const char* result_line() {
    if (game_result == RESULT_BLACK_WINS) return BLACK_MATES;
    if (game_result == RESULT_WHITE_WINS) return WHITE_MATES;
    return pos.fifty_count >= FIFTY_MOVE_PLIES ? FIFTY_MOVE_DRAW : DRAW;
}

// "white" / "black": side gets the move. When that takes the move from the
// other side, an en-passant chance left by a double step goes: it belonged
// to the opponent of the side that stepped, and the side now to move would
// otherwise "capture" onto the square behind its own pawn.
void give_move_to(int side) {
    if (pos.side_to_move != side) pos.ep_square[0] = 0;
    pos.side_to_move = side;
}

// A score as protocol 2 shows it: a mate in N moves is 100000 + N, being
// mated in N moves -100000 - N, which xboard shows as mates; other scores
// are centipawns.
constexpr int XBOARD_MATE_SCORE = 100000;
int xboard2_score(int score) {
    const int distance = mate_distance(score);
    if (distance > 0) return XBOARD_MATE_SCORE + distance;
    if (distance < 0) return -XBOARD_MATE_SCORE + distance;
    return score;
}

// The thinking line: protocol 1 counts whole seconds; after "protover 2"
// the time is given in real hundredths, and every score is the engine's: a
// ponder search has the opponent to move, so its scores turn round (its line
// still starts with the opponent's expected move, as the GUI expects of a
// ponder line when no hint was sent).
void xboard_thinking_line(const ThinkingLine& t) {
    if (protocol_version < 2) {
        print_thinking_line(t);
        return;
    }
    ThinkingLine own = t;
    own.score = xboard2_score(pondering != 0 ? -t.score : t.score);
    print_thinking_line_centiseconds(own);
}

void reply_not_now(const CommandLine& c) { std::printf("Error (command not legal now): %s\n", c.text.c_str()); }

void command_nothing(CommandLine&) {}
void command_hard(CommandLine&) { ponder_enabled = 1; }
void command_easy(CommandLine&) { ponder_enabled = 0; }
// The GUI's "post" or "nopost" holds across games (new_game turns posting
// on, as the console wants it).
void command_new(CommandLine&) {
    const int post = post_enabled;
    new_game();
    post_enabled = post;
    engine_side = BLACK;
    force_mode = 0;
    waiting_for_turn = 0;
    engine_has_moved = 0;
}
void command_white(CommandLine&) {
    give_move_to(WHITE);
    engine_side = BLACK;
}
void command_black(CommandLine&) {
    give_move_to(BLACK);
    engine_side = WHITE;
}
void command_force(CommandLine&) { force_mode = 1; }
void command_go(CommandLine&) {
    engine_side = pos.side_to_move;
    force_mode = 0;
    waiting_for_turn = 0;
}
// "undo" takes back the last move (the GUI has put the engine in force mode
// first); "remove" takes back the last two, the user's and the engine's, and
// the engine goes on playing the same side. Version-1 GUIs send them too.
void command_undo(CommandLine& c) {
    if (take_back_plies(1) == 0) reply_not_now(c);
}
void command_remove(CommandLine& c) {
    if (take_back_plies(2) == 0) reply_not_now(c);
}
void command_time(CommandLine& c) { read_clock(c.text.c_str(), CLOCK_VALUE_AT, &time_left); }
void command_otim(CommandLine& c) { read_clock(c.text.c_str(), CLOCK_VALUE_AT, &opponent_time); }
void command_level(CommandLine& c) {
    period_time = read_time_control(c.text.c_str());
    period_moves = moves_to_go;
    time_left = period_time;
    opponent_time = period_time;
}
void command_post(CommandLine&) { post_enabled = 1; }
void command_nopost(CommandLine&) { post_enabled = 0; }
void command_quit(CommandLine& c) { c.done = true; }

// Protocol 1's commands. "time", "otim" and "level" are known by their first
// letters, as version-1 GUIs have always been served. "?" stops a search by
// arriving, which has already happened when the line is read.
constexpr Command XBOARD_COMMANDS[] = {
    {"xboard", Match::whole_line, command_nothing}, {"random", Match::whole_line, command_nothing},
    {"hard", Match::whole_line, command_hard},       {"easy", Match::whole_line, command_easy},
    {"?", Match::whole_line, command_nothing},       {"new", Match::whole_line, command_new},
    {"white", Match::whole_line, command_white},     {"black", Match::whole_line, command_black},
    {"force", Match::whole_line, command_force},     {"go", Match::whole_line, command_go},
    {"time", Match::line_start, command_time},       {"otim", Match::line_start, command_otim},
    {"level", Match::line_start, command_level},     {"post", Match::whole_line, command_post},
    {"nopost", Match::whole_line, command_nopost},   {"quit", Match::whole_line, command_quit},
    {"undo", Match::whole_line, command_undo},       {"remove", Match::whole_line, command_remove},
    // The game is over: the engine takes no further part in it (as protocol
    // 2 says; protocol 1 GUIs follow it with "force" anyway).
    {"result", Match::first_word, command_force},
};

// The lines that end the game or take the engine off the move in every
// protocol version. The game's end comes as "result" (or "new" or "force")
// right behind the opponent's last move, often read with it, so such a line
// counts whenever it came; "quit" counts only when it came during the search
// (a move shown before the end harms nothing, and a script that sends quit
// with its last move still gets the reply).
constexpr Command LEAVING_THE_GAME[] = {
    {"result", Match::first_word, command_nothing},
    {"new", Match::whole_line, command_nothing},
    {"force", Match::whole_line, command_nothing},
};
constexpr Command QUIT = {"quit", Match::whole_line, command_quit};

// Whether a line that leaves the game waits (quit: one numbered above
// last_before, the last line read before the search began). The engine's
// move, found for the game as it was, must then be neither played nor shown.
bool game_left_meanwhile(std::uint64_t last_before) {
    for (const InputLine& line : waiting_input_lines()) {
        const char* text = line.text.c_str();
        if (find_command(LEAVING_THE_GAME, text) != nullptr || xboard2_leaves_game(text)) return true;
        if (line.number > last_before && find_command({&QUIT, 1}, text) != nullptr) return true;
    }
    return false;
}

}  // namespace

void xboard_engine_turn() {
    // The period's count follows the game, moves received in force mode
    // included, as the GUI's does.
    count_period_moves();
    // Search (or the book).
    const std::uint64_t last_before = input_lines_received();
    const Move m = timed_engine_move();
    // The game ended or the engine was taken off the move while it thought
    // (the GUI's "result", "force", "new", ...): a move sent now would land
    // in the next game. The waiting line runs next, as usual; this move and
    // its time never happened.
    if (game_left_meanwhile(last_before)) return;
    // One move less in the period; at its end a new period begins.
    moves_to_go -= 1;
    if (moves_to_go == 0) {
        time_left += period_time;
        moves_to_go = static_cast<int>(period_moves);
    }
    // Measured time and the increment.
    charge_move_time();

    // Reply by the result the search left.
    char text[MOVE_TEXT_SIZE];
    move_text(m, text);
    const bool lost = (engine_side == WHITE && game_result == RESULT_BLACK_WINS) ||
                      (engine_side == BLACK && game_result == RESULT_WHITE_WINS);
    if (lost) {
        std::printf("%s", result_line());
    } else if (game_result == RESULT_NONE) {
        // An empty move cannot come with a running game; it is never played.
        if (m.from == 0) return;
        play_game_move(m);
        engine_has_moved = 1;
        std::printf("move %s\n", text);
    } else {
        // A mating move or a drawn game: the move is shown but not played. When
        // the engine has no move at all (stalemate) only the result is sent,
        // since there is no move text to give.
        if (m.from != 0) std::printf("move %s\n", text);
        std::printf("%s", result_line());
        // Protocol 2 can take moves back, so the game must hold every move
        // the GUI has seen: the shown move is played too (the result stays).
        if (m.from != 0 && protocol_version >= 2) {
            const int result = game_result;
            play_game_move(m);
            game_result = result;
        }
    }
}

namespace {

// Letter, digit, letter, digit: a move (the tests stop at the line's end).
bool looks_like_move(const char* line) {
    const auto* u = reinterpret_cast<const unsigned char*>(line);
    return std::isalpha(u[0]) && std::isdigit(u[1]) && std::isalpha(u[2]) && std::isdigit(u[3]);
}

}  // namespace

bool xboard_analysis_goes_on(const char* line) {
    if (line[0] == '\0' || std::strcmp(line, ".") == 0) return true;
    return !looks_like_move(line) && find_command(XBOARD_COMMANDS, line) == nullptr && !xboard2_knows(line);
}

int xboard_handle_line(const char* line) {
    // "protover" and, once it asked for protocol 2, that version's commands.
    if (xboard2_handle_line(line) != 0) return 1;
    if (looks_like_move(line)) {
        if (play_text_move(line) == 0)
            std::printf("Illegal move: %s\n", line);
        else
            waiting_for_turn = 0;
        return 1;
    }
    const Command* command = find_command(XBOARD_COMMANDS, line);
    if (command == nullptr) {
        xboard2_unknown_line(line);
        return 1;
    }
    CommandLine c{line, {}, false};
    command->run(c);
    return c.done ? 0 : 1;
}

bool xboard_may_ponder() {
    return force_mode == 0 && waiting_for_turn == 0 && engine_has_moved != 0 && game_result == RESULT_NONE &&
           pos.side_to_move != engine_side && !strength_limited;
}

namespace {

// Thinks on the opponent's time until a line arrives; the thinking lines
// know it is a ponder search.
void ponder_on_opponent_time() {
    pondering = 1;
    ponder();
    pondering = 0;
}

}  // namespace

void xboard_connect_search() {
    thinking_reporter = xboard_thinking_line;
    input_poll = stop_on_waiting_input;
    use_opponent_clock = 1;
}

// The protocol front end: sets up the process for a GUI, then alternates the
// engine's turns, pondering and input lines. Ends the process with status 0 on
// "quit" or at the end of standard input.
void xboard_loop() {
    char line[LINE_BUFFER];
    // The search connected to this front end, and a new game.
    xboard_connect_search();
    new_game();
    // Unbuffered output: replies must reach the GUI at once. (Input comes
    // from the input thread, which reads the descriptor itself.)
    std::fflush(stdout);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::signal(SIGINT, SIG_IGN);
    // Thinking lines printed while pondering count from the engine's last own
    // search; before its first one they would count from 1970, so the clock
    // starts with the protocol.
    think_start_time = now_ms();
    // The engine plays Black and is not forced; an empty line greets the GUI.
    force_mode = 0;
    engine_side = BLACK;
    std::printf("\n");
    // The analysis of the position ran to its end: only a line that changes
    // something (the position, its limits, the mode) starts it again.
    bool analysis_ended = false;
    for (;;) {
        // The engine moves when it is its side's turn and it is not forced
        // (nor analysing, which never moves).
        if (engine_side == pos.side_to_move && force_mode == 0 && analysing == 0 && waiting_for_turn == 0)
            xboard_engine_turn();
        // Once input has ended nothing more can arrive: stop instead of pondering
        // or reading on.
        if (input_ended()) std::exit(0);
        // Analyse the game position, or think on the opponent's time, until
        // a line arrives.
        if (analysing != 0) {
            if (!analysis_ended) analysis_ended = xboard2_analyse(xboard_analysis_goes_on);
        } else if (ponder_enabled == 1 && xboard_may_ponder()) {
            ponder_on_opponent_time();
        }
        // One line: a move or a command.
        get_line(line, LINE_LIMIT, Blanks::keep);
        if (!xboard_analysis_goes_on(line)) analysis_ended = false;
        if (xboard_handle_line(line) == 0) std::exit(0);
    }
}
