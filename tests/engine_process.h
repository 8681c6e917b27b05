// Runs the real brantock executable as a child process through pipes, with a
// temporary working directory and a deadline on every wait, for the
// end-to-end tests of the console and the protocol.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// A fresh directory under the system's temporary directory, removed with the object.
class TempDir {
   public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "brantock-e2e-XXXXXX").string();
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (mkdtemp(name.data()) != nullptr) path_ = name.data();
    }
    ~TempDir() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    // Writes text into a file of the directory.
    void write(const std::string& name, const std::string& text) const {
        std::ofstream(file(name), std::ios::binary) << text;
    }
    std::string read(const std::string& name) const {
        std::ifstream in(file(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

   private:
    std::string path_;
};

// The engine as a child process: standard input and output are pipes held
// here; standard error is the test's. Every wait has a deadline, and a child
// still running when the object goes away is killed.
class EngineProcess {
   public:
    static constexpr int TIMED_OUT = -1;  // finish(): the child did not end in time
    static constexpr int SIGNALLED = -2;  // finish(): the child died of a signal

    EngineProcess(const std::vector<std::string>& args, const std::string& workdir) {
        std::signal(SIGPIPE, SIG_IGN);  // writing to an engine that has ended must not end the test
        // Close-on-exec: another engine started later must not inherit this
        // one's pipe ends, or this one would never see the end of its input.
        int in_pipe[2], out_pipe[2];
        if (pipe2(in_pipe, O_CLOEXEC) != 0 || pipe2(out_pipe, O_CLOEXEC) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            std::signal(SIGPIPE, SIG_DFL);
            dup2(in_pipe[0], 0);
            dup2(out_pipe[1], 1);
            close(in_pipe[0]);
            close(in_pipe[1]);
            close(out_pipe[0]);
            close(out_pipe[1]);
            if (chdir(workdir.c_str()) != 0) _exit(126);
            std::vector<char*> argv;
            std::string program = BRANTOCK_ENGINE;
            argv.push_back(program.data());
            std::vector<std::string> copies(args);
            for (std::string& a : copies) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            _exit(127);
        }
        close(in_pipe[0]);
        close(out_pipe[1]);
        to_child_ = in_pipe[1];
        from_child_ = out_pipe[0];
    }
    ~EngineProcess() {
        close_input();
        if (from_child_ >= 0) close(from_child_);
        if (pid_ > 0 && !reaped_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    EngineProcess(const EngineProcess&) = delete;
    EngineProcess& operator=(const EngineProcess&) = delete;

    bool started() const { return pid_ > 0 && to_child_ >= 0 && from_child_ >= 0; }

    // Writes text to the engine's standard input.
    void send(const std::string& text) {
        std::size_t done = 0;
        while (to_child_ >= 0 && done < text.size()) {
            ssize_t n = write(to_child_, text.data() + done, text.size() - done);
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
    }
    // Ends the engine's standard input.
    void close_input() {
        if (to_child_ >= 0) close(to_child_);
        to_child_ = -1;
    }
    // Reads until the output from position `from` on contains needle, the
    // output ends or the deadline passes. Returns whether needle was seen.
    bool wait_for(const std::string& needle, double seconds, std::size_t from = 0) {
        const auto deadline = clock::now() + to_duration(seconds);
        for (;;) {
            if (output_.find(needle, from) != std::string::npos) return true;
            if (!read_some(deadline)) return output_.find(needle, from) != std::string::npos;
        }
    }
    // Ends input, reads all output and waits for the exit. Returns the exit
    // status, SIGNALLED, or TIMED_OUT (the child is then killed).
    int finish(double seconds) {
        close_input();
        const auto deadline = clock::now() + to_duration(seconds);
        while (read_some(deadline)) {
        }
        for (;;) {
            int status = 0;
            pid_t r = waitpid(pid_, &status, WNOHANG);
            if (r == pid_) {
                reaped_ = true;
                if (WIFEXITED(status)) return WEXITSTATUS(status);
                return SIGNALLED;
            }
            if (clock::now() >= deadline) {
                kill(pid_, SIGKILL);
                waitpid(pid_, nullptr, 0);
                reaped_ = true;
                return TIMED_OUT;
            }
            usleep(10000);
        }
    }
    const std::string& output() const { return output_; }

   private:
    using clock = std::chrono::steady_clock;
    static clock::duration to_duration(double seconds) {
        return std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(seconds));
    }
    // Waits for output until the deadline; false at the end of output or at the deadline.
    bool read_some(clock::time_point deadline) {
        if (from_child_ < 0) return false;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now()).count();
        if (left <= 0) return false;
        pollfd p{from_child_, POLLIN, 0};
        int ready = poll(&p, 1, static_cast<int>(left));
        if (ready <= 0) return ready < 0 && errno == EINTR;
        char buffer[4096];
        ssize_t n = read(from_child_, buffer, sizeof buffer);
        if (n <= 0) {
            close(from_child_);
            from_child_ = -1;
            return false;
        }
        output_.append(buffer, static_cast<std::size_t>(n));
        return true;
    }

    pid_t pid_ = -1;
    bool reaped_ = false;
    int to_child_ = -1;
    int from_child_ = -1;
    std::string output_;
};

// Runs the engine with the whole input at once (then end of input) and waits
// for it to end. status is the exit status or one of EngineProcess's codes.
struct EngineRun {
    std::string output;
    int status;
};
inline EngineRun run_engine(const std::vector<std::string>& args, const std::string& input,
                            const std::string& workdir, double seconds) {
    EngineProcess engine(args, workdir);
    engine.send(input);
    int status = engine.finish(seconds);
    return {engine.output(), status};
}

// The lines of the output (without their line feeds).
inline std::vector<std::string> lines_of(const std::string& output) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end = output.find('\n'); end != std::string::npos; end = output.find('\n', start)) {
        lines.push_back(output.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// A coordinate move text: four square characters and an optional promotion letter.
inline bool is_move_text(const std::string& t) {
    auto square = [&](std::size_t i) { return t[i] >= 'a' && t[i] <= 'h' && t[i + 1] >= '1' && t[i + 1] <= '8'; };
    if (t.size() != 4 && t.size() != 5) return false;
    return square(0) && square(2) && (t.size() == 4 || std::string("qrbn").find(t[4]) != std::string::npos);
}

// Generous deadlines: the sanitizer build runs the engine about ten times slower.
inline constexpr double E2E_DEADLINE = 120.0;
// How soon an answer the protocols want at once (stop, isready) must come.
// The sanitizer builds run the engine several times (address) or many times
// (thread) slower, so there the answer is checked more loosely, or only to come.
// Measured from "stop" and "isready" sent during "go infinite" to the answer,
// the longest of 20 to 30 tries with twice as many busy processes as cores
// (on 15 cores, and on 2): 24 ms optimised and 80 ms with the address
// sanitizer; each limit is ten times that or more. The tests that check it
// take ctest's lock "timing" and never run beside each other.
#if defined(__SANITIZE_THREAD__)
inline constexpr double PROMPT_ANSWER_SECONDS = E2E_DEADLINE;
#elif defined(__SANITIZE_ADDRESS__)
inline constexpr double PROMPT_ANSWER_SECONDS = 1.0;
#else
inline constexpr double PROMPT_ANSWER_SECONDS = 0.25;
#endif
