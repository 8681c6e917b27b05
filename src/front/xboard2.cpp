// xboard protocol version 2: what a GUI may use once it has sent "protover N"
// with N of 2 or more. Before that only "protover" itself is looked at here,
// so a version-1 GUI meets none of it and its conversation stays unchanged.
#include <climits>
#include <cstdio>
#include <string>

#include "front/front.h"
#include "hash/hash.h"
#include "platform/build_config.h"

namespace {

// What the engine announces after "protover": only what it implements. It
// takes plain coordinate moves (no "usermove" prefix, no SAN), sets up
// positions with setboard rather than the old edit mode, needs neither the
// obsolete white/black commands nor draw offers (it never answers one), and
// ignores signals. For analysts it offers root-move exclusion and the
// options of the settings dialog (xboard_analysis.cpp).
std::string features() {
    return std::string("feature myname=\"") + ENGINE_NAME + " " + BRANTOCK_VERSION +
           "\" variants=\"normal\"\n"
           "feature ping=1 setboard=1 analyze=1 memory=1 smp=1 time=1 draw=0\n"
           "feature sigint=0 sigterm=0 san=0 usermove=0 colors=0\n" +
           xboard2_option_features() + "feature done=1\n";
}

constexpr int FIRST_PROTOCOL_WITH_FEATURES = 2;

void reply_error(const char* kind, const CommandLine& c) { std::printf("Error (%s): %s\n", kind, c.text.c_str()); }

// The whole argument as an integer of any size a long long holds.
bool integer_argument(const CommandLine& c, long long* value) {
    return read_integer(argument_of(c.text), LLONG_MIN, LLONG_MAX, value);
}

// "protover N": N of 2 or more switches protocol 2 on and announces the
// features; anything else leaves version 1 in place.
void command_protover(CommandLine& c) {
    long long version = 0;
    if (!integer_argument(c, &version) || version < FIRST_PROTOCOL_WITH_FEATURES) return;
    protocol_version = FIRST_PROTOCOL_WITH_FEATURES;
    book_moves_searched = true;
    std::printf("%s", features().c_str());
}

void command_ping(CommandLine& c) {
    long long n = 0;
    if (integer_argument(c, &n))
        std::printf("pong %lld\n", n);
    else
        reply_error("bad number", c);
}

// "setboard FEN": the game starts afresh from the position, without the book
// and with an empty take-back history; the FEN's counters (or 0 and 1) give
// the fifty-move count, and its position is the first of the repetition
// history. The engine does not start thinking on it by itself: it waits for
// "go" or a move. A FEN the loader rejects changes nothing, and the error
// names it, so that a GUI can tell which of its positions was refused.
void command_setboard(CommandLine& c) {
    const std::string fen(argument_of(c.text));
    if (!load_fen(fen.c_str())) {
        std::printf("tellusererror Illegal position%s%s\n", fen.empty() ? "" : ": ", fen.c_str());
        return;
    }
    start_game_from_position(false);
    waiting_for_turn = 1;
    engine_has_moved = 0;
}


// "st N": N seconds for every move (a fraction is allowed), in place of the clock.
void command_st(CommandLine& c) {
    double seconds = 0.0;
    if (!read_number(argument_of(c.text), &seconds) || !(seconds > 0.0)) {
        reply_error("bad time", c);
        return;
    }
    seconds_per_move = seconds;
}

// "sd N": at most N iterations a move; the clock still applies.
void command_sd(CommandLine& c) {
    long long depth = 0;
    if (!integer_argument(c, &depth) || depth < 1) {
        reply_error("bad depth", c);
        return;
    }
    depth_limit = depth > MAX_ITERATION ? MAX_ITERATION : static_cast<int>(depth);
}

// "memory N": the table sized from N megabytes (the sizing line is printed
// as at start-up); its contents are lost.
void command_memory(CommandLine& c) {
    long long megabytes = 0;
    if (!integer_argument(c, &megabytes) || !set_hash_megabytes(megabytes, XBOARD_MEMORY_RANGE))
        reply_error("bad memory size", c);
}

// "cores N": N search threads for the searches that follow.
void command_cores(CommandLine& c) {
    long long n = 0;
    if (!integer_argument(c, &n) || !set_thread_count(static_cast<long>(n))) reply_error("bad number of cores", c);
}

// Like force mode: moves of both sides are recorded, none is played.
void command_analyze(CommandLine&) {
    analysing = 1;
    force_mode = 1;
}
void command_exit(CommandLine&) { analysing = 0; }
// The game is over: the engine stops playing it until "new" or "go".
void command_result(CommandLine&) { force_mode = 1; }
// The answers to the features and the opponent's name and kind.
void command_nothing(CommandLine&) {}
// A new game has no depth limit; a conventional time control ends a fixed
// time per move. The version-1 commands do the rest.
void command_new(CommandLine&) { depth_limit = 0; }
void command_level(CommandLine&) { seconds_per_move = 0.0; }

// Protocol 2's commands. Those marked as passing on also reach version 1's
// commands after their own part.
constexpr Command XBOARD2_COMMANDS[] = {
    {"ping", Match::first_word, command_ping},
    {"setboard", Match::first_word, command_setboard},
    {"st", Match::first_word, command_st},
    {"sd", Match::first_word, command_sd},
    {"memory", Match::first_word, command_memory},
    {"cores", Match::first_word, command_cores},
    {"analyze", Match::whole_line, command_analyze},
    {"exit", Match::whole_line, command_exit},
    {"result", Match::first_word, command_result},
    {"accepted", Match::first_word, command_nothing},
    {"rejected", Match::first_word, command_nothing},
    {"name", Match::first_word, command_nothing},
    {"computer", Match::whole_line, command_nothing},
    {"option", Match::first_word, xboard2_command_option},
    {"exclude", Match::first_word, xboard2_command_exclude},
    {"include", Match::first_word, xboard2_command_include},
    {".", Match::whole_line, xboard2_command_status},
};
// Passing on to version 1: their handlers run, then the line goes on.
constexpr Command XBOARD2_PASSING_ON[] = {
    {"new", Match::whole_line, command_new},
    {"level", Match::line_start, command_level},
};
constexpr Command PROTOVER = {"protover", Match::first_word, command_protover};
// Protocol 2's lines that take the engine off the move, besides version 1's
// (see xboard.cpp): a new position, the old edit mode, moves taken back.
constexpr Command LEAVING_THE_GAME[] = {
    {"setboard", Match::first_word, command_nothing},
    {"edit", Match::whole_line, command_nothing},
    {"undo", Match::whole_line, command_nothing},
    {"remove", Match::whole_line, command_nothing},
};

}  // namespace

