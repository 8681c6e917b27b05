// Console game: a person at the terminal plays one side against the engine.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iterator>

#include "front/front.h"
#include "hash/hash.h"

namespace {

const char* const COLOUR_QUESTION = "What color would you like to play? (w/b):  ";
const char* const PROMPT = "Your move:  ";
const char* const ILLEGAL_MOVE = "Illegal move!\a\n";
const char* const LOG_FILE = "log.txt";
const char* const LOG_APPENDED = "Game file has been appended to log.txt\n\n";
const char* const LOG_FAILED = "Cannot open log.txt for appending; the game goes on unsaved\n\n";
const char* const NPS_UNKNOWN = "NPS: n/a \n\n";

// Prints the table's store and hit counters (hash_stores, hash_hits).
void print_hash_counts() {
    std::printf("HashCount: %ld\n", static_cast<long>(ss.hash_stores));
    std::printf("HashHits: %ld\n", static_cast<long>(ss.hash_hits));
}

// The record entry of the colour that moves now.
int record_column(int colour) { return colour == WHITE ? RECORD_WHITE : RECORD_BLACK; }

// The engine's move in the console game: search with the console's clock,
// then play the move unless the engine has lost or has no move, print the
// statistics and record the move. Writes the clock and statistics globals,
// the record, the position and move_number.
void console_engine_move() {
    // Search, timed by the processor clock, the calendar and the centisecond
    // clock; only the engine's clock runs at the console.
    const std::int32_t t0 = clock_centiseconds();
    const Move m = timed_engine_move();
    const std::int32_t t1 = clock_centiseconds();
    charge_move_time();

    // The move is played unless the engine is mated or stalemated. An empty
    // move (no legal move) is never played: it would move the border square.
    const bool lost = (computer_side == WHITE && game_result == RESULT_BLACK_WINS) ||
                      (computer_side == BLACK && game_result == RESULT_WHITE_WINS);
    if (!lost && game_result != RESULT_STALEMATE && m.from != 0) {
        char text[MOVE_TEXT_SIZE];
        move_text(m, text);
        play_game_move(m);
        print_hash_counts();
        // With no hits the average depth has no value; 0 stands for "none".
        const double depth_average =
            ss.hash_hits != 0 ? static_cast<double>(ss.hash_depth_sum) / ss.hash_hits : 0.0;
        std::printf("HashDepths: %f\n", depth_average);
        print_hash_stats();
        ss.hash_stores = 0;
        ss.hash_hits = 0;
        ss.hash_depth_sum = 0;
        // The centisecond clock wraps in 32 bits; the difference is taken modulo 2^32.
        const std::int32_t used =
            static_cast<std::int32_t>(static_cast<std::uint32_t>(t1) - static_cast<std::uint32_t>(t0));
        std::printf("Nodes: %d,  Qnodes: %d\n", static_cast<int>(ss.node_count), static_cast<int>(ss.qnode_count));
        std::printf("Time used %ld\n", static_cast<long>(used));
        std::printf("Singular ext: %d\n", static_cast<int>(ss.singular_count));
        record_move_text(move_number, record_column(computer_side), text);
        if (computer_side == BLACK) ++move_number;
    }
    // Record and board, whether or not a move was played.
    std::printf("\n");
    print_game_record(move_number - 1);
    std::printf("\n");
    draw_board();
}

// Appends the date, the record and the board to "log.txt" (never truncated),
// pointing output_stream at the file meanwhile. Returns false, with nothing
// written, when the file cannot be opened.
bool append_log() {
    const std::time_t now = std::time(nullptr);
    std::FILE* file = std::fopen(LOG_FILE, "a");
    if (file == nullptr) return false;
    output_stream = file;
    const char* date = std::ctime(&now);
    std::fprintf(file, "%s", date != nullptr ? date : "\n");
    std::fprintf(file, "\n");
    print_game_record(1);
    std::fprintf(file, "\n");
    draw_board();
    std::fprintf(file, "\n\n");
    std::fclose(file);
    output_stream = stdout;
    return true;
}

// ---- Commands ---------------------------------------------------------------------
// The move number read_command redraws from while its commands run.
int redraw_number = 1;

void command_quit(CommandLine&) { std::exit(0); }

void command_file(CommandLine&) {
    const bool saved = append_log();
    redraw(redraw_number);
    std::printf("%s", saved ? LOG_APPENDED : LOG_FAILED);
}

void command_nps(CommandLine&) {
    redraw(redraw_number);
    // Also n/a when no processor time was measured: the quotient would
    // not be a number.
    if (last_move_seconds == 0 || last_move_cpu_seconds <= 0)
        std::printf("%s", NPS_UNKNOWN);
    else
        std::printf("NPS: %li (%0.2f%% qnodes)\n\n", static_cast<long>(searched_nodes() / last_move_cpu_seconds),
                    qnode_percent);
}

void command_nodes(CommandLine&) {
    redraw(redraw_number);
    std::printf("Number of nodes: %li\n\n", static_cast<long>(searched_nodes()));
}

void command_new(CommandLine& c) {
    new_game_requested = 1;
    c.done = true;
}

void command_resign(CommandLine& c) {
    game_result = computer_side == WHITE ? RESULT_WHITE_WINS : RESULT_BLACK_WINS;
    redraw(redraw_number);
    c.done = true;
}

void command_level(CommandLine& c) {
    time_left = read_time_control(c.text.c_str());
    redraw(redraw_number);
}

void command_refresh(CommandLine&) {
    clear_screen();
    redraw(redraw_number);
}

// The console's commands, compared with the lower-cased line. A command ends
// the reading only when it says so (done); any other line is returned.
constexpr Command CONSOLE_COMMANDS[] = {
    {"quit", Match::whole_line, command_quit},     {"exit", Match::whole_line, command_quit},
    {"file", Match::whole_line, command_file},     {"nps", Match::whole_line, command_nps},
    {"nodes", Match::whole_line, command_nodes},   {"new", Match::whole_line, command_new},
    {"resign", Match::whole_line, command_resign}, {"level", Match::line_start, command_level},
    {"refresh", Match::whole_line, command_refresh},
};

}  // namespace

