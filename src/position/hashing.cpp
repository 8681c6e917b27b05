// Zobrist hashing: the key generator, the key tables, the full and the
// incremental computation of the two hash words.
#include "position/position.h"

namespace {

// Fixed seed of the key generator, so the keys are the same on every run.
// Odd words matter: with only even seeds every generated word would be even.
constexpr std::uint32_t random_seed[RANDOM_WORDS] = {
    0xa1b965f4u, 0x8009454fu, 0x724c81ecu, 0x51a8749bu, 0x747ea2eau,
    0x1f4532e1u, 0xc916ab3cu, 0x41c98ac3u, 0x368cb0a6u, 0x3cb13d09u,
    0x055bdef6u, 0xe0bbdb7bu, 0x983aa92fu, 0x00cc4d19u, 0x971d80abu,
    0x75521255u, 0x2b7f7f86u, 0x83914f64u, 0x5a4485acu, 0x100b9ed7u,
    0x1825f10du, 0x0dca2f6au, 0x7bd2634cu, 0xf5407269u, 0xdb4c4f7bu,
    0x92233300u, 0x7de1d510u, 0xb45c6316u, 0x0f4d3872u, 0x72f3454fu,
    0xa8e40225u, 0x4963bab0u, 0x111ac529u, 0x599dc6f7u, 0x93d108c3u,
    0x81daa383u, 0xb43343a1u, 0xcbe531dfu, 0x24851729u, 0xa792922au,
    0x918175ceu, 0x302278a8u, 0x7019e937u, 0x52ebf438u, 0x0a691e37u,
    0x763e79adu, 0x743aae49u, 0xb1a1f2e1u, 0x4f4f52dau, 0xa71a5eb1u,
    0xb6513356u, 0xd4367d77u, 0x23ce3c71u, 0x0043c714u, 0x844f1705u,
};
static_assert((random_seed[1] & 1) != 0, "the seed needs odd words");

// XORs one key pair into the hash words.
inline void toggle(const KeyPair& p) {
    pos.hash_lock ^= p.lock;
    pos.hash_key ^= p.key;
}

}  // namespace

// Next word of the additive lagged generator (lags 24 and 55). The first call
// after random_start is set copies the seed in. Reads/writes random_state,
// random_j, random_k, random_start.
std::uint32_t key_random() {
    if (random_start) {
        for (int i = 0; i < RANDOM_WORDS; ++i) random_state[i] = random_seed[i];
        random_j = 23;
        random_k = 54;
        random_start = 0;
    }
    const std::uint32_t word = random_state[random_k] += random_state[random_j];  // mod 2^32
    if (--random_j < 0) random_j = RANDOM_WORDS - 1;
    if (--random_k < 0) random_k = RANDOM_WORDS - 1;
    return word;  // the word just computed
}

void init_hash_keys() {
    random_start = 1;
    // Every (code, square) pair, square-major.
    for (int s = 0; s < BOARD_SIZE; ++s)
        for (int c = 0; c < CODE_COUNT; ++c) {
            piece_keys[c][s].lock = key_random();
            piece_keys[c][s].key = key_random();
        }
    // A marker hashes like an empty square; en passant enters via ep_keys.
    for (int s = RANK3_FIRST; s <= RANK3_LAST; ++s) piece_keys[WHITE_EP_MARKER][s] = piece_keys[EMPTY][s];
    for (int s = RANK6_FIRST; s <= RANK6_LAST; ++s) piece_keys[BLACK_EP_MARKER][s] = piece_keys[EMPTY][s];
    // Side keys: key word before lock word.
    side_keys[WHITE].key = key_random();
    side_keys[WHITE].lock = key_random();
    side_keys[BLACK].key = key_random();
    side_keys[BLACK].lock = key_random();
    // Castling keys in index order.
    for (int c = 0; c < 2; ++c)
        for (int r = 0; r < 2; ++r)
            for (int v = 0; v < 2; ++v) {
                castle_keys[c][r][v].lock = key_random();
                castle_keys[c][r][v].key = key_random();
            }
    // En-passant keys, index 0 meaning none.
    for (int s = 0; s < BOARD_SIZE; ++s) {
        ep_keys[s].lock = key_random();
        ep_keys[s].key = key_random();
    }
}

