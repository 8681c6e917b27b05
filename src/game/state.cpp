// The game's global state: one instance for the whole process.
#include "game/game.h"

int book_ply;                    // game moves since the new game (21: book off)
char game_line[GAME_LINE_SIZE];  // texts of the game's first 20 moves, concatenated

char game_record[GAME_RECORD_SIZE][2][MOVE_TEXT_SIZE];  // the printed game record
int move_number = 1;             // full-move number being filled
int game_over;                   // the game has ended
int new_game_requested;          // "new" was typed at the console

GameStart game_start;            // position the game's take-back history starts from
Move game_history[GAME_HISTORY_CAPACITY];  // moves played since game_start
int game_history_count;

char book_lines[BOOK_MAX_LINES][BOOK_LINE_CHARS + 1];  // stored book lines
int book_line_count;
int book_loaded;                 // "book.opn" could be opened
bool own_book = true;            // the OwnBook option of UCI and protocol 2
bool book_moves_searched;        // book moves are searched for their line (protocol 2)

long think_start_clock;          // processor clock (ms) at the start of the engine's move
double last_move_seconds;        // wall seconds of the engine's last move
double last_move_cpu_seconds;    // processor seconds of the engine's last move

long base_minutes;               // minutes per period ("level")
long base_extra_seconds;         // seconds beyond them when the base was min:sec
long period_moves;               // moves per period ("level")
double period_time;              // seconds per period
