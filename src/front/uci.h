// The UCI front end's parts, shared between its files: the reader
// (uci_reader.cpp), the options (uci_options.cpp), "go" (uci_go.cpp) and the
// command table with its loop (uci.cpp).
//
// The engine has one thread, so it reads commands in two places: the loop,
// which blocks between searches, and the search's input poll, which answers
// "isready" and acts on "stop", "ponderhit" and "quit" at once and keeps
// every other line for the loop (in order) once the search is over.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "front/front.h"

// ---- Reader and output (uci_reader.cpp) ---------------------------------------------
// Writes one line (a line feed is added) in a single write: standard output is
// unbuffered, and a line must reach the GUI whole and at once.
void uci_send(const std::string& line);
void uci_info(const std::string& text);  // "info string TEXT"

// Lines from standard input, read straight from the descriptor (never through
// stdio) so that the search's poll can take whole lines without blocking: a
// line whose line feed has not come yet waits in `partial`.
struct UciReader {
    std::string partial;
    std::deque<std::string> lines;
    bool dropping = false;  // inside an overlong line, skipping to its end
    bool ended = false;     // end of input or a read error: nothing more will come

    void take(const char* bytes, std::size_t n);
    // Reads what standard input holds; waits for at least one byte only when
    // block is true. At the end of input a last line without a line feed still
    // counts.
    void fill(bool block);
    // The next whole line, waiting for one; false once input has ended and
    // every line has been taken.
    bool next(std::string* line);
};
extern UciReader uci_input;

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
// "setoption name NAME [value VALUE]".
void uci_set_option(const std::vector<std::string>& words);

// ---- Searching (uci_go.cpp) ------------------------------------------------------------
// "go" with its limits: searches and answers with exactly one bestmove line.
void uci_go(const std::vector<std::string>& words);
// The search's input poll under UCI.
unsigned uci_poll_during_search();
// The reporter of the search: one info line per iteration that counts (one
// per root line with MultiPV).
void uci_report_iteration(const ThinkingLine& t);
// The search's root-move reporter: after the first second of a "go", the
// root move being searched.
void uci_send_current_move(const Move& m, int number);
