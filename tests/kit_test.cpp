// The command kit every front end is built from: the tokenizer, the number
// readers, command tables, the one hash-size rule with each protocol's range,
// and the thinking line's time by protocol.
#include <gtest/gtest.h>

#include "test_support.h"

#include <climits>
#include <string>
#include <vector>

#include "engine_state.h"
#include "front/front.h"
#include "hash/hash.h"

namespace {

// A blank here is a space, a tab or a carriage return, and runs of them give no empty words. The
// argument is the raw rest of the line after the first word and its blanks, so "name  Clear Hash "
// keeps its double space and its trailing blank.
TEST(Kit, WordsAreRunsBetweenBlanks) {
    const struct {
        const char* line;
        std::vector<std::string> words;
        const char* argument;
    } cases[] = {
        {"", {}, ""},
        {"   \t ", {}, ""},
        {"go", {"go"}, ""},
        {"ping 7", {"ping", "7"}, "7"},
        {"  setoption name  Clear Hash ", {"setoption", "name", "Clear", "Hash"}, "name  Clear Hash "},
        {"position\tstartpos\r", {"position", "startpos"}, "startpos\r"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(split_words(c.line), c.words) << c.line;
        // Only lines that start at their command word are checked for an argument; for the two
        // rows with leading blanks that column is not read.
        if (c.line[0] != ' ') {
            EXPECT_EQ(argument_of(c.line), c.argument) << c.line;
        }
    }
}

// Both readers accept blanks around a number but need the rest of the text to be the number:
// "12x", "1 2" and "2s" are refused. Both bounds of an integer belong to its range, as LLONG_MAX
// shows.
TEST(Kit, NumbersAreWholeAndInRange) {
    const struct {
        const char* text;
        long long low, high;
        bool read;
        long long value;
    } integers[] = {
        {"16", 1, 4000, true, 16},      {" 16 ", 1, 4000, true, 16},  {"+3", 1, 9, true, 3},
        {"-5", -10, 10, true, -5},      {"0", 1, 4000, false, 0},     {"4001", 1, 4000, false, 0},
        {"1.5", 0, 9, false, 0},        {"12x", 0, 99, false, 0},     {"", 0, 9, false, 0},
        {"-", -9, 9, false, 0},         {"1 2", 0, 99, false, 0},     {"0x10", 0, 99, false, 0},
        {"99999999999999999999", LLONG_MIN, LLONG_MAX, false, 0},  // overflow
        {"9223372036854775807", LLONG_MIN, LLONG_MAX, true, LLONG_MAX},
    };
    for (const auto& c : integers) {
        // No row expects -42, so a refused read that still wrote its result would show up in the
        // second check.
        long long v = -42;
        EXPECT_EQ(read_integer(c.text, c.low, c.high, &v), c.read) << c.text;
        EXPECT_EQ(v, c.read ? c.value : -42) << c.text << ": untouched when refused";
    }
    const struct {
        const char* text;
        bool read;
        double value;
    } numbers[] = {{"5", true, 5.0}, {"0.25 ", true, 0.25}, {"1e1", true, 10.0}, {"x", false, 0.0}, {"2s", false, 0.0},
                   {"", false, 0.0}};
    for (const auto& c : numbers) {
        double v = -1.0;
        EXPECT_EQ(read_number(c.text, &v), c.read) << c.text;
        // After a refusal the double is not looked at; the untouched-when-refused rule is checked
        // for integers only.
        if (c.read) {
            EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        }
    }
    EXPECT_TRUE(equal_ignoring_case("Clear Hash", "clear hASH"));
    // A text that is merely the start of the other is not equal to it.
    EXPECT_FALSE(equal_ignoring_case("Hash", "Hashes"));
}

int ran = 0;
void run_a(CommandLine&) { ran = 1; }
void run_b(CommandLine&) { ran = 2; }
// The only handler that sets done, which shows that a handler's change to the CommandLine reaches
// the caller.
void run_c(CommandLine& c) {
    ran = 3;
    c.done = true;
}

TEST(Kit, CommandTablesMatchByLineWordOrStart) {
    // The three ways of matching differ in what may follow the name: nothing for "new", a blank or
    // the end for "ping", anything for "time". So "pings" finds no entry while "time950" runs
    // run_c.
    constexpr Command table[] = {
        {"new", Match::whole_line, run_a},
        {"ping", Match::first_word, run_b},
        {"time", Match::line_start, run_c},
    };
    const struct {
        const char* line;
        int ran;  // 0: no entry matches
    } cases[] = {
        {"new", 1}, {"new game", 0}, {"newt", 0},  {"ping", 2},     {"ping 5", 2}, {"ping\t5", 2},
        {"pings", 0}, {"time 950", 3}, {"time950", 3}, {"tim", 0}, {"", 0},       {" new", 0},
    };
    for (const auto& c : cases) {
        // Cleared for each row, or the handler of an earlier row could pass for this one's.
        ran = 0;
        const Command* command = find_command(table, c.line);
        // This has to stop the test on a mismatch, because the command is dereferenced below.
        ASSERT_EQ(command != nullptr, c.ran != 0) << c.line;
        if (command == nullptr) continue;
        CommandLine line{c.line, {}, false};
        command->run(line);
        EXPECT_EQ(ran, c.ran) << c.line;
        EXPECT_EQ(line.done, c.ran == 3) << c.line;
    }
}

// One megabyte is 2^20 bytes for every protocol; each protocol keeps its own
// range, xboard's "memory" clamping large requests and UCI's "Hash" refusing
// them. The sizing line follows the protocol's prefix.
TEST(Kit, HashSizesInMegabytesWithEachProtocolsRange) {
    init_tables_once();
    const struct {
        const HashSizeRange* range;
        long long mb;
        bool accepted;
        // Differs from mb only where the request is clamped: 100000 becomes 4095. In refused rows
        // it is not used, since REFUSED_MB is expected instead.
        long long bytes_mb;  // the budget the table was sized from, in megabytes
        const char* prefix;
    } cases[] = {
        {&XBOARD_MEMORY_RANGE, 1, true, 1, ""},
        {&XBOARD_MEMORY_RANGE, 4, true, 4, ""},
        {&XBOARD_MEMORY_RANGE, 0, false, 0, ""},
        {&XBOARD_MEMORY_RANGE, -3, false, 0, ""},
        {&XBOARD_MEMORY_RANGE, 4095, true, 4095, ""},
        {&XBOARD_MEMORY_RANGE, 100000, true, 4095, ""},  // the largest 32-bit budget
        {&UCI_HASH_RANGE, 1, true, 1, "info string "},
        {&UCI_HASH_RANGE, 16, true, 16, "info string "},
        {&UCI_HASH_RANGE, 0, false, 0, ""},
        {&UCI_HASH_RANGE, 4001, false, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.mb));
        // The range rule is checked by itself first, so the large sizes are covered without
        // allocating their tables.
        EXPECT_EQ(hash_megabytes_within(c.mb, *c.range), c.accepted ? c.bytes_mb : REFUSED_MB);
        if (c.accepted && c.bytes_mb > 16) continue;  // no table of gigabytes in a unit test
        testing::internal::CaptureStdout();
        EXPECT_EQ(set_hash_megabytes(c.mb, *c.range), c.accepted);
        const std::string out = testing::internal::GetCapturedStdout();
        if (!c.accepted) {
            EXPECT_EQ(out, "");
            continue;
        }
        // The expected text comes from sizing the table again directly with the same bytes. The
        // two outputs may differ only by the prefix, and the table's own wording is not repeated
        // here.
        testing::internal::CaptureStdout();
        set_hash_size(static_cast<std::uint32_t>(c.bytes_mb * BYTES_PER_MEGABYTE));
        EXPECT_EQ(out, c.prefix + testing::internal::GetCapturedStdout());
    }
    // 4095 * 1048576 = 4293918720 still fits in 32 bits; 4096 megabytes would be exactly 2^32 and
    // wrap to 0 in the cast to uint32_t.
    EXPECT_EQ(XBOARD_MEMORY_RANGE.max_mb * BYTES_PER_MEGABYTE, 4293918720u);
    EXPECT_LE(UCI_HASH_RANGE.max_mb * BYTES_PER_MEGABYTE, 0xFFFFFFFFu);
    // UCI's default sizes the table exactly as start-up does.
    testing::internal::CaptureStdout();
    set_hash_megabytes(UCI_HASH_DEFAULT_MB, UCI_HASH_RANGE);
    const std::string uci_default = testing::internal::GetCapturedStdout();
    testing::internal::CaptureStdout();
    set_hash_size(DEFAULT_HASH_BYTES);
    EXPECT_EQ(uci_default, "info string " + testing::internal::GetCapturedStdout());
}

// Protocol 1 and the console show whole seconds times 100; after
// "protover 2" the time is real hundredths.
TEST(Kit, ThinkingLineTimeByProtocol) {
    init_front_once();
    start_protocol_game();
    // The moves e2e4 and d7d5, built by hand from square offsets; they are only printed, not
    // played.
    Move line[2] = {{E1 + UP, E1 + 3 * UP, EMPTY, 0, 0, 0, 0}, {D1 + 6 * UP, D1 + 4 * UP, EMPTY, 0, 0, 0, 0}};
    const struct {
        int protocol;
        // Both values describe the same moment, and the protocol decides which is shown: 2875 ms
        // is 2 * 100 = 200 from the seconds, or 2875 / 10 = 287 hundredths, cut and not rounded.
        long seconds, milliseconds;
        const char* xboard;   // the protocol's reporter
        const char* console;  // the console's line, whatever the protocol
    } cases[] = {
        {1, 0, 870, "5 31 0 12345 e2e4 d7d5 \n", "5 31 0 12345 e2e4 d7d5 \n"},
        {1, 2, 2870, "5 31 200 12345 e2e4 d7d5 \n", "5 31 200 12345 e2e4 d7d5 \n"},
        {2, 0, 870, "5 31 87 12345 e2e4 d7d5 \n", "5 31 0 12345 e2e4 d7d5 \n"},
        {2, 2, 2875, "5 31 287 12345 e2e4 d7d5 \n", "5 31 200 12345 e2e4 d7d5 \n"},
    };
    for (const auto& c : cases) {
        protocol_version = c.protocol;
        const ThinkingLine t{true, 5, 31, c.seconds, c.milliseconds, 12345, line, 2};
        testing::internal::CaptureStdout();
        thinking_reporter(t);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.xboard);
        testing::internal::CaptureStdout();
        // Runs with protocol_version still set to the row's value, so the rows with protocol 2
        // prove that the console line ignores it.
        print_thinking_line(t);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.console);
    }
    // The version is a global that outlives this test, so it goes back to 1 for whatever runs next
    // in the same process.
    protocol_version = 1;
}

}  // namespace