KeyPair compute_hash() {
    KeyPair h{0, 0};
    auto add = [&h](const KeyPair& p) {
        h.lock ^= p.lock;
        h.key ^= p.key;
    };
    for (int s = FIRST_SQUARE; s <= LAST_SQUARE; ++s)
        if (pos.board[s] != OFF_BOARD) add(piece_keys[pos.board[s]][s]);
    add(side_keys[pos.side_to_move]);
    const CastleState& w = pos.castle_state[WHITE][pos.ply - 1];
    const CastleState& b = pos.castle_state[BLACK][pos.ply - 1];
    add(castle_keys[WHITE][0][w.kingside_right]);
    add(castle_keys[WHITE][1][w.queenside_right]);
    add(castle_keys[BLACK][0][b.kingside_right]);
    add(castle_keys[BLACK][1][b.queenside_right]);
    add(ep_keys[pos.ep_square[pos.ply - 1]]);
    return h;
}

std::uint64_t compute_pawn_key() {
    std::uint64_t k = 0;
    for (int s = FIRST_SQUARE; s <= LAST_SQUARE; ++s)
        if (pos.board[s] == W_PAWN || pos.board[s] == B_PAWN) k ^= pawn_square_key(pos.board[s], s);
    return k;
}

namespace {

// The toggles every move makes, read from the board before it: the mover
// leaves `from`, whatever stood on `to` goes, the arriving piece comes,
// `from` is empty, the side to move changes, and the en-passant square goes
// from the previous ply's to new_ep.
inline KeyPair plain_move_keys(const Move& m, int new_ep) {
    const int f = m.from, t = m.to;
    const int mover = pos.board[f];
    const KeyPair& a = piece_keys[mover][f];
    const KeyPair& b = piece_keys[pos.board[t]][t];
    const KeyPair& c = piece_keys[m.promotion != 0 ? m.promotion : mover][t];
    const KeyPair& d = piece_keys[EMPTY][f];
    const KeyPair& e = ep_keys[pos.ep_square[pos.ply - 1]];
    const KeyPair& g = ep_keys[new_ep];
    return KeyPair{a.lock ^ b.lock ^ c.lock ^ d.lock ^ side_keys[BLACK].lock ^ side_keys[WHITE].lock ^ e.lock ^ g.lock,
                   a.key ^ b.key ^ c.key ^ d.key ^ side_keys[BLACK].key ^ side_keys[WHITE].key ^ e.key ^ g.key};
}

}  // namespace

void hash_move(const Move& m) {
    const int f = m.from, t = m.to;
    const int mover = pos.board[f];
    const int p = pos.ply;
    const KeyPair sum = plain_move_keys(m, pos.ep_square[p]);
    std::uint32_t lock = sum.lock, key = sum.key;
    auto add = [&lock, &key](const KeyPair& k) {
        lock ^= k.lock;
        key ^= k.key;
    };
    // The pawn taken en passant, or the castling rook.
    if (m.en_passant != 0) {
        if (mover == W_PAWN) {
            add(piece_keys[B_PAWN][t - UP]);
            add(piece_keys[EMPTY][t - UP]);
        } else {
            add(piece_keys[W_PAWN][t + UP]);
            add(piece_keys[EMPTY][t + UP]);
        }
    } else if (m.castling != CASTLE_NONE) {
        const CastlingRook& r = castling_rook[m.castling];
        add(piece_keys[r.code][r.from]);
        add(piece_keys[EMPTY][r.from]);
        add(piece_keys[EMPTY][r.to]);
        add(piece_keys[r.code][r.to]);
    }
    // Castling rights of each colour whose rights this move changed.
    for (int c = 0; c < 2; ++c) {
        const CastleState& now = pos.castle_state[c][p];
        if (!now.rights_changed) continue;
        const CastleState& before = pos.castle_state[c][p - 1];
        add(castle_keys[c][0][before.kingside_right]);
        add(castle_keys[c][1][before.queenside_right]);
        add(castle_keys[c][0][now.kingside_right]);
        add(castle_keys[c][1][now.queenside_right]);
    }
    pos.hash_lock ^= lock;
    pos.hash_key ^= key;
}

// Hash update for a null move: side to move and en-passant square only.
// Precondition: ep_square[ply] is 0.
void hash_null_move() {
    toggle(side_keys[BLACK]);
    toggle(side_keys[WHITE]);
    toggle(ep_keys[pos.ep_square[pos.ply - 1]]);
    toggle(ep_keys[pos.ep_square[pos.ply]]);
}

std::uint32_t key_after(const Move& m) {
    return pos.hash_key ^ plain_move_keys(m, passed_square(pos.board[m.from], m.from, m.to)).key;
}
