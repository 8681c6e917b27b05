// The platform (POSIX): line input and input polling on standard input, the
// clocks, and the program's folder. Nothing here knows chess.
#pragma once

#include <cstdint>
#include <string>

// ---- Line input ---------------------------------------------------------------
inline constexpr int LINE_LIMIT = 255;       // characters kept of an input line
inline constexpr int LINE_BUFFER = LINE_LIMIT + 1;
inline constexpr int GET_LINE_EOF = -1;      // get_line's result at end of input

// How get_line treats blanks: the console's move and colour answers drop them
// ("e2 e4" reads as "e2e4"); commands and the protocols keep them.
enum class Blanks { drop, keep };

// Reads one line into buf (limit + 1 bytes). Returns '\n', or GET_LINE_EOF when
// input ended before a line feed (buf then holds what was read).
int get_line(char* buf, int limit, Blanks blanks);
bool input_ended();                          // standard input reached its end or failed
bool input_is_terminal();                    // standard input is a terminal (a person types)
// The text of line from position index (0-based) on, or "" when the line is
// shorter: numbers are never read from beyond a line's text.
const char* line_tail(const char* line, int index);

// ---- Input polling ------------------------------------------------------------
extern int input_initialised;   // the first poll has looked at standard input
extern int input_fd;            // descriptor polled (standard input)
extern int input_is_pipe;       // 1: pipe, socket or file; 0: terminal
// 0 when nothing waits on standard input, otherwise a positive count (bytes
// waiting, or 1 when the input ended or cannot be asked). Nothing is read.
unsigned input_waiting();

// ---- Clocks ---------------------------------------------------------------------
void wait_seconds(int n);
std::int32_t clock_centiseconds();
long process_clock_ms();                     // processor clock in milliseconds

// ---- The program --------------------------------------------------------------
// The folder of the running program, or "" when the system cannot tell.
std::string program_directory();
