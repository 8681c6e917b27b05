// Transposition table: sizing, the replacement rule, clamping, probes,
// clearing, statistics and the search generation.
#include <gtest/gtest.h>

#include "test_support.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "bench.h"
#include "hash/hash.h"
#include "search/search.h"

namespace {

class HashTable : public EngineTest {
   protected:
    void SetUp() override {
        reset_hash();
        hash_age = 7;
    }
    // Two different positions (locks) of one bucket, and its entries.
    static constexpr std::uint32_t KEY = 0x12340010u;  // even index: first entry
    static constexpr std::uint32_t LOCK_A = 0xA1u, LOCK_B = 0xB2u, LOCK_C = 0xC3u;
    static HashFields first() { return read_hash_entry(hash_table[KEY & (hash_size - 1)]); }
    static HashFields second() { return read_hash_entry(hash_table[(KEY & (hash_size - 1)) + 1]); }
};

std::string sizing_line(std::uint32_t budget) {
    testing::internal::CaptureStdout();
    set_hash_size(budget);
    return testing::internal::GetCapturedStdout();
}

TEST(HashSizing, BudgetsGiveTheDocumentedSizes) {
    struct Case {
        std::uint32_t budget;
        const char* line;
        long primary;
        int pawn;
    };
    const Case cases[] = {
        {16000000, "Setting hash size: primary 524288, pawn 262144\n", 524288, 262144},
        {3000000, "Setting hash size: primary 131072, pawn 16384\n", 131072, 16384},  // doubled
        {1000000, "Setting hash size: primary 32768, pawn 16384\n", 32768, 16384},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sizing_line(c.budget), c.line) << c.budget;
        EXPECT_EQ(hash_size, c.primary);
        EXPECT_EQ(pawn_hash_size, c.pawn);
        ASSERT_NE(hash_table, nullptr);
        EXPECT_EQ(read_hash_entry(hash_table[hash_size - 1]).lock, 0u);
    }
    // Budgets too small for the pawn share still give a usable table.
    sizing_line(10);
    EXPECT_GE(hash_size, 2);
    ASSERT_NE(hash_table, nullptr);
    sizing_line(DEFAULT_HASH_BYTES);
}

TEST_F(HashTable, StoresTakeTheirBoundFromTheWindow) {
    int score = 0;
    std::uint32_t move = 1;
    put_hash(LOCK_A, KEY, 10, 10, 50, 4, 0x1234);  // at alpha
    EXPECT_EQ(probe_hash(LOCK_A, KEY, 0, 0, 4, &score, &move), UPPER_BOUND);
    put_hash(LOCK_A, KEY, 50, 10, 50, 5, 0);  // at beta
    EXPECT_EQ(probe_hash(LOCK_A, KEY, 0, 0, 5, &score, &move), LOWER_BOUND);
    put_hash(LOCK_A, KEY, 30, 10, 50, 6, 0x5678);
    EXPECT_EQ(probe_hash(LOCK_A, KEY, 0, 0, 6, &score, &move), EXACT);
    EXPECT_EQ(score, 30);
    EXPECT_EQ(move, 0x5678u);

    testing::internal::CaptureStdout();
    put_hash(LOCK_B, KEY, 30, 50, 50, 9, 0);  // empty window: reported, still stored
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Bounds assertion fail in put_hash\n");
    EXPECT_EQ(probe_hash(LOCK_B, KEY, 0, 0, 9, &score, &move), UPPER_BOUND);
}

TEST_F(HashTable, ScoresOutsideTheFieldBecomeBoundsOrAreDropped) {
    struct Case {
        int score, alpha, beta;
        int bound;       // expected bound, HASH_MISS: nothing stored
        int stored;
    };
    const Case cases[] = {
        {40000, -100000, 100000, LOWER_BOUND, 32000},   // exact above the field
        {99998, -100000, 1000, LOWER_BOUND, 32000},     // lower bound above the field
        {32000, -100000, 100000, LOWER_BOUND, 32000},   // 31999 is the last kept exactly
        {31999, -100000, 100000, EXACT, 31999},
        {40000, 50000, 60000, HASH_MISS, 0},            // upper bound above the field
        {-32000, -100000, 100000, UPPER_BOUND, -32000}, // exact at the floor
        {-99998, -1000, 100000, UPPER_BOUND, -32000},
        {-32000, -100000, -40000, HASH_MISS, 0},        // lower bound below the field
        {-31999, -100000, 100000, EXACT, -31999},
    };
    for (const Case& c : cases) {
        clear_hash();
        put_hash(LOCK_A, KEY, c.score, c.alpha, c.beta, 3, 0);
        int score = 12345;
        std::uint32_t move = 0;
        EXPECT_EQ(probe_hash(LOCK_A, KEY, 0, 0, 3, &score, &move), c.bound) << c.score;
        if (c.bound != HASH_MISS) {
            EXPECT_EQ(score, c.stored) << c.score;
        } else {
            EXPECT_EQ(score, 12345) << "a miss leaves the score alone";
        }
    }
}

