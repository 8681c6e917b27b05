// UCI's reader: lines from the descriptor, the command words of a line, and
// the engine's output lines.
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <iterator>

#include "front/uci.h"

namespace {

// A line longer than this is dropped whole (a cut "position" line would set up
// the wrong game); a game of several thousand moves still fits.
constexpr std::size_t MAX_LINE_BYTES = 1 << 20;

// Every command word of the protocol, whether or not the engine acts on it:
// the words a line is searched for. A new command adds its word here and its
// handler to the table in uci.cpp.
const char* const COMMAND_WORDS[] = {"uci",        "debug",    "isready", "setoption", "register", "ucinewgame",
                                     "position",   "go",       "stop",    "ponderhit", "quit",
                                     "eval"};

}  // namespace

UciReader uci_input;

void uci_send(const std::string& line) {
    const std::string text = line + "\n";
    std::fwrite(text.data(), 1, text.size(), stdout);
}

void uci_info(const std::string& text) { uci_send(UCI_INFO_PREFIX + text); }

// Splits bytes into lines; carriage returns (from CRLF senders) are dropped.
void UciReader::take(const char* bytes, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        const char c = bytes[i];
        if (c == '\n') {
            if (dropping)
                uci_info("Line too long, ignored");
            else
                lines.push_back(partial);
            partial.clear();
            dropping = false;
        } else if (c != '\r' && !dropping) {
            partial.push_back(c);
            if (partial.size() > MAX_LINE_BYTES) {
                dropping = true;
                partial.clear();
            }
        }
    }
}

void UciReader::fill(bool block) {
    while (!ended) {
        pollfd p = {STDIN_FILENO, POLLIN, 0};
        const int ready = poll(&p, 1, block ? -1 : 0);
        if (ready == 0) return;
        if (ready < 0) {
            if (errno == EINTR) continue;
            ended = true;
            break;
        }
        char buffer[4096];
        const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ended = true;
            break;
        }
        take(buffer, static_cast<std::size_t>(n));
        block = false;  // more may be waiting; take it without waiting
    }
    if (!partial.empty() && !dropping) lines.push_back(partial);
    partial.clear();
}

bool UciReader::next(std::string* line) {
    while (lines.empty() && !ended) fill(true);
    if (lines.empty()) return false;
    *line = lines.front();
    lines.pop_front();
    return true;
}

std::vector<std::string> uci_command_words(const std::string& line) {
    std::vector<std::string> words = split_words(line);
    const auto first = std::find_if(words.begin(), words.end(), [](const std::string& w) {
        return std::find(std::begin(COMMAND_WORDS), std::end(COMMAND_WORDS), w) != std::end(COMMAND_WORDS);
    });
    words.erase(words.begin(), first);
    return words;
}

std::string join_until(const std::vector<std::string>& words, std::size_t from, const char* stop,
                       std::size_t* next) {
    std::string text;
    std::size_t i = from;
    for (; i < words.size() && words[i] != stop; ++i) text += (text.empty() ? "" : " ") + words[i];
    *next = i;
    return text;
}
