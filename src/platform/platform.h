// The platform (POSIX): the input thread and its lines, the clocks, and the
// program's folder. Nothing here knows chess.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// ---- Input lines (input.cpp) -------------------------------------------------
// Standard input is read by a thread of its own into a queue of lines, for
// every front end: the loops take their lines from the queue, the search's
// poll only asks whether anything waits (an atomic count), and a protocol
// that answers commands while the engine thinks looks at the waiting lines
// without blocking. Nothing else reads standard input.
inline constexpr int LINE_LIMIT = 255;       // characters kept of a console or xboard line
inline constexpr int LINE_BUFFER = LINE_LIMIT + 1;
inline constexpr int GET_LINE_EOF = -1;      // get_line's result at end of input
// Bytes of a line the queue keeps; the rest of a longer line is read and
// dropped, so a line without end never fills the memory.
inline constexpr std::size_t MAX_INPUT_LINE = 1 << 20;

// One line of input, without its line feed.
struct InputLine {
    std::string text;
    bool cut = false;   // longer than MAX_INPUT_LINE: text is its beginning
    bool last = false;  // the input ended before its line feed
    std::uint64_t number = 0;  // 1 for the first line read, 2 for the next, ...
};

// The reader thread and its queue are input.cpp's own; the functions below
// are the way in, and each starts reading standard input when needed.
//
// A reader on fd in place of the current one, whose waiting lines are
// dropped (tests drive the engine's loops with pipes and files this way).
void read_input_from(int fd);
// The lines of text, then the end of input, in place of the current reader
// (no thread: everything is queued at once).
void read_input_from_text(const std::string& text);

// The next line, waiting for one; false (and *line untouched) once the input
// has ended and every line has been taken.
bool next_input_line(InputLine* line);
// The next line without taking it, waiting for one; false at the end. The
// start-up looks at the first line this way before a front end reads it.
bool peek_input_line(InputLine* line);
// The first waiting line without taking it and without waiting; false when
// no whole line waits.
bool waiting_input_line(InputLine* line);
// Every whole line waiting, in order, none taken.
std::vector<InputLine> waiting_input_lines();
// The number of the last line read so far (0 before the first): a line
// numbered above it arrives later.
std::uint64_t input_lines_received();
// Takes the first waiting line (there must be one: see waiting_input_line).
void drop_waiting_input_line();

// How blanks reach get_line's buffer: the console's move and colour answers
// drop them ("e2 e4" reads as "e2e4"); commands and the protocols keep them.
enum class Blanks { drop, keep };
// The next line into buf (limit + 1 bytes): its first limit characters that
// blanks lets through, NUL-ended. Returns '\n', or GET_LINE_EOF when the
// input ended before a line feed (buf then holds what was read).
int get_line(char* buf, int limit, Blanks blanks);
// A line read has met the end of input: get_line will only ever return
// GET_LINE_EOF from here on, so reading loops must stop.
bool input_ended();
// No line waits and none will come (the end may not have been read yet).
bool input_exhausted();
bool input_is_terminal();  // standard input is a terminal (a person types)
// The rest of line from position index on; "" when the line is shorter than
// index characters, so that what lies beyond its NUL is never looked at.
const char* line_tail(const char* line, int index);

// ---- Input polling ------------------------------------------------------------
// 0 when nothing waits, otherwise a positive count: the whole lines waiting,
// one more for a line begun but not ended, one more once the input has
// ended or failed (so that a closed input stops a search at its next poll).
// An atomic load: the search asks it every few thousand nodes.
unsigned input_waiting();

// ---- Words shared between threads -------------------------------------------
// A 64-bit word that threads read and write without a lock, each access
// whole (relaxed: no ordering with other memory). The builtins compile to the
// plain load and store of std::atomic_ref, and every compiler the engine is
// built with has them.
// WebAssembly has only sequentially consistent atomics, which the browser
// compiles with an alignment check each, the store as an exchange, and
// keeps from being scheduled with the code around them: that costs the
// threaded build a few percent of its speed on the table's words alone. A
// plain access there is defined (a racing one may at worst read a word
// half-written), and the table never trusts such a word: an entry is read
// through the exclusive or of its two words, so a torn one is a miss. So
// the WebAssembly build reads and writes these words plainly, as one access
// each (volatile: never split, merged or left out).
inline std::uint64_t load_shared_word(const std::uint64_t& word) {
#ifdef __EMSCRIPTEN__
    return *static_cast<const volatile std::uint64_t*>(&word);
#else
    return __atomic_load_n(&word, __ATOMIC_RELAXED);
#endif
}
inline void store_shared_word(std::uint64_t& word, std::uint64_t value) {
#ifdef __EMSCRIPTEN__
    *static_cast<volatile std::uint64_t*>(&word) = value;
#else
    __atomic_store_n(&word, value, __ATOMIC_RELAXED);
#endif
}

// ---- Threads ------------------------------------------------------------------
// The stack a search helper thread is given. On a native system it is
// reserved and touched only as used; in WebAssembly every thread's stack is
// taken from the one memory (at most 2 GB), so it is what the deepest search
// needs with room to spare.
#ifdef __EMSCRIPTEN__
inline constexpr std::size_t THREAD_STACK_BYTES = 8u * 1024u * 1024u;
#else
inline constexpr std::size_t THREAD_STACK_BYTES = 64u * 1024u * 1024u;
#endif

// ---- Clocks ---------------------------------------------------------------------
// Returns after n whole seconds of calendar time (at once when n < 1). Sleeps a
// little between readings instead of spinning on the clock.
void wait_seconds(int n);
std::int32_t clock_centiseconds();
// Processor time used by the process, in milliseconds.
long process_clock_ms();

// ---- The program --------------------------------------------------------------
// The folder of the running program, read from the kernel's link to the
// executable (so it is right however the program was found); "" when unknown.
std::string program_directory();
