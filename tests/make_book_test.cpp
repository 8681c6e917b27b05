// The book builder: which opening lines it keeps and how it writes them.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine_process.h"

namespace {

// The builder is built beside the engine.
std::string builder_path() {
    return (std::filesystem::path(BRANTOCK_ENGINE).parent_path() / "brantock-make-book").string();
}

TEST(MakeBook, KeepsLegalLinesCutToTwentyMoves) {
    const std::string builder = builder_path();
    if (!std::filesystem::exists(builder)) GTEST_SKIP() << "no " << builder;
    TempDir dir;
    std::string long_line;  // 21 moves: knights out and back, five times, then e2e4
    for (int i = 0; i < 5; ++i) long_line += "g1f3 g8f6 f3g1 f6g8 ";
    long_line += "e2e4";
    dir.write("openings.tsv",
              "eco\tname\tmoves\n"
              "C20\tKing's Pawn\te2e4 e7e5\n"
              "A00\tIllegal\te2e4 e7e5 e4e5\n"           // a pawn cannot take straight ahead
              "A00\tInto check\te2e4 f7f6 d1h5 e8f7\n"   // the king walks into the queen
              "A00\tPromotion\ta2a4 b7b5 a4b5 a7a6 b5a6 c8b7 a6b7 g8f6 b7a8q\n"
              "B00\tLong\t" + long_line + "\n"
              "B00\tLong again\t" + long_line + " e7e5\n"  // the same after the cut
              "C00\tCastles\te2e4 e7e5 g1f3 b8c6 f1c4 g8f6 e1g1\n"
              "broken row\n");
    const std::string command =
        builder + " " + dir.file("openings.tsv") + " " + dir.file("book.opn") + " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::string expected_long;
    for (int i = 0; i < 5; ++i) expected_long += "g1f3g8f6f3g1f6g8";
    EXPECT_EQ(dir.read("book.opn"),
              "e2e4e7e5\n" + expected_long + "\n" + "e2e4e7e5g1f3b8c6f1c4g8f6e1g1\n");
}

}  // namespace
