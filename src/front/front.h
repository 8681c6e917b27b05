// Game control and front ends: start-up, line input and clocks, game moves
// and move text, display, console game, xboard protocol, opening book, new game.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "position/position.h"
#include "search/search.h"

// ---- Process-wide settings (startup.cpp) -----------------------------------
inline constexpr int LINE_LIMIT = 255;       // characters kept of an input line
inline constexpr int LINE_BUFFER = LINE_LIMIT + 1;
inline constexpr int GET_LINE_EOF = -1;      // get_line's result at end of input

extern int xboard_mode;          // 1 under the protocol (and while the console reads a command)
extern std::FILE* output_stream; // where the board and record printers write
extern int book_loaded;          // result of load_book

int engine_main(int argc, char** argv);      // the whole start-up sequence
// The folder of the running program, or "" when the system cannot tell.
std::string program_directory();
// Reads one line into buf (limit + 1 bytes). Returns '\n', or GET_LINE_EOF when
// input ended before a line feed (buf then holds what was read).
int get_line(char* buf, int limit);
bool input_ended();                          // standard input reached its end or failed
// The text of line from position index (0-based) on, or "" when the line is
// shorter: numbers are never read from beyond a line's text.
const char* line_tail(const char* line, int index);
void wait_seconds(int n);
std::int32_t clock_centiseconds();
long process_clock_ms();                     // processor clock in milliseconds

// ---- Game moves and move text (gamemove.cpp) -------------------------------
inline constexpr int GAME_LINE_SIZE = 101;
extern int book_ply;             // game moves since the new game (NO_BOOK_PLY without a book)
extern char game_line[GAME_LINE_SIZE];

struct TextMatch {
    int found;       // a legal move of the list has exactly this text
    int en_passant;  // that move is an en-passant capture
};

void apply_game_move(Move m);
void set_game_ep_square(int from, int to);
void move_text(const Move& m, char* buf);    // buf: at least 6 bytes
int square_from_text(int letter, int digit);
// Indices of the legal moves of list whose text is text (at most room of them).
int legal_text_matches(const char* text, Move* list, int count, int* found, int room);
TextMatch match_move_text(const char* text, Move* list, int count);
// The shape of a coordinate move text: four square characters and an
// optional promotion letter q, r, b or n (legality is not asked).
bool looks_like_move(const std::string& text);
// A move built from typed text: squares from characters 1-4, promotion
// character 5 (upper-cased when White moves). Requires 4 valid characters.
Move move_from_text(const char* text);
// Plays a typed move (as above) and flips side_to_move; 0 when it is not legal.
int play_text_move(const char* text);

// ---- The engine's move (enginemove.cpp) ------------------------------------
// The protocol-1 thinking line, the reporter both front ends install.
void print_thinking_line(const ThinkingLine& t);
Move engine_move();                          // book move or think()
Move timed_engine_move();                    // clocks started, then engine_move
void charge_move_time();                     // the move's time measured and charged to time_left

// ---- Display (display.cpp) --------------------------------------------------
inline constexpr int GAME_RECORD_SIZE = 500;  // move numbers 1..499
inline constexpr int MOVE_TEXT_SIZE = 6;
extern char game_record[GAME_RECORD_SIZE][2][MOVE_TEXT_SIZE];  // [move number][0 white, 1 black]

void draw_board();
void print_game_record(int first);
void clear_screen();
void redraw(int n);

// ---- Console game (console.cpp) ---------------------------------------------
extern int computer_side;
extern int move_number;
extern int game_over;
extern int new_game_requested;
extern long think_start_clock;
extern double last_move_seconds;
extern double last_move_cpu_seconds;

void console_game();
void read_user_move();
void read_command(int n, char* line);

// ---- xboard protocol (xboard.cpp) --------------------------------------------
extern int ponder_enabled;
extern int engine_side;
extern int force_mode;
extern long base_minutes;
extern long base_extra_seconds;  // seconds of a "level" base given as min:sec, beyond its minutes
extern long period_moves;
extern double period_time;

[[noreturn]] void xboard_loop();
// Installs the protocol's thinking-line reporter, input poll and clock rule
// in the search (xboard_loop does it first).
void xboard_connect_search();
// One input line of the protocol, as the loop handles it after reading.
// Returns 0 when the line was "quit".
int xboard_handle_line(char* line);
// The engine's turn of the protocol loop (search, clocks, reply).
void xboard_engine_turn();
// "level MOVES BASE INCREMENT" (BASE in minutes or min:sec) into the clock
// variables; returns the period's base in seconds.
double read_level(const char* line);

