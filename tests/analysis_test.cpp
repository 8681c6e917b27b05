// The search for analysis: several lines at the root and searches limited to
// chosen root moves.
#include <gtest/gtest.h>

#include "test_support.h"

#include <set>
#include <string>
#include <vector>

#include "bench.h"
#include "front/front.h"
#include "search/search.h"

namespace {

// One reported line, copied out of the search's reporter.
struct Reported {
    bool iteration_done;
    int iteration;
    int multipv;
    int score;
    std::vector<std::string> line;
};
std::vector<Reported> reports;

void collect(const ThinkingLine& t) {
    Reported r{t.iteration_done, t.iteration, t.multipv, t.score, {}};
    for (int i = 0; i < t.line_length; ++i) r.line.push_back(text_of(t.line[i]));
    reports.push_back(r);
}

class Analysis : public EngineTest {
   protected:
    void SetUp() override {
        reset_search_state();
        reports.clear();
        saved_reporter_ = thinking_reporter;
        thinking_reporter = collect;
        post_enabled = 1;
    }
    void TearDown() override {
        thinking_reporter = saved_reporter_;
        set_multipv(MULTIPV_DEFAULT);
        clear_root_filter();
    }
    // Iterations 1..n reported at every end, as analysis runs them.
    static Move analyse(const std::string& position, int n) {
        setup_position(position);
        reset_search_counters();
        SearchLimits limits;
        limits.max_iteration = n;
        limits.stop_at_mate = false;
        limits.report_every_iteration = true;
        return run_search(limits, now_ms());
    }
    // The iteration-end reports of iteration n.
    static std::vector<Reported> lines_of_iteration(int n) {
        std::vector<Reported> found;
        for (const Reported& r : reports)
            if (r.iteration_done && r.iteration == n) found.push_back(r);
        return found;
    }

