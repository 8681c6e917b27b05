// The console game end to end: the real executable with typed lines on its
// standard input. A small book in the working directory makes the engine's
// replies instant and known.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "engine_process.h"
#include "test_support.h"

namespace {

const std::string QUESTION = "What color would you like to play? (w/b):  ";
const std::string PROMPT = "Your move:  ";
const std::string CLEAR = "\033[H\033[J";
const std::string ILLEGAL = "Illegal move!\a\n";
const std::string BOOK = "e2e4e7e5g1f3b8c6\n";

// Runs a console session in dir; expects status 0.
std::string console(const TempDir& dir, const std::string& input) {
    EngineRun run = run_engine({}, input, dir.path(), E2E_DEADLINE);
    EXPECT_EQ(run.status, 0) << run.output;
    return run.output;
}

std::size_t count_of(const std::string& text, const std::string& piece) {
    std::size_t n = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
    return n;
}

// Expects the pieces to appear in this order in text.
void expect_in_order(const std::string& text, const std::vector<std::string>& pieces) {
    std::size_t at = 0;
    for (const std::string& piece : pieces) {
        const std::size_t found = text.find(piece, at);
        ASSERT_NE(found, std::string::npos) << "missing in order: [" << piece << "]\n" << text;
        at = found + piece.size();
    }
}

TEST(ConsoleE2E, PersonPlaysWhiteAgainstBookReplies) {
    TempDir dir;
    dir.write("book.opn", BOOK);
    const std::string out = console(dir, "  W\nnps\ne2e4\nnodes\nrefresh\ng1f3\nquit\n");
    expect_in_order(out, {
        "Brantock 1.0 ", CLEAR + QUESTION,
        // The empty record and the board, White at the bottom.
        CLEAR + "1   ???\n\n" + INITIAL_BOARD_WHITE_VIEW + "HashCount: 0\nHashHits: 0\n" + PROMPT,
        // No engine move yet.
        "1   ???\n\n" + INITIAL_BOARD_WHITE_VIEW + "NPS: n/a \n\n" + PROMPT,
        // The person's move, then the engine's statistics before record and board.
        "1   e2e4   ???\n\n",
        "0 0 0 0 (Book Move)\nHashCount: 0\nHashHits: 0\nHashDepths: 0.000000\n",
        "Nodes: 0,  Qnodes: 0\nTime used ",
        "Singular ext: 0\n\n1   e2e4   e7e5\n2   ???\n\n8  r n b q k b n r \n7  + + + + - + + + \n",
        PROMPT, "Number of nodes: 0\n\n",
        PROMPT + CLEAR + "1   e2e4   e7e5\n2   ???\n\n",
        "2   g1f3   ???\n", "\n2   g1f3   b8c6\n3   ???\n",
        PROMPT,
    });
}

TEST(ConsoleE2E, IllegalMovesAndCommandsMustStandAlone) {
    TempDir dir;
    const std::string out = console(dir, "w\ne2e5\ne2 e4\nquit now\ne2e4x\n\nQUIT\n");
    EXPECT_EQ(count_of(out, ILLEGAL), 5u) << out;
    EXPECT_EQ(out.find("e2e4   "), std::string::npos) << out;  // nothing was played
}

TEST(ConsoleE2E, EngineOpensAsWhiteThenResignAndNewGame) {
    TempDir dir;
    dir.write("book.opn", BOOK);
    const std::string out = console(dir, "b\nresign\nnodes\nnew\nw\nExit\na2a3\n");
    // The engine's first move is one of the four fixed openings.
    const std::size_t record = out.find("\n1   ");
    ASSERT_NE(record, std::string::npos) << out;
    const std::string first = out.substr(record + 5, 4);
    EXPECT_TRUE(first == "e2e4" || first == "d2d4" || first == "c2c4" || first == "g1f3") << first;
    // Black's view: rank 1 on top, files from h to a.
    EXPECT_NE(out.find("\n   h g f e d c b a\n\n"), std::string::npos) << out;
    expect_in_order(out, {
        "1   " + first + "   ???\n",
        // Resigning gives White the game; the end-of-game prompt follows.
        PROMPT, "1   " + first + "   1-0\n", PROMPT, "Number of nodes: 0\n\n",
        PROMPT + CLEAR + QUESTION, CLEAR + "1   ???\n\n" + INITIAL_BOARD_WHITE_VIEW,
    });
    // "exit" ended the program: the move after it was never read.
    EXPECT_EQ(out.find("a2a3"), std::string::npos) << out;
}

TEST(ConsoleE2E, AnyOtherLineAfterTheGameEndsTheProgram) {
    TempDir dir;
    dir.write("book.opn", BOOK);
    const std::string out = console(dir, "b\nresign\nhello\nw\n");
    EXPECT_EQ(count_of(out, QUESTION), 1u) << out;
    EXPECT_EQ(count_of(out, PROMPT), 2u) << out;
}

TEST(ConsoleE2E, LevelSetsTheClockAndTheEngineSearches) {
    TempDir dir;  // no book: the reply is searched, on the clock "level" set
    const std::string out = console(dir, "w\nlevel 0 0 0\ne2e4\nquit\n");
    expect_in_order(out, {
        PROMPT + "1   ???\n\n" + INITIAL_BOARD_WHITE_VIEW + PROMPT,
        "1   e2e4   ???\n\n",
        "HashCount: ", "HashHits: ", "HashDepths: ", "Hash hits ", "Nodes: ", ",  Qnodes: ", "Time used ",
        "Singular ext: ", "\n\n1   e2e4   ",
    });
    EXPECT_EQ(out.find("Nodes: 0,"), std::string::npos) << out;
}

TEST(ConsoleE2E, FileAppendsOneBlockPerCommand) {
    TempDir dir;
    dir.write("book.opn", BOOK);
    dir.write("log.txt", "earlier games\n");
    const std::string out = console(dir, "w\ne2e4\nfile\nfile\nquit\n");
    EXPECT_EQ(count_of(out, "Game file has been appended to log.txt\n\n"), 2u) << out;
    const std::string log = dir.read("log.txt");
    EXPECT_EQ(log.rfind("earlier games\n", 0), 0u) << log;
    const std::string block_tail = "\n\n1   e2e4   e7e5\n2   ???\n\n8  r n b q k b n r \n";
    EXPECT_EQ(count_of(log, block_tail), 2u) << log;
    EXPECT_EQ(count_of(log, "\n   a b c d e f g h\n\n\n\n"), 2u) << log;
    // The board went to the file, not to the screen, during the append.
    EXPECT_EQ(out.find("earlier games"), std::string::npos);
}

TEST(ConsoleE2E, UnwritableLogFileIsReportedAndTheGameGoesOn) {
    TempDir dir;
    dir.write("book.opn", BOOK);
    ASSERT_EQ(mkdir(dir.file("log.txt").c_str(), 0700), 0);  // a directory cannot be appended to
    const std::string out = console(dir, "w\nfile\ne2e4\nquit\n");
    EXPECT_NE(out.find("Cannot open log.txt"), std::string::npos) << out;
    EXPECT_EQ(out.find("has been appended"), std::string::npos) << out;
    EXPECT_NE(out.find("1   e2e4   e7e5\n"), std::string::npos) << out;
}

}  // namespace
