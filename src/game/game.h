// The game: its moves and their text (coordinates and standard algebraic
// notation), the record and take-back history, the new-game reset, the
// opening book, the engine's move, the time control and the clocks of a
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

// Plays m in the game for good, side_to_move being the mover's colour, and
// gives the move to the opponent. Keeps castle_state / ep_square at index 0,
// fifty_count, the hash words, the repetition history (game_result
// RESULT_REPETITION on a threefold repetition), game_line / book_ply, board, king squares,
// touch_count, the piece list and the game history in step. Leaves ply at 1.
// Legality is the caller's business.
void play_game_move(Move m);
// The legal moves of the game position (ply 1 reads the game's index-0
// state), as the generator orders them.
void generate_game_moves(Move* list, int* count);
// Writes the coordinate text of m ("e2e4", "e7e8q") into buf (6 bytes). The
// promotion letter is lower case for both colours; any promotion value that
// is not a knight, rook or bishop code reads as a queen.
void move_text(const Move& m, char* buf);
int square_from_text(int letter, int digit);
// Writes to found (room for room entries) the index of every move of list
// (the current position's generate_moves list, ply 1) whose move_text is
// exactly `text` and that is legal; returns how many were written. Every
// matching move is made, tested and unmade, also once found is full; the
// position and hash words are left as they were.
int legal_text_matches(const char* text, Move* list, int count, int* found, int room);
TextMatch match_move_text(const char* text, Move* list, int count);
// Whether a text has the shape of a coordinate move: four square characters
// and an optional lower-case promotion letter ("e2e4", "e7e8q").
bool looks_like_move(const std::string& text);
// Builds the game move of a typed text: squares from characters 1-4,
// promotion = character 5 (upper-cased when White moves), the rest 0; the
// caller sets en_passant from match_move_text. Reads side_to_move.
Move move_from_text(const char* text);
// Plays a typed move in the game as the front ends do: matched against the
// game position's moves, built from its text and played. Returns 0, changing
// nothing, when no legal move has that text.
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
// The legal moves of the position at the root (ply 1).
LegalMoves legal_moves();
// Standard algebraic notation of a legal move m of the root position, with
// the check or mate sign.
std::string san_of(const Move& m, const LegalMoves& legal);
// SAN reduced to what identifies the move: no capture, promotion, check or
// annotation signs, zeros of castling read as O, a lower-case promotion
// piece accepted.
std::string san_key(const std::string& san);
// The legal move of the root position that san names: the one move whose
// SAN has the same key (see san_key), or when none has, the one it names
// read leniently (more of the origin than needed, "Nbd2" or "Ng1f3", or
// hyphens, "e2-e4"); false when none or several do.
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
    // The whole position; restoring it takes the board, side to move, king
    // squares, touch counts, fifty-move count, index-0 castling and
    // en-passant records and hash words from here, and rebuilds the rest.
    Position position;
    int book_ply;
    char game_line[GAME_LINE_SIZE];
};
extern GameStart game_start;
extern Move game_history[GAME_HISTORY_CAPACITY];
extern int game_history_count;

// The current game position becomes the start; the history is emptied.
// Reads the position state at index 0 and the book state.
void start_game_history();
// Appends a move as play_game_move received it (before it was played).
// A game longer than the history can hold moves its start up to the current
// position: moves before it can no longer be taken back.
void record_game_move(const Move& m);
// The start position back on the board with its index-0 state, hash words,
// book state and a repetition history of just that position. game_result
// starts from "running": only a repetition in a replay sets it again (a mate
// or stalemate is judged by the next search). The history itself is
// emptied; take_back_plies replays from there.
void restore_game_start();

