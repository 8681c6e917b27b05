// The UCI front end's parts, shared between its files: the reader
// (uci_reader.cpp), the options (uci_options.cpp), "go" (uci_go.cpp) and the
// command table with its loop (uci.cpp).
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
