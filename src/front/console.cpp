// Console game: a person at the terminal plays one side against the engine.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "front/front.h"
#include "hash/hash.h"
#include "search/search.h"

static const char* const COLOUR_QUESTION = "What color would you like to play? (w/b):  ";
static const char* const PROMPT = "Your move:  ";
static const char* const ILLEGAL_MOVE = "Illegal move!\a\n";
static const char* const LOG_FILE = "log.txt";
static const char* const LOG_APPENDED = "Game file has been appended to log.txt\n\n";
static const char* const LOG_FAILED = "Cannot open log.txt for appending; the game goes on unsaved\n\n";
static const char* const NPS_UNKNOWN = "NPS: n/a \n\n";
static constexpr int WHITE_TEXT = 0, BLACK_TEXT = 1;  // the two texts of a record entry

// Writes a move text into the record entry of move number `number`. The record
// has room for moves 1 to 499 only; a longer game goes on but its later moves
// are not recorded (the record is never written past its end).
static void record_move(int number, int which, const char* text) {
    if (number < 1 || number >= GAME_RECORD_SIZE) return;
    char* entry = game_record[number][which];
    int i = 0;
    for (; i < MOVE_TEXT_SIZE - 1 && text[i] != '\0'; ++i) entry[i] = text[i];
    entry[i] = '\0';
}

// Prints the table's store and hit counters (hash_stores, hash_hits).
static void print_hash_counts() {
    std::printf("HashCount: %ld\n", static_cast<long>(hash_stores));
    std::printf("HashHits: %ld\n", static_cast<long>(hash_hits));
}

// The engine's move in the console game: search with the console's clock,
// then play the move unless the engine has lost or has no move, print the
// statistics and record the move. Writes the clock and statistics globals,
// the record, side_to_move and move_number.
static void console_engine_move() {
    // Search, timed by the processor clock, the calendar and the centisecond
    // clock; only the engine's clock runs at the console.
    const std::int32_t t0 = clock_centiseconds();
    const Move m = timed_engine_move();
    const std::int32_t t1 = clock_centiseconds();
    charge_move_time();

    // The move is played unless the engine is mated or stalemated. An empty
    // move (no legal move) is never applied: it would move the border square.
    const bool lost = (computer_side == WHITE && game_result == RESULT_BLACK_WINS) ||
                      (computer_side == BLACK && game_result == RESULT_WHITE_WINS);
    if (!lost && game_result != RESULT_STALEMATE && m.from != 0) {
        char text[MOVE_TEXT_SIZE];
        move_text(m, text);
        apply_game_move(m);
        print_hash_counts();
        // With no hits the average depth has no value; 0 stands for "none".
        const double depth_average =
            hash_hits != 0 ? static_cast<double>(hash_depth_sum) / hash_hits : 0.0;
        std::printf("HashDepths: %f\n", depth_average);
        print_hash_stats();
        hash_stores = 0;
        hash_hits = 0;
        hash_depth_sum = 0;
        // The centisecond clock wraps in 32 bits; the difference is taken modulo 2^32.
        const std::int32_t used =
            static_cast<std::int32_t>(static_cast<std::uint32_t>(t1) - static_cast<std::uint32_t>(t0));
        std::printf("Nodes: %d,  Qnodes: %d\n", static_cast<int>(node_count), static_cast<int>(qnode_count));
        std::printf("Time used %ld\n", static_cast<long>(used));
        std::printf("Singular ext: %d\n", static_cast<int>(singular_count));
        record_move(move_number, computer_side == WHITE ? WHITE_TEXT : BLACK_TEXT, text);
        side_to_move = 1 - side_to_move;
        if (computer_side == BLACK) ++move_number;
    }
    // Record and board, whether or not a move was played.
    std::printf("\n");
    print_game_record(move_number - 1);
    std::printf("\n");
    draw_board();
}

