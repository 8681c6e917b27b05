// Helpers of the protocol end-to-end tests (xboard's and UCI): a whole
// session through pipes and the pieces of its output (lines, engine moves,
// thinking lines).
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine_process.h"

// The repository's opening book, as a GUI user would have it beside the engine.
inline std::string repository_book() {
    std::ifstream in(BRANTOCK_SOURCE_DIR "/book.opn", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Short searches: the last move of a one-move period with two seconds on the
// clock gets a one-second allotment and at most four iterations.
inline const std::string FAST = "level 1 0 0\ntime 200\notim 200\n";

// Runs the engine under the protocol (or as args say) in dir with the given
// input, which ends the session by itself or with the end of input; expects
// status 0.
inline std::string session(const TempDir& dir, const std::string& input,
                           const std::vector<std::string>& args = {"-xboard"}) {
    EngineRun run = run_engine(args, input, dir.path(), E2E_DEADLINE);
    EXPECT_EQ(run.status, 0) << run.output;
    return run.output;
}

// The text of every "move" reply, in order.
inline std::vector<std::string> moves_in(const std::string& output) {
    std::vector<std::string> moves;
    for (const std::string& line : lines_of(output))
        if (line.rfind("move ", 0) == 0 && is_move_text(line.substr(5))) moves.push_back(line.substr(5));
    return moves;
}

// The blank-ended items of a thinking line (iteration, score, centiseconds,
// nodes, then the principal variation, every item followed by a blank), or
// nothing when the line is not one.
inline std::vector<std::string> thinking_items(const std::string& line) {
    if (line.empty() || line.back() != ' ') return {};
    std::vector<std::string> items;
    std::size_t start = 0;
    for (std::size_t end = line.find(' '); end != std::string::npos; end = line.find(' ', start)) {
        items.push_back(line.substr(start, end - start));
        start = end + 1;
    }
    auto number = [](const std::string& t, bool sign) {
        std::size_t i = sign && !t.empty() && t[0] == '-' ? 1 : 0;
        return i < t.size() && t.find_first_not_of("0123456789", i) == std::string::npos;
    };
    if (items.size() < 4 || !number(items[0], false) || !number(items[1], true) || !number(items[2], false) ||
        !number(items[3], false))
        return {};
    for (std::size_t i = 4; i < items.size(); ++i)
        if (!is_move_text(items[i])) return {};
    return items;
}

// Every thinking line of an output, as its blank-ended items.
inline std::vector<std::vector<std::string>> thinking_lines(const std::string& out) {
    std::vector<std::vector<std::string>> lines;
    for (const std::string& line : lines_of(out)) {
        auto items = thinking_items(line);
        if (!items.empty()) lines.push_back(items);
    }
    return lines;
}

// Whether a thinking line of iteration 4 or deeper was printed (the first
// iterations print none, and a run of iterations the table answers at once
// shows only as the deepest of them).
inline bool has_iteration4_line(const std::string& output) {
    for (const std::string& line : lines_of(output)) {
        const auto items = thinking_items(line);
        if (!items.empty() && std::stoi(items[0]) >= 4) return true;
    }
    return false;
}
