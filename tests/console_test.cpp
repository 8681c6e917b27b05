// The console's typed commands, driven in-process with a prepared standard
// input.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>

#include "front/front.h"
#include "test_support.h"

namespace {

// Runs read_command with text as standard input; returns the line it came
// back with. What it prints is dropped.
std::string read_command_from(const std::string& text) {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    EXPECT_EQ(write(fds[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    close(fds[1]);
    read_input_from(fds[0]);
    char line[LINE_BUFFER];
    testing::internal::CaptureStdout();
    read_command(1, line);
    testing::internal::GetCapturedStdout();
    read_input_from_text("");
    close(fds[0]);
    return line;
}

TEST(ConsoleCommands, LevelSetsTheClockFromMinutesOrMinutesAndSeconds) {
    init_tables_once();
    output_stream = stdout;
    new_game();
    struct Case {
        const char* line;
        double time_left, increment;
    };
    // Before each line: a base of 4 minutes and an increment of 7.
    const Case cases[] = {
        {"level 40 5 2", 300.0, 2.0},
        {"LEVEL 0 0:10 0.1", 10.0, 0.1},  // commands are read in any case
        {"level 40 1:30", 90.0, 7.0},
        {"level", 240.0, 7.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        base_minutes = 4;
        base_extra_seconds = 0;
        time_increment = 7.0;
        time_left = 1.0;
        EXPECT_EQ(read_command_from(std::string(c.line) + "\nhello\n"), "hello");
        EXPECT_DOUBLE_EQ(time_left, c.time_left);
        EXPECT_DOUBLE_EQ(time_increment, c.increment);
    }
}

}  // namespace
