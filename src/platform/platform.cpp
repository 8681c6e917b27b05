// The platform (POSIX): line input, input polling, clocks and the program's
// folder.
//
// Input polling: the search asks, every few thousand nodes under a protocol,
// whether a command is waiting. What it needs from the system:
//   - whether standard input is a terminal (isatty) or a pipe, socket or file;
//   - how many bytes wait, without consuming them: ioctl(FIONREAD) for pipes,
//     sockets and terminals, offset against size for a regular file;
//   - end of input, a hang-up or a query that fails all count as waiting
//     input (the answer 1), so that a closed input stops the search at its
//     next poll instead of letting it run on unobserved.
// The protocol front ends read standard input unbuffered, so whatever waits
// is still in the descriptor and nothing hides in a stdio buffer.
// Unlike a Windows console, a terminal has no mouse or window events to
// discard, so input typed before the first poll is kept, not flushed.
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/platform.h"

int input_initialised;  // input_waiting has looked at standard input
int input_fd;           // the descriptor it polls
int input_is_pipe;      // standard input is no terminal

// The folder of the running program, read from the kernel's link to the
// executable (so it is right however the program was found); "" when unknown.
std::string program_directory() {
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return "";
    path[length] = '\0';
    char* slash = std::strrchr(path, '/');
    if (slash == nullptr) return "";
    *slash = '\0';
    return path[0] != '\0' ? path : "/";
}

// Reads one line of standard input into buf (limit + 1 bytes) and NUL-ends it.
// Blanks are dropped when blanks says so; characters beyond limit are read
// and lost. Returns '\n', or GET_LINE_EOF when the input ended (or failed)
// before a line feed; buf then holds what was stored, and callers stop reading.
int get_line(char* buf, int limit, Blanks blanks) {
    int count = 0;
    for (;;) {
        int c = std::getchar();
        if (c == EOF) {
            buf[count] = '\0';
            return GET_LINE_EOF;
        }
        if (c == '\n') break;
        if (count < limit && (blanks == Blanks::keep || c != ' ')) buf[count++] = static_cast<char>(c);
    }
    buf[count] = '\0';
    return '\n';
}

// True once standard input has reached its end or failed: get_line will only
// ever return GET_LINE_EOF from here on, so reading loops must stop.
bool input_ended() { return std::feof(stdin) != 0 || std::ferror(stdin) != 0; }

bool input_is_terminal() { return isatty(STDIN_FILENO) != 0; }

// The rest of line from position index on; "" when the line is shorter than
// index characters, so that what lies beyond its NUL is never looked at.
const char* line_tail(const char* line, int index) {
    return std::strlen(line) >= static_cast<std::size_t>(index) ? line + index : "";
}

// Returns after n whole seconds of calendar time (at once when n < 1). Sleeps a
// little between readings instead of spinning on the clock.
void wait_seconds(int n) {
    if (n < 1) return;
    std::time_t start = std::time(nullptr);
    const timespec nap = {0, 10 * 1000 * 1000};  // 10 ms
    while (std::difftime(std::time(nullptr), start) < n) nanosleep(&nap, nullptr);
}

// Time of day in hundredths of a second, wrapping in 32 bits; only the
// difference of two readings means anything.
std::int32_t clock_centiseconds() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    // Unsigned arithmetic wraps without overflow; the cast back keeps the low 32 bits.
    std::uint32_t seconds = static_cast<std::uint32_t>(now.tv_sec);
    std::uint32_t milliseconds = static_cast<std::uint32_t>(now.tv_nsec / 1000000);
    return static_cast<std::int32_t>(seconds * 100u + milliseconds / 10u);
}

// Processor time used by the process, in milliseconds.
long process_clock_ms() {
    return static_cast<long>(static_cast<double>(std::clock()) * 1000.0 / CLOCKS_PER_SEC);
}

// Returns 0 when nothing waits on standard input, otherwise a positive count
// (bytes waiting, or 1 when the input ended or cannot be asked). Reads and,
// on the first call, sets input_initialised, input_fd and input_is_pipe.
unsigned input_waiting() {
    if (!input_initialised) {
        input_initialised = 1;
        input_fd = STDIN_FILENO;
        input_is_pipe = isatty(input_fd) ? 0 : 1;
    }

    // A regular file: what is left between the offset and the end; at the
    // end the input has ended, which counts as waiting.
    struct stat st;
    if (input_is_pipe && fstat(input_fd, &st) == 0 && S_ISREG(st.st_mode)) {
        off_t at = lseek(input_fd, 0, SEEK_CUR);
        if (at < 0 || at >= st.st_size) return 1;
        off_t left = st.st_size - at;
        return left > 0x7fffffff ? 0x7fffffffu : static_cast<unsigned>(left);
    }

    // Pipes, sockets, terminals and devices: readiness first, so that a
    // hang-up or an error is seen even when no byte is counted.
    struct pollfd p = {input_fd, POLLIN, 0};
    int ready = poll(&p, 1, 0);
    if (ready < 0) return 1;
    int bytes = 0;
    if (ioctl(input_fd, FIONREAD, &bytes) < 0) return 1;
    if (bytes > 0) return static_cast<unsigned>(bytes);
    // Readable with nothing to read is the end of input; a hang-up or an
    // error on the descriptor means no more input will come.
    if (ready > 0 && (p.revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) != 0) return 1;
    return 0;
}
