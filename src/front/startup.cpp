// Program start-up: the ways to start, the tables and the book, then one of
// the front ends.
#include <cstdio>
#include <cstring>
#include <string>

#include "front/front.h"
#include "front/kit.h"
#include "hash/hash.h"
#include "platform/build_config.h"
#include "search/search.h"

namespace {

// The banner's credit after product and version, printed once in console mode.
const std::string BANNER_CREDIT = std::string("by ") + ENGINE_AUTHORS;
const char* const BOOK_ERROR = "Error opening book file, book.opn\n";
constexpr int CONSOLE_START_PAUSE = 2;  // seconds before the console game starts

// The ways to start the engine, as --help lists them; a new front end adds its line.
struct StartOption {
    const char* argument;  // "" for no argument
    const char* meaning;
};
constexpr StartOption START_OPTIONS[] = {
    {"", "play a game against the engine at the console"},
    {"-xboard", "talk the xboard protocol (version 1) to a chess GUI"},
    {"-uci", "talk the Universal Chess Interface to a chess GUI"},
    {"--threads N", "search with N threads (1 by default), with any of the above"},
    {"--move-overhead MS", "keep MS milliseconds a move for the GUI and the machine (50 by default), with any of the above"},
    {"--help", "print this help and exit"},
    {"--version", "print the version and exit"},
};

// Usage: the ways to start, then the book's places in the order they are tried.
void print_usage() {
    std::printf("Usage:\n");
    for (const StartOption& option : START_OPTIONS)
        std::printf("  brantock %-18s %s\n", option.argument, option.meaning);
    std::printf("The opening book %s is read from the first of these that exists:\n", BOOK_FILE);
    for (const std::string& place : book_search_path())
        std::printf("  %s%s\n", place.c_str(), place[0] != '/' ? " in the working directory" : "");
}

bool only_argument(int argc, char** argv, const char* argument) {
    return argc == 2 && std::strcmp(argv[1], argument) == 0;
}

// "FLAG N" anywhere among the arguments, N a whole number from min to max
// that set accepts; then taken out, so that the other arguments mean what
// they mean without it. A bad number gets "FLAG needs ..." on standard error
// and the engine does not start (false).
bool take_number_flag(int* argc, char** argv, const char* flag, long long min, long long max, bool (*set)(long long),
                      const char* what) {
    for (int i = 1; i < *argc; ++i) {
        if (std::strcmp(argv[i], flag) != 0) continue;
        long long n = 0;
        if (i + 1 >= *argc || !read_integer(argv[i + 1], min, max, &n) || !set(n)) {
            std::fprintf(stderr, "%s needs a whole number%s from %lld to %lld\n", flag, what, min, max);
            return false;
        }
        for (int k = i; k + 2 <= *argc; ++k) argv[k] = argv[k + 2];
        *argc -= 2;
        return true;
    }
    return true;
}

// "--threads N": the search's thread count.
bool take_thread_option(int* argc, char** argv) {
    return take_number_flag(argc, argv, "--threads", 1, MAX_THREADS,
                            [](long long n) { return set_thread_count(static_cast<long>(n)); }, "");
}

// "--move-overhead MS": the milliseconds kept a move for the interface and
// the machine, for every front end (protocol 1 has no other way to set it).
bool take_move_overhead_option(int* argc, char** argv) {
    return take_number_flag(argc, argv, "--move-overhead", MOVE_OVERHEAD_MIN_MS, MOVE_OVERHEAD_MAX_MS,
                            set_move_overhead, " of milliseconds");
}

}  // namespace

// The whole start-up: table, direction table, book, output stream, then one of
// the front ends. Writes book_loaded and output_stream. Returns 0 (the
// protocol front ends end the process themselves). --help and --version, each
// as the only argument, print their text and return 0 before anything starts.
// "--threads N" and "--move-overhead MS" may come with any of them; a bad
// number returns 1 at once.
int engine_main(int argc, char** argv) {
    if (!take_thread_option(&argc, argv) || !take_move_overhead_option(&argc, argv)) return 1;
    if (only_argument(argc, argv, "--help")) {
        print_usage();
        return 0;
    }
    if (only_argument(argc, argv, "--version")) {
        std::printf("%s %s\n", ENGINE_NAME, BRANTOCK_VERSION);
        return 0;
    }
    // Exactly one argument, exactly "-xboard" or "-uci", chooses a protocol.
    const bool xboard = only_argument(argc, argv, "-xboard");
    const bool uci = only_argument(argc, argv, "-uci");
    // The start-up's lines go out as UCI info strings under UCI, where a GUI
    // expects no other text; the console and xboard print them plain.
    const char* prefix = uci ? UCI_INFO_PREFIX : "";
    // The transposition table prints its own sizing line.
    resize_hash(DEFAULT_HASH_BYTES, prefix);
    init_ray_directions();
    // load_book seeds rand() whether or not a book is found.
    book_loaded = load_book();
    if (book_loaded == 0) std::printf("%s%s", prefix, BOOK_ERROR);
    // Board and record printers write to the terminal unless "file" says otherwise.
    output_stream = stdout;
    if (xboard) xboard_loop();
    if (uci) uci_loop();
    // Anything else: the console game after the banner and a short pause.
    std::printf("%s %s %s\n", ENGINE_NAME, BRANTOCK_VERSION, BANNER_CREDIT.c_str());
    std::fflush(stdout);
    wait_seconds(CONSOLE_START_PAUSE);
    console_game();
    return 0;
}
