// Game control's global state: one instance for the whole process.
#include "front/front.h"

int xboard_mode;                 // 1 under the protocol
std::FILE* output_stream;        // board and record printers write here
int book_loaded;                 // "book.opn" could be opened

int book_ply;                    // game moves since the new game (21: book off)
char game_line[GAME_LINE_SIZE];  // texts of the game's first 20 moves, concatenated

char game_record[GAME_RECORD_SIZE][2][MOVE_TEXT_SIZE];  // console game record

int computer_side;               // console: colour the engine plays
int move_number = 1;             // console: full-move number being filled
int game_over;                   // console: the game has ended
int new_game_requested;          // console: "new" was typed
long think_start_clock;          // processor clock (ms) at the start of the engine's move
double last_move_seconds;        // wall seconds of the engine's last move
double last_move_cpu_seconds;    // processor seconds of the engine's last move

int ponder_enabled;              // "hard" / "easy"
int engine_side;                 // protocol: colour the engine plays
int force_mode;                  // protocol: only record moves
long base_minutes;               // minutes per period ("level")
long base_extra_seconds;         // seconds beyond them when the base was min:sec
long period_moves;               // moves per period ("level")
double period_time;              // seconds per period

char book_lines[BOOK_MAX_LINES][BOOK_LINE_CHARS + 1];  // stored book lines
int book_line_count;
bool own_book = true;            // the OwnBook option of UCI and protocol 2

GameStart game_start;            // position the game's take-back history starts from
Move game_history[GAME_HISTORY_CAPACITY];  // moves applied since game_start
int game_history_count;

int protocol_version = 1;        // "protover N" with N >= 2 makes it 2
int analysing;                   // analysis mode ("analyze" .. "exit")