void console_game() {
    char line[LINE_BUFFER];
    thinking_reporter = print_thinking_line;
    for (;;) {
        // New game on a clear screen, and the colour question (first
        // non-blank character counts).
        new_game();
        clear_screen();
        std::printf("%s", COLOUR_QUESTION);
        std::fflush(stdout);
        char answer[2];
        get_line(answer, 1, Blanks::drop);
        if (input_ended()) return;
        computer_side = std::tolower(static_cast<unsigned char>(answer[0])) == 'w' ? BLACK : WHITE;

        // The empty record and the starting position.
        clear_screen();
        print_game_record(1);
        std::printf("\n");
        draw_board();
        print_hash_counts();

        // Moves until the game ends or a new one is asked for.
        bool restart = false;
        for (;;) {
            if (game_over == 1) break;
            if (pos.side_to_move == computer_side) console_engine_move();
            if (game_result != RESULT_NONE) {
                game_over = 1;
                break;
            }
            read_user_move();
            // End of input ends the program; whatever the last line did stands.
            if (input_ended()) return;
            if (game_result != RESULT_NONE) break;
            if (computer_side == WHITE) ++move_number;
            print_game_record(move_number);
            std::printf("\n");
            draw_board();
            if (new_game_requested == 1) {
                restart = true;
                break;
            }
        }
        if (restart) continue;

        // The game is over: commands until a new game or anything else.
        read_command(move_number, line);
        if (new_game_requested != 1) return;
    }
}

// Reads the person's move until a legal one is typed, then plays it and
// records it. Returns early, without a move, after "resign", after "new" or
// when standard input has ended. Reads move_number, computer_side; writes the
// position and the record.
void read_user_move() {
    char line[LINE_BUFFER];
    Move list[MAX_MOVES];
    int count = 0;
    generate_game_moves(list, &count);
    TextMatch match{};
    for (;;) {
        read_command(move_number, line);
        if (game_result != RESULT_NONE || new_game_requested == 1) return;
        if (line[0] == '\0' && input_ended()) return;
        match = match_move_text(line, list, count);
        if (match.found != 0) break;
        std::printf("%s", ILLEGAL_MOVE);
    }
    // The line equals a legal move's text, so it holds a well-formed move.
    Move m = move_from_text(line);
    m.en_passant = match.en_passant;
    if (computer_side == BLACK) m.promotion = std::toupper(m.promotion);
    const int mover = pos.side_to_move;
    play_game_move(m);
    record_move_text(move_number, record_column(mover), line);
    // A move that ends the game (a threefold repetition) leaves the move
    // with its mover: the record then shows the result on the mover's line,
    // as the console has always printed a game ended by the person's move.
    if (game_result != RESULT_NONE) pos.side_to_move = mover;
}

void read_command(int n, char* line) {
    redraw_number = n;
    for (;;) {
        std::printf("%s", PROMPT);
        std::fflush(stdout);
        get_line(line, LINE_LIMIT, Blanks::keep);
        for (char* p = line; *p != '\0'; ++p) *p = static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
        const Command* command = find_command(CONSOLE_COMMANDS, line);
        if (command == nullptr) return;
        CommandLine c{line, {}, false};
        command->run(c);
        if (c.done) return;
    }
}
