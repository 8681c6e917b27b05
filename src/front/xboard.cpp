// xboard protocol (version 1): the engine under a graphical chess interface.
// The version-2 extensions live in xboard2.cpp.
#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "front/front.h"
#include "search/search.h"

static const char* const WHITE_MATES = "1-0 {White Mates}\n";
static const char* const BLACK_MATES = "0-1 {Black Mates}\n";
static const char* const DRAW = "1/2-1/2 {Draw}\n";
static const char* const FIFTY_MOVE_DRAW = "1/2-1/2 {50 Move Rule}\n";

// Reads a clock value in centiseconds from position 5 of a "time"/"otim" line
// into *seconds. A line without a readable number changes nothing: the value
// would otherwise come from beyond the line, and dividing an unread value
// again would shrink a sane clock a hundredfold.
static void read_clock(const char* line, double* seconds) {
    double centiseconds = 0.0;
    if (std::sscanf(line_tail(line, 5), "%lf", &centiseconds) == 1) *seconds = centiseconds / 100.0;
}

// The result line for a decided game (game_result non-zero), by fifty_count
// for draws.
static const char* result_line() {
    if (game_result == RESULT_BLACK_WINS) return BLACK_MATES;
    if (game_result == RESULT_WHITE_WINS) return WHITE_MATES;
    return fifty_count >= FIFTY_MOVE_PLIES ? FIFTY_MOVE_DRAW : DRAW;
}

// The engine's turn: search, count the move against the period and the clock,
// then reply with the move, the result, or both. Writes the clock globals,
// the statistics, and (when the game goes on) the position and side_to_move.
void xboard_engine_turn() {
    // Search (or the book).
    const Move m = timed_engine_move();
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
        // An empty move cannot come with a running game; it is never applied.
        if (m.from == 0) return;
        apply_game_move(m);
        side_to_move = 1 - side_to_move;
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
            apply_game_move(m);
            side_to_move = 1 - side_to_move;
            game_result = result;
        }
    }
}

// Reads a "level MOVES BASE INCREMENT" line (numbers from the seventh
// character on) into moves_to_go, base_minutes, base_extra_seconds and
// time_increment, and returns the base in seconds. BASE is whole minutes
// ("5") or minutes and seconds ("0:30"); the increment may have a fraction.
// Reading stops at the first number that cannot be read, and the variables
// of the numbers not read keep their values. Shared by both front ends.
double read_level(const char* line) {
    const char* p = line_tail(line, 6);
    int used = 0;
    long moves = 0;
    if (std::sscanf(p, "%ld%n", &moves, &used) == 1) {
        moves_to_go = static_cast<int>(moves);
        p += used;
        long minutes = 0;
        if (std::sscanf(p, "%ld%n", &minutes, &used) == 1) {
            base_minutes = minutes;
            base_extra_seconds = 0;
            p += used;
            long seconds = 0;
            bool base_read = true;
            if (*p == ':') {
                // Seconds follow the colon directly: no blank, no sign.
                base_read = std::isdigit(static_cast<unsigned char>(p[1])) &&
                            std::sscanf(p + 1, "%ld%n", &seconds, &used) == 1;
                if (base_read) {
                    base_extra_seconds = seconds;
                    p += 1 + used;
                }
            }
            double increment = 0.0;
            if (base_read && std::sscanf(p, "%lf", &increment) == 1) time_increment = increment;
        }
    }
    return static_cast<double>(base_minutes) * 60.0 + static_cast<double>(base_extra_seconds);
}

// "white" / "black": side gets the move. When that takes the move from the
// other side, an en-passant chance left by a double step goes: it belonged
// to the opponent of the side that stepped, and the side now to move would
// otherwise "capture" onto the square behind its own pawn.
static void give_move_to(int side) {
    if (side_to_move != side) ep_square[0] = 0;
    side_to_move = side;
}

