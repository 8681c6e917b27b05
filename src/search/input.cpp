// Input polling: whether standard input holds data, without reading it.
//
// Platform layer (POSIX). The search asks, every few thousand nodes under the
// protocol, whether a command is waiting. What it needs from the system:
//   - whether standard input is a terminal (isatty) or a pipe, socket or file;
//   - how many bytes wait, without consuming them: ioctl(FIONREAD) for pipes,
//     sockets and terminals, offset against size for a regular file;
//   - end of input, a hang-up or a query that fails all count as waiting
//     input (the answer 1), so that a closed input stops the search at its
//     next poll instead of letting it run on unobserved.
// The protocol front end reads standard input unbuffered, so whatever waits
// is still in the descriptor and nothing hides in a stdio buffer.
// Unlike a Windows console, a terminal has no mouse or window events to
// discard, so input typed before the first poll is kept, not flushed.
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "search/search.h"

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