// ---- UCI (uci.cpp) ------------------------------------------------------------
// The front end of "-uci": reads commands until "quit" or the end of input.
[[noreturn]] void uci_loop();
// One command line as the loop handles it between searches. Returns 0 for "quit".
int uci_handle_line(const char* line);

// ---- Game history for take-backs (takeback.cpp) --------------------------------
// The position a game started from (new game, set-up position) and every
// move applied since, so that moves can be taken back by replaying all but
// the last ones. apply_game_move records each move; new_game and a set-up
// position start a fresh history.
inline constexpr int GAME_HISTORY_CAPACITY = 2048;  // plies kept before the start moves up
struct GameStart {
    int board[BOARD_SIZE];
    int side_to_move;
    int white_king_square;
    int black_king_square;
    int touch_count[BOARD_SIZE];
    int fifty_count;
    CastleState castle_state[2];  // index-0 records, by colour
    int ep_square;
    std::uint32_t hash_lock;
    std::uint32_t hash_key;
    int book_ply;
    char game_line[GAME_LINE_SIZE];
};
extern GameStart game_start;
extern Move game_history[GAME_HISTORY_CAPACITY];
extern int game_history_count;

// The current game position becomes the start of the history, which is emptied.
void start_game_history();
void record_game_move(const Move& m);       // called by apply_game_move
// Takes back the last n plies (position, side to move, repetition history,
// fifty-move count, book line; game_result is judged afresh). Returns 0,
// changing nothing, when fewer than n plies were played since the start.
int take_back_plies(int n);

// ---- xboard protocol version 2 (xboard2.cpp) -----------------------------------
// Everything here is reached only after the GUI sent "protover N" with N >= 2.
extern int protocol_version;     // 1 until "protover N" (N >= 2) arrives
extern int analysing;            // "analyze" until "exit": search without end, never move
// "sd" and "st" set the search's depth_limit and seconds_per_move.

// Handles the line when it is "protover" or, in protocol 2, one of the
// commands that version 1 does not know. Returns 1 when the line was handled.
int xboard2_handle_line(const char* line);
// A line that neither version's commands nor a move matched: protocol 2
// answers with an error, version 1 ignores it.
void xboard2_unknown_line(const char* line);
// Whether pondering may run: in protocol 2 not in force mode, where the
// engine takes no part in the game.
bool xboard2_may_ponder();
// Analysis: searches the game position without end, posting thinking lines
// and never moving, until a line arrives or the position is exhausted.
void xboard2_analyse();

// ---- xboard protocol 2 for analysts (xboard_analysis.cpp) ----------------------
// The "feature" lines of the exclusions and of the options the settings
// dialog shows.
void xboard2_announce_options();
// "option", "exclude", "include" and "."; returns 1 when the line was one.
int xboard2_analysis_command(const char* line);
// The analysis search of xboard2_analyse: the root moves not left out,
// searched until a line other than "." arrives ("." is answered meanwhile).
void xboard2_analyse_lines();
// The line that stopped the analysis, when its poll read one: copied into
// line (LINE_BUFFER bytes); false when there is none.
bool xboard2_take_pending_line(char* line);

// ---- Analysis helpers (analysis.cpp) -------------------------------------------
// The legal moves of the game position, each once (room for MAX_MOVES);
// returns their count.
int legal_root_moves(Move* moves);
// The legal move of the game position whose move text is text, packed.
bool legal_move_of_text(const std::string& text, std::uint32_t* packed);
// The search's root filter becomes the legal moves among texts; returns the
// texts that are no legal move. None legal: the filter is cleared, so that
// every move is searched.
std::vector<std::string> choose_root_moves(const std::vector<std::string>& texts);

// ---- Opening book (book.cpp) -------------------------------------------------
inline constexpr int BOOK_PLIES = 20;          // the book is asked while book_ply is below this
inline constexpr int NO_BOOK_PLY = BOOK_PLIES + 1;  // book_ply that keeps the book off all game
inline constexpr int BOOK_MAX_LINES = 5000;
inline constexpr int BOOK_LINE_CHARS = 80;
extern char book_lines[BOOK_MAX_LINES][BOOK_LINE_CHARS + 1];
extern int book_line_count;

inline constexpr const char* BOOK_FILE = "book.opn";
// Where load_book looks for the book, in order: the working directory, beside
// the program, the book folder relative to the program, the installed book.
std::vector<std::string> book_search_path();
int load_book();                               // reads the first book found
int load_book_from(std::FILE* file);           // the same reader on an open stream
extern bool own_book;                          // the engine plays book moves (an option)
Move choose_book_move();

// ---- New game (newgame.cpp) ---------------------------------------------------
void new_game();
// The position on the board starts a game: result, book state and take-back
// history are reset; the book is used only when with_book is set.
void start_game_from_position(bool with_book);
