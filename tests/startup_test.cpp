// Start-up: the line reader, the clocks, the mode choice by the command line,
// the first output lines and the orderly end at the end of input.
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "engine_process.h"
#include "front/front.h"

namespace {

const std::string SIZING_LINE = "Setting hash size: primary 524288, pawn 262144\n";
const std::string BOOK_ERROR = "Error opening book file, book.opn\n";
const std::string COLOUR_QUESTION = "What color would you like to play? (w/b):  ";

// Points the input reader at a file holding text.
void feed_stdin(const TempDir& dir, const std::string& text) {
    dir.write("stdin.txt", text);
    ASSERT_NE(std::freopen(dir.file("stdin.txt").c_str(), "r", stdin), nullptr);
    read_input_from(fileno(stdin));
}

TEST(GetLine, StoresLinesAsEachModeReadsThem) {
    struct Case {
        Blanks blanks;
        int limit;
        const char* input;
        const char* first;   // buffer after the first call
        int first_result;
        const char* second;  // buffer after a second call
        int second_result;
    };
    const Case cases[] = {
        // Console mode drops every blank, wherever it stands; tabs are kept.
        {Blanks::drop, 1, "  w\nnext\n", "w", '\n', "n", '\n'},
        {Blanks::drop, 1, "\n", "", '\n', "", GET_LINE_EOF},
        {Blanks::drop, 255, "e2 e4\n", "e2e4", '\n', "", GET_LINE_EOF},
        {Blanks::drop, 255, "a\tb\n", "a\tb", '\n', "", GET_LINE_EOF},
        // Commands and the protocols keep blanks.
        {Blanks::keep, 255, "time 950\nquit\n", "time 950", '\n', "quit", '\n'},
        // A long line is cut and its rest consumed, so the next line is intact.
        {Blanks::keep, 4, "abcdefgh\nxy\n", "abcd", '\n', "xy", '\n'},
        // End of input: what was stored, then nothing.
        {Blanks::keep, 255, "quit", "quit", GET_LINE_EOF, "", GET_LINE_EOF},
        {Blanks::keep, 255, "", "", GET_LINE_EOF, "", GET_LINE_EOF},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        feed_stdin(dir, c.input);
        char buf[LINE_BUFFER];
        EXPECT_EQ(get_line(buf, c.limit, c.blanks), c.first_result);
        EXPECT_STREQ(buf, c.first);
        EXPECT_EQ(get_line(buf, c.limit, c.blanks), c.second_result);
        EXPECT_STREQ(buf, c.second);
        EXPECT_EQ(input_ended(), c.second_result == GET_LINE_EOF);
    }
}

TEST(LineTail, NeverPointsPastTheText) {
    const char* line = "time";
    EXPECT_STREQ(line_tail(line, 5), "");  // would be beyond the NUL
    EXPECT_STREQ(line_tail(line, 4), "");  // the NUL itself
    EXPECT_STREQ(line_tail("time 950", 5), "950");
    EXPECT_STREQ(line_tail("level 40 5 0", 6), "40 5 0");
}

TEST(Clocks, CentisecondsAdvanceWithTheTimeOfDay) {
    const std::int32_t before = clock_centiseconds();
    const timespec nap = {0, 200 * 1000 * 1000};
    nanosleep(&nap, nullptr);
    const std::int32_t after = clock_centiseconds();
    const std::int32_t elapsed =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(after) - static_cast<std::uint32_t>(before));
    EXPECT_GE(elapsed, 19);
    EXPECT_LE(elapsed, 100);
}

TEST(Clocks, WaitSecondsReturnsAtOnceBelowOne) {
    const std::time_t start = std::time(nullptr);
    wait_seconds(0);
    wait_seconds(-5);
    EXPECT_LE(std::difftime(std::time(nullptr), start), 1.0);
}

TEST(StartupE2E, ProtocolFirstLinesWithAndWithoutBook) {
    TempDir no_book;
    EngineRun run = run_engine({"-xboard"}, "quit\n", no_book.path(), E2E_DEADLINE);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, SIZING_LINE + BOOK_ERROR + "\n");

    TempDir with_book;
    with_book.write("book.opn", "e2e4e7e5\n");
    run = run_engine({"-xboard"}, "quit\n", with_book.path(), E2E_DEADLINE);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, SIZING_LINE + "\n");
}

