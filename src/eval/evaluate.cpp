// Static evaluation: the gathering pass, the lazy exit, the per-piece terms in
// piece-list order, the closing terms and the adaptive lazy margin.
#include <cstddef>
#include <cstdlib>
#include <utility>

#include "eval/eval.h"
#include "eval/tables.h"
#include "eval/terms.h"

namespace {

// Copies the first N elements of an array, written out one by one: a
// compiler turns a copy loop or memcpy of this size into a library call in
// WebAssembly (a call out of the compiled code at every evaluation), while
// single copies it combines into a few wide ones everywhere.
template <std::size_t N, typename T, std::size_t D, std::size_t S>
void copy_leading(T (&dst)[D], const T (&src)[S]) {
    static_assert(N <= D && N <= S);
    [&]<std::size_t... I>(std::index_sequence<I...>) { ((dst[I] = src[I]), ...); }(std::make_index_sequence<N>{});
}

// The pawn terms of every pawn, added to w (score and blocked pairs). Needs
// the pawn working data.
void add_pawn_terms(EvalWork& w) {
    const int count = pos.piece_count;
    for (int slot = 1; slot <= count; ++slot) {
        const int s = pos.piece_squares[slot];
        const int code = pos.board[s];
        if (code == W_PAWN)
            pawn_terms<WHITE>(s, w);
        else if (code == B_PAWN)
            pawn_terms<BLACK>(s, w);
    }
}

// Copies a cache entry into the pawn working data.
void load_pawn_entry(const PawnEntry& e) {
    for (int f = FIRST_FILE; f <= LAST_FILE; ++f) {
        ev.white_pawns_on_file[f] = e.count[WHITE][f - 1];
        ev.black_pawns_on_file[f] = e.count[BLACK][f - 1];
        ev.white_pawn_min_rank[f] = e.min_rank[WHITE][f - 1];
        ev.black_pawn_min_rank[f] = e.min_rank[BLACK][f - 1];
        ev.white_pawn_max_rank[f] = e.max_rank[WHITE][f - 1];
        ev.black_pawn_max_rank[f] = e.max_rank[BLACK][f - 1];
    }
    // The sentinel files never hold a pawn.
    for (const int f : {FIRST_FILE - 1, LAST_FILE + 1}) {
        ev.white_pawns_on_file[f] = ev.black_pawns_on_file[f] = 0;
        ev.white_pawn_min_rank[f] = ev.black_pawn_min_rank[f] = NO_PAWN_RANK;
        ev.white_pawn_max_rank[f] = ev.black_pawn_max_rank[f] = 0;
    }
    for (int c = 0; c < 2; ++c) {
        ev.white_pawns_on_colour[c] = e.pawns_on_colour[WHITE][c];
        ev.black_pawns_on_colour[c] = e.pawns_on_colour[BLACK][c];
    }
    ev.pawn_file_min = e.file_min;
    ev.pawn_file_max = e.file_max;
}

// Stores the pawn working data and the pawn terms in a cache entry.
void save_pawn_entry(PawnEntry& e, std::uint32_t check, const EvalWork& pawns) {
    e.check = check;
    e.score = pawns.score;
    e.phase = static_cast<std::uint8_t>(ev.middlegame_phase + 1);
    e.blocked_pairs = static_cast<std::uint8_t>(pawns.blocked_pawn_pairs);
    for (int f = FIRST_FILE; f <= LAST_FILE; ++f) {
        e.count[WHITE][f - 1] = static_cast<std::uint8_t>(ev.white_pawns_on_file[f]);
        e.count[BLACK][f - 1] = static_cast<std::uint8_t>(ev.black_pawns_on_file[f]);
        e.min_rank[WHITE][f - 1] = static_cast<std::uint8_t>(ev.white_pawn_min_rank[f]);
        e.min_rank[BLACK][f - 1] = static_cast<std::uint8_t>(ev.black_pawn_min_rank[f]);
        e.max_rank[WHITE][f - 1] = static_cast<std::uint8_t>(ev.white_pawn_max_rank[f]);
        e.max_rank[BLACK][f - 1] = static_cast<std::uint8_t>(ev.black_pawn_max_rank[f]);
    }
    for (int c = 0; c < 2; ++c) {
        e.pawns_on_colour[WHITE][c] = static_cast<std::uint8_t>(ev.white_pawns_on_colour[c]);
        e.pawns_on_colour[BLACK][c] = static_cast<std::uint8_t>(ev.black_pawns_on_colour[c]);
    }
    e.file_min = static_cast<std::uint8_t>(ev.pawn_file_min);
    e.file_max = static_cast<std::uint8_t>(ev.pawn_file_max);
}

// Notes that the pawn working data now describe the pawns of pawn_key in
// this phase, with these terms.
void remember_pawn_data(const EvalWork& pawns) {
    ev.pawn_data_key = pos.pawn_key;
    ev.pawn_data_phase = ev.middlegame_phase + 1;
    ev.pawn_data_score = pawns.score;
    ev.pawn_data_blocked_pairs = pawns.blocked_pawn_pairs;
}

// The pawn structure of the current position: fills the pawn working data
// and returns the pawn terms (score and blocked pairs). They depend on the
// pawns and the phase alone, so they are kept from the last evaluation when
// its pawns were the same, come from the cache under pawn_key when it holds
// them, and go into it otherwise.
EvalWork pawn_structure() {
    EvalWork pawns{0, {0, 0}, 0};
    PawnEntry* e = nullptr;
    const auto check = static_cast<std::uint32_t>(pos.pawn_key >> 32);
    if (pawn_cache_enabled) {
        if (pos.pawn_key == ev.pawn_data_key && ev.middlegame_phase + 1 == ev.pawn_data_phase) {
            pawns.score = ev.pawn_data_score;
            pawns.blocked_pawn_pairs = ev.pawn_data_blocked_pairs;
            return pawns;
        }
        e = &pawn_cache.entries[pos.pawn_key & static_cast<std::uint64_t>(PAWN_CACHE_ENTRIES - 1)];
        if (e->check == check && e->phase == ev.middlegame_phase + 1) {
            load_pawn_entry(*e);
            pawns.score = e->score;
            pawns.blocked_pawn_pairs = e->blocked_pairs;
            remember_pawn_data(pawns);
            return pawns;
        }
    }
    gather_pawns();
    add_pawn_terms(pawns);
    if (e != nullptr) {
        save_pawn_entry(*e, check, pawns);
        remember_pawn_data(pawns);
    } else {
        ev.pawn_data_phase = 0;
    }
    return pawns;
}

}  // namespace