   private:
    ThinkingReporter saved_reporter_ = nullptr;
};

// The legal moves of the position set up, as text.
std::set<std::string> legal_texts() {
    std::set<std::string> texts;
    const LegalMoves legal = legal_moves();
    for (int i = 0; i < legal.count; ++i) texts.insert(text_of(legal.moves[i]));
    return texts;
}

TEST_F(Analysis, SeveralLinesComeBestFirstWithTheWinningMoveOnTop) {
    struct Case {
        const char* position;
        const char* winning;
        int last_iteration;  // a mate at once decides the game after the first
    };
    const Case cases[] = {
        {"fen k7/8/8/3q4/8/8/8/K2R4 w - - 0 1", "d1d5", 4},          // the rook takes the queen
        {"fen 6k1/5ppp/8/8/8/8/5PPP/4R1K1 w - - 0 1", "e1e8", 1},    // back-rank mate
        {"fen r1bqkbnr/pppp1ppp/2n5/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4", "h5f7", 1},  // scholar's mate
    };
    ASSERT_TRUE(set_multipv(3));
    for (const Case& c : cases) {
        reports.clear();
        const Move m = analyse(c.position, 4);
        EXPECT_EQ(text_of(m), c.winning) << c.position;
        const std::set<std::string> legal = legal_texts();
        const int last_iteration = reports.back().iteration;
        EXPECT_EQ(last_iteration, c.last_iteration) << c.position;
        for (int n = 1; n <= last_iteration; ++n) {
            const std::vector<Reported> lines = lines_of_iteration(n);
            ASSERT_EQ(lines.size(), 3u) << c.position << " iteration " << n;
            std::set<std::string> first_moves;
            for (std::size_t k = 0; k < lines.size(); ++k) {
                EXPECT_EQ(lines[k].multipv, static_cast<int>(k) + 1);
                ASSERT_FALSE(lines[k].line.empty());
                EXPECT_TRUE(legal.count(lines[k].line[0])) << lines[k].line[0];
                first_moves.insert(lines[k].line[0]);
                if (k > 0) {
                    EXPECT_LE(lines[k].score, lines[k - 1].score) << c.position << " iteration " << n;
                }
            }
            EXPECT_EQ(first_moves.size(), 3u) << c.position;
        }
        const std::vector<Reported> last = lines_of_iteration(last_iteration);
        EXPECT_EQ(last[0].line[0], c.winning) << c.position;
        EXPECT_EQ(last[0].score, ss.best_score) << c.position;
        EXPECT_LT(last[1].score, last[0].score) << c.position;
    }
}

TEST_F(Analysis, LinesAreCutToTheMovesThereAre) {
    // Three legal moves, however many lines are asked for; one line is the
    // plain report without a line number.
    const char* position = "fen 7k/8/8/8/8/8/8/K7 w - - 0 1";
    for (const int lines : {1, 2, 8, MULTIPV_MAX}) {
        ASSERT_TRUE(set_multipv(lines));
        reports.clear();
        analyse(position, 2);
        const std::vector<Reported> found = lines_of_iteration(2);
        const std::size_t expected = lines < 3 ? lines : 3;  // Ka1 has three moves
        EXPECT_EQ(found.size(), expected) << lines;
        EXPECT_EQ(found.front().multipv, lines == 1 ? 0 : 1) << lines;
    }
    // Out of range: refused, the count kept.
    ASSERT_TRUE(set_multipv(4));
    for (const long bad : {0L, -1L, static_cast<long>(MULTIPV_MAX) + 1}) EXPECT_FALSE(set_multipv(bad));
    EXPECT_EQ(multipv, 4);
}

TEST_F(Analysis, EveryLineHasItsOwnMove) {
    // The generator lists an en-passant capture twice after a double step in
    // the game; it still gets one line, and every legal move has its own.
    const char* const positions[] = {
        "startpos moves e2e4 a7a6 e4e5 d7d5",
        "startpos moves a2a3 e7e5 b2b3 e5e4 d2d4",
        "fen 4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1",
    };
    ASSERT_TRUE(set_multipv(MULTIPV_MAX));
    for (const char* position : positions) {
        reports.clear();
        analyse(position, 3);
        const std::set<std::string> legal = legal_texts();
        const std::vector<Reported> lines = lines_of_iteration(3);
        std::set<std::string> first;
        for (const Reported& r : lines) first.insert(r.line[0]);
        EXPECT_EQ(lines.size(), legal.size()) << position;
        EXPECT_EQ(first, legal) << position;
    }
}

TEST_F(Analysis, ChosenRootMovesAreTheOnlyOnesSearched) {
    struct Case {
        const char* position;
        std::vector<std::string> chosen;
    };
    const Case cases[] = {
        {"startpos", {"a2a3", "b2b3"}},
        {"fen k7/8/8/3q4/8/8/8/K2R4 w - - 0 1", {"a1b1"}},         // not the winning move
        {"fen 6k1/5ppp/8/8/8/8/5PPP/4R1K1 w - - 0 1", {"e1e2", "g2g3", "h2h4"}},
    };
    ASSERT_TRUE(set_multipv(5));
    for (const Case& c : cases) {
        setup_position(c.position);
        const LegalMoves legal = legal_moves();
        std::vector<std::uint32_t> packed;
        for (int i = 0; i < legal.count; ++i)
            for (const std::string& t : c.chosen)
                if (text_of(legal.moves[i]) == t) packed.push_back(pack_move(legal.moves[i]));
        ASSERT_EQ(packed.size(), c.chosen.size()) << c.position;
        set_root_filter(packed.data(), static_cast<int>(packed.size()));
        reports.clear();
        const Move m = analyse(c.position, 3);
        const std::set<std::string> chosen(c.chosen.begin(), c.chosen.end());
        EXPECT_TRUE(chosen.count(text_of(m))) << c.position << " " << text_of(m);
        const std::vector<Reported> lines = lines_of_iteration(3);
        ASSERT_EQ(lines.size(), c.chosen.size()) << c.position;
        for (const Reported& r : lines) EXPECT_TRUE(chosen.count(r.line[0])) << c.position << " " << r.line[0];
        EXPECT_EQ(game_result, RESULT_NONE) << c.position;
        clear_root_filter();
    }
}

}  // namespace
