// The front ends: start-up, the console game with its display, the xboard
// protocol (versions 1 and 2) and UCI. Each is a table of commands over the
// game layer, built from the command kit.
#pragma once

#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "front/kit.h"
#include "game/game.h"
#include "platform/platform.h"

// ---- Start-up (startup.cpp) -----------------------------------------------------
// The whole start-up: table, direction table, book, output stream, then one of
// the front ends. Writes book_loaded and output_stream. Returns 0 (the
// protocol front ends end the process themselves). --help and --version, each
// as the only argument, print their text and return 0 before anything starts.
// An option's flag ("--threads N") may come with any of them; a bad value
// returns 1 at once.
int engine_main(int argc, char** argv);

// ---- Front-end state (state.cpp) --------------------------------------------------
extern std::FILE* output_stream; // where the board and record printers write
extern int computer_side;        // console: colour the engine plays
extern int ponder_enabled;       // xboard: "hard" / "easy"
extern int engine_side;          // xboard: colour the engine plays
extern int force_mode;           // xboard: only record moves
extern int protocol_version;     // 1 until "protover N" (N >= 2) arrives
extern int analysing;            // "analyze" until "exit": search without end, never move
// After "setboard" the engine does not start thinking by itself, even when
// its side is to move: "go", or a move from the GUI that gives it the turn,
// ends the wait ("new" too).
extern int waiting_for_turn;
extern int pondering;            // xboard: the search running thinks on the opponent's time
// xboard: the engine has played a move of the game since "new" or
// "setboard", so it waits for a move to answer. Before that the GUI may be
// setting up another position ("new", "hard", "force", "setboard" loads one).
extern int engine_has_moved;

// ---- Engine options (options.cpp) -------------------------------------------------
// Every setting a GUI or the command line may change, declared once: UCI's
// "option" lines and "setoption", protocol 2's "feature option" lines and
// "option", and the command-line flags are all made from this table. A new
// option is one entry of ENGINE_OPTIONS.
enum class OptionKind { spin, check, button };
struct EngineOption {
    const char* name;           // as the GUIs show it
    OptionKind kind;
    long long default_value;    // spin: a number in [min, max]; check: 1 on, 0 off
    long long min, max;         // a spin's range
    const char* unit;           // what a spin counts, for messages ("" for a plain number)
    int dialog_place;           // place among protocol 2's "feature option" lines; 0 where
                                // that protocol has a command of its own (memory, cores, hard)
    const char* flag;           // command-line flag taking a spin's value, or nullptr
    const char* flag_meaning;   // the flag's line in --help
    bool (*apply)(long long value);  // sets it (a button ignores value); false: refused,
                                     // nothing changed
    // What the flag does with its value, when that is more than apply (nullptr: apply).
    bool (*flag_apply)(long long value) = nullptr;
};
extern const std::span<const EngineOption> engine_options;
// The option of that name, matched in any case, or nullptr.
const EngineOption* find_engine_option(std::string_view name);
// A spin's value read from text and set within its range; false, changing
// nothing, for anything else.
bool set_spin_option(const EngineOption& o, std::string_view text);

// ---- Display (display.cpp) --------------------------------------------------------
// Prints the board to output_stream with the user's side at the bottom:
// rank 8 on top when the engine plays Black (computer_side 0), rank 1 on top
// and files from h when it plays White. Reads board, computer_side.
void draw_board();
void print_game_record(int first);
void clear_screen();
void redraw(int n);

// ---- Console game (console.cpp) -----------------------------------------------------
// The console game: colour question, then engine and person alternate until
// the game ends; after the end the person may use the commands and start a
// new game. Returns when the person ends the program after a game, or when
// standard input has ended.
void console_game();
void read_user_move();
// Prompts and reads one line (blanks kept, lower-cased) into line (256 bytes)
// and carries out the console commands; those that keep reading read again,
// "quit" and "exit" end the process, anything else returns with the line in
// the buffer. n is the move number for redrawing.
void read_command(int n, char* line);

