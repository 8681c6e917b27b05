// Long games: a game of a thousand and more plies stays consistent under the
// protocol, and a console game past move 499 never writes past the record.
#include <gtest/gtest.h>

#include "test_support.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine_process.h"
#include "front/front.h"
#include "search/search.h"

namespace {

// Knights shuffling out and back: four plies that change nothing.
void add_shuffle(std::vector<std::string>& moves, int plies, const char* w_out, const char* b_out,
                 const char* w_back, const char* b_back) {
    const char* cycle[4] = {w_out, b_out, w_back, b_back};
    for (int i = 0; i < plies; ++i) moves.push_back(cycle[i % 4]);
}

// Plays `moves` in force mode, then "go"; returns the engine's move text and
// the line after it (the result the engine reports).
std::pair<std::string, std::string> go_after(const std::vector<std::string>& moves) {
    std::string input = "new\nforce\n";
    for (const std::string& m : moves) input += m + "\n";
    input += "time 100\notim 100\ngo\n";
    TempDir dir;
    EngineProcess engine({"-xboard"}, dir.path());
    EXPECT_TRUE(engine.started());
    engine.send(input);
    EXPECT_TRUE(engine.wait_for("\nmove ", E2E_DEADLINE)) << engine.output().substr(0, 2000);
    engine.wait_for("}\n", 5.0);
    engine.send("quit\n");
    EXPECT_EQ(engine.finish(E2E_DEADLINE), 0);
    const std::string out = engine.output();
    EXPECT_EQ(out.find("Illegal"), std::string::npos) << out.substr(0, 2000);
    const std::size_t at = out.find("\nmove ");
    if (at == std::string::npos) return {};
    const std::size_t start = at + 6, end = out.find('\n', start);
    const std::size_t next_end = out.find('\n', end + 1);
    return {out.substr(start, end - start),
            next_end == std::string::npos ? "" : out.substr(end + 1, next_end - end - 1)};
}

TEST(LongGame, ThousandPliesInForceModeThenGoGivesALegalMove) {
    std::vector<std::string> moves;
    add_shuffle(moves, 900, "g1f3", "g8f6", "f3g1", "f6g8");
    moves.insert(moves.end(), {"e2e4", "e7e5"});  // resets the fifty-move count
    add_shuffle(moves, 100, "b1c3", "b8c6", "c3b1", "c6b8");  // a fifty-move stretch
    ASSERT_EQ(moves.size(), 1002u);
    const auto [reply, result] = go_after(moves);
    // Repetition drew the game long ago and the fifty moves are up; the engine
    // still searches, shows its move and reports the draw.
    EXPECT_EQ(result, "1/2-1/2 {50 Move Rule}");

    moves.push_back(reply);
    EXPECT_TRUE(game_accepts(moves)) << "engine answered " << reply;
}

TEST(LongGame, GamesLongerThanTheRepetitionHistoryStayConsistent) {
    // More positions than the repetition history holds: it is rebuilt from the
    // current position instead of overflowing, and play goes on.
    std::vector<std::string> moves;
    add_shuffle(moves, 6000, "g1f3", "g8f6", "f3g1", "f6g8");
    moves.push_back("e2e4");
    const auto [reply, result] = go_after(moves);
    EXPECT_FALSE(reply.empty());
    EXPECT_EQ(result, "1/2-1/2 {Draw}");

    moves.push_back(reply);
    EXPECT_TRUE(game_accepts(moves)) << "engine answered " << reply;
    EXPECT_LT(pos.rep_stack_count, REP_CAPACITY);
}

TEST(LongGame, ConsoleMovesPastMove499AreNotRecorded) {
    init_tables_once();
    book_loaded = 0;
    new_game();
    computer_side = BLACK;  // the person plays White
    move_number = GAME_RECORD_SIZE + 20;
    TempDir dir;
    dir.write("input", "e2e4\n");
    ASSERT_NE(std::freopen(dir.file("input").c_str(), "r", stdin), nullptr);
    std::FILE* saved = output_stream;
    output_stream = std::fopen("/dev/null", "w");
    read_user_move();
    print_game_record(1);
    print_game_record(GAME_RECORD_SIZE + 5);
    std::fclose(output_stream);
    output_stream = saved;
    EXPECT_EQ(pos.board[make_square(4, 3)], W_PAWN);  // the move was played
    for (int n = 1; n < GAME_RECORD_SIZE; ++n) {
        EXPECT_STREQ(game_record[n][0], "...");
        EXPECT_STREQ(game_record[n][1], "...");
    }
}

}  // namespace
