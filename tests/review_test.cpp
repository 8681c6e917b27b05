// The game review: the rule on a table of cases, and brantock-bench annotate
// on real games and on files it cannot read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "bench.h"
#include "test_support.h"

namespace {

const std::string REVIEW_DATA = std::string(BRANTOCK_SOURCE_DIR) + "/tests/data/review/";

std::string label_name(int label) { return label == NO_LABEL ? "none" : REVIEW_LABELS[label].name; }

// The cases the board page's tests read too.
TEST(ReviewRule, LabelsTheTableOfCases) {
    std::ifstream file(REVIEW_DATA + "rule-cases.tsv");
    ASSERT_TRUE(file) << "no rule-cases.tsv";
    int cases = 0;
    for (std::string line; std::getline(file, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> f;
        std::stringstream split(line);
        for (std::string field; std::getline(split, field, '\t');) f.push_back(field);
        ASSERT_EQ(f.size(), 5u) << line;
        const MoveReview m = review_move(std::stoi(f[1]), std::stoi(f[2]), f[3] == "yes");
        EXPECT_EQ(label_name(m.label), f[4]) << f[0] << ": chance lost " << m.chance_loss;
        if (f[3] == "yes") {
            EXPECT_EQ(m.centipawn_loss, 0) << f[0];
            EXPECT_EQ(m.accuracy, 100.0) << f[0];
        }
        ++cases;
    }
    EXPECT_GT(cases, 0);
}

TEST(ReviewRule, WinningChanceAndAccuracyCurves) {
    EXPECT_DOUBLE_EQ(winning_chance(0), 50.0);
    EXPECT_DOUBLE_EQ(winning_chance(REVIEW_MATE_CENTIPAWNS), 100.0);
    EXPECT_DOUBLE_EQ(winning_chance(-REVIEW_MATE_CENTIPAWNS), 0.0);
    EXPECT_NEAR(winning_chance(100) + winning_chance(-100), 100.0, 1e-9);
    // A move that gives nothing away is accurate; giving all away is not.
    EXPECT_NEAR(review_move(0, 0, false).accuracy, 100.0, 1e-3);
    EXPECT_EQ(review_move(REVIEW_MATE_CENTIPAWNS, -REVIEW_MATE_CENTIPAWNS, false).accuracy, 0.0);
    EXPECT_EQ(review_move(REVIEW_MATE_CENTIPAWNS, -REVIEW_MATE_CENTIPAWNS, false).centipawn_loss,
              2 * REVIEW_CENTIPAWN_LOSS_CAP);
    EXPECT_EQ(eval_text(review_score_of_search(-5), true), "-0.05");
    EXPECT_EQ(eval_text(review_score_of_search(150), false), "-1.50");
    EXPECT_EQ(eval_text(review_score_of_search(MATE_SCORE - 4), false), "#-2");
    EXPECT_EQ(eval_text(review_score_of_end(true), true), "");
}

std::string write_pgn(const std::string& name, const std::string& text) {
    const std::string path = testing::TempDir() + std::to_string(getpid()) + "-" + name;
    std::ofstream(path) << text;
    return path;
}

// PGN's lines joined: the tests look for movetext wherever its lines break.
std::string one_line(std::string text) {
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

// The bench tool's standard error alone.
std::string bench_errors(const std::string& args) {
    std::string err;
    std::FILE* p = popen((std::string(BRANTOCK_BENCH) + " " + args + " 2>&1 >/dev/null").c_str(), "r");
    if (p == nullptr) return err;
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) err.append(buf, n);
    pclose(p);
    return err;
}

std::string read_text(const std::string& path) {
    std::ifstream f(path);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// Legall's mate at a fixed depth: the one blunder is 5... Bxd1, which lets
// White mate in two; White's moves are all the engine's own.
TEST(AnnotateE2E, RealGameAtFixedDepthGivesStableLabels) {
    std::string out;
    ASSERT_EQ(run_bench("annotate --depth 6 " + REVIEW_DATA + "legall.pgn", out, STDOUT_ONLY), 0) << out;
    const std::string movetext = one_line(out.substr(out.find("\n\n")));
    EXPECT_NE(out.find("[White \"Legall de Kermeur, Francois Antoine de\"]\n"), std::string::npos) << out;
    EXPECT_NE(out.find("[Annotator \"Brantock, depth 6\"]\n"), std::string::npos) << out;
    EXPECT_NE(movetext.find("5... Bxd1 $4 { [%eval #2] Blunder. Be6 was best. } ( 5... Be6 6. Bxe6"), std::string::npos)
        << out;
    EXPECT_EQ(std::count(out.begin(), out.end(), '$'), 1) << out;
    EXPECT_NE(movetext.find("White: 0 inaccuracies, 0 mistakes, 0 blunders, average centipawn loss 0, accuracy 100.0%"),
              std::string::npos)
        << out;
    EXPECT_NE(movetext.find("6... Ke7 { [%eval #1] } 7. Nd5# 1-0 "), std::string::npos) << out;
    // The same again: the same text.
    std::string again;
    ASSERT_EQ(run_bench("annotate --depth 6 " + REVIEW_DATA + "legall.pgn", again, STDOUT_ONLY), 0);
    EXPECT_EQ(again, out);
    // The progress line goes to standard error.
    const std::string all = bench_errors("annotate --depth 6 " + REVIEW_DATA + "legall.pgn");
    EXPECT_NE(all.find("game 1 (Legall de Kermeur, Francois Antoine de - Saint Brie): 14 positions at depth 6 in "),
              std::string::npos)
        << all;
}

// A file with a good game and then one it cannot read: the first is
// written, the error names the second and its move, and the status is 1.
TEST(AnnotateE2E, UnreadableGamesAreNamedAfterTheGoodOnesAreWritten) {
    const std::string good = read_text(REVIEW_DATA + "legall.pgn");
    const std::string second = "\n[White \"A\"]\n[Black \"B\"]\n[Result \"*\"]\n\n";
    struct Case {
        const char* what;
        std::string movetext;
        const char* message;
    };
    const Case cases[] = {
        {"bad SAN", "1. e4 e5 2. Nf3 Nc6 3. Bb5 Qxh9 *\n",
         "game 2 (A - B): move 3... Qxh9 is not a legal move in its position"},
        {"an illegal move", "1. e4 e5 2. Ke3 *\n", "game 2 (A - B): move 2. Ke3 is not a legal move in its position"},
        {"cut in the moves", "1. e4 e5 2. Nf3 Nc6 3. Bb",
         "game 2 (A - B): move 3. Bb is not a legal move in its position"},
        {"cut after a move", "1. e4 e5 2. Nf3 Nc6\n",
         "game 2 (A - B): the file ends before the game's result (is it cut short?), after move 2... Nc6"},
        {"cut in a comment", "1. e4 e5 { a comm",
         "game 2 (A - B): the file ends inside a comment (is it cut short?), after move 1... e5"},
        {"cut in a variation", "1. e4 e5 ( 1... c5 2. Nf3",
         "game 2 (A - B): the file ends inside a variation (is it cut short?), after move 1... e5"},
    };
    for (const Case& c : cases) {
        const std::string path = write_pgn("annotate-bad.pgn", good + second + c.movetext);
        std::string out;
        EXPECT_EQ(run_bench("annotate --depth 1 " + path, out, STDOUT_ONLY), 1) << c.what;
        EXPECT_NE(one_line(out).find("7. Nd5# 1-0 "), std::string::npos) << c.what << ": the good game is written\n"
                                                                         << out;
        EXPECT_EQ(out.find("[White \"A\"]"), std::string::npos) << c.what;
        const std::string err = bench_errors("annotate --depth 1 " + path);
        EXPECT_NE(err.find("annotate: " + path + ": " + c.message + "\n"), std::string::npos) << c.what << ":\n" << err;
    }
}

// Every prefix of a file is read without harm: the games complete in it are
// read, and the first one it cuts short is an error, never a game.
TEST(PgnReader, EveryCutOfAFileReadsAsItsWholeGamesAndAnError) {
    const std::string text =
        read_text(REVIEW_DATA + "legall.pgn") +
        "\n[White \"A\"]\n% an escaped line\n\n1. e4 {a [%eval 0.2] comment} (1. d4 d5 (1... Nf6)) "
        "1... e5 $1 2.Nf3 Nc6?! ; to the end of the line\n3. Bb5 1/2-1/2\n";
    const std::size_t first_end = text.find("1-0\n", text.find("Nd5#")) + 3;
    for (std::size_t cut = 0; cut <= text.size(); ++cut) {
        PgnReader reader;
        reader.text = text.substr(0, cut);
        PgnGame g;
        std::string error;
        std::vector<PgnGame> games;
        while (read_pgn_game(reader, g, error)) games.push_back(g);
        const std::size_t expected = cut < first_end ? 0 : cut < text.size() - 1 ? 1 : 2;
        ASSERT_EQ(games.size(), expected) << "cut at " << cut;
        // Only blanks after the last complete game read as the end of the file.
        const bool rest_blank =
            reader.text.find_first_not_of(" \n", cut < first_end ? 0 : first_end) == std::string::npos;
        EXPECT_EQ(error.empty(), expected == 2 || rest_blank) << "cut at " << cut << ": " << error;
    }
    PgnReader reader;
    reader.text = text;
    PgnGame g;
    std::string error;
    ASSERT_TRUE(read_pgn_game(reader, g, error));
    ASSERT_TRUE(read_pgn_game(reader, g, error)) << error;
    EXPECT_EQ(g.moves, (std::vector<std::string>{"e4", "e5", "Nf3", "Nc6?!", "Bb5"}));
    EXPECT_EQ(g.result, "1/2-1/2");
    EXPECT_EQ(g.tag("White"), "A");
}

}  // namespace