// Squares a bishop on s reaches along its four diagonals, stopping before the
// first piece or the border (empty and en-passant marker squares count).
// Reads board and occupied_by.
int bishop_mobility(int s) { return diagonal_squares(s); }

// Static score of the current position for the side to move. Fail-hard lazy
// exit: returns beta or alpha itself when material alone lies lazy_margin
// outside the window. Reads the position, castle_state, touch_count, the phase
// tables and root_side; rebuilds the working data (the pawn part only past
// the lazy exit, from the pawn cache when it can); may raise lazy_margin.
int evaluate(int alpha, int beta) {
    // Piece counts and material, from the census that make/unmake keep.
    copy_leading<LAST_PIECE_CODE + 1>(ev.count_by_code, pos.piece_census);
    int material = 0;
    for (const int kind : {PAWN, KNIGHT, ROOK, QUEEN, BISHOP})  // the king is worth 0
        material += pos.piece_census[piece_code(kind, WHITE)] * piece_value[piece_code(kind, WHITE)] +
                    pos.piece_census[piece_code(kind, BLACK)] * piece_value[piece_code(kind, BLACK)];
    // Material balance.
    material += material_imbalance();

    // Lazy exit, fail-hard.
    const int m = pos.side_to_move == WHITE ? material : -material;
    if (m - ev.lazy_margin >= beta) return beta;
    if (m + ev.lazy_margin <= alpha) return alpha;

    // Positional sum, starting with the pawn structure, then castling and
    // development while a side could still castle at the root.
    EvalWork w = pawn_structure();
    w.score += material;
    const CastleState& white_root = pos.castle_state[WHITE][0];
    const CastleState& black_root = pos.castle_state[BLACK][0];
    if (white_root.kingside_right || white_root.queenside_right) w.score += white_castling_terms();
    if (black_root.kingside_right || black_root.queenside_right) w.score += black_castling_terms();

    // Piece pass in slot order (the far-wing queen's floor on the tally makes
    // the order matter); the pawns' terms are in the sum already. Only a
    // colour's own pieces touch its tally, so each colour's pieces are
    // taken in turn.
    colour_piece_terms<WHITE>(w);
    colour_piece_terms<BLACK>(w);

    closing_terms(w, [](int, int, int) {});

    // Widen the lazy margin to the largest positional part seen.
    const int positional = std::abs(w.score - material);
    if (positional > ev.lazy_margin) ev.lazy_margin = positional;

    // Side to move's view.
    return pos.side_to_move == WHITE ? w.score : -w.score;
}