int xboard2_handle_line(const char* line) {
    CommandLine c{line, {}, false};
    if (find_command({&PROTOVER, 1}, line) != nullptr) {
        PROTOVER.run(c);
        return 1;
    }
    if (protocol_version < FIRST_PROTOCOL_WITH_FEATURES) return 0;
    if (const Command* command = find_command(XBOARD2_COMMANDS, line)) {
        command->run(c);
        return 1;
    }
    if (const Command* command = find_command(XBOARD2_PASSING_ON, line)) command->run(c);
    return 0;
}

bool xboard2_knows(const char* line) {
    if (find_command({&PROTOVER, 1}, line) != nullptr) return true;
    return protocol_version >= FIRST_PROTOCOL_WITH_FEATURES &&
           (find_command(XBOARD2_COMMANDS, line) != nullptr || find_command(XBOARD2_PASSING_ON, line) != nullptr);
}

void xboard2_unknown_line(const char* line) {
    if (protocol_version < FIRST_PROTOCOL_WITH_FEATURES || line[0] == '\0') return;
    std::printf("Error (unknown command): %s\n", line);
}

bool xboard2_leaves_game(const char* line) {
    return protocol_version >= FIRST_PROTOCOL_WITH_FEATURES && find_command(LEAVING_THE_GAME, line) != nullptr;
}

bool xboard2_analyse(LineTest goes_on) {
    think_start_time = now_ms();
    return xboard2_analyse_lines(goes_on, xboard2_unknown_line);
}
