// The protocol front end end to end: the real executable driven through pipes
// as a GUI drives it, replies compared with the protocol's texts.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>
#include <string>

#include "engine_process.h"
#include "protocol_session.h"
#include "test_support.h"

namespace {

TEST(XboardE2E, AnswersWhitesFirstMoveAsBlack) {
    TempDir dir;
    const std::string out = session(dir, "xboard\nnew\n" + FAST + "e2e4\nquit\n");
    const auto moves = moves_in(out);
    ASSERT_EQ(moves.size(), 1u) << out;
    EXPECT_TRUE(game_accepts({"e2e4", moves[0]})) << moves[0];
    EXPECT_EQ(out.find("Illegal"), std::string::npos);
}

TEST(XboardE2E, ForceRecordsBothSidesAndGoPlaysTheSideToMove) {
    TempDir dir;
    // After 1. e2e4 e7e5 White is to move: "go" makes the engine play White.
    const std::string out = session(dir, "new\nforce\ne2e4\ne7e5\n" + FAST + "go\nquit\n");
    const auto moves = moves_in(out);
    ASSERT_EQ(moves.size(), 1u) << out;
    EXPECT_TRUE(game_accepts({"e2e4", "e7e5", moves[0]})) << moves[0];
    EXPECT_EQ(out.find("Illegal"), std::string::npos) << out;
}

TEST(XboardE2E, IllegalAndMalformedMovesAreEchoedAndChangeNothing) {
    TempDir dir;
    const std::string out = session(dir,
                                    "new\nforce\ne2e4\n"
                                    "e2e4\n"      // the same pawn again
                                    "e2e9\n"      // no such square
                                    "e7e8\n"      // not a move of Black here
                                    "z9z9 junk\n" // looks like a move, is none
                                    "NEW\n"       // commands are case-sensitive: ignored
                                    "hello\n"     // neither move nor command: ignored
                                    "e7e5\n"      // Black is still to move
                                    "quit\n");
    EXPECT_EQ(out,
              "Setting hash size: primary 524288, pawn 262144\n"
              "Error opening book file, book.opn\n"
              "\n"
              "Illegal move: e2e4\n"
              "Illegal move: e2e9\n"
              "Illegal move: e7e8\n"
              "Illegal move: z9z9 junk\n");
}

TEST(XboardE2E, EngineFindsTheMateAndReportsIt) {
    TempDir dir;  // no book.opn: every move is searched
    const std::string out = session(dir, "new\nforce\nf2f3\ne7e5\ng2g4\ngo\nquit\n");
    EXPECT_NE(out.find("move d8h4\n0-1 {Black Mates}\n"), std::string::npos) << out;
}

TEST(XboardE2E, MatedEnginePrintsOnlyTheResult) {
    TempDir dir;
    const std::string out = session(dir, "new\nforce\nf2f3\ne7e5\ng2g4\nd8h4\ngo\nquit\n");
    EXPECT_NE(out.find("0-1 {Black Mates}\n"), std::string::npos) << out;
    EXPECT_TRUE(moves_in(out).empty()) << out;
}

TEST(XboardE2E, PonderingDoesNotDecideTheGame) {
    // With pondering on, the engine thinks in the position after g2g4, where
    // Black mates at once. Black then plays another move: the engine (White)
    // must go on playing, not report a mate that was only pondered.
    TempDir dir;
    const std::string out = session(dir, "hard\nnew\nforce\nf2f3\ne7e5\ng2g4\nb8c6\n" + FAST + "go\nquit\n");
    EXPECT_EQ(moves_in(out).size(), 1u) << out;
    EXPECT_EQ(out.find("Mates"), std::string::npos) << out;
}

TEST(XboardE2E, ThinkingLinesFollowPostAndNopost) {
    TempDir dir;
    const std::string posted = session(dir, "new\n" + FAST + "e2e4\nquit\n");
    EXPECT_TRUE(has_iteration4_line(posted)) << posted;
    const std::string quiet = session(dir, "new\nnopost\n" + FAST + "e2e4\nquit\n");
    EXPECT_FALSE(has_iteration4_line(quiet)) << quiet;
    EXPECT_EQ(moves_in(quiet).size(), 1u) << quiet;
}

TEST(XboardE2E, WhiteAndBlackChooseTheEngineSide) {
    TempDir dir;
    // "black": Black to move, the engine plays White and waits; "go" then
    // makes it play the side to move (Black) at once.
    std::string out = session(dir, "new\nblack\n" + FAST + "go\nquit\n");
    auto moves = moves_in(out);
    ASSERT_EQ(moves.size(), 1u) << out;
    EXPECT_TRUE(moves[0][1] == '7' || moves[0][1] == '8') << moves[0];
    // "white" after "black": White to move, engine Black; nothing happens until White moves.
    out = session(dir, "new\nblack\nwhite\nquit\n");
    EXPECT_TRUE(moves_in(out).empty()) << out;
}

TEST(XboardE2E, ShortClockAndLevelKeepSearchesShort) {
    // A full new game at a short level answers within the deadline and the
    // level does not stop the game: both engine moves come.
    TempDir dir;
    EngineProcess engine({"-xboard"}, dir.path());
    engine.send("new\nlevel 40 0 0\ntime 100\notim 100\ne2e4\n");
    ASSERT_TRUE(engine.wait_for("\nmove ", E2E_DEADLINE)) << engine.output();
    const std::size_t mark = engine.output().size();
    engine.send("time 90\notim 90\nd2d4\n");
    ASSERT_TRUE(engine.wait_for("\nmove ", E2E_DEADLINE, mark - 1)) << engine.output();
    EXPECT_EQ(engine.finish(E2E_DEADLINE), 0);
    EXPECT_EQ(moves_in(engine.output()).size(), 2u) << engine.output();
}

TEST(XboardE2E, RepliesAreLegalInEveryCommandSequence) {
    // With the book present: its first moves, and the four fixed first moves,
    // are White's, so they must not be played when the engine has Black.
    TempDir dir;
    dir.write("book.opn", repository_book());
    const std::string black_start = "fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1";
    const std::string white_after_e4 = "fen rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 1";
    struct Case {
        std::string input;
        std::string start;      // the position the judged replies are played from
        bool every_reply;       // judge all replies in turn, or only the last one
    };
    const Case cases[] = {
        {"new\nblack\ngo\n", black_start, true},
        {"new\nforce\nblack\ngo\n", black_start, true},
        // A second game: nothing of the first one's book state may carry over.
        {"new\ne2e4\nnew\nblack\ngo\n", black_start, false},
        // "white" gives White the move again after e2e4: the lines' next moves are Black's.
        {"new\nforce\ne2e4\nwhite\ngo\n", white_after_e4, true},
        // The engine plays White from the book, then Black.
        {"new\ngo\nblack\ngo\n", "startpos", true},
        // The engine plays Black first, then White, with a Black move in the game's book record.
        {"new\nblack\ngo\nwhite\ngo\n", black_start, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        const std::string out = session(dir, FAST + c.input + "quit\n");
        EXPECT_EQ(out.find("Illegal"), std::string::npos) << out;
        auto replies = moves_in(out);
        ASSERT_FALSE(replies.empty()) << out;
        if (!c.every_reply) replies = {replies.back()};
        EXPECT_TRUE(position_accepts(c.start, replies)) << testing::PrintToString(replies) << "\n" << out;
    }
}

TEST(XboardE2E, StoppedIterationsPrintNoThinkingLines) {
    // Black has lost its queen: no thinking line can score 0. The "?" is
    // waiting from the start, so iterations 1-4 finish and every later one
    // stops at its first poll, inside its first root move, and is ignored.
    TempDir dir;
    const std::string out =
        session(dir, "new\nforce\ne2e4\nd7d5\ne4d5\nd8d5\nb1c3\nd5a2\na1a2\ngo\n?\nquit\n");
    const auto moves = moves_in(out);
    ASSERT_EQ(moves.size(), 1u) << out;
    std::vector<std::vector<std::string>> thinking;
    for (const std::string& line : lines_of(out)) {
        auto items = thinking_items(line);
        if (!items.empty()) thinking.push_back(items);
    }
    ASSERT_FALSE(thinking.empty()) << out;
    for (const auto& items : thinking) EXPECT_NE(items[1], "0") << out;
    ASSERT_GE(thinking.back().size(), 5u) << out;
    EXPECT_EQ(thinking.back()[4], moves[0]) << out;
    EXPECT_TRUE(position_accepts("startpos", {"e2e4", "d7d5", "e4d5", "d8d5", "b1c3", "d5a2", "a1a2", moves[0]}));
}

TEST(XboardE2E, QuitAndEndOfInputExitWithStatusZero) {
    TempDir dir;
    EngineRun run = run_engine({"-xboard"}, "new\nquit\nnew\n", dir.path(), E2E_DEADLINE);
    EXPECT_EQ(run.status, 0);
    run = run_engine({"-xboard"}, "new\ne2e4\n", dir.path(), E2E_DEADLINE);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(moves_in(run.output).size(), 1u) << run.output;
}

}  // namespace
