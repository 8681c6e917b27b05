// Program start-up and the process-level utilities: line reader, pause and clocks.
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "front/build_config.h"
#include "front/front.h"
#include "hash/hash.h"
#include "search/search.h"

// The banner's credit after product and version, printed once in console mode.
static const char* const BANNER_CREDIT = "by the Brantock authors";
static const char* const PRODUCT = "Brantock";
static const char* const BOOK_ERROR = "Error opening book file, book.opn\n";
static constexpr int CONSOLE_START_PAUSE = 2;  // seconds before the console game starts

// The ways to start the engine, as --help lists them; a new front end adds its line.
struct StartOption {
    const char* argument;  // "" for no argument
    const char* meaning;
};
static constexpr StartOption START_OPTIONS[] = {
    {"", "play a game against the engine at the console"},
    {"-xboard", "talk the xboard protocol (version 1) to a chess GUI"},
    {"-uci", "talk the Universal Chess Interface to a chess GUI"},
    {"--threads N", "search with N threads (1 by default), with any of the above"},
    {"--help", "print this help and exit"},
    {"--version", "print the version and exit"},
};

// Usage: the ways to start, then the book's places in the order they are tried.
static void print_usage() {
    std::printf("Usage:\n");
    for (const StartOption& option : START_OPTIONS)
        std::printf("  brantock %-10s %s\n", option.argument, option.meaning);
    std::printf("The opening book %s is read from the first of these that exists:\n", BOOK_FILE);
    for (const std::string& place : book_search_path())
        std::printf("  %s%s\n", place.c_str(), place[0] != '/' ? " in the working directory" : "");
}

// "--threads N" anywhere among the arguments: the search's thread count,
// then taken out, so that the other arguments mean what they mean without
// it. A bad count gets a message on standard error and the engine does not
// start (false).
static bool take_thread_option(int* argc, char** argv) {
    for (int i = 1; i < *argc; ++i) {
        if (std::strcmp(argv[i], "--threads") != 0) continue;
        char* end = nullptr;
        const long n = i + 1 < *argc ? std::strtol(argv[i + 1], &end, 10) : 0;
        if (i + 1 >= *argc || end == argv[i + 1] || *end != '\0' || !set_thread_count(n)) {
            std::fprintf(stderr, "--threads needs a whole number from 1 to %d\n", MAX_THREADS);
            return false;
        }
        for (int k = i; k + 2 <= *argc; ++k) argv[k] = argv[k + 2];
        *argc -= 2;
        return true;
    }
    return true;
}

// The whole start-up: table, direction table, book, output stream, then one of
// the two front ends. Writes book_loaded and output_stream. Returns 0 (the
// protocol front end ends the process itself). --help and --version, each as
// the only argument, print their text and return 0 before anything starts.
int engine_main(int argc, char** argv) {
    if (!take_thread_option(&argc, argv)) return 1;
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        print_usage();
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("%s %s\n", PRODUCT, BRANTOCK_VERSION);
        return 0;
    }
    // The transposition table prints its own sizing line.
    set_hash_size(DEFAULT_HASH_BYTES);
    init_ray_directions();
    // load_book seeds rand() whether or not a book is found.
    book_loaded = load_book();
    if (book_loaded == 0) std::printf("%s", BOOK_ERROR);
    // Board and record printers write to the terminal unless "file" says otherwise.
    output_stream = stdout;
    // Exactly one argument, exactly "-xboard": the protocol; it never returns.
    if (argc == 2 && std::strcmp(argv[1], "-xboard") == 0) xboard_loop();
    // "-uci" alone: the UCI front end, which never returns either.
    if (argc == 2 && std::strcmp(argv[1], "-uci") == 0) uci_loop();
    // Anything else: the console game after the banner and a short pause.
    std::printf("%s %s %s\n", PRODUCT, BRANTOCK_VERSION, BANNER_CREDIT);
    std::fflush(stdout);
    wait_seconds(CONSOLE_START_PAUSE);
    console_game();
    return 0;
}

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
// Blanks are dropped unless xboard_mode is 1; characters beyond limit are read
// and lost. Returns '\n', or GET_LINE_EOF when the input ended (or failed)
// before a line feed; buf then holds what was stored, and callers stop reading.
int get_line(char* buf, int limit) {
    int count = 0;
    for (;;) {
        int c = std::getchar();
        if (c == EOF) {
            buf[count] = '\0';
            return GET_LINE_EOF;
        }
        if (c == '\n') break;
        if (count < limit && (xboard_mode == 1 || c != ' ')) buf[count++] = static_cast<char>(c);
    }
    buf[count] = '\0';
    return '\n';
}

// True once standard input has reached its end or failed: get_line will only
// ever return GET_LINE_EOF from here on, so reading loops must stop.
bool input_ended() { return std::feof(stdin) != 0 || std::ferror(stdin) != 0; }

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