TEST_F(HashTable, SamePositionIsOverwrittenInPlace) {
    put_hash(LOCK_B, KEY, 5, 0, 100, 2, 0x22);  // second slot will hold B after the push below
    put_hash(LOCK_A, KEY, 50, 0, 100, 6, 0x11);
    ASSERT_EQ(first().lock, LOCK_A);
    ASSERT_EQ(second().lock, LOCK_B);
    put_hash(LOCK_A, KEY, 60, 0, 100, 6, 0x33);  // same depth, exact: replaces A
    EXPECT_EQ(first().lock, LOCK_A);
    EXPECT_EQ(first().score, 60);
    EXPECT_EQ(first().move, 0x33u);
    EXPECT_EQ(second().lock, LOCK_B) << "the second entry is untouched";
    EXPECT_EQ(second().score, 5);
    EXPECT_EQ(table_counts.store_hits, 0);
}

TEST_F(HashTable, DeeperResultPushesTheFirstEntryDownWithinASearch) {
    put_hash(LOCK_A, KEY, 10, 0, 100, 4, 0x11);
    put_hash(LOCK_B, KEY, 20, 0, 100, 6, 0x22);
    EXPECT_EQ(first().lock, LOCK_B);
    EXPECT_EQ(second().lock, LOCK_A);
    EXPECT_EQ(second().depth, 4);
    EXPECT_EQ(table_counts.store_evictions, 0) << "the second entry was empty";
    put_hash(LOCK_C, KEY, 30, 0, 100, 8, 0x33);
    EXPECT_EQ(first().lock, LOCK_C);
    EXPECT_EQ(second().lock, LOCK_B);
    EXPECT_EQ(table_counts.store_evictions, 1);

    // In a later search an entry of the old generation is simply replaced.
    advance_hash_age();
    put_hash(LOCK_A, KEY, 40, 0, 100, 1, 0x44);
    EXPECT_EQ(first().lock, LOCK_A);
    EXPECT_EQ(first().age, hash_age);
    EXPECT_EQ(second().lock, LOCK_B);
    EXPECT_EQ(table_counts.store_evictions, 1);
}

TEST_F(HashTable, ShallowerResultsGoToTheSecondEntryOrAreDropped) {
    put_hash(LOCK_A, KEY, 10, 0, 100, 6, 0x11);
    put_hash(LOCK_B, KEY, 20, 0, 100, 4, 0x22);  // another position, shallower
    EXPECT_EQ(first().lock, LOCK_A);
    EXPECT_EQ(second().lock, LOCK_B);
    put_hash(LOCK_C, KEY, 30, 0, 100, 2, 0x33);  // replaces the second entry
    EXPECT_EQ(second().lock, LOCK_C);
    EXPECT_EQ(table_counts.store_evictions, 1);

    // The first entry's own position, not better by the rule: dropped.
    put_hash(LOCK_A, KEY, 90, 0, 100, 5, 0x44);        // shallower
    put_hash(LOCK_A, KEY, 100, 0, 100, 6, 0x55);       // equal depth, lower bound, not above the old exact
    EXPECT_EQ(table_counts.store_hits, 2);
    EXPECT_EQ(first().score, 10);
    EXPECT_EQ(first().move, 0x11u);

    // Equal depth: a better bound of the same kind does replace it.
    put_hash(LOCK_B, KEY, 200, 0, 100, 7, 0);  // B now first with a lower bound 200
    put_hash(LOCK_B, KEY, 300, 0, 100, 7, 0);  // higher lower bound: replaces
    EXPECT_EQ(first().score, 300);
    put_hash(LOCK_B, KEY, 250, 0, 100, 7, 0);  // lower one: dropped
    EXPECT_EQ(first().score, 300);
    EXPECT_EQ(table_counts.store_hits, 3);
}

