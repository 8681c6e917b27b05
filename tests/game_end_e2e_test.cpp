// Lines that end the game or take the engine off the move while it thinks
// about its own move: the search ends and no move is sent for the game the
// GUI has left; "?" and other lines still get the move.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_process.h"
#include "protocol_session.h"
#include "test_support.h"

namespace {

const std::string PROTOVER_2 = "xboard\nprotover 2\n";
// A long think for Black (a 40-move period of five minutes): the lines sent
// meanwhile arrive while the engine searches. After 1. e2e4, or after
// 1. e2e4 e7e5 2. g1f3, so that a full move can be taken back.
const std::string LONG_THINK = "new\npost\nlevel 40 5 0\ntime 30000\notim 30000\n";
const std::string AFTER_E4 = LONG_THINK + "e2e4\n";
const std::string AFTER_NF3 = LONG_THINK + "force\ne2e4\ne7e5\ng1f3\ngo\n";

// Starts a game in which the engine (Black) thinks about its move, and
// returns once it has shown its first thinking line.
void start_thinking(EngineProcess& engine, const std::string& prologue, const std::string& game = AFTER_E4) {
    engine.send(prologue);
    // The protocol's greeting ends before any thinking line can come.
    ASSERT_TRUE(engine.wait_for(prologue.empty() ? "book.opn\n\n" : "feature done=1\n", E2E_DEADLINE))
        << engine.output();
    const std::size_t mark = engine.output().size();
    engine.send(game);
    ASSERT_TRUE(engine.wait_for("\n", E2E_DEADLINE, mark)) << engine.output();
    ASSERT_TRUE(moves_in(engine.output()).empty()) << "still thinking: " << engine.output();
}

// The GUI's sequence at a game's end, as xboard sends it when the game ends
// on the opponent's move while the engine thinks: result, force, new and the
// next game's first move. No move may come for the old game (xboard would
// take it for a move of the new one), and the new game goes on normally.
TEST(GameEndE2E, ResultForceAndNewWhileThinkingLeaveNoMoveForTheOldGame) {
    for (const std::string& prologue : {std::string(), PROTOVER_2}) {
        SCOPED_TRACE(prologue.empty() ? "protocol 1" : "protocol 2");
        TempDir dir;
        EngineProcess engine({"-xboard"}, dir.path());
        start_thinking(engine, prologue);
        engine.send("result 1-0 {Black resigns}\nforce\nnew\n" + FAST + "e2e4\n");
        ASSERT_TRUE(engine.wait_for("\nmove ", E2E_DEADLINE)) << engine.output();
        const std::size_t mark = engine.output().size();
        engine.send(FAST + "d2d4\n");
        ASSERT_TRUE(engine.wait_for("\nmove ", E2E_DEADLINE, mark - 1)) << engine.output();
        engine.send("quit\n");
        EXPECT_EQ(engine.finish(E2E_DEADLINE), 0);
        const auto moves = moves_in(engine.output());
        ASSERT_EQ(moves.size(), 2u) << engine.output();
        EXPECT_TRUE(game_accepts({"e2e4", moves[0], "d2d4", moves[1]})) << engine.output();
        EXPECT_EQ(engine.output().find("Illegal"), std::string::npos) << engine.output();
        EXPECT_EQ(engine.output().find("Error ("), std::string::npos) << engine.output();
    }
}

// Each line on its own, in protocol 2, where "ping" tells when the line has
// been dealt with: the lines that leave the game stop the search without a
// move; "?" and any other line get the move at once, as ever. Two of them
// leave the engine on the move: "remove" (two plies back, so a move earlier)
// and "edit", which the engine does not know; a move then comes for the
// position the line left.
TEST(GameEndE2E, OnlyTheLinesThatLeaveTheGameWithholdTheMove) {
    struct Case {
        const char* line;
        std::vector<std::string> game;  // the moves before the one sent; none sent when empty
        const char* before_move;        // output that must come before the move, or nullptr
    };
    const std::vector<std::string> old_game = {"e2e4", "e7e5", "g1f3"};
    const Case cases[] = {
        {"result 1/2-1/2 {Draw by repetition}", {}, nullptr},
        {"new", {}, nullptr},
        {"force", {}, nullptr},
        {"setboard 4k3/8/8/8/8/8/8/4K2R w K - 0 1", {}, nullptr},
        {"undo", {}, nullptr},
        {"remove", {"e2e4"}, nullptr},
        {"edit", old_game, "Error (unknown command): edit\n"},
        {"?", old_game, nullptr},
        {"otim 2000", old_game, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        TempDir dir;
        EngineProcess engine({"-xboard"}, dir.path());
        start_thinking(engine, PROTOVER_2, AFTER_NF3);
        engine.send(std::string(c.line) + "\nping 7\n");
        ASSERT_TRUE(engine.wait_for("pong 7\n", E2E_DEADLINE)) << engine.output();
        const auto moves = moves_in(engine.output());
        ASSERT_EQ(moves.size(), c.game.empty() ? 0u : 1u) << engine.output();
        if (!c.game.empty()) {
            std::vector<std::string> game = c.game;
            game.push_back(moves[0]);
            EXPECT_TRUE(game_accepts(game)) << engine.output();
        }
        if (c.before_move != nullptr) {
            EXPECT_LT(engine.output().find(c.before_move), engine.output().find("\nmove ")) << engine.output();
        }
        engine.send("quit\n");
        EXPECT_EQ(engine.finish(E2E_DEADLINE), 0);
    }
}

// "quit" while the engine thinks ends the search and the program, without a
// move, in both versions.
TEST(GameEndE2E, QuitWhileThinkingEndsWithoutAMove) {
    for (const std::string& prologue : {std::string(), PROTOVER_2}) {
        SCOPED_TRACE(prologue.empty() ? "protocol 1" : "protocol 2");
        TempDir dir;
        EngineProcess engine({"-xboard"}, dir.path());
        start_thinking(engine, prologue);
        engine.send("quit\n");
        EXPECT_EQ(engine.finish(E2E_DEADLINE), 0);
        EXPECT_TRUE(moves_in(engine.output()).empty()) << engine.output();
    }
}

}  // namespace
