// The input thread: standard input read into a queue of lines.
//
// One thread reads the descriptor (never through stdio) as soon as bytes
// come and splits them into lines; the front ends take the lines from the
// queue, and the search's poll reads one atomic count. So the engine notices
// a command the moment it arrives, whatever it is doing, and a command is
// read whole or not at all: no caller ever blocks in the middle of a line
// while it should be searching.
//
// The reader waits in poll() on the descriptor and on a pipe of its own; a
// byte on that pipe ends it, so a reader can be replaced (tests point the
// engine at pipes and files) and is joined at the program's end.
//
// In WebAssembly no thread reads standard input: the page hands its lines to
// the queue through brantock_input, and everything above the queue is the
// same. Without threads (the single-threaded browser build) the program
// waits for a line, and the search's poll lets the page's messages in, by
// handing control back to the browser for a moment (the page's lines come
// in its message handler).
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/platform.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#endif

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
#define BRANTOCK_NO_THREADS 1
// Returns once brantock_input has been given a line (at once if one came
// since the last wait), the browser's events handled meanwhile.
EM_ASYNC_JS(void, wait_for_page_input, (), {
    if (Module.brantockInputCame) { Module.brantockInputCame = false; return; }
    await new Promise((resolve) => { Module.brantockInputWaiter = resolve; });
    Module.brantockInputCame = false;
});
// Lets the browser handle the events that wait (the page's lines) and
// comes back at once after them.
EM_ASYNC_JS(void, let_page_events_in, (), {
    await new Promise((resolve) => {
        const channel = new MessageChannel();
        channel.port1.onmessage = () => { channel.port1.close(); resolve(); };
        channel.port2.postMessage(0);
    });
});
// How long a search runs between two looks at the page's events.
constexpr double EVENTS_EVERY_MS = 10.0;
#endif

struct InputReader {
    std::mutex mutex;
    std::condition_variable changed;  // a line came, or the end
    std::deque<InputLine> lines;      // whole lines not yet taken
    std::string partial;              // a line whose line feed has not come yet
    bool cutting = false;             // partial is longer than MAX_INPUT_LINE
    bool ended = false;               // the descriptor reached its end or failed
    bool end_read = false;            // a taker has met the end (input_ended)
    std::uint64_t received = 0;       // lines queued so far, ever
    std::atomic<unsigned> waiting{0}; // input_waiting's answer
    std::atomic<bool> running{false}; // a reader thread or a text is in place
    std::thread thread;
    int wake[2] = {-1, -1};           // a byte on wake[1] ends the thread

    ~InputReader() { stop(); }

    // Under the mutex: the poll's count, and the takers woken.
    void publish() {
        const bool begun = !partial.empty() || cutting;
        waiting.store(static_cast<unsigned>(lines.size()) + (begun ? 1u : 0u) + (ended ? 1u : 0u),
                      std::memory_order_release);
        changed.notify_all();
    }

    // Under the mutex: bytes split into lines.
    void take(const char* bytes, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) {
            const char c = bytes[i];
            if (c == '\n') {
                lines.push_back(InputLine{std::move(partial), cutting, false, ++received});
                partial.clear();
                cutting = false;
            } else if (partial.size() < MAX_INPUT_LINE) {
                partial.push_back(c);
            } else {
                cutting = true;
            }
        }
    }

    // Under the mutex: the end; a line without its line feed still counts.
    void finish() {
        if (!partial.empty() || cutting) lines.push_back(InputLine{std::move(partial), cutting, true, ++received});
        partial.clear();
        cutting = false;
        ended = true;
    }

    void run(int fd, int wake_fd) {
        char buffer[4096];
        for (;;) {
            pollfd p[2] = {{fd, POLLIN, 0}, {wake_fd, POLLIN, 0}};
            const int ready = poll(p, 2, -1);
            if (ready < 0 && errno == EINTR) continue;
            if (ready > 0 && p[1].revents != 0) return;  // replaced or the program ends
            ssize_t n = -1;
            if (ready > 0) n = read(fd, buffer, sizeof buffer);
            if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            const std::lock_guard<std::mutex> lock(mutex);
            if (n <= 0) {
                finish();
                publish();
                return;
            }
            take(buffer, static_cast<std::size_t>(n));
            publish();
        }
    }

    // Ends the thread (if any) and forgets every line.
    void stop() {
        if (thread.joinable()) {
            const char byte = 0;
            while (write(wake[1], &byte, 1) < 0 && errno == EINTR) {
            }
            thread.join();
        }
        for (int& fd : wake) {
            if (fd >= 0) close(fd);
            fd = -1;
        }
        const std::lock_guard<std::mutex> lock(mutex);
        lines.clear();
        partial.clear();
        cutting = ended = end_read = false;
        publish();
        running.store(false, std::memory_order_release);
    }

    void start(int fd) {
        stop();
#ifdef __EMSCRIPTEN__
        (void)fd;  // the page gives the lines: see brantock_input
        running.store(true, std::memory_order_release);
        return;
#endif
        if (pipe2(wake, O_CLOEXEC) != 0) {
            // No way to end a thread later: read nothing, as at an end.
            const std::lock_guard<std::mutex> lock(mutex);
            ended = true;
            publish();
        } else {
            thread = std::thread([this, fd, wake_fd = wake[0]] { run(fd, wake_fd); });
        }
        running.store(true, std::memory_order_release);
    }

    void start_text(const std::string& text) {
        stop();
        const std::lock_guard<std::mutex> lock(mutex);
        take(text.data(), text.size());
        finish();
        publish();
        running.store(true, std::memory_order_release);
    }

    void ensure_running() {
        if (!running.load(std::memory_order_acquire)) start(STDIN_FILENO);
    }

    // Under the lock: waits for a whole line or the end; false at the end.
    bool wait_for_line(std::unique_lock<std::mutex>& lock) {
#ifdef BRANTOCK_NO_THREADS
        while (lines.empty() && !ended) {
            lock.unlock();
            wait_for_page_input();
            lock.lock();
        }
#else
        changed.wait(lock, [this] { return !lines.empty() || ended; });
#endif
        return !lines.empty();
    }
};

