// Engine state that the unit tests and the fuzz targets both work with, free
// of any test framework: a snapshot of everything a position consists of,
// compared part by part, and a protocol game started the way the protocol
// loop starts one.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "front/front.h"
#include "hash/hash.h"
#include "position/position.h"
#include "search/search.h"

// Under a coverage-guided fuzzer the checks' own loops are left out of the
// coverage feedback: they are not the code under test, and tracing their
// comparisons would cost most of the time of a run.
#if defined(__clang__)
#define UNTRACED_CHECK __attribute__((no_sanitize("coverage")))
#else
#define UNTRACED_CHECK
#endif

// What a position consists of, as make/unmake and the game move keep it. The
// castling and en-passant state are those of index ply - 1 (the position's own).
struct PositionSnapshot {
    std::array<int, BOARD_SIZE> board, index, touch;
    std::array<int, MAX_PIECES + 1> slots;
    std::array<int, CODE_COUNT> census;
    int slot_count, side, white_king, black_king, fifty;
    std::uint32_t lock, key;
    std::uint64_t pawns;
    std::uint64_t occupied[2];
    std::uint64_t line_movers[2][2];
    CastleState castle[2];
    int ep;
};

UNTRACED_CHECK inline PositionSnapshot take_snapshot() {
    PositionSnapshot s{};
    for (int i = 0; i < BOARD_SIZE; ++i) {
        s.board[i] = pos.board[i];
        s.index[i] = pos.piece_index[i];
        s.touch[i] = pos.touch_count[i];
    }
    for (int k = 1; k <= MAX_PIECES; ++k) s.slots[k] = pos.piece_squares[k];  // slot 0 is scratch
    for (int c = 0; c < CODE_COUNT; ++c) s.census[c] = pos.piece_census[c];
    s.slot_count = pos.piece_count;
    s.side = pos.side_to_move;
    s.white_king = pos.white_king_square;
    s.black_king = pos.black_king_square;
    s.fifty = pos.fifty_count;
    s.lock = pos.hash_lock;
    s.key = pos.hash_key;
    s.pawns = pos.pawn_key;
    s.occupied[BLACK] = pos.occupied_by[BLACK];
    s.occupied[WHITE] = pos.occupied_by[WHITE];
    for (int c = 0; c < 2; ++c)
        for (int lines = 0; lines < 2; ++lines) s.line_movers[c][lines] = pos.line_movers[c][lines];
    s.castle[WHITE] = pos.castle_state[WHITE][pos.ply - 1];
    s.castle[BLACK] = pos.castle_state[BLACK][pos.ply - 1];
    s.ep = pos.ep_square[pos.ply - 1];
    return s;
}

// How strictly a later snapshot b must agree with an earlier one a.
enum SnapshotCompare : unsigned {
    COMPARE_ALL = 0,
    // A make clears the previous move's en-passant marker and its unmake does
    // not put it back (generation also works from the en-passant square): a
    // marker of a may be gone from b. No marker may appear or change.
    MARKERS_MAY_CLEAR = 1,
    // The game move renumbers the piece slots: the piece list and the square
    // to slot index are not compared.
    IGNORE_SLOTS = 2,
};

// The parts in which b differs from a, each preceded by a blank ("
// board[34] hash words"); empty when they agree.
UNTRACED_CHECK inline std::string snapshot_differences(const PositionSnapshot& a, const PositionSnapshot& b,
                                                       unsigned how) {
    std::string d;
    auto add = [&d](const char* what, int i = -1) {
        d += ' ';
        d += what;
        if (i >= 0) d += '[' + std::to_string(i) + ']';
    };
    for (int i = 0; i < BOARD_SIZE; ++i) {
        const bool marker = a.board[i] == WHITE_EP_MARKER || a.board[i] == BLACK_EP_MARKER;
        const bool cleared = (how & MARKERS_MAY_CLEAR) && marker && b.board[i] == EMPTY;
        if (a.board[i] != b.board[i] && !cleared) add("board", i);
        if (!(how & IGNORE_SLOTS) && a.index[i] != b.index[i]) add("piece_index", i);
        if (a.touch[i] != b.touch[i]) add("touch_count", i);
    }
    if (!(how & IGNORE_SLOTS)) {
        for (int k = 1; k <= MAX_PIECES; ++k)
            if (a.slots[k] != b.slots[k]) add("piece_squares", k);
        if (a.slot_count != b.slot_count) add("piece_count");
    }
    if (a.census != b.census) add("piece_census");
    if (a.side != b.side) add("side_to_move");
    if (a.white_king != b.white_king || a.black_king != b.black_king) add("king squares");
    if (a.fifty != b.fifty) add("fifty_count");
    if (a.lock != b.lock || a.key != b.key) add("hash words");
    if (a.pawns != b.pawns) add("pawn_key");
    if (a.occupied[BLACK] != b.occupied[BLACK] || a.occupied[WHITE] != b.occupied[WHITE]) add("occupied_by");
    for (int c = 0; c < 2; ++c)
        for (int lines = 0; lines < 2; ++lines)
            if (a.line_movers[c][lines] != b.line_movers[c][lines]) add("line_movers", 2 * c + lines);
    for (int c = 0; c < 2; ++c) {
        const CastleState &x = a.castle[c], &y = b.castle[c];
        if (x.kingside_right != y.kingside_right || x.queenside_right != y.queenside_right ||
            x.castled_side != y.castled_side)
            add("castling state", c);
    }
    if (a.ep != b.ep) add("en-passant square");
    return d;
}

// A protocol game as the protocol loop starts one: protocol 1 with nothing
// set by "protover", no book, the engine playing Black, out of force mode, no
// analysis and no fixed depth or time. The tables must be set up.
inline void start_protocol_game() {
    xboard_connect_search();
    book_loaded = 0;
    new_game();
    engine_side = BLACK;
    force_mode = 0;
    protocol_version = 1;
    analysing = 0;
    depth_limit = 0;
    seconds_per_move = 0.0;
}
