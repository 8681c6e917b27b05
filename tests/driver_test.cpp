// Search driver, pondering and input polling: time allocation, the book
// step, the iteration loop's stop rules, the time bank, pondering's stop on
// waiting input, and input_waiting on pipes and files.
#include <fcntl.h>
#include <gtest/gtest.h>

#include "test_support.h"
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "bench.h"
#include "front/front.h"
#include "hash/hash.h"
#include "search/internal.h"

namespace {

void setup(const std::string& text) { setup_position(text); }

// Puts a descriptor in place of standard input for the life of the object:
// the input thread reads it instead.
class StdinReplacement {
   public:
    explicit StdinReplacement(int fd) : saved_(dup(STDIN_FILENO)) {
        dup2(fd, STDIN_FILENO);
        read_input_from(STDIN_FILENO);
    }
    ~StdinReplacement() {
        read_input_from_text("");
        dup2(saved_, STDIN_FILENO);
        close(saved_);
    }
    StdinReplacement(const StdinReplacement&) = delete;
    StdinReplacement& operator=(const StdinReplacement&) = delete;

   private:
    int saved_;
};

class Driver : public EngineTest {
   protected:
    void SetUp() override {
        reset_search_state();
        use_opponent_clock = 0;
        thinking_reporter = print_thinking_line;
        reset_clock();
    }
    void TearDown() override {
        post_enabled = 1;
        use_opponent_clock = 0;
        input_poll = nullptr;
        reset_clock();
        book_line_count = 0;
    }
    // The engine's move as a front end asks for it (book step, then think),
    // its output captured.
    static Move think_captured(std::string* out) {
        ss.node_count = 0;
        pos.ply = 0;
        think_start_time = now_ms();
        testing::internal::CaptureStdout();
        Move m = engine_move();
        *out = testing::internal::GetCapturedStdout();
        return m;
    }
};

TEST_F(Driver, AllocateTimeFollowsTheClock) {
    struct Case {
        int xboard;
        double left, opponent, increment, bank;
        int to_go;
        double allotted, bank_after;
        int to_go_after;
    };
    // With a move count the period is spread evenly: U / (M + 1), where
    // U = T - R and the reserve R = min(2, 0.3 + T / 10) + V per move to go
    // (the overhead V, here 30 ms); the bank is not drawn on.
    const double v = 0.03;
    const Case cases[] = {
        {0, 300, 300, 0, 0, 40, (300 - 2 - 40 * v) / 41, 0, 40},
        {0, 300, 300, 0, 3, 40, (300 - 2 - 40 * v) / 41, 3, 40},  // the bank stays
        {0, 300, 300, 0, 0, -3, 10, 0, 0},       // a negative count becomes 0
        {0, 300, 400, 0, 0, 0, 10, 0, 0},        // console: always D = 30
        {1, 300, 400, 0, 0, 0, 7.5, 0, 0},       // behind by more than O / 10: D = 40
        {1, 300, 330, 0, 0, 0, 300.0 / 35, 0, 0},// behind by more than O / 20: D = 35
        {1, 300, 300, 0, 0, 0, 10, 0, 0},
        {0, 300, 300, 5, 0, 0, 15, 0, 0},        // plus the increment
        {0, 60, 300, 0, 0, 0, 1, 0, 0},          // 60 is not above 60
        {0, 9, 300, 2, 0, 0, 3, 0, 0},           // I + 1 while T - 1 - I > 1
        {0, 3, 300, 2, 0, 0, 1, 0, 0},           // 3 - 1 - 2 is not above 1
        {0, 13.9, 300, 12, 0, 0, 1, 0, 0},       // the same with a big increment
        {0, 120, 300, 12, 0, 0, 16, 0, 0},       // 2 min + 12 s: T / 30 + I
        {0, 3, 300, 0, 0, 1, (3 - 0.6 - v) / 2, 0, 1},  // a period's last move
        // Without a count, where the clock cannot afford the classic
        // allotment, or it is below a floor, the even share S = U / D + 3/4 I
        // replaces it; R keeps V for each of the D moves (the increment pays
        // it back when it is V or more).
        {0, 9, 300, 0, 0, 0, (9 - 1.2 - 30 * v) / 30, 0, 0},  // a fixed second with 9 s left
        {0, 20, 300, 0, 0, 40, (20 - 2 - 40 * v) / 41, 0, 40},
        {0, 60, 300, 0, 0, 40, (60 - 2 - 40 * v) / 41, 0, 40},
        {0, 10, 300, 0, 9, 2, (10 - 1.3 - 2 * v) / 3, 9, 2},
    };
    move_overhead_ms = 30;
    for (const Case& c : cases) {
        use_opponent_clock = c.xboard;
        time_left = c.left;
        opponent_time = c.opponent;
        time_increment = c.increment;
        time_bank = c.bank;
        moves_to_go = c.to_go;
        EXPECT_NEAR(allot_move_time().seconds, c.allotted, 1e-12) << c.left << " " << c.to_go << " " << c.xboard;
        EXPECT_DOUBLE_EQ(time_bank, c.bank_after) << c.left;
        EXPECT_EQ(moves_to_go, c.to_go_after);
    }
}

TEST_F(Driver, BookMoveWhileTheGameIsYoung) {
    std::string out;
    // No move played yet: one of the four fixed first moves; the book line
    // is a thinking line, silent unless posting.
    setup("startpos");
    book_ply = 0;
    Move m = think_captured(&out);
    EXPECT_EQ(out, "");
    post_enabled = 1;
    m = think_captured(&out);
    EXPECT_EQ(out, "0 0 0 0 (Book Move)\n");
    const std::string t = text_of(m);
    EXPECT_TRUE(t == "e2e4" || t == "d2d4" || t == "c2c4" || t == "g1f3") << t;

    // Ply 19: the book line that follows the game gives its next move.
    const char* moves = "e2e4 e7e5 g1f3 b8c6 f1c4 f8c5 c2c3 g8f6 d2d3 d7d6 e1g1 e8g8 h2h3 h7h6 b1d2 a7a6 a2a4 a6a5 f1e1";
    setup(std::string("startpos moves ") + moves);
    std::string line;
    for (const char* p = moves; *p; ++p)
        if (*p != ' ') line += *p;
    ASSERT_EQ(line.size(), 76u);
    std::strcpy(game_line, line.c_str());
    std::snprintf(book_lines[0], sizeof book_lines[0], "%sc8e6", line.c_str());
    book_line_count = 1;
    book_ply = 19;
    m = think_captured(&out);
    EXPECT_EQ(out, "0 0 0 0 (Book Move)\n");
    EXPECT_EQ(text_of(m), "c8e6");

    // Ply 20: the book is not asked, the move is searched.
    book_ply = 20;
    moves_to_go = 1;
    time_left = 0;  // nothing allotted: the first iteration only
    m = think_captured(&out);
    EXPECT_EQ(out.find("Book Move"), std::string::npos);
    EXPECT_NE(m.from, 0);
    EXPECT_EQ(ss.iteration, 2) << "an exhausted allotment stops after iteration 1";
}

TEST_F(Driver, MateFoundEndsTheSearchWithItsMove) {
    setup("fen 6k1/pp4p1/2p5/2bp4/8/P5Pb/1P3rrP/2BRRN1K b - - 0 1");  // mate in two
    book_ply = NO_BOOK_PLY;
    std::string out;
    Move m = think_captured(&out);
    EXPECT_EQ(text_of(m), "g2g1");
    EXPECT_EQ(ss.best_score, MATE_SCORE - 4);
    EXPECT_LE(ss.iteration, 3) << "no iteration after the mate was found";
    EXPECT_EQ(game_result, RESULT_NONE);

    setup("fen 6k1/5ppp/8/8/8/8/8/4R1K1 w - - 0 1");  // mate in one ends the game
    book_ply = NO_BOOK_PLY;
    m = think_captured(&out);
    EXPECT_EQ(text_of(m), "e1e8");
    EXPECT_EQ(game_result, RESULT_WHITE_WINS);
}

TEST_F(Driver, NoLegalMoveGivesTheEmptyMoveAndAZeroShare) {
    setup("fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1");
    book_ply = NO_BOOK_PLY;
    qnode_percent = 55;
    std::string out;
    Move m = think_captured(&out);
    EXPECT_EQ(m.from, 0);
    EXPECT_EQ(game_result, RESULT_STALEMATE);
    EXPECT_EQ(ss.node_count, 0);
    EXPECT_EQ(qnode_percent, 0.0);
}

TEST_F(Driver, ShortClockLimitsTheIterationsAndFillsTheBank) {
    // A last-second allotment (2 s left, 1.5 s a move: exactly a second)
    // searches four iterations.
    setup("startpos");
    book_ply = NO_BOOK_PLY;
    time_left = 2;
    time_increment = 1.5;
    std::string out;
    std::int64_t before = now_ms();
    Move m = think_captured(&out);
    EXPECT_NE(m.from, 0);
    if (seconds_since(before) < 1) {
        EXPECT_EQ(ss.iteration, 5) << "iterations 1 to 4";
    }

    // With a move count and an increment the increment goes to the bank too:
    // the last iteration's budget less the time used, plus the increment.
    setup("startpos");
    book_ply = NO_BOOK_PLY;
    time_bank = 0;
    time_left = 0.5;
    moves_to_go = 1;
    time_increment = 2;
    before = now_ms();
    think_captured(&out);
    EXPECT_NEAR(time_bank, ss.time_budget - seconds_since(before) + 2.0, 0.05);
}

TEST_F(Driver, TheMoveLimitStopsEvenTheFirstIterations) {
    // A busy middlegame whose fourth iteration passes polls.
    const char* position = "fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
    std::int32_t full_nodes = 0;
    for (const double ceiling : {NO_TIME_CEILING, 0.0}) {
        setup(position);
        clear_hash();
        prepare_search();
        ss.node_count = 0;
        ss.time_budget = 0;  // the budget is not what stops an early iteration
        ss.time_ceiling = ceiling;
        ss.iteration = 4;
        const Move m = search_iteration(4);
        EXPECT_NE(m.from, 0);
        if (ceiling == NO_TIME_CEILING) {
            EXPECT_EQ(ss.stop_search, 0);
            full_nodes = ss.node_count;
        } else {
            EXPECT_EQ(ss.stop_search, 1) << "stopped at a poll";
            EXPECT_LT(ss.node_count, full_nodes);
        }
    }
    ss.time_ceiling = NO_TIME_CEILING;

    // On the engine's clock: 0.2 s with nothing to come allots a few
    // milliseconds, and the move comes long before a tenth of a second.
    setup(position);
    book_ply = NO_BOOK_PLY;
    time_left = 0.2;
    std::string out;
    const std::int64_t before = now_ms();
    EXPECT_NE(think_captured(&out).from, 0);
    // How many iterations fit depends on the machine (a warm table can let
    // the fifth finish inside its few milliseconds), so the time is the check.
    EXPECT_LT(seconds_since(before), 0.1);
    EXPECT_EQ(ss.time_ceiling, NO_TIME_CEILING) << "no limit outside the search";
}

TEST_F(Driver, PosterPrintsFromIterationFour) {
    setup("startpos");
    book_ply = NO_BOOK_PLY;
    post_enabled = 1;
    time_left = 2;  // 2 s left, 1.5 s a move: a second allotted, 4 iterations
    time_increment = 1.5;
    std::string out;
    think_captured(&out);
    // Every line is a thinking line of iteration 4: "4 score time nodes pv... \n".
    ASSERT_FALSE(out.empty());
    std::size_t start = 0;
    int lines = 0;
    while (start < out.size()) {
        std::size_t end = out.find('\n', start);
        ASSERT_NE(end, std::string::npos);
        const std::string l = out.substr(start, end - start);
        EXPECT_EQ(l.rfind("4 ", 0), 0u) << l;
        EXPECT_EQ(l.back(), ' ') << l;
        ++lines;
        start = end + 1;
    }
    EXPECT_GE(lines, 2) << "the root's lines and the driver's line";
}

TEST_F(Driver, ThinkingLineFormat) {
    const Move line[2] = {Move{E1 + 12, E1 + 36, EMPTY, 0, 0, 0, 0},   // e2e4
                          Move{E8 - 12, E8 - 36, EMPTY, 0, 0, 0, 0}};  // e7e5
    testing::internal::CaptureStdout();
    print_thinking_line(ThinkingLine{true, 5, -35, 3, 3456, 987, line, 2});
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "5 -35 300 987 e2e4 e7e5 \n");
    testing::internal::CaptureStdout();
    print_thinking_line(ThinkingLine{false, 4, 12, 0, 10, 20, line, 0});
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "4 12 0 20 \n");
}

