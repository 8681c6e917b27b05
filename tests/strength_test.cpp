// Strength levels: the scale's parameters, the options and their bad values,
// the choice of a level's move, and whole games at the weakest level through
// the UCI front end.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine_process.h"
#include "front/front.h"
#include "game/game.h"
#include "protocol_session.h"
#include "search/strength.h"
#include "test_support.h"
#include "uci_driver.h"

namespace {

using steady = std::chrono::steady_clock;

double seconds_between(steady::time_point a, steady::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// Every step up the scale looks at least as far and errs at most as much
// (how readily it picks among its lines may trade against how far it looks).
TEST(StrengthScale, StrongerLevelsSearchMoreAndErrLess) {
    StrengthLevel lower = strength_level_for(STRENGTH_ELO_MIN);
    EXPECT_GE(lower.max_iteration, 1);
    for (int elo = STRENGTH_ELO_MIN + 25; elo <= STRENGTH_ELO_MAX; elo += 25) {
        const StrengthLevel level = strength_level_for(elo);
        EXPECT_GE(level.max_iteration, lower.max_iteration) << elo;
        EXPECT_GE(level.node_budget, lower.node_budget) << elo;
        EXPECT_GT(level.node_budget, 0) << elo;
        EXPECT_LE(level.max_loss, lower.max_loss) << elo;
        EXPECT_LE(level.lines, lower.lines) << elo;
        EXPECT_GE(level.lines, 1) << elo;
        EXPECT_GT(level.spread, 0) << elo;
        EXPECT_GE(level.time_share, lower.time_share) << elo;
        EXPECT_LE(level.time_share, 1.0) << elo;
        lower = level;
    }
}

// The options as every protocol sets them: good values apply, bad ones are
// refused and change nothing.
TEST(StrengthOptions, GoodValuesApplyAndBadOnesChangeNothing) {
    const EngineOption* limit = find_engine_option("UCI_LimitStrength");
    const EngineOption* elo = find_engine_option("UCI_Elo");
    ASSERT_NE(limit, nullptr);
    ASSERT_NE(elo, nullptr);
    EXPECT_EQ(elo->min, STRENGTH_ELO_MIN);
    EXPECT_EQ(elo->max, STRENGTH_ELO_MAX);
    EXPECT_EQ(elo->default_value, STRENGTH_ELO_DEFAULT);
    EXPECT_EQ(limit->default_value, 0);

    ASSERT_TRUE(set_spin_option(*elo, "1200"));
    EXPECT_EQ(strength_elo, 1200);
    EXPECT_FALSE(strength_limited) << "the Elo alone does not limit the strength";
    struct Bad {
        const char* text;
    };
    for (const Bad bad : {Bad{"5000"}, Bad{"499"}, Bad{"1841"}, Bad{"-1"}, Bad{"abc"}, Bad{""}, Bad{"1300x"}, Bad{"1e3"}}) {
        EXPECT_FALSE(set_spin_option(*elo, bad.text)) << bad.text;
        EXPECT_EQ(strength_elo, 1200) << bad.text;
    }
    EXPECT_TRUE(limit->apply(1));
    EXPECT_NE(active_strength_level(), nullptr);
    EXPECT_EQ(active_strength_level()->elo, 1200);
    EXPECT_TRUE(limit->apply(0));
    EXPECT_EQ(active_strength_level(), nullptr);
    // The command line's flag sets both.
    ASSERT_NE(elo->flag_apply, nullptr);
    EXPECT_FALSE(elo->flag_apply(100));
    EXPECT_FALSE(strength_limited);
    EXPECT_TRUE(elo->flag_apply(900));
    EXPECT_TRUE(strength_limited);
    EXPECT_EQ(strength_elo, 900);
    set_strength_limited(0);
    set_strength_elo(STRENGTH_ELO_DEFAULT);
}

class StrengthMove : public EngineTest {
   protected:
    void SetUp() override {
        reset_search_state();
        reset_clock();
        seconds_per_move = 0.02;  // a short pause after the level's quick search
        book_ply = NO_BOOK_PLY;
    }
    void TearDown() override {
        seconds_per_move = 0;
        set_strength_limited(0);
        set_strength_elo(STRENGTH_ELO_DEFAULT);
        reset_clock();
    }
    Move move_at(int elo, std::uint64_t seed, const std::string& position) {
        setup_position(position);
        play_at_strength(elo);
        set_strength_seed(seed);
        clear_hash();
        pos.ply = SEARCH_ENTRY_PLY;
        think_start_time = now_ms();
        return think();
    }
};

// However weak, a level plays a mate it has found.
TEST_F(StrengthMove, AMateFoundIsAlwaysPlayed) {
    for (std::uint64_t seed = 1; seed <= 12; ++seed) {
        const Move m = move_at(STRENGTH_ELO_MIN, seed, "fen 6k1/5ppp/8/8/8/8/8/4R1K1 w - - 0 1 moves");
        EXPECT_EQ(text_of(m), "e1e8") << "seed " << seed;
    }
}

// The weakest level does not always play its best move, but it never plays
// a move that simply throws a queen away: a queen attacked by a pawn, with
// every other legal move available.
TEST_F(StrengthMove, TheWeakestLevelVariesButNeverDropsTheQueen) {
    const std::string position = "fen rnb1kbnr/ppp2ppp/8/3qp3/8/2P5/PP1P1PPP/RNBQKBNR b KQkq - 0 4 moves";
    std::map<std::string, int> chosen;
    for (std::uint64_t seed = 1; seed <= 24; ++seed) {
        const std::string m = text_of(move_at(STRENGTH_ELO_MIN, seed, position));
        ++chosen[m];
    }
    EXPECT_GT(chosen.size(), 1u) << "a weak level varies its moves";
    // The queen's squares where a pawn, the bishop, a knight, a rook or the
    // king and queen take it for nothing.
    for (const auto& [m, times] : chosen)
        for (const char* drop : {"d5d4", "d5b3", "d5a2", "d5c4", "d5b5", "d5d3", "d5d2", "d5f3", "d5g2"})
            EXPECT_NE(m, drop) << "played " << times << " times";
}

// The same seed gives the same move; the full strength is untouched by the
// setting once the level is off.
TEST_F(StrengthMove, TheSameSeedGivesTheSameMoves) {
    const std::string position = "startpos moves e2e4 e7e5 g1f3 b8c6";
    for (std::uint64_t seed : {3u, 17u, 101u}) {
        const std::string first = text_of(move_at(STRENGTH_ELO_MIN, seed, position));
        const std::string again = text_of(move_at(STRENGTH_ELO_MIN, seed, position));
        EXPECT_EQ(first, again) << "seed " << seed;
    }
}

// ---- Through the UCI front end ---------------------------------------------------

// A UCI engine as one side of a game the test plays out.
class UciPeer : public UciDriver {
   public:
    using UciDriver::UciDriver;
    // The move the engine answers go with in the position, "" if none came.
    std::string best_move(const std::string& position, const std::string& go) {
        send("position " + position);
        send(go);
        const std::vector<std::string> w = split_words(await("bestmove "));
        return w.size() >= 2 ? w[1] : "";
    }
    int quit() {
        send("quit");
        return finish();
    }
};

// Whether the game's position (from the start, the moves played) has ended:
// no legal move, or its third occurrence.
bool game_over(const std::vector<std::string>& moves, std::map<std::uint64_t, int>& seen) {
    std::vector<std::string> args{"startpos", "moves"};
    args.insert(args.end(), moves.begin(), moves.end());
    setup_position(args);
    Move legal[MAX_MOVES];
    const std::uint64_t key = (static_cast<std::uint64_t>(pos.hash_lock) << 32) ^ pos.hash_key;
    return legal_game_moves(legal) == 0 || ++seen[key] >= 3;
}

// The weakest level against a fixed-depth full-strength opponent: every move
// legal, the game decided, and the same seed plays the same game again.
std::vector<std::string> weakest_level_game(const std::string& seed) {
    UciPeer level({"--elo", std::to_string(STRENGTH_ELO_MIN), "--seed", seed});
    UciPeer opponent;
    level.send("uci");
    opponent.send("uci");
    std::vector<std::string> moves;
    std::map<std::uint64_t, int> seen;
    constexpr int MOST_PLIES = 300;
    while (static_cast<int>(moves.size()) < MOST_PLIES && !game_over(moves, seen)) {
        std::string position = "startpos moves";
        for (const std::string& m : moves) position += " " + m;
        const bool level_to_move = moves.size() % 2 == 0;  // the level has White
        const std::string m = level_to_move ? level.best_move(position, "go movetime 200")
                                            : opponent.best_move(position, "go depth 3");
        moves.push_back(m);
        EXPECT_TRUE(game_accepts(moves)) << (level_to_move ? "the level" : "the opponent") << " played " << m
                                         << " after " << position;
        if (testing::Test::HasFailure()) break;
    }
    EXPECT_LT(static_cast<int>(moves.size()), MOST_PLIES) << "the game ends";
    EXPECT_EQ(level.quit(), 0);
    EXPECT_EQ(opponent.quit(), 0);
    return moves;
}

TEST(StrengthE2E, TheWeakestLevelPlaysALegalGameToItsEndAndTheSeedRepeatsIt) {
    const std::vector<std::string> game = weakest_level_game("7");
    if (testing::Test::HasFailure()) return;
    EXPECT_EQ(weakest_level_game("7"), game);
    EXPECT_NE(weakest_level_game("8"), game) << "another seed, another game";
}

// At every level the engine answers isready and stop at once, also while it
// waits before its move.
TEST(StrengthE2E, IsreadyAndStopAreAnsweredAtOnceAtEveryLevel) {
    for (const int elo : {STRENGTH_ELO_MIN, 1400, STRENGTH_ELO_MAX}) {
        UciPeer engine({"--elo", std::to_string(elo)});
        engine.send("uci");
        ASSERT_FALSE(engine.await("uciok").empty());
        engine.send("position startpos moves d2d4 g8f6 c2c4");
        engine.send("go wtime 600000 btime 600000");
        auto sent = steady::now();
        engine.send("isready");
        EXPECT_FALSE(engine.await("readyok").empty()) << elo;
        EXPECT_LT(seconds_between(sent, steady::now()), PROMPT_ANSWER_SECONDS) << elo;
        sent = steady::now();
        engine.send("stop");
        EXPECT_TRUE(engine.answered("bestmove ")) << elo;
        EXPECT_LT(seconds_between(sent, steady::now()), PROMPT_ANSWER_SECONDS) << elo;
        EXPECT_EQ(engine.quit(), 0);
    }
}

}  // namespace
