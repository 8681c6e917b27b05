// Shared by the fuzz targets: the engine's one-time set-up, the input cut into
// lines as the line reader cuts them, the protocol targets' line loop, and
// the position checks that compare the incrementally kept state with a
// recomputation (the snapshots they compare are in ../engine_state.h).
//
// A target is a file tests/fuzz/NAME_fuzz.cpp defining LLVMFuzzerTestOneInput;
// tests/fuzz/README.md says what else a new target brings along.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "../engine_state.h"

inline constexpr const char* FUZZ_START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// A broken invariant is a finding: name it and stop, so that the fuzzer keeps
// the input.
#define FUZZ_CHECK(cond, what)                                                        \
    do {                                                                              \
        if (!(cond)) {                                                                \
            std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", what, __FILE__, __LINE__); \
            std::abort();                                                             \
        }                                                                             \
    } while (false)

// Tables, a small transposition table and silent standard output, once per
// process. The output of the engine goes nowhere: only crashes and failed
// checks matter.
inline void fuzz_setup() {
    static const bool done = [] {
        if (!std::freopen("/dev/null", "w", stdout)) std::abort();
        set_hash_size(1 << 16);
        init_ray_directions();
        book_loaded = 0;
        output_stream = stdout;
        return true;
    }();
    (void)done;
}

// Calls handle(line) for every line of the input, cut at LINE_LIMIT
// characters as the line reader cuts them (the rest of a long line is lost);
// a last line without its line feed counts too. Stops early when handle
// returns false.
template <class Handle>
void for_each_line(const std::uint8_t* data, std::size_t size, Handle handle) {
    char line[LINE_BUFFER];
    std::size_t i = 0;
    while (i < size) {
        int n = 0;
        for (; i < size && data[i] != '\n'; ++i)
            if (n < LINE_LIMIT) line[n++] = static_cast<char>(data[i]);
        ++i;  // the line feed
        line[n] = '\0';
        if (!handle(line)) return;
    }
}

// ---- Position checks ---------------------------------------------------------

// The later snapshot b agrees with a as `how` allows; else the parts that
// differ are named.
#define FUZZ_CHECK_SAME(a, b, how, when)                                                \
    do {                                                                                \
        const std::string differs = snapshot_differences(a, b, how);                   \
        if (!differs.empty()) {                                                         \
            std::fprintf(stderr, "fuzz check failed:%s differ %s (%s:%d)\n", differs.c_str(), when, \
                         __FILE__, __LINE__);                                           \
            std::abort();                                                               \
        }                                                                               \
    } while (false)

// The position at index ply - 1 is whole: board and piece lists agree when
// recounted, one king each stands where the king squares say, and (unless
// with_hash is false) the hash words equal a computation from scratch.
UNTRACED_CHECK inline void check_position(const char* when, bool with_hash = true) {
    if (!position_is_ok()) {
        std::fprintf(stderr, "fuzz check failed: board and piece list disagree %s\n", when);
        std::abort();
    }
    int kings[2] = {0, 0}, listed = 0;
    for (int s = FIRST_SQUARE; s <= LAST_SQUARE; ++s) {
        if (pos.board[s] == W_KING) ++kings[WHITE];
        if (pos.board[s] == B_KING) ++kings[BLACK];
    }
    for (int k = 1; k <= pos.piece_count; ++k) listed += pos.piece_squares[k] != 0;
    int on_board = 0;
    for (int s = FIRST_SQUARE; s <= LAST_SQUARE; ++s) on_board += pos.board[s] <= LAST_PIECE_CODE;
    if (kings[WHITE] != 1 || kings[BLACK] != 1 || listed != on_board) {
        std::fprintf(stderr, "fuzz check failed: piece recount %s\n", when);
        std::abort();
    }
    if (!with_hash) return;
    const KeyPair h = compute_hash();
    if (h.lock != pos.hash_lock || h.key != pos.hash_key) {
        std::fprintf(stderr, "fuzz check failed: incremental hash words differ from compute_hash %s\n", when);
        std::abort();
    }
}

// The pseudo-legal moves of the position at the current ply; returns their number.
inline int generate_checked(Move* list) {
    int count = 0;
    pos.captures_only = 0;
    generate_moves(list, &count);
    FUZZ_CHECK(count >= 0 && count <= MAX_MOVES, "move count within the list");
    return count;
}

// Makes list[i] as the search does, checks the position it reaches, tests its
// legality and unmakes it; the position must be `before` again. Returns 1
// when the move is legal.
inline int checked_try_move(Move* list, int i, const PositionSnapshot& before) {
    make_move(list, i);
    ++pos.ply;
    check_position("after make_move");
    const int legal = legal_after_make(list, i);
    FUZZ_CHECK(legal == 0 || legal == 1, "legality answer");
    --pos.ply;
    unmake_move(list, i);
    FUZZ_CHECK_SAME(before, take_snapshot(), MARKERS_MAY_CLEAR, "after make and unmake");
    return legal;
}

// The legal moves of the position at the current ply, each tried as above;
// returns their number (legal holds them).
inline int checked_legal_moves(Move* legal) {
    Move list[MAX_MOVES];
    const int count = generate_checked(list);
    const PositionSnapshot before = take_snapshot();
    int n = 0;
    for (int i = 0; i < count; ++i)
        if (checked_try_move(list, i, before)) legal[n++] = list[i];
    return n;
}

// ---- Protocol lines ----------------------------------------------------------

// Feeds every line of the input to the protocol handler of a game that
// start_protocol_game began, except the lines that begin with `skipped`,
// and checks the position and the take-back history after each; stops at
// "quit". "white" and "black" set the side to move and leave the hash words
// as they are, by design: from then on only "new" surely makes them whole
// again, and until then the hash words are not checked.
inline void fuzz_protocol_lines(const std::uint8_t* data, std::size_t size, const char* skipped, const char* when) {
    const std::size_t skipped_length = std::strlen(skipped);
    bool side_set = false;
    for_each_line(data, size, [&](char* text) {
        if (std::strncmp(text, skipped, skipped_length) == 0) return true;
        if (std::strcmp(text, "new") == 0) side_set = false;
        if (std::strcmp(text, "white") == 0 || std::strcmp(text, "black") == 0) side_set = true;
        const int go_on = xboard_handle_line(text);
        check_position(when, !side_set);
        FUZZ_CHECK(game_history_count >= 0 && game_history_count <= GAME_HISTORY_CAPACITY, "take-back history size");
        return go_on != 0;
    });
}