TEST_F(HashTable, ShallowProbeGivesScoreAndMoveButMisses) {
    put_hash(LOCK_A, KEY, 42, 0, 100, 6, 0x00011A1Eu);
    int score = 0;
    std::uint32_t move = 0;
    EXPECT_EQ(probe_hash(LOCK_A, KEY, 0, 100, 8, &score, &move), HASH_MISS);
    EXPECT_EQ(score, 42);
    EXPECT_EQ(move, 0x00011A1Eu);
    EXPECT_EQ(probe_hash(LOCK_A, KEY, 0, 100, 6, &score, &move), EXACT);

    // A different position of the bucket, or the same lock with another
    // upper key half, misses with no move.
    move = 7;
    EXPECT_EQ(probe_hash(LOCK_B, KEY, 0, 100, 0, &score, &move), HASH_MISS);
    EXPECT_EQ(move, 0u);
    move = 7;
    EXPECT_EQ(probe_hash(LOCK_A, KEY ^ 0x10000000u, 0, 100, 0, &score, &move), HASH_MISS);
    EXPECT_EQ(move, 0u);
}

TEST_F(HashTable, ClearEmptiesTheTableAndStatisticsShowIt) {
    put_hash(LOCK_A, KEY, 10, 0, 100, 6, 0x11);
    put_hash(LOCK_B, KEY + 2, 10, 0, 100, 6, 0x11);
    testing::internal::CaptureStdout();
    print_hash_stats();
    std::string before = testing::internal::GetCapturedStdout();
    EXPECT_NE(before.find("Hash utilization 0.000"), std::string::npos) << "2 entries of many";
    clear_hash();
    int score = 0;
    std::uint32_t move = 5;
    EXPECT_EQ(probe_hash(LOCK_A, KEY, 0, 100, 0, &score, &move), HASH_MISS);
    EXPECT_EQ(move, 0u);

    table_counts.store_hits = 3;
    table_counts.store_evictions = 4;
    testing::internal::CaptureStdout();
    print_hash_stats();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Hash hits 3\nHash dels 4\nHash utilization 0.000000%\nHash key colision 0\n");
}

TEST(HashSizing, HalvedTablesAreReportedWithTheirActualSizes) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer does not run under an address-space limit";
#else
    // In a child process the address space is limited to a few megabytes
    // beyond what is in use, so the default 12 MB of tables cannot be had.
    // Under UCI every line goes out as an info string.
    init_tables_once();
    for (const char* prefix : {"", "info string "}) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        std::fflush(stdout);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            dup2(fds[1], 1);
            free_hash();
            long pages = 0;
            std::ifstream("/proc/self/statm") >> pages;
            const rlim_t limit = static_cast<rlim_t>(pages) * sysconf(_SC_PAGESIZE) + 6 * 1024 * 1024;
            const rlimit r{limit, limit};
            if (pages == 0 || setrlimit(RLIMIT_AS, &r) != 0) _exit(2);
            set_hash_size(DEFAULT_HASH_BYTES, prefix);
            std::printf("allocated %ld %d\n", hash_size, pawn_hash_size);
            std::fflush(stdout);
            _exit(0);
        }
        close(fds[1]);
        std::string out;
        char buffer[256];
        for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<std::size_t>(n));
        close(fds[0]);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
        long primary = 0;
        int pawn = 0;
        const std::size_t at = out.find("allocated ");
        ASSERT_NE(at, std::string::npos) << out;
        ASSERT_EQ(std::sscanf(out.c_str() + at, "allocated %ld %d", &primary, &pawn), 2) << out;
        EXPECT_LT(primary, 524288) << out;
        char expected[192];
        std::snprintf(expected, sizeof expected,
                      "%sSetting hash size: primary 524288, pawn 262144\n"
                      "%sShort of memory, hash size reduced: primary %ld, pawn %d\n",
                      prefix, prefix, primary, pawn);
        EXPECT_EQ(out.substr(0, at), expected);
    }
#endif
}

TEST(HashAge, RunsFromTwoTo251AndStartsAgain) {
    const std::uint8_t saved = hash_age;
    struct Case {
        int before, after;
    };
    const Case cases[] = {{1, 2}, {2, 3}, {249, 250}, {250, 251}, {251, 2}, {255, 2}, {0, 2}};
    for (const Case& c : cases) {
        hash_age = static_cast<std::uint8_t>(c.before);
        advance_hash_age();
        EXPECT_EQ(hash_age, c.after) << c.before;
    }
    hash_age = saved;
}

}  // namespace
