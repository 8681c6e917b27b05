// What the engine shows while it thinks, end to end: iterations the table
// answers at once show once and with a whole line, and the ponder move
// stays; mates show as mates under xboard's protocol 2.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "front/kit.h"
#include "protocol_session.h"
#include "uci_driver.h"

namespace {

const std::string OPENING = "position startpos moves e2e4 e7e5 g1f3 b8c6 f1b5";

// The "info ... pv" lines of output, each as its words.
std::vector<std::vector<std::string>> info_lines(const std::string& output) {
    std::vector<std::vector<std::string>> found;
    for (const std::string& line : lines_of(output))
        if (line.rfind("info depth ", 0) == 0 && line.find(" pv ") != std::string::npos)
            found.push_back(split_words(line));
    return found;
}

std::size_t moves_after_pv(const std::vector<std::string>& words) {
    for (std::size_t i = 0; i < words.size(); ++i)
        if (words[i] == "pv") return words.size() - i - 1;
    return 0;
}

// A UCI engine that has searched the opening position to depth 7: a second
// search of the same position finds every root move's answer in the table.
struct SearchedOnce {
    SearchedOnce() {
        uci.send("uci");
        EXPECT_FALSE(uci.await("uciok").empty()) << uci.output();
        uci.send("setoption name OwnBook value false");
        uci.send(OPENING);
        uci.send("go depth 7");
        EXPECT_FALSE(uci.await("bestmove").empty()) << uci.output();
    }
    UciDriver uci;
};

TEST(ThinkingLinesE2E, UciIterationsTheTableAnswersShowOnceWithTheirLine) {
    SearchedOnce engine;
    UciDriver& uci = engine.uci;
    const std::size_t mark = uci.output().size();
    uci.send("go depth 7");
    const std::string best = uci.await("bestmove");
    ASSERT_FALSE(best.empty()) << uci.output();
    const auto lines = info_lines(uci.output().substr(mark));
    ASSERT_FALSE(lines.empty()) << uci.output();
    // Seven iterations, each a line before: now a few at most (a line held
    // back goes out once it has waited a tenth of a second), the deepest
    // last, and each with more than its root move.
    EXPECT_LT(lines.size(), 4u) << uci.output().substr(mark);
    EXPECT_EQ(lines.back()[2], "7") << uci.output().substr(mark);
    for (const auto& words : lines) EXPECT_GE(moves_after_pv(words), 2u) << uci.output().substr(mark);
    EXPECT_NE(best.find(" ponder "), std::string::npos) << best;
    uci.send("quit");
    EXPECT_EQ(uci.finish(), 0);
}

TEST(ThinkingLinesE2E, UciSearchStoppedAfterTheTableAnswersKeepsItsPonderMove) {
    SearchedOnce engine;
    UciDriver& uci = engine.uci;
    const std::size_t mark = uci.output().size();
    uci.send("go infinite");
    // The deepest of the iterations the table answered, then the stop.
    ASSERT_FALSE(uci.await("info depth ").empty()) << uci.output();
    uci.send("stop");
    const std::string best = uci.await("bestmove");
    EXPECT_NE(best.find(" ponder "), std::string::npos) << uci.output().substr(mark);
    for (const auto& words : info_lines(uci.output().substr(mark)))
        EXPECT_GE(moves_after_pv(words), 2u) << uci.output().substr(mark);
    uci.send("quit");
    EXPECT_EQ(uci.finish(), 0);
}

TEST(ThinkingLinesE2E, XboardIterationsTheTableAnswersShowOnce) {
    TempDir dir;
    EngineProcess engine({"-xboard"}, dir.path());
    engine.send("xboard\nprotover 2\nnew\npost\nforce\ne2e4\ne7e5\ng1f3\nb8c6\nf1b5\nsd 7\ngo\n");
    ASSERT_TRUE(engine.wait_for("\nmove ", E2E_DEADLINE)) << engine.output();
    ASSERT_TRUE(engine.wait_for("\n", E2E_DEADLINE, engine.output().find("\nmove ") + 1)) << engine.output();
    // The move taken back, the same position searched again.
    const std::size_t mark = engine.output().size();
    engine.send("force\nundo\ngo\n");
    ASSERT_TRUE(engine.wait_for("\nmove ", E2E_DEADLINE, mark - 1)) << engine.output();
    const std::string again = engine.output().substr(mark);
    std::vector<std::vector<std::string>> lines;
    for (const std::string& line : lines_of(again))
        if (auto items = thinking_items(line); !items.empty()) lines.push_back(items);
    ASSERT_FALSE(lines.empty()) << again;
    // Iterations 4 to 7 printed two lines each before (a new best move and
    // the iteration's end), each with the root move alone.
    EXPECT_LT(lines.size(), 4u) << again;
    EXPECT_EQ(lines.back()[0], "7") << again;
    for (const auto& items : lines) EXPECT_GE(items.size(), 6u) << again;
    engine.send("quit\n");
    EXPECT_EQ(engine.finish(E2E_DEADLINE), 0);
}

// Under protocol 2 a mate in N moves scores 100000 + N and being mated in N
// moves -100000 - N; no line shows the search's own mate numbers.
TEST(ThinkingLinesE2E, Xboard2ShowsMatesAsMates) {
    struct Case {
        const char* fen;
        const char* score;
    };
    const Case cases[] = {
        {"k7/8/1K6/8/8/8/8/7R w - - 0 1", "100001"},   // Rh8 mates
        {"k7/8/1K6/8/8/8/8/7R b - - 0 1", "-100001"},  // Kb8, then Rh8 mates
        {"k7/8/2K5/8/8/8/8/1R6 w - - 0 1", "100003"},  // mate in three
    };
    for (const Case& c : cases) {
        TempDir dir;
        EngineProcess engine({"-xboard"}, dir.path());
        engine.send(std::string("xboard\nprotover 2\nnew\nforce\nsetboard ") + c.fen + "\npost\nanalyze\n");
        const std::string wanted = std::string(" ") + c.score + " ";
        EXPECT_TRUE(engine.wait_for(wanted, E2E_DEADLINE)) << c.fen << "\n" << engine.output();
        engine.send("exit\nquit\n");
        EXPECT_EQ(engine.finish(E2E_DEADLINE), 0);
        for (const std::string& line : lines_of(engine.output())) {
            const auto items = thinking_items(line);
            if (items.empty()) continue;
            const long score = std::labs(std::stol(items[1]));
            EXPECT_TRUE(score < 10000 || score > 100000) << c.fen << ": " << line;
        }
    }
}

}  // namespace
