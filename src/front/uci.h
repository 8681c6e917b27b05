// The UCI front end's parts, shared between its files: the reader
// (uci_reader.cpp), the options (uci_options.cpp), "go" (uci_go.cpp), what
// happens while its search runs (uci_search.cpp) and the command table with
// its loop (uci.cpp).
//
// Commands are read in two places: the loop, which waits for lines between
// searches, and the search's input poll, which answers "isready" and acts on
// "stop", "ponderhit" and "quit" at once and holds every other line back for
// the loop (in order) once the search is over.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "front/front.h"
#include "search/strength.h"

// ---- Reader and output (uci_reader.cpp) ---------------------------------------------
// Writes one line (a line feed is added) in a single write: standard output is
// unbuffered, and a line must reach the GUI whole and at once.
void uci_send(const std::string& line);
void uci_info(const std::string& text);  // "info string TEXT"

// UCI's lines come from the input thread's queue (platform.h). A line that
// arrives during a search and is no command of the search is held back and
// comes to the loop, in order, before the lines still queued.
// The next line for the loop, waiting for one: carriage returns (from CRLF
// senders) dropped, an overlong line reported and skipped. False once the
// input has ended and every line has been taken.
bool uci_next_line(std::string* line);
// The next waiting line without waiting, cleaned as above; false when no
// whole line waits. Lines held back are not looked at.
bool uci_take_waiting_line(std::string* line);
// A line the loop is to take after the search, before the queue.
void uci_hold_line(const std::string& line);

// The words of a line from its first command word on: words before it are
// skipped, as the protocol asks of words an engine does not know.
std::vector<std::string> uci_command_words(const std::string& line);
// The words from index from up to (not including) the first word equal to
// stop (or the end), joined by single blanks; *next is left at the stop word.
std::string join_until(const std::vector<std::string>& words, std::size_t from, const char* stop,
                       std::size_t* next);

// ---- Options (uci_options.cpp) --------------------------------------------------------
// "uci": the identity, the options, "uciok".
void uci_identify();
// "setoption name NAME [value VALUE]": names and check values in any case. A
// name that is no option or a value the option cannot take changes nothing
// and is reported with an info string.
void uci_set_option(const std::vector<std::string>& words);

// ---- Searching (uci_go.cpp) ------------------------------------------------------------
// What "go" asked for; -1 (or false) where the GUI gave nothing. Times in
// milliseconds.
struct GoRequest {
    long long wtime = -1, btime = -1, winc = 0, binc = 0, movestogo = 0;
    long long movetime = -1, depth = -1, nodes = -1, mate = -1;
    bool infinite = false, ponder = false;
    bool searchmoves_given = false;
    std::vector<std::string> searchmoves;  // the words after "searchmoves"
};

// The running "go", read and written by the input poll while the search runs
// (uci_search.cpp).
struct RunningGo {
    bool pondering = false;        // "go ponder" that no ponderhit has made the real search yet
    bool stop = false;             // end the search: stop, quit, a limit reached, or the end of
                                   // input in a search that only stop could end
    bool quit = false;             // quit came during the search
    bool clock = false;            // the go gave the side to move's clock
    long long node_limit = -1;     // nodes
    long long time_limit_ms = -1;  // the search ends when it has run this long
    std::int64_t start_ms = 0;     // monotonic clock at the start of the search
    GoRequest request;
    long last_status_ms = 0;       // when the last plain status line went out
    Move line[PV_COLUMNS];         // principal variation of the last iteration reported
    int line_length = 0;
    int line_score = 0;            // its score
    long line_ms = 0;              // and when it was reported (ms into the search)
    const StrengthLevel* level = nullptr;  // a level's search outside think, its move still to choose
};
extern RunningGo running_go;

// "go" with its limits: the book's move, or the search's (which has ended
// unless uci_go_waits).
Move uci_go_search(const std::vector<std::string>& words);
// The go's search ended by itself but only stop or ponderhit may end the go:
// it is infinite, or still pondering.
bool uci_go_waits();
// ponderhit: the pondered move was played, and the search goes on as the
// engine's own. The time it has already spent pondering counts toward the
// move: movetime, or the allotment of the go's clock, is counted from the
// start of the go, so a move pondered long enough is played at once. On the
// clock no iteration starts late, as in a search on the clock.
void uci_ponderhit();
// Answers the go with exactly one bestmove line, with the expected reply as
// its ponder move when the line or the table knows it.
void uci_answer_go(Move best);

// ---- The command table (uci.cpp) --------------------------------------------------------
// Takes the waiting lines: the commands that act during a search act at
// once ("quit" stops the search and is held too: the loop ends the
// program), every other line is held back for the loop. Waits for a line
// first when block is true.
void uci_take_search_commands(bool block);

// ---- While the search runs (uci_search.cpp) ----------------------------------------------
// About once a second the node count, speed and table fill.
void uci_send_status();
// The reporter of the search: one info line per iteration that counts (per
// root line with MultiPV), and the best line kept for the ponder move. An
// iteration that only repeats the last line at once is not reported again.
void uci_report_iteration(const ThinkingLine& t);
// The search's root-move reporter: after the first second of a "go", the
// root move being searched.
void uci_send_current_move(const Move& m, int number);
