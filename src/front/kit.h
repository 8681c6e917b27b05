// The command kit every front end is built from: one tokenizer and number
// reader, a {name, handler} command table, one hash-size rule, and the
// thinking line of the console and xboard.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "search/search.h"

// ---- Words and numbers -------------------------------------------------------
// The words of a line: runs of characters between blanks (space, tab and the
// other white-space characters).
std::vector<std::string> split_words(std::string_view line);
// The text after the first word of a line and the blanks that follow it.
std::string_view argument_of(std::string_view line);
// A whole decimal integer (blanks around it allowed, an optional sign, then
// digits) within [low, high]; false for anything else, overflow included, and
// *value is then untouched.
bool read_integer(std::string_view text, long long low, long long high, long long* value);
// A whole number in decimal or exponent form (blanks around it allowed).
bool read_number(std::string_view text, double* value);
bool equal_ignoring_case(std::string_view a, std::string_view b);

// ---- Command tables ------------------------------------------------------------
// One input line as a handler sees it. A handler sets done when the line
// ends what the reader is doing: the session ("quit"), or, at the console,
// the reading of commands ("new", "resign").
struct CommandLine {
    std::string text;                // the line as read
    std::vector<std::string> words;  // its words from the command word on (UCI reads words;
                                     // the console and xboard read the text)
    bool done = false;
};
using CommandHandler = void (*)(CommandLine&);

// How a table entry's name is matched against a line.
enum class Match {
    whole_line,  // the line is exactly the name
    first_word,  // the line's first word is the name (arguments may follow)
    line_start,  // the line begins with the name (protocol 1's "time950")
};
struct Command {
    const char* name;
    Match match;
    CommandHandler run;
    // What the line does while a search runs, for a front end that reads
    // commands then (UCI); nullptr: it waits until the search is over.
    CommandHandler while_searching = nullptr;
};
// The first entry of table that matches line, or nullptr.
const Command* find_command(std::span<const Command> table, std::string_view line);

// What a UCI engine puts before free text: a GUI expects no other kind.
inline constexpr const char* UCI_INFO_PREFIX = "info string ";

// ---- Table size ------------------------------------------------------------------
// Every front end counts the table's size in megabytes of 2^20 bytes, the
// unit GUIs mean by "MB" in both protocols' memory settings. Each protocol
// keeps its own documented range.
inline constexpr std::uint64_t BYTES_PER_MEGABYTE = 1024 * 1024;
struct HashSizeRange {
    long long min_mb;
    long long max_mb;
    bool clamp_above;    // larger requests get max_mb instead of a refusal
    const char* prefix;  // put before the sizing line the table prints
};
// xboard's "memory N": 1 up; the table's byte budget is a 32-bit count, so
// larger requests get the largest budget it can express.
inline constexpr HashSizeRange XBOARD_MEMORY_RANGE = {1, 4095, true, ""};
// UCI's "Hash" option, 1 to 4000 as announced; the sizing line goes out as
// an info string.
inline constexpr HashSizeRange UCI_HASH_RANGE = {1, 4000, false, UCI_INFO_PREFIX};
inline constexpr long long UCI_HASH_DEFAULT_MB = 16;  // sizes the table as start-up does
static_assert(XBOARD_MEMORY_RANGE.max_mb * BYTES_PER_MEGABYTE <= UINT32_MAX);
static_assert(UCI_HASH_RANGE.max_mb * BYTES_PER_MEGABYTE <= UINT32_MAX);
inline constexpr long long REFUSED_MB = -1;
// The megabytes range gives for a request of mb: mb itself, max_mb for a
// larger request that range clamps, or REFUSED_MB.
long long hash_megabytes_within(long long mb, const HashSizeRange& range);
// The table sized from a byte budget, its sizing line after prefix.
void resize_hash(std::uint32_t budget_bytes, const char* prefix);
// The table sized from mb megabytes within range; false, changing nothing,
// when range refuses mb.
bool set_hash_megabytes(long long mb, const HashSizeRange& range);

// ---- Thinking lines ------------------------------------------------------------
// The thinking line of the console and protocol 1: iteration, score, elapsed
// hundredths (whole seconds times 100), nodes and the principal variation,
// each followed by a space.
void print_thinking_line(const ThinkingLine& t);
// The same line with the elapsed time in real hundredths of a second.
void print_thinking_line_centiseconds(const ThinkingLine& t);
