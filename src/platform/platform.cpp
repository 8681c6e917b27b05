// The platform (POSIX): clocks and the program's folder. The input thread
// lives in input.cpp.
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/platform.h"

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

bool input_is_terminal() { return isatty(STDIN_FILENO) != 0; }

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

long process_clock_ms() {
    return static_cast<long>(static_cast<double>(std::clock()) * 1000.0 / CLOCKS_PER_SEC);
}
