// The command kit shared by the console, xboard and UCI.
#include "front/kit.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "game/game.h"
#include "hash/hash.h"

namespace {

// The cast is needed because isspace is undefined for negative values other than EOF, which a
// plain char holding a byte above 127 can be.
bool is_blank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
    return text;
}

}  // namespace

std::vector<std::string> split_words(std::string_view line) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && is_blank(line[i])) ++i;
        std::size_t j = i;
        while (j < line.size() && !is_blank(line[j])) ++j;
        // Trailing blanks leave i and j both at the end of the line, so this test keeps an empty
        // word from being added.
        if (j > i) words.emplace_back(line.substr(i, j - i));
        i = j;
    }
    return words;
}

// The result is a view into the caller's text and must not outlive it. A line that starts with a
// blank has no first word to skip here: "  go" gives "go", not an empty argument.
std::string_view argument_of(std::string_view line) {
    std::size_t i = 0;
    while (i < line.size() && !is_blank(line[i])) ++i;
    while (i < line.size() && is_blank(line[i])) ++i;
    return line.substr(i);
}

bool read_integer(std::string_view text, long long low, long long high, long long* value) {
    text = trimmed(text);
    const std::size_t digits_from = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    // Catches empty text (0 == 0) and a lone sign (1 == 1), which the digit loop below would let
    // through.
    if (digits_from == text.size()) return false;
    // strtoll stops quietly at the first character it can't use, so without this check "12x" would
    // be read as 12.
    for (std::size_t k = digits_from; k < text.size(); ++k)
        if (!std::isdigit(static_cast<unsigned char>(text[k]))) return false;
    const std::string digits(text);
    // strtoll sets errno on overflow but never clears it, so an old error would otherwise make a
    // good number fail.
    errno = 0;
    const long long v = std::strtoll(digits.c_str(), nullptr, 10);
    if (errno != 0 || v < low || v > high) return false;
    *value = v;
    return true;
}

bool read_number(std::string_view text, double* value) {
    const std::string whole(trimmed(text));
    if (whole.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(whole.c_str(), &end);
    // The end pointer must reach the last character, or "1.5x" would pass as 1.5.
    if (errno != 0 || end != whole.c_str() + whole.size()) return false;
    *value = v;
    return true;
}

bool equal_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

const Command* find_command(std::span<const Command> table, std::string_view line) {
    // Table order decides between entries that both match, so a line_start name placed before a
    // longer name that begins with it hides the longer one.
    for (const Command& c : table) {
        const std::string_view name = c.name;
        switch (c.match) {
            case Match::whole_line:
                if (line == name) return &c;
                break;
            case Match::first_word:
                // The size test comes first so that the index stays inside the line. The blank
                // test keeps "go" from matching "gone".
                if (line.starts_with(name) && (line.size() == name.size() || is_blank(line[name.size()])))
                    return &c;
                break;
            case Match::line_start:
                if (line.starts_with(name)) return &c;
                break;
        }
    }
    return nullptr;
}

void resize_hash(std::uint32_t budget_bytes, const char* prefix) {
    set_hash_size(budget_bytes, prefix);
}

long long hash_megabytes_within(long long mb, const HashSizeRange& range) {
    // For 5000, XBOARD_MEMORY_RANGE goes on to give 4095 while UCI_HASH_RANGE refuses; 0 is
    // refused by both, since clamping works only at the top.
    if (mb < range.min_mb || (mb > range.max_mb && !range.clamp_above)) return REFUSED_MB;
    return mb > range.max_mb ? range.max_mb : mb;
}

bool set_hash_megabytes(long long mb, const HashSizeRange& range) {
    mb = hash_megabytes_within(mb, range);
    if (mb == REFUSED_MB) return false;
    // The product is formed in 64 bits and then narrowed. 4095 megabytes is 4293918720 bytes,
    // which still fits 32 bits; 4096 would wrap to 0, so a new range must keep max_mb at 4095 or
    // less.
    resize_hash(static_cast<std::uint32_t>(static_cast<std::uint64_t>(mb) * BYTES_PER_MEGABYTE), range.prefix);
    return true;
}

namespace {

// The whole line is put together first and goes out in one write: a GUI
// that reads without waiting never sees part of a line.
void print_thinking(const ThinkingLine& t, long centiseconds) {
    std::string line = std::to_string(t.iteration) + " " + std::to_string(t.score) + " " +
                       std::to_string(centiseconds) + " " + std::to_string(static_cast<long>(t.nodes)) + " ";
    char text[MOVE_TEXT_SIZE + 2];
    for (int c = 0; c < t.line_length; ++c) {
        move_text(t.line[c], text);
        line += text;
        line += ' ';
    }
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);
}

}  // namespace

void print_thinking_line(const ThinkingLine& t) { print_thinking(t, t.seconds * 100); }

// The division drops the rest: 1239 milliseconds print as 123.
void print_thinking_line_centiseconds(const ThinkingLine& t) { print_thinking(t, t.milliseconds / 10); }