namespace {
InputReader reader;
}  // namespace
void read_input_from(int fd) { reader.start(fd); }
void read_input_from_text(const std::string& text) { reader.start_text(text); }

bool next_input_line(InputLine* line) {
    reader.ensure_running();
    std::unique_lock<std::mutex> lock(reader.mutex);
    if (!reader.wait_for_line(lock)) {
        reader.end_read = true;
        return false;
    }
    *line = std::move(reader.lines.front());
    reader.lines.pop_front();
    if (line->last) reader.end_read = true;
    reader.publish();
    return true;
}

bool peek_input_line(InputLine* line) {
    reader.ensure_running();
    std::unique_lock<std::mutex> lock(reader.mutex);
    if (!reader.wait_for_line(lock)) return false;
    *line = reader.lines.front();
    return true;
}

bool waiting_input_line(InputLine* line) {
    reader.ensure_running();
    const std::lock_guard<std::mutex> lock(reader.mutex);
    if (reader.lines.empty()) return false;
    *line = reader.lines.front();
    return true;
}

std::vector<InputLine> waiting_input_lines() {
    reader.ensure_running();
    const std::lock_guard<std::mutex> lock(reader.mutex);
    return {reader.lines.begin(), reader.lines.end()};
}

std::uint64_t input_lines_received() {
    reader.ensure_running();
    const std::lock_guard<std::mutex> lock(reader.mutex);
    return reader.received;
}

void drop_waiting_input_line() {
    const std::lock_guard<std::mutex> lock(reader.mutex);
    if (reader.lines.empty()) return;
    if (reader.lines.front().last) reader.end_read = true;
    reader.lines.pop_front();
    reader.publish();
}

int get_line(char* buf, int limit, Blanks blanks) {
    InputLine line;
    int count = 0;
    const bool got = next_input_line(&line);
    for (const char c : line.text) {
        if (count >= limit) break;
        if (blanks == Blanks::keep || c != ' ') buf[count++] = c;
    }
    buf[count] = '\0';
    return got && !line.last ? '\n' : GET_LINE_EOF;
}

bool input_ended() {
    const std::lock_guard<std::mutex> lock(reader.mutex);
    return reader.end_read;
}

bool input_exhausted() {
    reader.ensure_running();
    const std::lock_guard<std::mutex> lock(reader.mutex);
    return reader.ended && reader.lines.empty();
}

unsigned input_waiting() {
    reader.ensure_running();
#ifdef BRANTOCK_NO_THREADS
    static double events_seen = 0;
    if (const double now = emscripten_get_now(); now - events_seen >= EVENTS_EVERY_MS) {
        let_page_events_in();
        events_seen = emscripten_get_now();
    }
#endif
    return reader.waiting.load(std::memory_order_acquire);
}

#ifdef __EMSCRIPTEN__
// The page's way in: text (lines ended by line feeds) joins the input as if
// read from standard input.
extern "C" EMSCRIPTEN_KEEPALIVE void brantock_input(const char* text) {
    reader.ensure_running();
    const std::lock_guard<std::mutex> lock(reader.mutex);
    reader.take(text, std::strlen(text));
    reader.publish();
#ifdef BRANTOCK_NO_THREADS
    EM_ASM({
        Module.brantockInputCame = true;
        if (Module.brantockInputWaiter) { const w = Module.brantockInputWaiter; Module.brantockInputWaiter = null; w(); }
    });
#endif
}
#endif

const char* line_tail(const char* line, int index) {
    return std::strlen(line) >= static_cast<std::size_t>(index) ? line + index : "";
}
