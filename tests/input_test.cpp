// The input thread: lines from pipes and files into the queue, the poll's
// count, the end of input, overlong and unfinished lines, and a reader
// replaced while it waits.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/platform.h"

namespace {

// Waits (up to a few seconds) until the poll's count is n: the reader thread
// takes its time to see what a pipe got.
bool waiting_becomes(unsigned n) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (input_waiting() != n) {
        if (std::chrono::steady_clock::now() > give_up) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// A pipe the reader reads for the life of the object; the test writes into it.
class FedPipe {
   public:
    FedPipe() {
        EXPECT_EQ(pipe(fds_), 0);
        read_input_from(fds_[0]);
    }
    ~FedPipe() {
        read_input_from_text("");
        close_writer();
        close(fds_[0]);
    }
    FedPipe(const FedPipe&) = delete;
    FedPipe& operator=(const FedPipe&) = delete;
    void send(const std::string& bytes) {
        EXPECT_EQ(write(fds_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    void close_writer() {
        if (fds_[1] >= 0) close(fds_[1]);
        fds_[1] = -1;
    }

   private:
    int fds_[2] = {-1, -1};
};

TEST(InputReader, CountsWaitingLinesUntilTheyAreTaken) {
    FedPipe pipe;
    EXPECT_EQ(input_waiting(), 0u) << "empty pipe";
    InputLine line;
    EXPECT_FALSE(waiting_input_line(&line));
    pipe.send("go\n");
    ASSERT_TRUE(waiting_becomes(1));
    EXPECT_EQ(input_waiting(), 1u) << "still there";
    ASSERT_TRUE(waiting_input_line(&line));
    EXPECT_EQ(line.text, "go") << "looked at, not taken";
    // A line begun counts as waiting input, as the bytes of a command do
    // before its line feed, but no whole line waits for it yet.
    pipe.send("pa");
    ASSERT_TRUE(waiting_becomes(2));
    ASSERT_TRUE(peek_input_line(&line));
    EXPECT_EQ(line.text, "go");
    ASSERT_TRUE(next_input_line(&line));
    EXPECT_EQ(line.text, "go");
    EXPECT_EQ(input_waiting(), 1u);
    EXPECT_FALSE(waiting_input_line(&line));
    // The writer gone: the unfinished line comes as the last, and the end
    // itself counts as waiting input from then on.
    pipe.close_writer();
    ASSERT_TRUE(waiting_becomes(2));
    EXPECT_FALSE(input_ended()) << "the end is met only when it is read";
    ASSERT_TRUE(next_input_line(&line));
    EXPECT_EQ(line.text, "pa");
    EXPECT_TRUE(line.last);
    EXPECT_TRUE(input_ended());
    EXPECT_TRUE(input_exhausted());
    EXPECT_EQ(input_waiting(), 1u);
    EXPECT_FALSE(next_input_line(&line));
}

TEST(InputReader, ReadsFilesAndClosedInputsToTheirEnd) {
    char name[] = "/tmp/brantock-input-XXXXXX";
    const int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "new\ngo\n", 7), 7);
    lseek(fd, 0, SEEK_SET);
    read_input_from(fd);
    EXPECT_TRUE(waiting_becomes(3)) << "two lines and the end";
    const std::vector<InputLine> waiting = waiting_input_lines();
    ASSERT_EQ(waiting.size(), 2u);
    EXPECT_EQ(waiting[0].text, "new");
    EXPECT_EQ(waiting[1].text, "go");
    EXPECT_EQ(waiting[1].number, waiting[0].number + 1);
    EXPECT_EQ(input_lines_received(), waiting[1].number);
    char buf[LINE_BUFFER];
    EXPECT_EQ(get_line(buf, LINE_LIMIT, Blanks::keep), '\n');
    EXPECT_STREQ(buf, "new");
    EXPECT_EQ(input_waiting(), 2u);
    EXPECT_EQ(get_line(buf, LINE_LIMIT, Blanks::keep), '\n');
    EXPECT_FALSE(input_ended());
    EXPECT_EQ(get_line(buf, LINE_LIMIT, Blanks::keep), GET_LINE_EOF);
    EXPECT_STREQ(buf, "");
    EXPECT_TRUE(input_ended());
    close(fd);
    unlink(name);

    const int null = open("/dev/null", O_RDONLY);
    ASSERT_GE(null, 0);
    read_input_from(null);
    EXPECT_TRUE(waiting_becomes(1)) << "a closed input counts as waiting";
    EXPECT_TRUE(input_exhausted());
    read_input_from_text("");
    close(null);
}

// A line longer than the queue keeps is cut, marked, and the next line is
// whole; a line without end never fills the memory.
TEST(InputReader, OverlongLinesAreCutAndMarked) {
    const std::string huge(MAX_INPUT_LINE + 5000, 'x');
    read_input_from_text(huge + "\nisready\n" + huge);
    InputLine line;
    ASSERT_TRUE(next_input_line(&line));
    EXPECT_TRUE(line.cut);
    EXPECT_EQ(line.text.size(), MAX_INPUT_LINE);
    ASSERT_TRUE(next_input_line(&line));
    EXPECT_FALSE(line.cut);
    EXPECT_EQ(line.text, "isready");
    ASSERT_TRUE(next_input_line(&line));
    EXPECT_TRUE(line.cut);
    EXPECT_TRUE(line.last);
    EXPECT_FALSE(next_input_line(&line));
    read_input_from_text("");
}

// A reader waiting on a pipe that stays silent is replaced at once, and the
// new one reads its own input: nothing of the old one's lines is left.
TEST(InputReader, AWaitingReaderIsReplaced) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    ASSERT_EQ(write(fds[1], "old\n", 4), 4);
    read_input_from(fds[0]);
    ASSERT_TRUE(waiting_becomes(1));
    read_input_from_text("new\n");
    InputLine line;
    ASSERT_TRUE(next_input_line(&line));
    EXPECT_EQ(line.text, "new");
    EXPECT_FALSE(next_input_line(&line));
    close(fds[0]);
    close(fds[1]);
}

// Lines taken by one thread while the reader fills the queue from another:
// every line arrives once and in order (a test for the thread sanitizer).
TEST(InputReader, ThreadedLinesArriveInOrder) {
    FedPipe pipe;
    constexpr int LINES = 2000;
    std::thread writer([&] {
        for (int i = 0; i < LINES; ++i) pipe.send(std::to_string(i) + "\n");
        pipe.close_writer();
    });
    InputLine line;
    int expected = 0;
    while (next_input_line(&line)) {
        EXPECT_EQ(line.text, std::to_string(expected));
        ++expected;
    }
    writer.join();
    EXPECT_EQ(expected, LINES);
}

}  // namespace
