// xboard protocol version 2: what a GUI may use once it has sent "protover N"
// with N of 2 or more. Before that only "protover" itself is looked at here,
// so a version-1 GUI meets none of it and its conversation stays unchanged.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "front/front.h"
#include "hash/hash.h"
#include "search/search.h"

namespace {

// What the engine announces after "protover": only what it implements. It
// takes plain coordinate moves (no "usermove" prefix, no SAN), sets up
// positions with setboard rather than the old edit mode, needs neither the
// obsolete white/black commands nor draw offers (it never answers one), and
// ignores signals.
const char* const FEATURES =
    "feature myname=\"Brantock 1.0\" variants=\"normal\"\n"
    "feature ping=1 setboard=1 analyze=1 memory=1 time=1 draw=0\n"
    "feature sigint=0 sigterm=0 san=0 usermove=0 colors=0\n";
const char* const FEATURES_DONE = "feature done=1\n";
const char* const ILLEGAL_POSITION = "tellusererror Illegal position\n";

constexpr int FIRST_PROTOCOL_WITH_FEATURES = 2;
constexpr long BYTES_PER_MEGABYTE = 1024L * 1024L;
// The table's byte budget is a 32-bit count: larger "memory" requests get the
// largest budget it can express.
constexpr long MAX_MEMORY_MEGABYTES = 4095;

// The command word of a line (up to the first blank) compared with name.
bool is_command(const char* line, const char* name) {
    const std::size_t n = std::strlen(name);
    return std::strncmp(line, name, n) == 0 && (line[n] == '\0' || line[n] == ' ' || line[n] == '\t');
}

// The argument text after the command word and its blanks.
const char* argument_of(const char* line) {
    const char* p = line;
    while (*p != '\0' && *p != ' ' && *p != '\t') ++p;
    while (*p == ' ' || *p == '\t') ++p;
    return p;
}

// A whole argument that is one decimal integer (blanks may follow).
bool read_integer(const char* text, long* value) {
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    if (end == text || errno != 0) return false;
    while (*end == ' ' || *end == '\t') ++end;
    if (*end != '\0') return false;
    *value = v;
    return true;
}

// A whole argument that is one number (blanks may follow).
bool read_number(const char* text, double* value) {
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(text, &end);
    if (end == text || errno != 0) return false;
    while (*end == ' ' || *end == '\t') ++end;
    if (*end != '\0') return false;
    *value = v;
    return true;
}

void reply_error(const char* kind, const char* line) { std::printf("Error (%s): %s\n", kind, line); }

// "setboard FEN": the game starts afresh from the position, without the book
// and with an empty take-back history; the FEN's counters (or 0 and 1) give
// the fifty-move count, and its position is the first of the repetition
// history. A FEN the loader rejects changes nothing.
void set_board(const char* fen) {
    if (!load_fen(fen)) {
        std::printf("%s", ILLEGAL_POSITION);
        return;
    }
    start_game_from_position(false);
}

// "memory N": the table sized from N megabytes by the same rule as at
// start-up (the sizing line is printed as there); its contents are lost.
void set_memory(const char* line) {
    long megabytes = 0;
    if (!read_integer(argument_of(line), &megabytes) || megabytes < 1) {
        reply_error("bad memory size", line);
        return;
    }
    if (megabytes > MAX_MEMORY_MEGABYTES) megabytes = MAX_MEMORY_MEGABYTES;
    set_hash_size(static_cast<std::uint32_t>(megabytes * BYTES_PER_MEGABYTE));
}

// "st N": N seconds for every move (a fraction is allowed), in place of the clock.
void set_seconds_per_move(const char* line) {
    double seconds = 0.0;
    if (!read_number(argument_of(line), &seconds) || !(seconds > 0.0)) {
        reply_error("bad time", line);
        return;
    }
    seconds_per_move = seconds;
}

// "sd N": at most N iterations a move; the clock still applies.
void set_depth_limit(const char* line) {
    long depth = 0;
    if (!read_integer(argument_of(line), &depth) || depth < 1) {
        reply_error("bad depth", line);
        return;
    }
    depth_limit = depth > MAX_ITERATION ? MAX_ITERATION : static_cast<int>(depth);
}

// "protover N": N of 2 or more switches protocol 2 on and announces the
// features; anything else leaves version 1 in place.
void protover(const char* line) {
    long version = 0;
    if (!read_integer(argument_of(line), &version) || version < FIRST_PROTOCOL_WITH_FEATURES) return;
    protocol_version = FIRST_PROTOCOL_WITH_FEATURES;
    std::printf("%s", FEATURES);
    xboard2_announce_options();
    std::printf("%s", FEATURES_DONE);
}

}  // namespace

