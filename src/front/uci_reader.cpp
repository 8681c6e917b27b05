// UCI's reader: lines from the input queue, the command words of a line, and
// the engine's output lines.
#include <algorithm>
#include <cstdio>
#include <deque>
#include <iterator>

#include "front/uci.h"

namespace {

// Every command word of the protocol, whether or not the engine acts on it:
// the words a line is searched for. A new command adds its word here and its
// handler to the table in uci.cpp.
const char* const COMMAND_WORDS[] = {"uci",        "debug",    "isready", "setoption", "register", "ucinewgame",
                                     "position",   "go",       "stop",    "ponderhit", "quit",
                                     "eval"};

// Lines the search's poll read and left for the loop.
std::deque<std::string> held_lines;

// A queued line as UCI reads it: false (after a word to the GUI) for a line
// too long to be trusted, since a cut "position" line would set up the wrong
// game.
bool clean(InputLine& l, std::string* line) {
    if (l.cut) {
        uci_info("Line too long, ignored");
        return false;
    }
    std::erase(l.text, '\r');
    *line = std::move(l.text);
    return true;
}

}  // namespace

void uci_send(const std::string& line) {
    const std::string text = line + "\n";
    std::fwrite(text.data(), 1, text.size(), stdout);
}

void uci_info(const std::string& text) { uci_send(UCI_INFO_PREFIX + text); }

bool uci_next_line(std::string* line) {
    if (!held_lines.empty()) {
        *line = std::move(held_lines.front());
        held_lines.pop_front();
        return true;
    }
    InputLine l;
    while (next_input_line(&l))
        if (clean(l, line)) return true;
    return false;
}

bool uci_take_waiting_line(std::string* line) {
    InputLine l;
    while (waiting_input_line(&l)) {
        drop_waiting_input_line();
        if (clean(l, line)) return true;
    }
    return false;
}

void uci_hold_line(const std::string& line) { held_lines.push_back(line); }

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
