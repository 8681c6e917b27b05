// Helpers shared by the unit tests: the engine's tables set up once, positions
// set up the way the bench tool sets them up, and move texts.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>

#include <string>
#include <vector>

#include "bench.h"
#include "engine_state.h"
#include "front/front.h"
#include "hash/hash.h"
#include "position/position.h"
#include "position/repetition.h"
#include "search/search.h"

// Hash keys, direction table and transposition table, once per process; the
// table's sizing line is kept out of the test output.
inline void init_tables_once() {
    static const bool done = [] {
        testing::internal::CaptureStdout();
        bench_init();
        testing::internal::GetCapturedStdout();
        return true;
    }();
    (void)done;
}

// Base of the fixtures whose tests share the engine's tables, set up once.
class EngineTest : public ::testing::Test {
   protected:
    static void SetUpTestSuite() { init_tables_once(); }
};

// What a search may find left over from an earlier test, put back to its
// start: an empty table in its first generation, no thinking lines, no
// input poll, no stop asked for, node counters at zero.
inline void reset_search_state() {
    reset_hash();
    post_enabled = 0;
    input_poll = nullptr;
    ss.stop_search = 0;
    ss.node_count = ss.qnode_count = ss.singular_count = 0;
}

// Sets a game position up from bench-style arguments ("startpos moves e2e4",
// "fen <six fields> moves ..."); every argument must be used.
inline void setup_position(const std::vector<std::string>& args) {
    init_tables_once();
    std::size_t arg_at = 0;
    ASSERT_TRUE(bench_setup_position(args, arg_at)) << testing::PrintToString(args);
    ASSERT_EQ(arg_at, args.size()) << testing::PrintToString(args);
}
inline void setup_position(const std::string& text) { setup_position(split_words(text)); }

// True when the moves, played from start ("startpos" or "fen <six fields>")
// as a game plays them, are all legal (silent on success; the bench parser
// names a bad move).
inline bool position_accepts(const std::string& start, const std::vector<std::string>& moves) {
    init_tables_once();
    std::vector<std::string> args = split_words(start);
    args.push_back("moves");
    args.insert(args.end(), moves.begin(), moves.end());
    return bench_setup_whole_position(args, 0);
}
inline bool game_accepts(const std::vector<std::string>& moves) { return position_accepts("startpos", moves); }

// The tables as init_tables_once sets them up, and the board printers on
// standard output: what the front ends need before a new game.
inline void init_front_once() {
    static const bool done = [] {
        init_tables_once();
        output_stream = stdout;
        return true;
    }();
    (void)done;
}

// The initial position as the console draws it for a user playing White.
inline const std::string INITIAL_BOARD_WHITE_VIEW =
    "8  r n b q k b n r \n"
    "7  + + + + + + + + \n"
    "6  - - - - - - - - \n"
    "5  - - - - - - - - \n"
    "4  - - - - - - - - \n"
    "3  - - - - - - - - \n"
    "2  * * * * * * * * \n"
    "1  R N B Q K B N R \n"
    "\n   a b c d e f g h\n\n";

inline std::string text_of(const Move& m) {
    char buf[MOVE_TEXT_SIZE];
    move_text(m, buf);
    return buf;
}

// Runs the bench tool with the arguments (a shell command line); returns its
// exit status, its output in output (standard error too unless STDOUT_ONLY).
inline constexpr bool STDOUT_ONLY = false;
inline int run_bench(const std::string& args, std::string& output, bool with_errors = true) {
    output.clear();
    const std::string command = std::string(BRANTOCK_BENCH) + " " + args + (with_errors ? " 2>&1" : " 2>/dev/null");
    std::FILE* p = popen(command.c_str(), "r");
    if (p == nullptr) return -1;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) output.append(buf, n);
    const int status = pclose(p);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// True when the text's last line, ended by its line feed, is exactly line.
inline bool ends_with_line(const std::string& text, const std::string& line) {
    const std::string whole = line + "\n";
    if (text.size() < whole.size() || text.compare(text.size() - whole.size(), whole.size(), whole) != 0) return false;
    return text.size() == whole.size() || text[text.size() - whole.size() - 1] == '\n';
}

// A run of the bench tool: its arguments, its exit status and, unless null,
// the line it must print last.
struct BenchRun {
    const char* args;
    int status;
    const char* last_line;
};
inline void expect_bench_runs(const std::vector<BenchRun>& runs) {
    for (const BenchRun& r : runs) {
        std::string out;
        EXPECT_EQ(run_bench(r.args, out), r.status) << r.args << "\n" << out;
        if (r.last_line != nullptr) {
            EXPECT_TRUE(ends_with_line(out, r.last_line)) << r.args << "\n" << out;
        }
    }
}