TEST_F(Driver, PonderStopsAtTheFirstPollOfIterationFiveWhenInputWaits) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    ASSERT_EQ(write(fds[1], "force\n", 6), 6);
    {
        StdinReplacement replace(fds[0]);
        while (input_waiting() == 0) std::this_thread::yield();  // the reader has queued the line
        setup("startpos");
        input_poll = stop_on_waiting_input;
        ss.stop_search = 0;
        ponder();
        EXPECT_EQ(ss.stop_search, 1);
        EXPECT_GE(ss.iteration, 5) << "iterations 1 to 4 always finish";
        EXPECT_EQ(game_result, RESULT_NONE);
        EXPECT_EQ(pos.ply, 1);
        EXPECT_EQ(input_waiting(), 1u) << "the line is still queued";
    }
    close(fds[0]);
    close(fds[1]);
}

TEST_F(Driver, PonderEndsAtAGameEndButNeverDecidesTheGame) {
    // A decided position ends pondering after iteration 1, and the result
    // found there is not kept: the front end reads game_result as the game's
    // state, which only the engine's own search and the game moves decide.
    struct Case {
        const char* position;
        int result_before;
    };
    const Case cases[] = {
        {"fen 6k1/5ppp/8/8/8/8/8/4R1K1 w - - 0 1", RESULT_NONE},             // a mate at once: a threat
        {"fen 6k1/5ppp/8/8/8/8/8/4R1K1 w - - 0 1 moves e1e8", RESULT_NONE},  // the side to move is mated
        {"startpos", RESULT_REPETITION},                                      // an earlier result stays
    };
    for (const Case& c : cases) {
        setup(c.position);
        game_result = c.result_before;
        ponder();
        EXPECT_EQ(game_result, c.result_before) << c.position;
        EXPECT_EQ(ss.iteration, 1) << c.position;
    }
    EXPECT_EQ(qnode_percent, 0.0) << "no legal move: no node searched";
    game_result = RESULT_NONE;
}

}  // namespace
