// The protocol's line handling and the engine's turn, driven in-process: clock
// commands, level, promotions, and the period bookkeeping after a move.
#include <gtest/gtest.h>

#include "test_support.h"

#include <cstring>
#include <string>
#include <vector>

#include "front/front.h"
#include "hash/hash.h"
#include "search/search.h"

namespace {

// The engine's tables once, then a new protocol game without a book.
void protocol_game() {
    init_front_once();
    start_protocol_game();
}

// Handles a line as the loop would (the handler may write into its buffer).
int handle(const char* text) {
    char line[LINE_BUFFER];
    std::snprintf(line, sizeof line, "%s", text);
    return xboard_handle_line(line);
}

TEST(XboardLines, ClockCommandsSetSecondsAndIgnoreMissingNumbers) {
    protocol_game();
    struct Case {
        const char* line;
        double time_left, opponent_time;
    };
    // Each line acts on the values the previous lines left.
    const Case cases[] = {
        {"time 950", 9.5, 300.0},
        {"otim 123", 9.5, 1.23},
        {"time", 9.5, 1.23},     // no number: nothing read, nothing divided
        {"time ", 9.5, 1.23},
        {"otim x", 9.5, 1.23},
        {"time 0", 0.0, 1.23},
        {"timefoo 500", 0.0, 1.23},  // recognised by its first four characters; reads "oo 500": nothing
        {"time 30000", 300.0, 1.23},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(handle(c.line), 1);
        EXPECT_DOUBLE_EQ(time_left, c.time_left);
        EXPECT_DOUBLE_EQ(opponent_time, c.opponent_time);
    }
}

// What "level" leaves: the moves to go, the period and its base, and the
// clocks, all three at the period's time.
struct LevelOutcome {
    int moves_to_go;
    long period_moves, base_minutes, extra_seconds;
    double period_time, increment;
};

// Handles each line in a new game with 3 moves to go, a base of 4:15 and an
// increment of 7; each must leave the outcome.
void expect_level(const std::vector<const char*>& lines, const LevelOutcome& want) {
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        protocol_game();
        moves_to_go = 3;
        base_minutes = 4;
        base_extra_seconds = 15;
        time_increment = 7.0;
        opponent_time = 1.0;
        EXPECT_EQ(handle(line), 1);
        EXPECT_EQ(moves_to_go, want.moves_to_go);
        EXPECT_EQ(period_moves, want.period_moves);
        EXPECT_EQ(base_minutes, want.base_minutes);
        EXPECT_EQ(base_extra_seconds, want.extra_seconds);
        EXPECT_DOUBLE_EQ(period_time, want.period_time);
        EXPECT_DOUBLE_EQ(time_left, want.period_time);
        EXPECT_DOUBLE_EQ(opponent_time, want.period_time);
        EXPECT_DOUBLE_EQ(time_increment, want.increment);
    }
}

TEST(XboardLines, LevelSetsPeriodAndClocks) {
    struct Case {
        const char* line;
        LevelOutcome want;
    };
    const Case cases[] = {
        {"level 40 5 0", {40, 40, 5, 0, 300.0, 0.0}},
        {"level 0 2 12", {0, 0, 2, 0, 120.0, 12.0}},
        {"level 0 2 0.25", {0, 0, 2, 0, 120.0, 0.25}},
        // A base of minutes and seconds, then the increment after it.
        {"level 40 5:30 0", {40, 40, 5, 30, 330.0, 0.0}},
        {"level 40 0:30 0", {40, 40, 0, 30, 30.0, 0.0}},
        {"level 0 0:10 0.1", {0, 0, 0, 10, 10.0, 0.1}},
        {"level 0 1:05 2.5", {0, 0, 1, 5, 65.0, 2.5}},
        {"level 0 2:00", {0, 0, 2, 0, 120.0, 7.0}},  // no increment: it keeps its value
    };
    for (const Case& c : cases) expect_level({c.line}, c.want);
}

TEST(XboardLines, LevelKeepsWhatItCannotRead) {
    // Missing numbers keep their variables, the seconds of the base included.
    expect_level({"level", "level ", "level x 5 1"}, {3, 3, 4, 15, 255.0, 7.0});
    expect_level({"level 40"}, {40, 40, 4, 15, 255.0, 7.0});
    // Seconds that cannot be read: the minutes count, the increment is not read.
    expect_level({"level 40 5: 3", "level 40 5:-30 3", "level 40 5:x 3"}, {40, 40, 5, 0, 300.0, 7.0});
}

TEST(XboardLines, NewKeepsThePeriodButResetsClocksAndGame) {
    protocol_game();
    handle("level 40 5 3");
    handle("force");
    handle("e2e4");
    handle("new");
    EXPECT_EQ(period_moves, 40);
    EXPECT_DOUBLE_EQ(period_time, 300.0);
    EXPECT_EQ(moves_to_go, 0);
    EXPECT_DOUBLE_EQ(time_increment, 0.0);
    EXPECT_DOUBLE_EQ(time_left, 300.0);
    EXPECT_EQ(force_mode, 0);
    EXPECT_EQ(engine_side, BLACK);
    EXPECT_EQ(pos.side_to_move, WHITE);
    EXPECT_EQ(pos.board[make_square(4, 1)], W_PAWN);  // e2
}