// Handles one protocol line: a move of the opponent (or of either side in
// force mode) or a command. Returns 0 for "quit", 1 otherwise. Writes the
// game, the clock globals, engine_side, force_mode, ponder_enabled,
// post_enabled. Unknown lines are ignored without a reply (in protocol 1).
int xboard_handle_line(char* line) {
    // "protover" and, once it asked for protocol 2, that version's commands.
    if (xboard2_handle_line(line) != 0) return 1;
    const auto* u = reinterpret_cast<const unsigned char*>(line);
    // Letter, digit, letter, digit: a move (the tests stop at the line's end).
    const bool move_line = std::isalpha(u[0]) && std::isdigit(u[1]) && std::isalpha(u[2]) && std::isdigit(u[3]);
    if (move_line) {
        if (play_text_move(line) == 0) std::printf("Illegal move: %s\n", line);
    }

    // Commands; a move line matches none of them.
    if (std::strcmp(line, "xboard") == 0 || std::strcmp(line, "random") == 0) return 1;
    if (std::strcmp(line, "hard") == 0) {
        ponder_enabled = 1;
    } else if (std::strcmp(line, "easy") == 0) {
        ponder_enabled = 0;
    } else if (std::strcmp(line, "?") == 0) {
        // Its arrival has already stopped the search; nothing else to do.
    } else if (std::strcmp(line, "new") == 0) {
        new_game();
        engine_side = BLACK;
        force_mode = 0;
    } else if (std::strcmp(line, "white") == 0) {
        give_move_to(WHITE);
        engine_side = BLACK;
    } else if (std::strcmp(line, "black") == 0) {
        give_move_to(BLACK);
        engine_side = WHITE;
    } else if (std::strcmp(line, "force") == 0) {
        force_mode = 1;
    } else if (std::strcmp(line, "go") == 0) {
        engine_side = side_to_move;
        force_mode = 0;
    } else if (std::strncmp(line, "time", 4) == 0) {
        read_clock(line, &time_left);
    } else if (std::strncmp(line, "otim", 4) == 0) {
        read_clock(line, &opponent_time);
    } else if (std::strncmp(line, "level", 5) == 0) {
        period_time = read_level(line);
        period_moves = moves_to_go;
        time_left = period_time;
        opponent_time = period_time;
    } else if (std::strcmp(line, "post") == 0) {
        post_enabled = 1;
    } else if (std::strcmp(line, "nopost") == 0) {
        post_enabled = 0;
    } else if (std::strcmp(line, "quit") == 0) {
        return 0;
    } else if (!move_line) {
        xboard2_unknown_line(line);
    }
    return 1;
}

// What the search reads from the protocol front end: thinking lines go to
// the protocol's printer, waiting input stops an iteration (a fixed time per
// move is the search's own limit), and the opponent's clock counts in the
// time allocation.
void xboard_connect_search() {
    thinking_reporter = print_thinking_line;
    input_poll = input_waiting;
    use_opponent_clock = 1;
}

// The protocol front end: sets up the process for a GUI, then alternates the
// engine's turns, pondering and input lines. Ends the process with status 0 on
// "quit" or at the end of standard input.
void xboard_loop() {
    char line[LINE_BUFFER];
    // Protocol mode (blanks kept, no screen clearing) and a new game.
    xboard_mode = 1;
    xboard_connect_search();
    new_game();
    // Unbuffered streams: replies must reach the GUI at once, and the input
    // poll of the search looks at the pipe, where a stdio buffer would hide data.
    std::fflush(stdout);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::setvbuf(stdin, nullptr, _IONBF, 0);
    std::signal(SIGINT, SIG_IGN);
    // Thinking lines printed while pondering count from the engine's last own
    // search; before its first one they would count from 1970, so the clock
    // starts with the protocol.
    think_start_time = now_ms();
    // The engine plays Black and is not forced; an empty line greets the GUI.
    force_mode = 0;
    engine_side = BLACK;
    std::printf("\n");
    for (;;) {
        // The engine moves when it is its side's turn and it is not forced
        // (nor analysing, which never moves).
        if (engine_side == side_to_move && force_mode == 0 && analysing == 0) xboard_engine_turn();
        // Once input has ended nothing more can arrive: stop instead of pondering
        // or reading on.
        if (input_ended()) std::exit(0);
        // Analyse the game position, or think on the opponent's time, until
        // a line arrives.
        if (analysing != 0)
            xboard2_analyse();
        else if (ponder_enabled == 1 && xboard2_may_ponder())
            ponder();
        // One line: a move or a command.
        if (!xboard2_take_pending_line(line)) get_line(line, LINE_LIMIT);
        if (xboard_handle_line(line) == 0) std::exit(0);
    }
}