// ---- xboard protocol (xboard.cpp, xboard2.cpp) --------------------------------------
[[noreturn]] void xboard_loop();
// What the search reads from the protocol front end: thinking lines go to
// the protocol's printer, waiting input stops an iteration (a fixed time per
// move is the search's own limit), and the opponent's clock counts in the
// time allocation.
void xboard_connect_search();
// Handles one protocol line: a move of the opponent (or of either side in
// force mode) or a command. Returns 0 for "quit", 1 otherwise. Unknown lines
// are ignored without a reply (in protocol 1).
int xboard_handle_line(const char* line);
// The engine's turn: search, count the move against the period and the clock,
// then reply with the move, the result, or both; nothing when a line that
// leaves the game came meanwhile. Writes the clock globals,
// the statistics, and (when the game goes on) the position.
void xboard_engine_turn();
// Handles "protover" and, in protocol 2, the commands version 1 does not
// have. Returns 1 when the line was handled; 0 sends it on to the version-1
// commands and the move reader (which also see "new" and "level" after the
// settings they end are cleared here).
int xboard2_handle_line(const char* line);
// A line that neither version's commands nor a move matched: protocol 2
// answers with an error, version 1 ignores it.
void xboard2_unknown_line(const char* line);
// Whether pondering may run: only on the opponent's time in a game the
// engine plays once it has a move to answer, so not in force mode (where it
// takes no part in the game), not before its first move of the game (the
// position may be about to be replaced), not while a set-up position waits
// for "go", and not once the game has ended. A strength level thinks on its
// own time only, as the weaker player it plays.
bool xboard_may_ponder();
// Whether a line leaves the analysis of the position as it is: a blank line,
// one that no command or move matches (named as unknown in protocol 2), and
// "." (the analysis' status). Such lines are answered and the analysis goes on.
bool xboard_analysis_goes_on(const char* line);
// A test or an answer of one input line, handed to the analysis (which sits
// below the command tables that know the lines).
using LineTest = bool (*)(const char* line);
using LineAnswer = void (*)(const char* line);
// Whether protocol 2 has a command for line ("protover" included), or one
// of its own that runs before version 1's.
bool xboard2_knows(const char* line);
// Whether line, in protocol 2, takes the engine off the move (a new
// position, moves taken back) beyond version 1's game-ending lines.
bool xboard2_leaves_game(const char* line);
// Searches the game position until a line arrives that goes_on does not let by
// (the first four iterations always finish), or to the deepest iteration; a
// position without legal moves ends it after the first. Every finished
// iteration is posted, from the first, so a mate at once shows too; a mate
// found does not end the analysis, and the game is left as it was (analysis
// judges no game). Thinking lines count their time from the analysis' start.
// Returns true when it ended by itself (its last iteration searched, or the
// game over on the board), false when a line stopped it.
bool xboard2_analyse(LineTest goes_on);

// ---- xboard protocol 2 for analysts (xboard_analysis.cpp) ----------------------
// The "feature" lines of the exclusions and of the options the settings
// dialog shows.
std::string xboard2_option_features();
// "option NAME[=VALUE]", "exclude MOVE|all", "include MOVE|all" and ".", as
// entries of protocol 2's command table. An option is one that
// xboard2_option_features announces: a spin's or a check's value is a whole
// number (a check's 0 or 1), a button needs none.
void xboard2_command_option(CommandLine& c);
void xboard2_command_exclude(CommandLine& c);
void xboard2_command_include(CommandLine& c);
void xboard2_command_status(CommandLine& c);
// The analysis search of xboard2_analyse: the root moves not left out,
// searched until a line arrives that goes_on (xboard_analysis_goes_on) does
// not let by; those are answered meanwhile, "." with the status and the
// others by unknown. Returns true when it ended by itself.
bool xboard2_analyse_lines(LineTest goes_on, LineAnswer unknown);

// ---- Chosen root moves (analysis.cpp) -------------------------------------------
// The search's root filter becomes the legal moves among texts; returns the
// texts that are no legal move. None legal: the filter is cleared, so that
// every move is searched.
std::vector<std::string> choose_root_moves(const std::vector<std::string>& texts);

// ---- UCI (uci*.cpp) -------------------------------------------------------------------
// The front end of "-uci": reads commands until "quit" or the end of input.
[[noreturn]] void uci_loop();
// One command line as the loop handles it between searches. Returns 0 for "quit".
int uci_handle_line(const char* line);
