// Shared by the fuzz targets: the engine's one-time set-up, the input cut into
// lines as the line reader cuts them, and the position checks that compare
// the incrementally kept state with a recomputation.
//
// A target is a file tests/fuzz/NAME_fuzz.cpp defining LLVMFuzzerTestOneInput;
// tests/fuzz/README.md says what else a new target brings along.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "front/front.h"
#include "hash/hash.h"
#include "position/position.h"
#include "search/search.h"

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

// The checks' own loops are left out of the coverage feedback: they are not
// the code under test, and tracing their comparisons would cost most of the
// time of a run.
#if defined(__clang__)
#define FUZZ_UNTRACED __attribute__((no_sanitize("coverage")))
#else
#define FUZZ_UNTRACED
#endif

// What a position consists of, as make/unmake and the game move keep it. The
// castling and en-passant state are those of index ply - 1 (the position's own).
struct PositionSnapshot {
    int board[BOARD_SIZE];
    int touch[BOARD_SIZE];
    int slots[MAX_PIECES + 1];
    int slot_count;
    int side, white_king, black_king, fifty;
    std::uint32_t lock, key;
    CastleState castle[2];
    int ep;
};

FUZZ_UNTRACED inline PositionSnapshot take_snapshot() {
    PositionSnapshot s{};
    std::memcpy(s.board, board, sizeof board);
    std::memcpy(s.touch, touch_count, sizeof touch_count);
    std::memcpy(s.slots, piece_squares, sizeof piece_squares);
    s.slots[0] = 0;  // scratch
    s.slot_count = piece_count;
    s.side = side_to_move;
    s.white_king = white_king_square;
    s.black_king = black_king_square;
    s.fifty = fifty_count;
    s.lock = hash_lock;
    s.key = hash_key;
    s.castle[WHITE] = castle_state[WHITE][ply - 1];
    s.castle[BLACK] = castle_state[BLACK][ply - 1];
    s.ep = ep_square[ply - 1];
    return s;
}

// How strictly two snapshots must agree. An unmake does not put back an
// en-passant marker that its make cleared (generation also works from the
// en-passant square), and the game move renumbers the piece slots.
enum SnapshotCompare : unsigned {
    COMPARE_ALL = 0,
    IGNORE_MARKERS = 1,
    IGNORE_SLOTS = 2,
};

// The first part in which a and b differ, or nullptr.
FUZZ_UNTRACED inline const char* snapshot_difference(const PositionSnapshot& a, const PositionSnapshot& b, unsigned how) {
    auto plain = [how](int code) {
        return (how & IGNORE_MARKERS) && (code == WHITE_EP_MARKER || code == BLACK_EP_MARKER) ? EMPTY : code;
    };
    for (int s = 0; s < BOARD_SIZE; ++s)
        if (plain(a.board[s]) != plain(b.board[s])) return "board";
    if (std::memcmp(a.touch, b.touch, sizeof a.touch) != 0) return "touch_count";
    if (!(how & IGNORE_SLOTS) &&
        (a.slot_count != b.slot_count || std::memcmp(a.slots, b.slots, sizeof a.slots) != 0))
        return "piece list";
    if (a.side != b.side) return "side to move";
    if (a.white_king != b.white_king || a.black_king != b.black_king) return "king squares";
    if (a.fifty != b.fifty) return "fifty-move count";
    if (a.lock != b.lock || a.key != b.key) return "hash words";
    for (int c = 0; c < 2; ++c) {
        const CastleState &x = a.castle[c], &y = b.castle[c];
        if (x.kingside_right != y.kingside_right || x.queenside_right != y.queenside_right ||
            x.castled_side != y.castled_side)
            return "castling state";
    }
    if (a.ep != b.ep) return "en-passant square";
    return nullptr;
}

#define FUZZ_CHECK_SAME(a, b, how, when)                                         \
    do {                                                                         \
        const char* differs = snapshot_difference(a, b, how);                   \
        if (differs != nullptr) {                                                \
            std::fprintf(stderr, "fuzz check failed: %s differs %s (%s:%d)\n", differs, when, \
                         __FILE__, __LINE__);                                    \
            std::abort();                                                        \
        }                                                                        \
    } while (false)

// The position at index ply - 1 is whole: board and piece lists agree when
// recounted, one king each stands where the king squares say, and (unless
// with_hash is false) the hash words equal a computation from scratch.
FUZZ_UNTRACED inline void check_position(const char* when, bool with_hash = true) {
    if (!position_is_ok()) {
        std::fprintf(stderr, "fuzz check failed: board and piece list disagree %s\n", when);
        std::abort();
    }
    int kings[2] = {0, 0}, listed = 0;
    for (int s = FIRST_SQUARE; s <= LAST_SQUARE; ++s) {
        if (board[s] == W_KING) ++kings[WHITE];
        if (board[s] == B_KING) ++kings[BLACK];
    }
    for (int k = 1; k <= piece_count; ++k) listed += piece_squares[k] != 0;
    int on_board = 0;
    for (int s = FIRST_SQUARE; s <= LAST_SQUARE; ++s) on_board += board[s] <= LAST_PIECE_CODE;
    if (kings[WHITE] != 1 || kings[BLACK] != 1 || listed != on_board) {
        std::fprintf(stderr, "fuzz check failed: piece recount %s\n", when);
        std::abort();
    }
    if (!with_hash) return;
    const KeyPair h = compute_hash();
    if (h.lock != hash_lock || h.key != hash_key) {
        std::fprintf(stderr, "fuzz check failed: incremental hash words differ from compute_hash %s\n", when);
        std::abort();
    }
}

// The pseudo-legal moves of the position at the current ply; returns their number.
inline int generate_checked(Move* list) {
    int count = 0;
    captures_only = 0;
    generate_moves(list, &count);
    FUZZ_CHECK(count >= 0 && count <= MAX_MOVES, "move count within the list");
    return count;
}

// Makes list[i] as the search does, checks the position it reaches, tests its
// legality and unmakes it; the position must be `before` again. Returns 1
// when the move is legal.
inline int checked_try_move(Move* list, int i, const PositionSnapshot& before) {
    make_move(list, i);
    ++ply;
    check_position("after make_move");
    const int legal = legal_after_make(list, i);
    FUZZ_CHECK(legal == 0 || legal == 1, "legality answer");
    --ply;
    unmake_move(list, i);
    FUZZ_CHECK_SAME(before, take_snapshot(), IGNORE_MARKERS, "after make and unmake");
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
