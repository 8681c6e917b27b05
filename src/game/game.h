// The game: its moves and their text, the record and take-back history, the
// new-game reset, the opening book, the engine's move and the clocks of a
// game. Every front end plays through this layer; nothing here reads input
// or knows a protocol.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "position/position.h"
#include "position/repetition.h"
#include "search/search.h"

// The game position's per-ply state sits at index 0 and is read through ply
// GAME_PLY (the generator and make_move look one ply back); the search is
// entered from ply SEARCH_ENTRY_PLY. These are the only values the game sets.
inline constexpr int GAME_PLY = 1;
inline constexpr int SEARCH_ENTRY_PLY = 0;

// ---- Game moves and move text (gamemove.cpp) -------------------------------
inline constexpr int GAME_LINE_SIZE = 101;
inline constexpr int MOVE_TEXT_SIZE = 6;
extern int book_ply;             // game moves since the new game (NO_BOOK_PLY without a book)
extern char game_line[GAME_LINE_SIZE];

struct TextMatch {
    int found;       // a legal move of the list has exactly this text
    int en_passant;  // that move is an en-passant capture
};

// Plays m in the game for good, side_to_move being the mover's colour: the
// position, the hash words, the repetition history (game_result 4 on a
// threefold repetition), the book line and the take-back history follow it,
// side_to_move flips to the opponent and ply is left at 1. Legality is the
// caller's business.
void play_game_move(Move m);
// The legal moves of the game position (ply 1 reads the game's index-0
// state), as the generator orders them.
void generate_game_moves(Move* list, int* count);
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
// Plays a typed move as a game move; 0, changing nothing, when it is not legal.
int play_text_move(const char* text);
// The legal moves of the game position, each once (room for MAX_MOVES);
// returns their count.
int legal_game_moves(Move* moves);
// The legal move of the game position whose move text is text, packed.
bool legal_move_of_text(const std::string& text, std::uint32_t* packed);

// ---- Standard algebraic notation (notation.cpp) ----------------------------
struct LegalMoves {
    Move moves[MAX_MOVES];
    int count = 0;
};
LegalMoves legal_moves();                    // of the position at the root (ply 1)
// The SAN of a legal move of the root position, with the check or mate sign.
std::string san_of(const Move& m, const LegalMoves& legal);
// The form two SAN texts are compared in: no capture, promotion, check or
// annotation signs, castling's zeros read as O, a lower-case promotion
// piece accepted.
std::string san_key(const std::string& san);
// The one legal move whose SAN has the key of san; false when none or several.
bool move_of_san(const std::string& san, const LegalMoves& legal, Move* out);

// ---- The game record and take-back history (record.cpp) -------------------------
// The printed record: one text per colour and move number.
inline constexpr int GAME_RECORD_SIZE = 500;  // move numbers 1..499
inline constexpr int RECORD_WHITE = 0, RECORD_BLACK = 1;  // the two texts of an entry
extern char game_record[GAME_RECORD_SIZE][2][MOVE_TEXT_SIZE];  // [move number][0 white, 1 black]
extern int move_number;          // full-move number being filled
extern int game_over;            // the game has ended (console)
extern int new_game_requested;   // "new" was asked for (console)

// Writes a move text into the record entry of move number `number` for one
// colour (RECORD_WHITE or RECORD_BLACK); numbers outside the record are not
// written.
void record_move_text(int number, int which, const char* text);
// Empties the record: every entry "...".
void clear_game_record();

// The position a game started from (new game, set-up position) and every
// move played since, so that moves can be taken back by replaying all but
// the last ones. play_game_move records each move; new_game and a set-up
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
void record_game_move(const Move& m);       // called by play_game_move
// Puts the game back at the history's start (the history itself is emptied;
// game_result is running again). take_back_plies replays from there.
void restore_game_start();

// ---- Take-back (takeback.cpp) -------------------------------------------------
// Takes back the last n plies (position, side to move, repetition history,
// fifty-move count, book line; game_result is judged afresh). Returns 0,
// changing nothing, when fewer than n plies were played since the start.
int take_back_plies(int n);

// ---- Opening book (book.cpp) -------------------------------------------------
inline constexpr int BOOK_PLIES = 20;          // the book is asked while book_ply is below this
inline constexpr int NO_BOOK_PLY = BOOK_PLIES + 1;  // book_ply that keeps the book off all game
inline constexpr int BOOK_MAX_LINES = 5000;
inline constexpr int BOOK_LINE_CHARS = 80;
extern char book_lines[BOOK_MAX_LINES][BOOK_LINE_CHARS + 1];
extern int book_line_count;
extern int book_loaded;                        // result of load_book
extern bool own_book;                          // the engine plays book moves (an option)

inline constexpr const char* BOOK_FILE = "book.opn";
// Where load_book looks for the book, in order: the working directory, beside
// the program, the book folder relative to the program, the installed book.
std::vector<std::string> book_search_path();
int load_book();                               // reads the first book found
int load_book_from(std::FILE* file);           // the same reader on an open stream
Move choose_book_move();

// ---- New game (newgame.cpp) ---------------------------------------------------
// Resets every subsystem to the start of a game (the screen is the console's).
void new_game();
// The position on the board starts a game: result, book state and take-back
// history are reset; the book is used only when with_book is set.
void start_game_from_position(bool with_book);

// ---- The engine's move and the game's clocks (enginemove.cpp) --------------------
extern long think_start_clock;       // processor clock (ms) at the start of the engine's move
extern double last_move_seconds;     // wall seconds of the engine's last move
extern double last_move_cpu_seconds; // processor seconds of the engine's last move

// The search entered from the game position: ply 0 and the move's clocks
// (think_start_clock, think_start_time) started.
void start_engine_clocks();
Move engine_move();                          // book move or think()
Move timed_engine_move();                    // clocks started, then engine_move
void charge_move_time();                     // the move's time measured and charged to time_left

// ---- Time control and clock readings (time_control.cpp) ----------------------------
extern long base_minutes;
extern long base_extra_seconds;  // seconds of a "level" base given as min:sec, beyond its minutes
extern long period_moves;
extern double period_time;

// "level MOVES BASE INCREMENT" (BASE in minutes or min:sec) into the clock
// variables; returns the period's base in seconds.
double read_time_control(const char* line);
// A clock value in centiseconds at position index of line into *seconds; a
// line without a readable number there changes nothing.
void read_clock(const char* line, int index, double* seconds);
// With a move count (period_moves) in force for the game (moves_to_go above
// 0), moves_to_go as the GUI counts it: from the moves the side to move has
// made since the game's start.
void count_period_moves();
