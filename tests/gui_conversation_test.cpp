// The conversations the desktop chess GUIs hold with the engine, replayed
// through pipes: gnome-chess's take-backs under protocol 1, scid's and
// chessx's set-up positions without "force", pychess's probe of a bare
// engine and its way of stopping an analysis, pondering where the engine
// takes no part in the game, "nopost", the score of ponder lines, and UCI's
// ponder moves and ponderhit.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine_process.h"
#include "protocol_session.h"
#include "test_support.h"

namespace {

using steady = std::chrono::steady_clock;

// What a protocol session without a book prints before the first command.
const std::string START =
    "Setting hash size: primary 524288, pawn 262144\n"
    "Error opening book file, book.opn\n"
    "\n";
const std::string PROTOVER = "xboard\nprotover 2\n";

// The output after the feature lines of a protocol-2 session.
std::string after_features(const std::string& out) {
    const std::string done = "feature done=1\n";
    const std::size_t at = out.find(done);
    return at == std::string::npos ? out : out.substr(at + done.size());
}

// gnome-chess speaks version 1 and takes a move back with "force" and
// "undo", twice for a move of each side; the engine's next move must be
// legal on the GUI's board. "remove" takes back both at once.
TEST(GuiConversation, GnomeChessTakesMovesBackUnderProtocolOne) {
    TempDir dir;
    // The reproduction: e2e4 taken back, so e2e3 is legal.
    EXPECT_EQ(session(dir, "xboard\nnew\nforce\ne2e4\nundo\ne2e3\nquit\n"), START);

    struct Case {
        const char* takeback;     // what the GUI sends after 1. e4 and the engine's reply
        const char* then;         // the user's new move, then the engine's turn
        std::vector<std::string> game;  // the moves the engine's last reply follows
    };
    const Case cases[] = {
        {"force\nundo\nforce\nundo\n", "force\nd2d4\ngo\n", {"d2d4"}},
        {"remove\n", "d2d4\n", {"d2d4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.takeback);
        // The user takes back once the engine has replied, as at the GUI: a
        // "force" that arrives while the engine thinks ends its search instead.
        EngineProcess engine({"-xboard"}, dir.path());
        ASSERT_TRUE(engine.started());
        engine.send("xboard\nnew\n" + FAST + "e2e4\n");
        ASSERT_TRUE(engine.wait_for("move ", E2E_DEADLINE)) << engine.output();
        engine.send(c.takeback + FAST + c.then + "quit\n");
        ASSERT_EQ(engine.finish(E2E_DEADLINE), 0) << engine.output();
        const std::string out = engine.output();
        EXPECT_EQ(out.find("Illegal"), std::string::npos) << out;
        EXPECT_EQ(out.find("Error"), out.find("Error opening book")) << out;
        const auto moves = moves_in(out);
        ASSERT_EQ(moves.size(), 2u) << out;
        std::vector<std::string> game = c.game;
        game.push_back(moves[1]);
        EXPECT_TRUE(game_accepts(game)) << out;
    }
    // Nothing to take back: an error, and the game goes on.
    EXPECT_EQ(session(dir, "xboard\nnew\nundo\nremove\nforce\ne2e4\nquit\n"),
              START + "Error (command not legal now): undo\nError (command not legal now): remove\n");
}

// scid sends no "force" before "setboard" to an engine that greets it with
// a line, and chessx follows "setboard" with "go": the engine must not
// start thinking on the set position by itself, and "go" or "analyze" then
// play or analyse the side to move.
TEST(GuiConversation, SetboardWithoutForceWaitsForGoOrAMove) {
    TempDir dir;
    // Black to move, the engine plays Black after "new": it waits.
    const std::string black_to_move = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1";
    EXPECT_EQ(after_features(session(dir, PROTOVER + "new\nsetboard " + black_to_move + "\npost\nhard\nping 1\nquit\n")),
              "pong 1\n");
    // scid's analysis: thinking lines for the set position, never a move.
    const std::string analysed = after_features(
        session(dir, PROTOVER + "new\npost\nsetboard " + black_to_move + "\nanalyze\n.\nexit\nping 2\nquit\n"));
    EXPECT_TRUE(moves_in(analysed).empty()) << analysed;
    const auto lines = thinking_lines(analysed);
    ASSERT_FALSE(lines.empty()) << analysed;
    EXPECT_TRUE(position_accepts("fen " + black_to_move, {lines.back()[4]})) << analysed;
    // chessx: "go" plays the side to move, once.
    const std::string played = after_features(session(dir, PROTOVER + "new\nsetboard " + black_to_move + "\n" + FAST + "go\nquit\n"));
    const auto moves = moves_in(played);
    ASSERT_EQ(moves.size(), 1u) << played;
    EXPECT_TRUE(position_accepts("fen " + black_to_move, moves)) << played;
    // A move from the GUI that gives the engine the turn ends the wait too.
    const std::string white_to_move = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
    const std::string answered =
        after_features(session(dir, PROTOVER + "new\nsetboard " + white_to_move + "\n" + FAST + "d2d4\nquit\n"));
    ASSERT_EQ(moves_in(answered).size(), 1u) << answered;
    EXPECT_TRUE(game_accepts({"d2d4", moves_in(answered)[0]})) << answered;
}

// pychess runs a new engine bare and sends "uci", or "xboard" and
// "protover 2", to learn its protocol; a person at the console (or any other
// first line) still gets the console game.
TEST(GuiConversation, BareEngineAnswersTheProtocolTheFirstLineNames) {
    TempDir dir;
    const std::string uci = session(dir, "uci\nisready\nquit\n", {});
    EXPECT_EQ(uci.rfind("info string Setting hash size", 0), 0u) << uci;
    EXPECT_NE(uci.find("\nuciok\nreadyok\n"), std::string::npos) << uci;
    const std::string xboard = session(dir, "xboard\nprotover 2\nping 1\nquit\n", {});
    EXPECT_EQ(xboard.rfind(START + "feature myname=", 0), 0u) << xboard;
    EXPECT_NE(xboard.find("feature done=1\npong 1\n"), std::string::npos) << xboard;
    // Blanks and a carriage return around the word are forgiven.
    EXPECT_NE(session(dir, " uci \r\nquit\n", {}).find("\nuciok\n"), std::string::npos);
    // All at once: each console start pauses for two seconds.
    const std::vector<std::string> others = {"w\nquit\n", "  w\nquit\n", "ucinewgame\n", "xboard2\n", "UCI\n", ""};
    std::vector<std::unique_ptr<EngineProcess>> engines;
    for (const std::string& other : others) {
        engines.push_back(std::make_unique<EngineProcess>(std::vector<std::string>{}, dir.path()));
        engines.back()->send(other);
        if (other.empty()) engines.back()->close_input();
    }
    const std::string console_start =
        START.substr(0, START.size() - 1) + "Brantock 1.0 by the Brantock authors\n\033[H\033[JWhat color would you like to play?";
    for (std::size_t i = 0; i < others.size(); ++i) {
        SCOPED_TRACE(others[i]);
        EXPECT_TRUE(engines[i]->wait_for(console_start, E2E_DEADLINE)) << engines[i]->output();
        EXPECT_EQ(engines[i]->output().rfind(console_start, 0), 0u) << engines[i]->output();
    }
}

// pychess stops an analysis with "exit" and an empty board, and hides the
// engine's error only when it names that position.
TEST(GuiConversation, PychessStopsAnalysisWithAnEmptyBoard) {
    TempDir dir;
    const std::string out = after_features(session(
        dir, PROTOVER + "new\npost\nanalyze\nexit\nsetboard 8/8/8/8/8/8/8/8 w - - 0 1\nping 1\nquit\n"));
    const std::string error = "tellusererror Illegal position: 8/8/8/8/8/8/8/8 w - - 0 1\npong 1\n";
    ASSERT_GE(out.size(), error.size()) << out;
    EXPECT_EQ(out.substr(out.size() - error.size()), error) << out;
    EXPECT_TRUE(moves_in(out).empty()) << out;
}

// With pondering on the engine thinks only on the opponent's time in a game
// it plays, once it has a move to answer: not in force mode (gnome-chess
// sends "force" before every move and replays loaded games in it), not
// before its first move of the game (xboard's Load Position sends "new",
// "hard", "force" and "setboard"), not on a set-up position waiting for "go",
// not after the game has ended.
TEST(GuiConversation, NoPonderingWhereTheEngineTakesNoPartInTheGame) {
    TempDir dir;
    struct Case {
        std::string input;
        std::string expected;  // the whole output
    };
    const Case cases[] = {
        {"xboard\nnew\nforce\nhard\ne2e4\ne7e5\nquit\n", START},
        {"xboard\nnew\nforce\nhard\ne2e4\nforce\ne7e5\nforce\nquit\n", START},
        {PROTOVER + "new\nforce\nhard\ne2e4\nquit\n", ""},
        {PROTOVER + "new\nsetboard rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1\nhard\nquit\n", ""},
        {"xboard\nnew\nhard\nquit\n", START},
        {PROTOVER + "new\nhard\nforce\nsetboard 4k3/8/8/8/8/8/3Q4/4K3 w - - 0 1\nquit\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        const std::string out = session(dir, c.input);
        EXPECT_EQ(c.expected.empty() ? after_features(out) : out, c.expected);
    }
    // The engine mates: the result ends the game, and no thinking follows it.
    const std::string mated = session(dir, "xboard\nnew\nforce\nhard\nf2f3\ne7e5\ng2g4\n" + FAST + "go\nquit\n");
    const std::size_t result = mated.find("move d8h4\n0-1 {Black Mates}\n");
    ASSERT_NE(result, std::string::npos) << mated;
    EXPECT_TRUE(thinking_lines(mated.substr(result)).empty()) << mated;
}

// "nopost" silences every thinking line: the engine's search, its pondering
// and the book's line, and it holds across "new" (gnome-chess and eboard
// never ask for thinking output).
TEST(GuiConversation, NopostSilencesEveryThinkingLine) {
    TempDir dir;
    dir.write("book.opn", "e2e4e7e5\n");
    // The book answers e2e4; then the engine ponders on White's time.
    const std::string posted = session(dir, "xboard\nhard\nnew\n" + FAST + "e2e4\nquit\n");
    EXPECT_NE(posted.find("0 0 0 0 (Book Move)\nmove e7e5\n"), std::string::npos) << posted;
    EXPECT_TRUE(has_iteration4_line(posted)) << posted;
    for (const std::string order : {"nopost\nnew\n", "new\nnopost\n"}) {
        SCOPED_TRACE(order);
        const std::string quiet = session(dir, "xboard\n" + order + "hard\n" + FAST + "e2e4\nquit\n");
        EXPECT_EQ(quiet, "Setting hash size: primary 524288, pawn 262144\n\nmove e7e5\n");
    }
    // Out of the book: the search and the pondering stay silent too.
    TempDir no_book;
    const std::string searched = session(no_book, "xboard\nnopost\nnew\nhard\n" + FAST + "d2d4\nquit\n");
    ASSERT_EQ(moves_in(searched).size(), 1u) << searched;
    EXPECT_TRUE(thinking_lines(searched).empty()) << searched;
}

// Under protocol 2 a ponder line scores from the engine's side, like every
// other: a queen up, the engine's ponder lines are clearly positive. Their
// line starts with the opponent's expected move (no hint is sent), as xboard
// expects of ponder output.
TEST(GuiConversation, PonderLinesScoreFromTheEngineSide) {
    TempDir dir;
    const std::string fen = "4k3/8/8/8/8/8/3Q4/4K3 w - - 0 1";
    EngineProcess engine({"-xboard"}, dir.path());
    engine.send(PROTOVER + "new\nforce\nsetboard " + fen + "\nhard\npost\n" + FAST + "go\n");
    ASSERT_TRUE(engine.wait_for("\nmove ", E2E_DEADLINE)) << engine.output();
    const std::size_t moved = engine.output().find("\nmove ");
    ASSERT_TRUE(engine.wait_for("\n", E2E_DEADLINE, moved + 1));
    const std::string move = engine.output().substr(moved + 6, engine.output().find('\n', moved + 1) - moved - 6);
    // Pondering posts from its fourth iteration on.
    const auto deadline = steady::now() + std::chrono::seconds(30);
    while (!has_iteration4_line(engine.output().substr(moved)) && steady::now() < deadline)
        engine.wait_for("\n", 0.5, engine.output().size());
    engine.send("quit\n");
    EXPECT_EQ(engine.finish(E2E_DEADLINE), 0);
    const auto pondered = thinking_lines(engine.output().substr(moved));
    ASSERT_FALSE(pondered.empty()) << engine.output();
    for (const auto& items : pondered) {
        EXPECT_GT(std::atoi(items[1].c_str()), 500) << engine.output();
        ASSERT_GE(items.size(), 5u);
        EXPECT_TRUE(position_accepts("fen " + fen, {move, items[4]})) << engine.output();
    }
}

// UCI pondering: every bestmove names the reply it expects, even when the
// table cut the line short; after ponderhit the time spent pondering counts
// toward the move; a ponder search on the expected move does not open with a
// run of iterations that only repeat the table's one-move line.
TEST(GuiConversation, UciPonderMovesAndPonderhit) {
    TempDir dir;
    EngineProcess engine({"-uci"}, dir.path());
    const std::string opening = "position startpos moves e2e4 e7e5 g1f3\n";
    engine.send("uci\n" + opening + "go depth 6\n");
    ASSERT_TRUE(engine.wait_for("bestmove ", E2E_DEADLINE)) << engine.output();
    // The same search again: the table answers the first iterations.
    std::size_t mark = engine.output().size();
    engine.send(opening + "go depth 6\n");
    ASSERT_TRUE(engine.wait_for("bestmove ", E2E_DEADLINE, mark)) << engine.output();
    ASSERT_TRUE(engine.wait_for("\n", E2E_DEADLINE, engine.output().find("bestmove ", mark)));
    const auto best = split_words(engine.output().substr(engine.output().find("bestmove ", mark)));
    ASSERT_GE(best.size(), 4u) << engine.output();
    ASSERT_EQ(best[2], "ponder") << engine.output();
    EXPECT_TRUE(position_accepts("startpos", {"e2e4", "e7e5", "g1f3", best[1], best[3]}));

    // Ponder on the expected reply for three seconds, then ponderhit: a
    // 30-second clock allots far less, so the move comes at once.
    mark = engine.output().size();
    engine.send("position startpos moves e2e4 e7e5 g1f3 " + best[1] + " " + best[3] +
                "\ngo ponder wtime 30000 btime 30000\n");
    engine.wait_for("bestmove", 3.0, mark);
    EXPECT_EQ(engine.output().find("bestmove", mark), std::string::npos) << engine.output();
    const auto hit = steady::now();
    engine.send("ponderhit\n");
    ASSERT_TRUE(engine.wait_for("bestmove ", E2E_DEADLINE, mark)) << engine.output();
    EXPECT_LT(std::chrono::duration<double>(steady::now() - hit).count(), 0.5);
    // No info line of the ponder search repeats the line and score of the
    // one before it within moments (the table's instant iterations).
    std::string last;
    long last_ms = 0;
    for (const std::string& line : lines_of(engine.output().substr(mark))) {
        if (line.rfind("info depth", 0) != 0 || line.find(" pv ") == std::string::npos) continue;
        const std::size_t score = line.find(" score "), time = line.find(" time ");
        const std::string score_and_line = line.substr(score, time - score) + line.substr(line.find(" pv "));
        const long ms = std::atol(line.c_str() + time + 6);
        if (score_and_line == last) {
            EXPECT_GE(ms - last_ms, 100) << engine.output();
        }
        last = score_and_line;
        last_ms = ms;
    }
    engine.send("quit\n");
    EXPECT_EQ(engine.finish(E2E_DEADLINE), 0);
}

}  // namespace