// The console game: colour question, then engine and person alternate until
// the game ends; after the end the person may use the commands and start a
// new game. Returns when the person ends the program after a game, or when
// standard input has ended.
void console_game() {
    char line[LINE_BUFFER];
    thinking_reporter = print_thinking_line;
    for (;;) {
        // New game and the colour question (first non-blank character counts).
        new_game();
        std::printf("%s", COLOUR_QUESTION);
        std::fflush(stdout);
        char answer[2];
        get_line(answer, 1);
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
            if (side_to_move == computer_side) console_engine_move();
            if (game_result != RESULT_NONE) {
                game_over = 1;
                break;
            }
            read_user_move();
            // End of input ends the program; whatever the last line did stands.
            if (input_ended()) return;
            if (game_result != RESULT_NONE) break;
            side_to_move = 1 - side_to_move;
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

// Reads the person's move until a legal one is typed, then applies it and
// records it. Returns early, without a move, after "resign", after "new" or
// when standard input has ended. Reads move_number, computer_side; writes the
// position, the record and ply.
void read_user_move() {
    char line[LINE_BUFFER];
    // The game position is at index 0, read through ply 1 by the generator.
    ply = 1;
    Move list[MAX_MOVES];
    int count = 0;
    generate_moves(list, &count);
    TextMatch match{};
    for (;;) {
        read_command(move_number, line);
        if (game_result != RESULT_NONE || new_game_requested == 1) return;
        if (line[0] == '\0' && input_ended()) return;
        ply = 1;
        match = match_move_text(line, list, count);
        if (match.found != 0) break;
        std::printf("%s", ILLEGAL_MOVE);
    }
    // The line equals a legal move's text, so it holds a well-formed move.
    Move m = move_from_text(line);
    m.en_passant = match.en_passant;
    if (computer_side == BLACK) m.promotion = std::toupper(m.promotion);
    apply_game_move(m);
    record_move(move_number, side_to_move == WHITE ? WHITE_TEXT : BLACK_TEXT, line);
}

// Appends the date, the record and the board to "log.txt" (never truncated),
// pointing output_stream at the file meanwhile. Returns false, with nothing
// written, when the file cannot be opened.
static bool append_log() {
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

// Prompts and reads one line (blanks kept, lower-cased) into line (256 bytes)
// and carries out the console commands; "file", "nps", "nodes", "level" and
// "refresh" read again, "quit" and "exit" end the process, anything else
// returns with the line in the buffer. n is the move number for redrawing.
// Raises xboard_mode while it runs (so get_line keeps blanks).
void read_command(int n, char* line) {
    xboard_mode = 1;
    for (;;) {
        std::printf("%s", PROMPT);
        std::fflush(stdout);
        get_line(line, LINE_LIMIT);
        for (char* p = line; *p != '\0'; ++p) *p = static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));

        if (std::strcmp(line, "quit") == 0 || std::strcmp(line, "exit") == 0) std::exit(0);
        if (std::strcmp(line, "file") == 0) {
            const bool saved = append_log();
            redraw(n);
            std::printf("%s", saved ? LOG_APPENDED : LOG_FAILED);
            continue;
        }
        if (std::strcmp(line, "nps") == 0) {
            redraw(n);
            // Also n/a when no processor time was measured: the quotient would
            // not be a number.
            if (last_move_seconds == 0 || last_move_cpu_seconds <= 0) {
                std::printf("%s", NPS_UNKNOWN);
            } else {
                std::printf("NPS: %li (%0.2f%% qnodes)\n\n",
                            static_cast<long>(searched_nodes() / last_move_cpu_seconds), qnode_percent);
            }
            continue;
        }
        if (std::strcmp(line, "nodes") == 0) {
            redraw(n);
            std::printf("Number of nodes: %li\n\n", static_cast<long>(searched_nodes()));
            continue;
        }
        if (std::strcmp(line, "new") == 0) {
            new_game_requested = 1;
            break;
        }
        if (std::strcmp(line, "resign") == 0) {
            game_result = computer_side == WHITE ? RESULT_WHITE_WINS : RESULT_BLACK_WINS;
            redraw(n);
            break;
        }
        if (std::strncmp(line, "level", 5) == 0) {
            time_left = read_level(line);
            redraw(n);
            continue;
        }
        if (std::strcmp(line, "refresh") == 0) {
            clear_screen();
            redraw(n);
            continue;
        }
        break;
    }
    xboard_mode = 0;
}