// ---- Take-back (takeback.cpp) -------------------------------------------------
// Takes back the last n plies (position, side to move, repetition history,
// fifty-move count, book line; game_result is judged afresh). Returns 0,
// changing nothing, when fewer than n plies were played since the start.
// The others are replayed from the start, and record their moves again in
// the same places.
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
// The book's places, most particular first: the working directory (a user's
// own book there always wins), then the program's own folder and the book
// folder relative to it (a copied, moved or staged installation finds its own
// book), then the installed book at its compiled-in path. A place that the
// relative path already names is not repeated.
std::vector<std::string> book_search_path();
// Seeds rand() from the calendar time, then reads the first book of
// book_search_path() that opens into book_lines / book_line_count. Returns 1
// when a file could be opened (even if empty), 0 when none could (the book
// stays as it was).
int load_book();
// Reads book lines from an open stream: every line feed ends a line, of which
// the first 80 characters are kept; only the first 5000 lines count, and a last
// line without its line feed is not used. Writes book_lines and book_line_count.
// Returns 1.
int load_book_from(std::FILE* file);
Move choose_book_move();

// ---- New game (newgame.cpp) ---------------------------------------------------
// Resets the game: board, hash words, repetition history, piece list, table,
// record, clocks, the result flags, the book line and the take-back history,
// in this fixed order. Reads book_loaded; leaves the front ends' settings
// (sides, force mode, pondering), the "level" period values and the
// statistics alone. The console clears its screen itself.
void new_game();
// The game starts afresh from the position on the board: no result yet, the
// book consulted from the first move only when with_book is set and a book
// was loaded, an empty book line, and a take-back history that starts here.
// Reads the position state at index 0.
void start_game_from_position(bool with_book);

// ---- The engine's move and the game's clocks (enginemove.cpp) --------------------
extern long think_start_clock;       // processor clock (ms) at the start of the engine's move
extern double last_move_seconds;     // wall seconds of the engine's last move
extern double last_move_cpu_seconds; // processor seconds of the engine's last move

// The search entered from the game position: ply 0 and the move's clocks
// (think_start_clock, think_start_time) started.
void start_engine_clocks();
// A book move while the book is on (own_book), book_ply is below BOOK_PLIES
// and the book knows one, announced by "0 0 0 0 (Book Move)" while posting,
// or searched by search_book_move when book_moves_searched is set; otherwise
// think(), which resets the search counters. The caller has started the
// clocks (start_engine_clocks).
Move engine_move();
// A book move played with what a short search of it finds: the search keeps
// to the book move and ends after a few iterations, which no poll
// interrupts (a few milliseconds, well within any clock). Its last
// iteration alone is reported, with a depth, a score and a line, as GUIs
// and tournament runners expect of every thinking line. Starts the clocks
// and resets the search counters; returns the move.
Move search_book_move(const Move& book);
// The engine's book moves come as search_book_move's lines instead of the
// book line (set by protocol 2's "protover"; the console and protocol 1 keep
// the book line).
extern bool book_moves_searched;
// The engine's move with its clocks started, then engine_move.
Move timed_engine_move();
// Charges the move's time: last_move_cpu_seconds and last_move_seconds
// measured since timed_engine_move began, the engine's clock run down by
// the wall time and the increment added.
void charge_move_time();

// ---- Time control and clock readings (time_control.cpp) ----------------------------
extern long base_minutes;
extern long base_extra_seconds;  // seconds of a "level" base given as min:sec, beyond its minutes
extern long period_moves;
extern double period_time;

// Reads a "level MOVES BASE INCREMENT" line (numbers from the seventh
// character on) into moves_to_go, base_minutes, base_extra_seconds and
// time_increment, and returns the base in seconds. BASE is whole minutes
// ("5") or minutes and seconds ("0:30"); the increment may have a fraction.
// Reading stops at the first number that cannot be read, and the variables
// of the numbers not read keep their values. Shared by the console and xboard.
double read_time_control(const char* line);
// Reads a clock value in centiseconds from position index of a line (a
// "time"/"otim" line) into *seconds. A line without a readable number changes
// nothing: the value would otherwise come from beyond the line, and dividing
// an unread value again would shrink a sane clock a hundredfold.
void read_clock(const char* line, int index, double* seconds);
// The engine's moves to go in a period of period_moves moves, counted as the
// GUI counts them: from the moves the side to move has made since the game
// began (or was set up), the moves it received in force mode among them, so
// that a game started from an opening line keeps the GUI's controls.
// Nothing changes without a move count, or before "level" gave the game one
// (moves_to_go 0 after a new game).
void count_period_moves();
