// Opening book: reading the file format, the weighted choice of a next move,
// the fixed first moves, and the book's part in the engine's replies.
#include <gtest/gtest.h>

#include "test_support.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>

#include "engine_process.h"
#include "front/front.h"
#include "hash/hash.h"

namespace {

// Loads book text through the stream reader.
void load_text(const std::string& text) {
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    std::fputs(text.c_str(), f);
    std::rewind(f);
    EXPECT_EQ(load_book_from(f), 1);
    std::fclose(f);
}

// A new game with the given book, then the moves (legal texts) played.
void game_with_book(const std::string& book, const std::vector<std::string>& moves) {
    init_front_once();
    load_text(book);
    book_loaded = 1;
    new_game();
    for (const std::string& text : moves) ASSERT_EQ(play_text_move(text.c_str()), 1) << text;
}


// How often each answer comes in n draws.
std::map<std::string, int> answers(int n) {
    std::map<std::string, int> seen;
    for (int i = 0; i < n; ++i) ++seen[text_or_none(choose_book_move())];
    return seen;
}

TEST(BookFile, KeepsEightyCharactersAndOnlyFinishedLines) {
    const std::string long_line(85, 'a');
    load_text("e2e4e7e5\n\n" + long_line + "\nd2d4");
    EXPECT_EQ(book_line_count, 3);
    EXPECT_STREQ(book_lines[0], "e2e4e7e5");
    EXPECT_STREQ(book_lines[1], "");
    EXPECT_EQ(std::strlen(book_lines[2]), 80u);  // the rest of the line is dropped
}

TEST(BookFile, StoresAtMostFiveThousandLines) {
    std::string text;
    for (int i = 0; i < BOOK_MAX_LINES + 2; ++i) text += i == BOOK_MAX_LINES ? "g1f3\n" : "e2e4\n";
    load_text(text);
    EXPECT_EQ(book_line_count, BOOK_MAX_LINES);
    for (int i = 0; i < BOOK_MAX_LINES; ++i) ASSERT_STREQ(book_lines[i], "e2e4");
}

TEST(BookChoice, FirstMoveIsOneOfFourWhateverTheBook) {
    game_with_book("h2h4\n", {});
    std::srand(7);
    const auto seen = answers(200);
    const std::set<std::string> allowed = {"e2e4", "d2d4", "c2c4", "g1f3"};
    for (const auto& [move, n] : seen) EXPECT_TRUE(allowed.count(move)) << move;
    EXPECT_EQ(seen.size(), 4u);  // all four come up in 200 draws
}

TEST(BookChoice, FollowsMatchingLinesOnly) {
    struct Case {
        const char* book;
        std::vector<std::string> played;
        const char* answer;
    };
    const Case cases[] = {
        {"e2e4e7e5g1f3\n", {"e2e4"}, "e7e5"},
        {"e2e4e7e5g1f3\n", {"e2e4", "e7e5"}, "g1f3"},
        {"e2e4e7e5g1f3\n", {"d2d4"}, "(none)"},               // no line follows the game
        {"e2e4e7e5g1f3\n", {"e2e4", "e7e5", "g1f3"}, "(none)"},  // the line has ended
        {"e2e4e7e5\n", {"e2e4", "c7c5"}, "(none)"},
        // e8f7 walks into the queen on h5: the line's move is skipped.
        {"e2e4f7f6d1h5e8f7\ne2e4f7f6d1h5g7g6\n", {"e2e4", "f7f6", "d1h5"}, "g7g6"},
        // Text that is no move of the position gives nothing.
        {"e2e4zzzz\ne2e4e7e5\n", {"e2e4"}, "e7e5"},
        // Castling is written as the king's move.
        {"e2e4e7e5g1f3b8c6f1c4g8f6e1g1\n", {"e2e4", "e7e5", "g1f3", "b8c6", "f1c4", "g8f6"}, "e1g1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.book);
        game_with_book(c.book, c.played);
        const auto seen = answers(20);
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen.begin()->first, c.answer);
    }
}

TEST(BookChoice, EveryMatchingLineIsOneVote) {
    game_with_book("e2e4e7e5\ne2e4e7e5\ne2e4c7c5\n", {"e2e4"});
    std::srand(11);
    const int draws = 6000;
    const auto seen = answers(draws);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_NEAR(seen.at("e7e5") / static_cast<double>(draws), 2.0 / 3.0, 0.03);
    EXPECT_NEAR(seen.at("c7c5") / static_cast<double>(draws), 1.0 / 3.0, 0.03);
}

TEST(BookChoice, EngineMovesFromTheBookAndFallsBackToSearch) {
    TempDir dir;
    dir.write("book.opn", "e2e4e7e5\n");
    // Engine as White: a fixed first move, announced as a book move.
    EngineRun run = run_engine({"-xboard"}, "new\ngo\nquit\n", dir.path(), E2E_DEADLINE);
    EXPECT_EQ(run.status, 0);
    const std::size_t at = run.output.find("0 0 0 0 (Book Move)\nmove ");
    ASSERT_NE(at, std::string::npos) << run.output;
    const std::string first = run.output.substr(at + 25, 4);
    EXPECT_TRUE(first == "e2e4" || first == "d2d4" || first == "c2c4" || first == "g1f3") << first;
    // Engine as Black: the book's answer to e2e4 ...
    run = run_engine({"-xboard"}, "new\ne2e4\nquit\n", dir.path(), E2E_DEADLINE);
    EXPECT_NE(run.output.find("0 0 0 0 (Book Move)\nmove e7e5\n"), std::string::npos) << run.output;
    // ... and a searched move after d2d4, which the book does not know.
    run = run_engine({"-xboard"}, "new\ntime 100\notim 100\nd2d4\nquit\n", dir.path(), E2E_DEADLINE);
    EXPECT_EQ(run.output.find("Book Move"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("\nmove "), std::string::npos) << run.output;
}

TEST(BookChoice, RepositoryBookIsWellFormed) {
    std::FILE* f = std::fopen(BRANTOCK_SOURCE_DIR "/book.opn", "r");
    ASSERT_NE(f, nullptr);
    std::string text;
    for (int c = std::fgetc(f); c != EOF; c = std::fgetc(f)) text += static_cast<char>(c);
    std::fclose(f);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    int lines = 0;
    std::size_t start = 0;
    for (std::size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
        const std::string line = text.substr(start, end - start);
        ++lines;
        ASSERT_GT(line.size(), 0u);
        ASSERT_LE(line.size(), static_cast<std::size_t>(BOOK_LINE_CHARS)) << line;
        ASSERT_EQ(line.size() % 4, 0u) << line;
        for (std::size_t i = 0; i < line.size(); i += 4) {
            ASSERT_TRUE(line[i] >= 'a' && line[i] <= 'h' && line[i + 1] >= '1' && line[i + 1] <= '8' &&
                        line[i + 2] >= 'a' && line[i + 2] <= 'h' && line[i + 3] >= '1' && line[i + 3] <= '8')
                << line;
        }
        start = end + 1;
    }
    EXPECT_LE(lines, BOOK_MAX_LINES);
    // After 1. e2e4 the book has answers.
    game_with_book(text, {"e2e4"});
    EXPECT_NE(choose_book_move().from, 0);
}

}  // namespace
