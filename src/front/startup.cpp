// Program start-up: the ways to start, the tables and the book, then one of
// the front ends.
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <cstring>
#include <string>

#include "front/front.h"
#include "front/kit.h"
#include "hash/hash.h"
#include "platform/build_config.h"
#include "search/search.h"
#include "search/strength.h"

namespace {

// The banner's credit after product and version, printed once in console mode.
const std::string BANNER_CREDIT = std::string("by ") + ENGINE_AUTHORS;
const char* const BOOK_ERROR = "Error opening book file, book.opn\n";
constexpr int CONSOLE_START_PAUSE = 2;  // seconds before the console game starts

// The ways to start the engine, as --help lists them (the options' flags
// come between the protocols and --help); a new front end adds its line.
constexpr int USAGE_ARGUMENT_WIDTH = 18;  // "--move-overhead N" and a blank
constexpr int USAGE_INDENT = 11 + USAGE_ARGUMENT_WIDTH + 1;  // "  brantock ", the argument, a blank
struct StartOption {
    const char* argument;  // "" for no argument
    const char* meaning;
};
constexpr StartOption START_FRONT_ENDS[] = {
    {"", "play a game against the engine at the console; a GUI that starts it\n"
         "so and sends \"uci\" or \"xboard\" first gets that protocol"},
    {"-xboard", "talk the xboard protocol to a chess GUI: version 2 when the GUI\n"
                "asks for it (\"protover 2\"), otherwise version 1"},
    {"-uci", "talk the Universal Chess Interface to a chess GUI"},
};
// Start-up settings that are no engine option.
constexpr const char* SEED_FLAG = "--seed";
constexpr StartOption START_SETTINGS[] = {
    {"--seed N", "start the random choices (book moves, a level's mistakes) from\n"
                 "N, so that the same moves come again"},
};
constexpr StartOption START_REQUESTS[] = {
    {"--help", "print this help and exit"},
    {"--version", "print the version and exit"},
};

// One line of the usage; a meaning's further lines are indented under its first.
void print_start_line(const std::string& argument, const char* meaning) {
    std::string text = meaning;
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1))
        text.insert(at + 1, std::string(USAGE_INDENT, ' '));
    std::printf("  brantock %-*s %s\n", USAGE_ARGUMENT_WIDTH, argument.c_str(), text.c_str());
}

// Usage: the ways to start, then the book's places in the order they are tried.
void print_usage() {
    std::printf("Usage:\n");
    for (const StartOption& option : START_FRONT_ENDS) print_start_line(option.argument, option.meaning);
    // A flag's value has the range of its option.
    for (const EngineOption& option : engine_options)
        if (option.flag != nullptr)
            print_start_line(std::string(option.flag) + " N", (std::string(option.flag_meaning) + "\nN from " +
                                                               std::to_string(option.min) + " to " +
                                                               std::to_string(option.max))
                                                                  .c_str());
    for (const StartOption& option : START_SETTINGS) print_start_line(option.argument, option.meaning);
    for (const StartOption& option : START_REQUESTS) print_start_line(option.argument, option.meaning);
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

// The line without its surrounding blanks (and a carriage return).
std::string trimmed(const std::string& line) {
    const std::size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    return line.substr(first, line.find_last_not_of(" \t\r") - first + 1);
}

// Takes the flag at argv[i] and its value out of the arguments.
void take_out_flag(int* argc, char** argv, int i) {
    for (int k = i; k + 2 <= *argc; ++k) argv[k] = argv[k + 2];
    *argc -= 2;
}

// An option's flag with its value ("--threads N") anywhere among the
// arguments: the option is set, then both words are taken out, so that the
// other arguments mean what they mean without them. A bad value gets a
// message on standard error and the engine does not start (false).
bool take_option_flags(int* argc, char** argv) {
    for (const EngineOption& option : engine_options) {
        if (option.flag == nullptr) continue;
        for (int i = 1; i < *argc; ++i) {
            if (std::strcmp(argv[i], option.flag) != 0) continue;
            long long value = 0;
            const auto apply = option.flag_apply != nullptr ? option.flag_apply : option.apply;
            if (i + 1 >= *argc || !read_integer(argv[i + 1], option.min, option.max, &value) || !apply(value)) {
                std::fprintf(stderr, "%s needs a whole number from %lld to %lld\n", option.flag, option.min,
                             option.max);
                return false;
            }
            take_out_flag(argc, argv, i);
            break;
        }
    }
    return true;
}

// "--seed N" anywhere among the arguments, taken out like an option's flag:
// true with *seed set when it is there, false without it. A bad value gets a
// message and *bad is set.
bool take_seed_flag(int* argc, char** argv, std::uint64_t* seed, bool* bad) {
    for (int i = 1; i < *argc; ++i) {
        if (std::strcmp(argv[i], SEED_FLAG) != 0) continue;
        long long value = 0;
        if (i + 1 >= *argc || !read_integer(argv[i + 1], 0, std::numeric_limits<long long>::max(), &value)) {
            std::fprintf(stderr, "%s needs a whole number from 0 on\n", SEED_FLAG);
            *bad = true;
            return false;
        }
        *seed = static_cast<std::uint64_t>(value);
        take_out_flag(argc, argv, i);
        return true;
    }
    return false;
}

}  // namespace

int engine_main(int argc, char** argv) {
    std::uint64_t seed = 0;
    bool bad_seed = false;
    const bool seeded = take_seed_flag(&argc, argv, &seed, &bad_seed);
    if (bad_seed || !take_option_flags(&argc, argv)) return 1;
    set_strength_seed(seeded ? seed : static_cast<std::uint64_t>(std::time(nullptr)) ^ static_cast<std::uint64_t>(now_ms()));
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
    // anything is printed. The line stays waiting: the UCI loop answers its
    // "uci", the xboard loop takes "xboard" as it always does, and any other
    // line is the console's colour answer.
    if (argc == 1 && !input_is_terminal()) {
        InputLine first;
        if (peek_input_line(&first)) {
            const std::string command = trimmed(first.text);
            uci = command == UCI_FIRST_LINE;
            xboard = command == XBOARD_FIRST_LINE;
        }
    }
    // The start-up's lines go out as UCI info strings under UCI, where a GUI
    // expects no other text; the console and xboard print them plain.
    const char* prefix = uci ? UCI_INFO_PREFIX : "";
    // The transposition table prints its own sizing line.
    resize_hash(DEFAULT_HASH_BYTES, prefix);
    init_ray_directions();
    // load_book seeds rand() whether or not a book is found.
    book_loaded = load_book();
    if (seeded) std::srand(static_cast<unsigned>(seed));
    if (book_loaded == 0) std::printf("%s%s", prefix, BOOK_ERROR);
    // Board and record printers write to the terminal unless "file" says otherwise.
    output_stream = stdout;
    if (xboard) xboard_loop();
    if (uci) uci_loop();
    // Anything else: the console game after the banner and a short pause.
    std::printf("%s %s %s\n", ENGINE_NAME, BRANTOCK_VERSION, BANNER_CREDIT.c_str());
    std::fflush(stdout);
    // Line by line also into a pipe or a file, as at a terminal: a program
    // that reads the console's output never gets part of a line.
    std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
    wait_seconds(CONSOLE_START_PAUSE);
    console_game();
    return 0;
}