// Handles "protover" and, in protocol 2, the commands version 1 does not
// have. Returns 1 when the line was handled; 0 sends it on to the version-1
// commands and the move reader (which also see "new" and "level" after the
// settings they end are cleared here).
int xboard2_handle_line(const char* line) {
    if (is_command(line, "protover")) {
        protover(line);
        return 1;
    }
    if (protocol_version < FIRST_PROTOCOL_WITH_FEATURES) return 0;
    if (xboard2_analysis_command(line) != 0) return 1;

    if (is_command(line, "ping")) {
        long n = 0;
        if (read_integer(argument_of(line), &n))
            std::printf("pong %ld\n", n);
        else
            reply_error("bad number", line);
    } else if (is_command(line, "setboard")) {
        set_board(argument_of(line));
    } else if (std::strcmp(line, "undo") == 0) {
        if (take_back_plies(1) == 0) reply_error("command not legal now", line);
    } else if (std::strcmp(line, "remove") == 0) {
        if (take_back_plies(2) == 0) reply_error("command not legal now", line);
    } else if (is_command(line, "st")) {
        set_seconds_per_move(line);
    } else if (is_command(line, "sd")) {
        set_depth_limit(line);
    } else if (is_command(line, "memory")) {
        set_memory(line);
    } else if (std::strcmp(line, "analyze") == 0) {
        // Like force mode: moves of both sides are recorded, none is played.
        analysing = 1;
        force_mode = 1;
    } else if (std::strcmp(line, "exit") == 0) {
        analysing = 0;
    } else if (is_command(line, "result")) {
        // The game is over: the engine stops playing it until "new" or "go".
        force_mode = 1;
    } else if (is_command(line, "accepted") || is_command(line, "rejected") || is_command(line, "name") ||
               std::strcmp(line, "computer") == 0) {
        // Nothing to do: the answers to the features, the opponent's name and kind.
    } else {
        // A new game has no depth limit; a conventional time control ends a
        // fixed time per move. The version-1 handler does the rest.
        if (std::strcmp(line, "new") == 0) depth_limit = 0;
        if (std::strncmp(line, "level", 5) == 0) seconds_per_move = 0.0;
        return 0;
    }
    return 1;
}

// Protocol 2 names a line it cannot use; version 1 ignores it. Blank lines
// are ignored in both.
void xboard2_unknown_line(const char* line) {
    if (protocol_version < FIRST_PROTOCOL_WITH_FEATURES || line[0] == '\0') return;
    reply_error("unknown command", line);
}

bool xboard2_may_ponder() { return protocol_version < FIRST_PROTOCOL_WITH_FEATURES || force_mode == 0; }

// Searches the game position until input arrives (the first four iterations
// always finish), or to the deepest iteration; a position without legal moves
// ends it after the first. Every finished iteration is posted, from the first,
// so a mate at once shows too; a mate found does not end the analysis, and
// the game is left as it was (analysis judges no game). Thinking lines count
// their time from the analysis' start.
void xboard2_analyse() {
    think_start_time = now_ms();
    xboard2_analyse_lines();
}