// "--move-overhead MS" changes no line of a protocol-1 conversation, may
// stand beside --threads, and a bad value starts nothing.
TEST(StartupE2E, MoveOverheadFlag) {
    TempDir dir;
    dir.write("book.opn", "e2e4e7e5\n");
    const std::string input = "new\nlevel 0 5 0\ntime 1000\notim 1000\nsd 1\ne2e4\nquit\n";
    const EngineRun plain = run_engine({"-xboard"}, input, dir.path(), E2E_DEADLINE);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--move-overhead", "200", "-xboard"},
          {"-xboard", "--move-overhead", "0"}, {"--threads", "1", "--move-overhead", "5000", "-xboard"}}) {
        const EngineRun run = run_engine(args, input, dir.path(), E2E_DEADLINE);
        EXPECT_EQ(run.status, 0) << testing::PrintToString(args);
        EXPECT_EQ(run.output, plain.output) << testing::PrintToString(args);
    }
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--move-overhead"}, {"--move-overhead", "-1", "-xboard"},
          {"--move-overhead", "5001", "-xboard"}, {"--move-overhead", "x", "-uci"}}) {
        const EngineRun run = run_engine(args, "quit\n", dir.path(), E2E_DEADLINE);
        EXPECT_NE(run.status, 0) << testing::PrintToString(args);
        EXPECT_EQ(run.output, "") << testing::PrintToString(args);
    }
}

// "--elo N" plays protocol 1 at a level and "--seed N" repeats the random
// choices, the book's among them; bad values stop the start.
TEST(StartupE2E, StrengthAndSeedFlags) {
    TempDir dir;
    dir.write("book.opn", "e2e4e7e5\ne2e4c7c5\ne2e4e7e6\ne2e4c7c6\ne2e4d7d5\ne2e4g8f6\n");
    const std::string input = "new\ne2e4\nquit\n";
    std::vector<std::string> replies;
    for (int run = 0; run < 2; ++run) {
        const EngineRun seeded = run_engine({"--seed", "42", "--elo", "900", "-xboard"}, input, dir.path(), E2E_DEADLINE);
        EXPECT_EQ(seeded.status, 0);
        const std::size_t at = seeded.output.find("move ");
        ASSERT_NE(at, std::string::npos) << seeded.output;
        replies.push_back(seeded.output.substr(at, seeded.output.find('\n', at) - at));
    }
    EXPECT_EQ(replies[0], replies[1]);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--elo"}, {"--elo", "499", "-xboard"}, {"--elo", "1841", "-xboard"},
          {"--elo", "x", "-uci"}, {"--seed"}, {"--seed", "-1", "-xboard"}, {"--seed", "ten", "-uci"}}) {
        const EngineRun run = run_engine(args, "quit\n", dir.path(), E2E_DEADLINE);
        EXPECT_NE(run.status, 0) << testing::PrintToString(args);
        EXPECT_EQ(run.output, "") << testing::PrintToString(args);
    }
}

TEST(StartupE2E, OnlyTheExactSingleArgumentSelectsTheProtocol) {
    const std::vector<std::vector<std::string>> variants = {
        {}, {"-XBOARD"}, {"-xboardx"}, {"-xboard", "extra"}};
    TempDir dir;
    // All at once: each console start pauses for two seconds.
    std::vector<std::unique_ptr<EngineProcess>> engines;
    for (const auto& args : variants) {
        engines.push_back(std::make_unique<EngineProcess>(args, dir.path()));
        engines.back()->send("w\nquit\n");
    }
    for (std::size_t i = 0; i < variants.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(engines[i]->finish(E2E_DEADLINE), 0);
        const std::string expected_start =
            SIZING_LINE + BOOK_ERROR + "Brantock 1.0 by the Brantock authors\n\033[H\033[J" + COLOUR_QUESTION;
        EXPECT_EQ(engines[i]->output().substr(0, expected_start.size()), expected_start);
    }
}

TEST(StartupE2E, EndOfInputEndsTheProgramWithStatusZero) {
    TempDir dir;
    dir.write("book.opn", "e2e4e7e5g1f3b8c6\n");
    struct Case {
        std::vector<std::string> args;
        const char* input;
    };
    const Case cases[] = {
        {{"-xboard"}, ""},
        {{"-xboard"}, "new\nforce\ne2e4"},   // last line without its line feed
        {{"-xboard"}, "hard\nnew\n"},        // pondering on: no search on a closed input
        {{}, ""},                            // at the colour question
        {{}, "w\ne2e4\n"},                   // in the middle of a game
        {{}, "w\nnodes\nnps"},               // inside the command reader
        {{}, "b\nresign\n"},                 // at the end-of-game prompt
    };
    std::vector<std::unique_ptr<EngineProcess>> engines;
    for (const Case& c : cases) {
        engines.push_back(std::make_unique<EngineProcess>(c.args, dir.path()));
        engines.back()->send(c.input);
    }
    for (std::size_t i = 0; i < engines.size(); ++i) {
        SCOPED_TRACE(cases[i].input);
        EXPECT_EQ(engines[i]->finish(E2E_DEADLINE), 0) << engines[i]->output();
    }
}

}  // namespace
