// Searching on several threads: the table entry that survives concurrent
// writes, searches at 2 and 4 threads, and the thread count as each front
// end sets it, end to end.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "engine_process.h"
#include "protocol_session.h"
#include "search/internal.h"
#include "test_support.h"
#include "uci_driver.h"

namespace {

using steady = std::chrono::steady_clock;

// How soon stop and isready must be answered.
constexpr double ANSWER_SECONDS = PROMPT_ANSWER_SECONDS;

double seconds_since(steady::time_point t) { return std::chrono::duration<double>(steady::now() - t).count(); }

// Whether move is legal in a position given as bench-style arguments, with
// or without moves of their own (sets that position up).
bool legal_in(const std::string& position, const std::string& move) {
    init_tables_once();
    const bool has_moves = position.find(" moves ") != std::string::npos;
    testing::internal::CaptureStderr();
    const bool ok = bench_setup_whole_position(split_words(position + (has_moves ? " " : " moves ") + move), 0);
    testing::internal::GetCapturedStderr();
    return ok;
}

// ---- The table entry ---------------------------------------------------------

class TornEntries : public EngineTest {
   protected:
    void SetUp() override {
        reset_hash();
        hash_age = 5;
    }
    void TearDown() override { reset_hash(); }
    static constexpr std::uint32_t KEY = 0x76540020u;  // first entry of its bucket
    static HashEntry& entry() { return hash_table[KEY & (hash_size - 1)]; }
    // The words one store of this position leaves in the entry.
    static HashEntry stored(std::uint32_t lock, int score, int depth, std::uint32_t move) {
        reset_hash();
        hash_age = 5;
        put_hash(lock, KEY, score, -1000, 1000, depth, move);
        return entry();
    }
};

TEST_F(TornEntries, EveryFieldReadsBackAsWritten) {
    const HashFields cases[] = {
        {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFF, -32000, EXACT, 255, 251},
        {1u, 0x00141E1Au, 0x0001, 32000, LOWER_BOUND, 1, 2},
        {0u, 0u, 0, 0, 0, 0, 0},
        {0x80000000u, 0x10203u, 0x8000, -1, UPPER_BOUND, 128, 128},
    };
    for (const HashFields& f : cases) {
        write_hash_entry(entry(), f);
        const HashFields r = read_hash_entry(entry());
        EXPECT_EQ(r.lock, f.lock);
        EXPECT_EQ(r.move, f.move);
        EXPECT_EQ(r.check, f.check);
        EXPECT_EQ(r.score, f.score);
        EXPECT_EQ(r.bound, f.bound);
        EXPECT_EQ(r.depth, f.depth);
        EXPECT_EQ(r.age, f.age);
    }
    // A table of zero bytes holds entries whose every field is 0.
    reset_hash();
    const HashFields z = read_hash_entry(entry());
    EXPECT_EQ(z.lock | z.move | z.check | z.bound | z.depth | z.age, 0u);
    EXPECT_EQ(z.score, 0);
}

// An entry made of the key word of one store and the data word of another,
// as a probe may read it while another thread writes: it is no entry of
// either position, so the probe misses and gives no move.
TEST_F(TornEntries, AMixOfTwoStoresIsAMiss) {
    struct Store {
        std::uint32_t lock;
        int score, depth;
        std::uint32_t move;
    };
    const Store pairs[][2] = {
        {{0xA1u, 30, 6, 0x1E1Au}, {0xB2u, -45, 8, 0x2A1Eu}},          // two positions of one bucket
        {{0xA1u, 30, 6, 0x1E1Au}, {0xA1u, 30, 6, 0x2A1Eu}},            // the same position, another move
        {{0xA1u, 30, 6, 0x1E1Au}, {0xA1u, 30, 9, 0x1E1Au}},            // the same position, deeper
        {{0x12345678u, 100, 4, 0x0u}, {0x12345679u, 100, 5, 0x0u}},    // locks one bit apart
    };
    for (const auto& p : pairs) {
        const HashEntry a = stored(p[0].lock, p[0].score, p[0].depth, p[0].move);
        const HashEntry b = stored(p[1].lock, p[1].score, p[1].depth, p[1].move);
        for (const HashEntry& torn : {HashEntry{a.keyed, b.data}, HashEntry{b.keyed, a.data}}) {
            entry() = torn;
            for (const Store& s : p) {
                int score = 12345;
                std::uint32_t move = 99;
                EXPECT_EQ(probe_hash(s.lock, KEY, -1000, 1000, 0, &score, &move), HASH_MISS) << std::hex << s.lock;
                EXPECT_EQ(move, 0u);
                EXPECT_EQ(score, 12345);
            }
        }
        // Either store alone is found as written.
        for (const Store& s : p) {
            entry() = stored(s.lock, s.score, s.depth, s.move);
            int score = 0;
            std::uint32_t move = 0;
            EXPECT_EQ(probe_hash(s.lock, KEY, -1000, 1000, s.depth, &score, &move), EXACT);
            EXPECT_EQ(score, s.score);
            EXPECT_EQ(move, s.move);
        }
    }
}

// Threads storing and probing positions of one bucket at once: a probe that
// finds its position always gets that position's own move and score.
TEST_F(TornEntries, ConcurrentStoresNeverGiveAProbeAnotherPositionsMove) {
    constexpr int WRITERS = 3;
    constexpr std::uint32_t POSITIONS = 64;
    constexpr int ROUNDS = 20000;
    auto move_of = [](std::uint32_t lock) { return lock * 2654435761u; };
    auto score_of = [](std::uint32_t lock) { return static_cast<int>(lock % 2000) - 1000; };
    std::atomic<int> wrong{0};
    std::atomic<int> hits{0};
    std::vector<std::thread> threads;
    for (int w = 0; w < WRITERS; ++w)
        threads.emplace_back([&, w] {
            for (int r = 0; r < ROUNDS; ++r) {
                const std::uint32_t lock = 1 + (static_cast<std::uint32_t>(r * 7 + w * 13) % POSITIONS);
                put_hash(lock, KEY, score_of(lock), -2000, 2000, 1 + r % 20, move_of(lock));
            }
        });
    threads.emplace_back([&] {
        for (int r = 0; r < WRITERS * ROUNDS; ++r) {
            const std::uint32_t lock = 1 + static_cast<std::uint32_t>(r) % POSITIONS;
            int score = 0;
            std::uint32_t move = 0;
            probe_hash(lock, KEY, -2000, 2000, 0, &score, &move);
            if (move == 0) continue;
            ++hits;
            if (move != move_of(lock) || score != score_of(lock)) ++wrong;
        }
    });
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_GT(hits.load(), 0);
}

// A table move that is no move of the position (a wrong probe) is never
// played: it only orders the generated moves, and matches none of them.
TEST_F(TornEntries, ATableMoveThatIsNoMoveOfThePositionIsNeverPlayed) {
    const char* const positions[] = {"startpos", "startpos moves e2e4 e7e5 g1f3 b8c6 f1b5"};
    const std::uint32_t bad_moves[] = {0x00000000u | 143u << 8, 0x00FFFFFFu, 0xFFFFFFFFu,
                                       static_cast<std::uint32_t>(E1) | static_cast<std::uint32_t>(E8) << 8};
    for (const char* text : positions)
        for (const std::uint32_t bad : bad_moves) {
            setup_position(text);
            reset_search_state();
            // The root's and every reply's entry claim the bad move.
            put_hash(pos.hash_lock, pos.hash_key, 0, -1, 1, 1, bad);
            Move list[MAX_MOVES];
            int count = 0;
            generate_moves(list, &count);
            for (int i = 0; i < count; ++i) {
                make_move(list, i);
                put_hash(pos.hash_lock, pos.hash_key, 0, -1, 1, 1, bad);
                unmake_move(list, i);
            }
            const Move m = bench_search_iterations(4, nullptr);
            EXPECT_TRUE(legal_in(text, text_of(m))) << text << " " << std::hex << bad;
        }
}

// ---- Searches on several threads ----------------------------------------------

class ThreadedSearch : public EngineTest {
   protected:
    void SetUp() override { reset_search_state(); }
    void TearDown() override {
        set_thread_count(1);
        reset_search_state();
    }
};

TEST_F(ThreadedSearch, TheThreadCountTakesOneToTheMostAndNothingElse) {
    struct Case {
        long n;
        bool accepted;
        int count_after;
    };
    const Case cases[] = {{2, true, 2}, {0, false, 2}, {-3, false, 2}, {MAX_THREADS + 1, false, 2},
                          {1000, false, 2}, {MAX_THREADS, true, MAX_THREADS}, {1, true, 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(set_thread_count(c.n), c.accepted) << c.n;
        EXPECT_EQ(thread_count, c.count_after) << c.n;
    }
}

// Legal moves, the game's position untouched, the nodes of every thread
// counted, and the move a clear position calls for.
TEST_F(ThreadedSearch, TwoAndFourThreadsFindSoundMoves) {
    struct Case {
        const char* position;
        const char* best;  // "" for any legal move
    };
    const Case cases[] = {
        {"startpos", ""},
        {"startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 g8f6", ""},
        {"fen 6k1/5ppp/8/8/8/8/8/4R1K1 w - - 0 1", "e1e8"},                             // mate in one
        {"fen r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4", "h5f7"},  // mate in one
        {"fen 4k3/8/8/8/8/8/3q4/4K2R w K - 0 1", "e1d2"},                               // take the queen
    };
    for (const int threads : {2, 4}) {
        ASSERT_TRUE(set_thread_count(threads));
        for (const Case& c : cases) {
            setup_position(c.position);
            reset_search_state();
            int saved_board[BOARD_SIZE];
            std::memcpy(saved_board, pos.board, sizeof pos.board);
            const std::uint32_t lock = pos.hash_lock;
            const Move m = bench_search_iterations(6, nullptr);
            EXPECT_EQ(std::memcmp(saved_board, pos.board, sizeof pos.board), 0) << c.position;
            EXPECT_EQ(pos.hash_lock, lock);
            EXPECT_GE(searched_nodes(), ss.node_count);
            const std::string text = text_of(m);
            EXPECT_TRUE(legal_in(c.position, text)) << threads << " " << c.position << " " << text;
            if (c.best[0] != '\0') {
                EXPECT_EQ(text, c.best) << threads << " " << c.position;
            }
        }
        // A longer search: the helpers have searched too.
        setup_position("startpos moves d2d4 d7d5 c2c4 e7e6");
        reset_search_state();
        bench_search_iterations(7, nullptr);
        EXPECT_GT(searched_nodes(), ss.node_count) << threads;
    }
}

// The pool follows the thread count as it is set, and serves search after
// search with the same helpers: each search has them search, the game's
// position stays untouched, and a new game or a count changed between
// searches changes nothing in what the search gives.
TEST_F(ThreadedSearch, ThePoolIsKeptBetweenSearchesAndFollowsTheCount) {
    struct Step {
        int threads;     // set before the step, 0 to keep the count
        bool end_pool;   // end the pool's threads before the search
        const char* position;
    };
    const Step steps[] = {
        {2, false, "startpos moves e2e4 c7c5"},
        {0, false, "startpos moves d2d4 d7d5 c2c4 e7e6"},
        {3, false, "startpos moves e2e4 e7e5 g1f3 b8c6 f1b5"},
        {0, true, "startpos moves e2e4 e7e5 g1f3 b8c6 f1b5 a7a6"},
        {2, false, "fen 4k3/8/8/8/8/8/3q4/4K2R w K - 0 1"},
    };
    std::int64_t helper_nodes = 0;
    for (const Step& s : steps) {
        if (s.threads != 0) {
            ASSERT_TRUE(set_thread_count(s.threads));
            EXPECT_EQ(pool_helpers(), s.threads - 1) << "made when the count is set";
        }
        if (s.end_pool) {
            end_search_threads();
            EXPECT_EQ(pool_helpers(), 0);
        }
        setup_position(s.position);
        reset_search_state();
        int saved_board[BOARD_SIZE];
        std::memcpy(saved_board, pos.board, sizeof pos.board);
        const Move m = bench_search_iterations(6, nullptr);
        EXPECT_EQ(pool_helpers(), thread_count - 1) << s.position;
        helper_nodes += searched_nodes() - ss.node_count;
        EXPECT_EQ(std::memcmp(saved_board, pos.board, sizeof pos.board), 0) << s.position;
        EXPECT_TRUE(legal_in(s.position, text_of(m))) << s.position << " " << text_of(m);
    }
    EXPECT_GT(helper_nodes, 0) << "the helpers searched";
    ASSERT_TRUE(set_thread_count(1));
    EXPECT_EQ(pool_helpers(), 0);
}

// The check a helper makes of its starting position (debug and sanitizer
// builds) finds a difference in any part of it: the board, the side to
// move, either hash word, the root's castling or en-passant state, or the
// repetition history.
TEST_F(ThreadedSearch, AHelpersStartDiffersFromTheMainThreadsInAnyPart) {
    setup_position("startpos moves e2e4 e7e5 g1f3 b8c6");
    const Position main_pos = pos;
    EXPECT_TRUE(same_search_start(main_pos, pos));
    const int root = 0;  // the root's records
    using Change = void (*)(Position&, int root);
    const Change changes[] = {
        [](Position& p, int) { p.board[make_square(4, 3)] = EMPTY; },
        [](Position& p, int) { p.side_to_move ^= 1; },
        [](Position& p, int) { p.hash_lock ^= 1; },
        [](Position& p, int) { p.hash_key ^= 0x80000000u; },
        [](Position& p, int r) { p.castle_state[WHITE][r].kingside_right = 0; },
        [](Position& p, int r) { p.ep_square[r] = make_square(4, 2); },
        [](Position& p, int) { p.rep_stack[0].key ^= 1; },
        [](Position& p, int) { --p.rep_stack_count; },
        [](Position& p, int) { ++p.rep_tree[0].count; },
    };
    for (std::size_t i = 0; i < std::size(changes); ++i) {
        Position changed = main_pos;
        changes[i](changed, root);
        EXPECT_FALSE(same_search_start(main_pos, changed)) << "change " << i;
    }
}

// Only the main thread decides the game: the helpers' root searches of a
// mated position leave game_result to it, and they never report.
TEST_F(ThreadedSearch, OnlyTheMainThreadReportsAndDecides) {
    ASSERT_TRUE(set_thread_count(4));
    setup_position("fen 6k1/5ppp/8/8/8/8/8/4R1K1 w - - 0 1");
    reset_search_state();
    static int reports;
    reports = 0;
    const Move m = bench_search_iterations(5, [](int) { ++reports; });
    EXPECT_EQ(text_of(m), "e1e8");
    EXPECT_EQ(game_result, RESULT_WHITE_WINS);
    EXPECT_EQ(reports, 1) << "a mate at once ends the search after its first iteration";
}

// In a shared search the root takes a move whose position another thread is
// searching last, and never puts off its first move. One thread stands in
// for both: it marks positions busy by hand and searches with sharing on.
TEST_F(ThreadedSearch, ARootMoveAnotherThreadSearchesIsTakenLast) {
    struct Searched {
        std::string move;
        std::uint64_t key;  // of the position after it
    };
    static std::vector<Searched> searched;
    // The reporter runs with the root move made: the position is its child.
    root_move_reporter = [](const Move& m, int) { searched.push_back({text_of(m), busy_key()}); };
    auto root_order = [](bool shared) {
        setup_position("startpos");
        reset_search_state();
        prepare_search();
        searched.clear();
        ss.shared_search = shared;
        search_iteration(1);
        ss.shared_search = false;
        return searched;
    };
    const std::vector<Searched> alone = root_order(false);
    ASSERT_EQ(alone.size(), 20u);
    mark_child_busy(alone[0].key);
    mark_child_busy(alone[1].key);
    const std::vector<Searched> shared = root_order(true);
    clear_child_busy(alone[0].key);
    root_move_reporter = nullptr;

    std::vector<std::string> expected;
    for (const Searched& s : alone) expected.push_back(s.move);
    expected.erase(expected.begin() + 1);
    expected.push_back(alone[1].move);
    std::vector<std::string> got;
    for (const Searched& s : shared) got.push_back(s.move);
    EXPECT_EQ(got, expected) << "the busy second move last, the first one where it was";
    EXPECT_FALSE(child_busy(alone[1].key)) << "searched at last, its mark is gone";
}

// ---- End to end ---------------------------------------------------------------

using Uci = UciDriver;

std::string move_of_bestmove(const std::string& line) {
    const auto words = split_words(line);
    return words.size() >= 2 && words[0] == "bestmove" ? words[1] : "";
}

TEST(ThreadsE2E, UciThreadsOptionTakesGoodValuesOnly) {
    TempDir dir;
    const std::string out = session(dir,
                                    "setoption name Threads value 1000\n"
                                    "setoption name Threads value two\n"
                                    "setoption name Threads value 0\n"
                                    "setoption name Threads\n"
                                    "setoption name threads value 3\n"
                                    "isready\nquit\n",
                                    {"-uci"});
    const std::string bad = "(a whole number of threads from 1 to 64)\n";
    EXPECT_NE(out.find("info string Invalid value for Threads: '1000' " + bad), std::string::npos) << out;
    EXPECT_NE(out.find("info string Invalid value for Threads: 'two' " + bad), std::string::npos) << out;
    EXPECT_NE(out.find("info string Invalid value for Threads: '0' " + bad), std::string::npos) << out;
    EXPECT_NE(out.find("info string Invalid value for Threads: '' " + bad), std::string::npos) << out;
    EXPECT_EQ(lines_of(out).back(), "readyok") << "a good value is taken without a word";
}

// Stop, isready, ponderhit, a new table size and a new game between
// searches, and quit during a search, at two and four threads.
TEST(ThreadsE2E, UciSearchesOnSeveralThreads) {
    for (const int threads : {2, 4}) {
        Uci engine;
        engine.send("setoption name Threads value " + std::to_string(threads));
        engine.send("position startpos moves e2e4 e7e5");
        engine.send("go infinite");
        EXPECT_EQ(engine.await("bestmove ", 1.0), "") << "an infinite search waits for stop";
        auto sent = steady::now();
        engine.send("isready");
        EXPECT_EQ(engine.await("readyok"), "readyok");
        EXPECT_LT(seconds_since(sent), ANSWER_SECONDS);
        sent = steady::now();
        engine.send("stop");
        std::string best = engine.await("bestmove ");
        EXPECT_LT(seconds_since(sent), ANSWER_SECONDS) << threads;
        EXPECT_TRUE(position_accepts("startpos", {"e2e4", "e7e5", move_of_bestmove(best)})) << best;

        // A new table and a new game between searches.
        engine.send("setoption name Hash value 2");
        engine.send("ucinewgame");
        engine.send("position startpos moves d2d4");
        engine.send("go depth 6");
        best = engine.await("bestmove ");
        EXPECT_TRUE(position_accepts("startpos", {"d2d4", move_of_bestmove(best)})) << best;

        // Pondering, then ponderhit: the move comes on the clock.
        engine.send("position startpos moves d2d4 d7d5");
        engine.send("go ponder wtime 2000 btime 2000");
        EXPECT_EQ(engine.await("bestmove ", 0.5), "");
        engine.send("ponderhit");
        best = engine.await("bestmove ");
        EXPECT_TRUE(position_accepts("startpos", {"d2d4", "d7d5", move_of_bestmove(best)})) << best;

        // Quit in the middle of a search.
        engine.send("position startpos");
        engine.send("go infinite");
        EXPECT_EQ(engine.await("bestmove ", 0.3), "");
        engine.send("quit");
        EXPECT_EQ(engine.finish(), 0) << engine.output();
    }
}

TEST(ThreadsE2E, XboardCoresAnalysisAndGames) {
    TempDir dir;
    const std::string out = session(dir,
                                    "xboard\nprotover 2\n"
                                    "cores 0\ncores x\ncores 65\ncores\n"
                                    "cores 3\n"
                                    "new\nanalyze\n"
                                    "e2e4\n"
                                    "exit\n"
                                    "new\nlevel 1 0 0\ntime 200\notim 200\n"
                                    "go\n"
                                    "ping 1\n"
                                    "quit\n");
    for (const char* bad : {"cores 0", "cores x", "cores 65", "cores"})
        EXPECT_NE(out.find(std::string("Error (bad number of cores): ") + bad + "\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("Error (bad number of cores): cores 3"), std::string::npos);
    const auto moves = moves_in(out);
    ASSERT_EQ(moves.size(), 1u) << out;
    EXPECT_TRUE(game_accepts({moves[0]})) << moves[0];
    EXPECT_NE(out.find("pong 1"), std::string::npos);
}

// The command line's thread count, under protocol 1: the conversation is
// the single-threaded one's, bar the thinking; a bad count starts nothing.
TEST(ThreadsE2E, CommandLineThreadsForProtocolOne) {
    TempDir dir;
    const std::string input = "xboard\nnew\n" + FAST + "e2e4\n" + FAST + "d2d4\nquit\n";
    const std::string out = session(dir, input, {"--threads", "2", "-xboard"});
    const auto moves = moves_in(out);
    ASSERT_EQ(moves.size(), 2u) << out;
    EXPECT_TRUE(position_accepts("startpos", {"e2e4", moves[0], "d2d4", moves[1]}))
        << moves[0] << " " << moves[1];
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--threads"}, {"--threads", "0", "-xboard"}, {"--threads", "x"},
          {"--threads", "65"}}) {
        EngineRun run = run_engine(args, "quit\n", dir.path(), E2E_DEADLINE);
        EXPECT_NE(run.status, 0) << testing::PrintToString(args);
        EXPECT_EQ(run.output, "") << testing::PrintToString(args);
    }
    EngineRun help = run_engine({"--help"}, "", dir.path(), E2E_DEADLINE);
    EXPECT_NE(help.output.find("--threads N"), std::string::npos);
}

}  // namespace
