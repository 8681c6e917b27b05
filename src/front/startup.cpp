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
constexpr int USAGE_INDENT = 22;  // "  brantock " and the argument's column
struct StartOption {
    const char* argument;  // "" for no argument
    const char* meaning;
};
constexpr StartOption START_OPTIONS[] = {
    {"", "play a game against the engine at the console; a GUI that starts it\n"
         "so and sends \"uci\" or \"xboard\" first gets that protocol"},
    {"-xboard", "talk the xboard protocol to a chess GUI: version 2 when the GUI\n"
                "asks for it (\"protover 2\"), otherwise version 1"},
    {"-uci", "talk the Universal Chess Interface to a chess GUI"},
    {"--threads N", "search with N threads (1 by default), with any of the above"},
    {"--help", "print this help and exit"},
    {"--version", "print the version and exit"},
};

// Usage: the ways to start, then the book's places in the order they are
// tried. A meaning's further lines are indented under its first.
void print_usage() {
    std::printf("Usage:\n");
    for (const StartOption& option : START_OPTIONS) {
        std::string meaning = option.meaning;
        for (std::size_t at = meaning.find('\n'); at != std::string::npos; at = meaning.find('\n', at + 1))
            meaning.insert(at + 1, std::string(USAGE_INDENT, ' '));
        std::printf("  brantock %-10s %s\n", option.argument, meaning.c_str());
    }
    std::printf("The opening book %s is read from the first of these that exists:\n", BOOK_FILE);
    for (const std::string& place : book_search_path())
        std::printf("  %s%s\n", place.c_str(), place[0] != '/' ? " in the working directory" : "");
}

bool only_argument(int argc, char** argv, const char* argument) {
    return argc == 2 && std::strcmp(argv[1], argument) == 0;
}

// A GUI that runs the engine without an argument says which protocol it
// speaks in its first line; a person at the console never meets this.
const char* const UCI_FIRST_LINE = "uci";
const char* const XBOARD_FIRST_LINE = "xboard";

// The first line of standard input when it is no terminal: the protocol
// named by a GUI's first command, or the console's colour answer read ahead
// (*end is get_line's result). Standard input becomes unbuffered first, so
// that nothing beyond the line is read: the front end that takes over reads
// the rest from the descriptor.
std::string read_first_line(int* end) {
    std::setvbuf(stdin, nullptr, _IONBF, 0);
    char line[LINE_BUFFER];
    *end = get_line(line, LINE_LIMIT, Blanks::keep);
    return line;
}

// The line without its surrounding blanks (and a carriage return).
std::string trimmed(const std::string& line) {
    const std::size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    return line.substr(first, line.find_last_not_of(" \t\r") - first + 1);
}

// "--threads N" anywhere among the arguments: the search's thread count,
// then taken out, so that the other arguments mean what they mean without
// it. A bad count gets a message on standard error and the engine does not
// start (false).
bool take_thread_option(int* argc, char** argv) {
    for (int i = 1; i < *argc; ++i) {
        if (std::strcmp(argv[i], "--threads") != 0) continue;
        long long n = 0;
        if (i + 1 >= *argc || !read_integer(argv[i + 1], 1, MAX_THREADS, &n) || !set_thread_count(static_cast<long>(n))) {
            std::fprintf(stderr, "--threads needs a whole number from 1 to %d\n", MAX_THREADS);
            return false;
        }
        for (int k = i; k + 2 <= *argc; ++k) argv[k] = argv[k + 2];
        *argc -= 2;
        return true;
    }
    return true;
}

}  // namespace

// The whole start-up: table, direction table, book, output stream, then one of
// the front ends. Writes book_loaded and output_stream. Returns 0 (the
// protocol front ends end the process themselves). --help and --version, each
// as the only argument, print their text and return 0 before anything starts.
// "--threads N" may come with any of them; a bad count returns 1 at once.
int engine_main(int argc, char** argv) {
    if (!take_thread_option(&argc, argv)) return 1;
    if (only_argument(argc, argv, "--help")) {
        print_usage();
        return 0;
    }
    if (only_argument(argc, argv, "--version")) {
        std::printf("%s %s\n", ENGINE_NAME, BRANTOCK_VERSION);
        return 0;
    }
    // Exactly one argument, exactly "-xboard" or "-uci", chooses a protocol.
    bool xboard = only_argument(argc, argv, "-xboard");
    bool uci = only_argument(argc, argv, "-uci");
    // Without an argument and with standard input no terminal (a GUI's
    // pipe), a first line "uci" or "xboard" chooses that protocol before
    // anything is printed; any other line is the console's colour answer.
    bool first_line_read = false;
    int first_line_end = '\n';
    std::string first_line;
    if (argc == 1 && !input_is_terminal()) {
        first_line = read_first_line(&first_line_end);
        first_line_read = true;
        const std::string command = trimmed(first_line);
        uci = command == UCI_FIRST_LINE;
        xboard = command == XBOARD_FIRST_LINE;
    }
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
    // The first line "xboard" asks for nothing more; "uci" is answered first.
    if (xboard) xboard_loop();
    if (uci) uci_loop(first_line_read ? first_line.c_str() : nullptr);
    // Anything else: the console game after the banner and a short pause.
    std::printf("%s %s %s\n", ENGINE_NAME, BRANTOCK_VERSION, BANNER_CREDIT.c_str());
    std::fflush(stdout);
    wait_seconds(CONSOLE_START_PAUSE);
    if (first_line_read)
        console_game(first_line.c_str(), first_line_end);
    else
        console_game();
    return 0;
}