TEST(XboardLines, SettingsAndQuit) {
    protocol_game();
    struct Case {
        const char* line;
        int* variable;
        int value;
    };
    const Case cases[] = {
        {"hard", &ponder_enabled, 1}, {"easy", &ponder_enabled, 0}, {"nopost", &post_enabled, 0},
        {"post", &post_enabled, 1},   {"force", &force_mode, 1},    {"go", &force_mode, 0},
        {"black", &engine_side, WHITE}, {"white", &engine_side, BLACK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(handle(c.line), 1);
        EXPECT_EQ(*c.variable, c.value);
    }
    EXPECT_EQ(handle("quit"), 0);
    EXPECT_EQ(handle("Quit"), 1);
    EXPECT_EQ(handle("quit "), 1);
}

TEST(XboardLines, WhiteAndBlackTakeAwayAStaleEnPassantCapture) {
    // After e2e4 "white" gives White the move: d2e3 would be an en-passant
    // capture onto White's own double step. After e2e4 d7d5 e4e5 f7f5 the
    // capture e5f6 stays legal when "white" does not change the side to move.
    struct Case {
        std::vector<const char*> lines;
        const char* move;
        bool legal;
    };
    const Case cases[] = {
        {{"e2e4", "white"}, "d2e3", false},
        {{"e2e4", "e7e5", "black"}, "d7e6", false},
        {{"e2e4", "d7d5", "e4e5", "f7f5", "white"}, "e5f6", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.move);
        protocol_game();
        handle("force");
        for (const char* line : c.lines) handle(line);
        testing::internal::CaptureStdout();
        handle(c.move);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.legal ? "" : "Illegal move: " + std::string(c.move) + "\n");
    }
}

TEST(XboardLines, AKingLeftInCheckIsNeverTaken) {
    // "white" and "black" may give the move to the side whose opponent stands
    // in check. Taking that king, typed or searched, would leave a board
    // without it: the typed capture is illegal, and the engine plays another
    // move.
    struct Case {
        const char* fen;  // nullptr: the initial position
        std::vector<const char*> lines;
        const char* capture;
    };
    const Case cases[] = {
        {"4k3/3P4/8/8/8/8/8/4K3 b - - 0 1", {"white"}, "d7e8q"},
        {"4k3/8/8/8/8/8/1b6/K7 w - - 0 1", {"black"}, "b2a1"},
        {nullptr, {"e2e4", "f7f6", "d1h5", "white"}, "h5e8"},
        {"r3k2r/6P1/8/3pP3/8/8/1b6/K3R2R w q d6", {"black"}, "b2a1"},  // a fuzzer's finding
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.capture);
        protocol_game();
        handle("force");
        if (c.fen != nullptr) {
            ASSERT_TRUE(load_fen(c.fen));
        }
        for (const char* line : c.lines) handle(line);
        const int mover = pos.side_to_move;
        testing::internal::CaptureStdout();
        handle(c.capture);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "Illegal move: " + std::string(c.capture) + "\n");
        EXPECT_EQ(pos.side_to_move, mover);
        handle("go");
        depth_limit = 3;
        testing::internal::CaptureStdout();
        xboard_engine_turn();
        const std::string out = testing::internal::GetCapturedStdout();
        depth_limit = 0;
        EXPECT_NE(out.find("move "), std::string::npos) << out;
        EXPECT_EQ(out.find("move " + std::string(c.capture).substr(0, 4)), std::string::npos) << out;
        EXPECT_TRUE(position_is_ok()) << out;
        EXPECT_NE(pos.side_to_move, mover);
    }
}

TEST(XboardLines, PromotionNeedsItsLetter) {
    protocol_game();
    ASSERT_TRUE(load_fen("7k/4P3/8/8/8/8/8/4K3 w - - 0 1"));
    testing::internal::CaptureStdout();
    handle("e7e8");
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "Illegal move: e7e8\n");
    EXPECT_EQ(pos.side_to_move, WHITE);
    handle("e7e8q");
    EXPECT_EQ(pos.board[E8], W_QUEEN);
    EXPECT_EQ(pos.side_to_move, BLACK);
}

TEST(XboardTurn, PeriodEndAddsItsTimeAndRestartsTheCount) {
    // A book move is instant: the turn's bookkeeping is all that is measured.
    // With one move a period, every move is the period's last.
    protocol_game();
    book_loaded = 1;
    book_line_count = 0;
    new_game();
    handle("level 1 5 0");
    handle("go");  // the engine plays White from the initial position
    time_left = 10.0;
    testing::internal::CaptureStdout();
    xboard_engine_turn();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("0 0 0 0 (Book Move)\nmove "), std::string::npos) << out;
    EXPECT_EQ(moves_to_go, 1);
    EXPECT_NEAR(time_left, 310.0, 2.0);  // less the whole seconds the move took
    EXPECT_EQ(pos.side_to_move, BLACK);
    // The count follows the game as the GUI's does: moves received in force
    // mode count for their side, whatever the engine's count said.
    protocol_game();
    book_loaded = 0;
    new_game();
    handle("level 40 5 0");
    handle("force");
    for (const char* move : {"e2e4", "e7e5", "g1f3", "b8c6", "f1c4"}) handle(move);
    ASSERT_EQ(game_history_count, 5);
    handle("go");  // the engine plays Black, which has made two moves
    moves_to_go = 1;
    depth_limit = 1;
    testing::internal::CaptureStdout();
    xboard_engine_turn();
    testing::internal::GetCapturedStdout();
    depth_limit = 0;
    EXPECT_EQ(moves_to_go, 37) << "38 to go before the move";
    EXPECT_NEAR(time_left, 300.0, 2.0) << "no control passed";
    // Without a move count the count runs negative and nothing is added.
    protocol_game();
    book_loaded = 1;
    new_game();
    handle("go");
    time_left = 10.0;
    testing::internal::CaptureStdout();
    xboard_engine_turn();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(moves_to_go, -1);
    EXPECT_NEAR(time_left, 10.0, 2.0);
}

}  // namespace
