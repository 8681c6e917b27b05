// The evaluation's term routines: what each pawn, piece and closing term adds
// to the running score. Shared by evaluate and the evaluation by term. They
// are internal to each file that includes them (an unnamed namespace), so
// that evaluate's file keeps them to itself and inlines them as it would
// with one caller.
#pragma once

#include <bit>
#include <cstdlib>
#include <cstring>

#include "eval/eval.h"
#include "eval/tables.h"

namespace {


// What every piece term may touch besides the board: the White-positive running
// score, the two king-attack tallies (attack[C]: C's pieces near the enemy king)
// and the count of White pawns with a Black pawn directly in front.
struct EvalWork {
    int score;
    int attack[2];
    int blocked_pawn_pairs;
};

// Colour-relative view used by the piece terms: C's arrays, its direction of
// advance and its rank comparisons. Black mirrors White exactly here.
template <int C>
struct Side {
    static constexpr int THEM = 1 - C;
    static constexpr int SIGN = C == WHITE ? 1 : -1;   // White-positive score
    static constexpr int UP = C == WHITE ? 12 : -12;   // one rank forward
    static constexpr int PAWN_CODE = piece_code(PAWN, C);
    static constexpr int ENEMY_PAWN = piece_code(PAWN, 1 - C);

    // Rank a stands behind / ahead of rank b as C advances.
    static constexpr bool behind(int a, int b) { return C == WHITE ? a < b : a > b; }
    static constexpr bool ahead(int a, int b) { return C == WHITE ? a > b : a < b; }
    // Rank counted from C's own back rank (1) towards the enemy's (8).
    static constexpr int relative_rank(int r) { return C == WHITE ? r : 9 - r; }

    static int* pawns_on_file(int colour) { return colour == WHITE ? ev.white_pawns_on_file : ev.black_pawns_on_file; }
    // Rank of the colour's rearmost / foremost pawn on each file, seen from that
    // colour's side (a pawnless file: rearmost beyond rank 8, foremost 0 in
    // relative terms).
    static int* rear_rank(int colour) { return colour == WHITE ? ev.white_pawn_min_rank : ev.black_pawn_max_rank; }
    static int* front_rank(int colour) { return colour == WHITE ? ev.white_pawn_max_rank : ev.black_pawn_min_rank; }
    static int enemy_king() { return C == WHITE ? pos.black_king_square : pos.white_king_square; }
};

// Chebyshev distance of two squares, by file and rank (0 to 9 for any two
// mailbox squares), for every pair: the tropism terms ask for it for nearly
// every piece of every evaluation, and one load from the row of the enemy
// king's square costs less than working it out.
using DistanceTable = std::array<std::array<std::uint8_t, BOARD_SIZE>, BOARD_SIZE>;
constexpr DistanceTable make_distance_table() {
    DistanceTable t{};
    for (int a = 0; a < BOARD_SIZE; ++a)
        for (int b = 0; b < BOARD_SIZE; ++b) {
            const int df = file_of[a] > file_of[b] ? file_of[a] - file_of[b] : file_of[b] - file_of[a];
            const int dr = rank_of[a] > rank_of[b] ? rank_of[a] - rank_of[b] : rank_of[b] - rank_of[a];
            t[a][b] = static_cast<std::uint8_t>(df > dr ? df : dr);
        }
    return t;
}
inline constexpr DistanceTable distance_table = make_distance_table();
static_assert(distance_table[A1][H8] == 7 && distance_table[E1][E8] == 7 && distance_table[B1][square_named("c3")] == 2 &&
              distance_table[square_named("d4")][square_named("d4")] == 0);

// Chebyshev distance of two playing squares.
inline int square_distance(int a, int b) { return distance_table[a][b]; }
// Distance between the files of two squares.
inline int file_distance(int a, int b) { return std::abs(file_of[a] - file_of[b]); }

// The playing files between the sentinel slots of the per-file arrays.
constexpr int FIRST_FILE = 1;
constexpr int LAST_FILE = FILE_SLOTS - 2;

// 1 where a rook of the colour counts as hemmed in by the code beside it: one of
// its own pieces (not an en-passant marker) or the board edge.
constexpr std::array<std::array<int, CODE_COUNT>, 2> make_hems_in() {
    std::array<std::array<int, CODE_COUNT>, 2> t{};
    for (int kind = PAWN; kind <= BISHOP; ++kind)
        for (int colour = BLACK; colour <= WHITE; ++colour) t[colour][piece_code(kind, colour)] = 1;
    t[WHITE][OFF_BOARD] = t[BLACK][OFF_BOARD] = 1;
    return t;
}
constexpr auto hems_in = make_hems_in();

// Pawn of colour C on s. Reads the pawn file arrays and board; the
// blocked-pair count is kept for White pawns only (see below).
template <int C>
inline void pawn_terms(int s, EvalWork& w) {
    using S = Side<C>;
    const int f = file_of[s], r = rank_of[s];
    const int* own_count = S::pawns_on_file(C);
    const int* enemy_rear = S::rear_rank(S::THEM);

    w.score += S::SIGN * ev.active_pawn_table[C][s];
    // Deliberately not mirrored: each blocked pair is one White pawn with a
    // Black pawn right in front, so counting it from the White side alone
    // counts every pair once.
    if constexpr (C == WHITE)
        if (pos.board[s + 12] == B_PAWN) ++w.blocked_pawn_pairs;
    if (pos.board[s + 1] == S::PAWN_CODE || pos.board[s - 1] == S::PAWN_CODE) w.score += S::SIGN * 2;

    const bool isolated = own_count[f - 1] == 0 && own_count[f + 1] == 0;
    if (isolated) {
        w.score -= S::SIGN * 10;
        if (S::behind(enemy_rear[f], r)) w.score -= S::SIGN * 5;  // half-open: nothing in front
    }
    const int n = own_count[f];
    if (n > 1) w.score -= S::SIGN * doubled_pawn_penalty[n];

    if (S::behind(enemy_rear[f], r) && !S::ahead(enemy_rear[f - 1], r) && !S::ahead(enemy_rear[f + 1], r)) {
        const int b = passed_pawn_bonus[S::relative_rank(r)];
        w.score += S::SIGN * b;
        if (S::behind(S::rear_rank(C)[f], r)) w.score -= S::SIGN * (b / 2);  // a friend behind on the file
        if (!isolated) w.score += S::SIGN * (b / 4);
    }
}

// Squares reached from s along one diagonal before the first piece or the
// border (empty and marker squares count), from the occupancy.
template <int STEP>
inline int diagonal_reach(int b, std::uint64_t occupied) {
    const std::uint64_t hits = ray_squares<STEP>.v[b] & occupied;
    if (hits == 0) return ray_squares<STEP>.length[b];
    // Along a diagonal the squares passed are the ranks between.
    if constexpr (STEP > 0)
        return (std::countr_zero(hits) >> 3) - (b >> 3) - 1;
    else
        return (b >> 3) - ((63 - std::countl_zero(hits)) >> 3) - 1;
}

// bishop_mobility, inlined into the bishop terms.
inline int diagonal_squares(int s) {
    const int b = bit_of[s];
    const std::uint64_t occupied = pos.occupied_by[BLACK] | pos.occupied_by[WHITE];
    return diagonal_reach<13>(b, occupied) + diagonal_reach<-13>(b, occupied) + diagonal_reach<11>(b, occupied) +
           diagonal_reach<-11>(b, occupied);
}

// Whether a bishop of `code` stands on a square of colour `colour` (1 dark,
// 0 light). Asked only for knights on outposts, so the piece list is scanned
// then rather than at every evaluation.
inline bool bishop_on_colour(int code, int colour) {
    if (ev.count_by_code[code] == 0) return false;
    for (int slot = 1; slot <= pos.piece_count; ++slot) {
        const int s = pos.piece_squares[slot];
        if (pos.board[s] == code && square_colour[s] == colour) return true;
    }
    return false;
}

// Knight of colour C on s: table, outpost, tropism.
template <int C>
inline void knight_terms(int s, EvalWork& w) {
    using S = Side<C>;
    const int f = file_of[s], r = rank_of[s];
    w.score += S::SIGN * knight_square_table[s];

    const int o = knight_outpost_table[C][s];
    if (o != 0) {
        const int* enemy_rear = S::rear_rank(S::THEM);
        if (!S::ahead(enemy_rear[f - 1], r) && !S::ahead(enemy_rear[f + 1], r)) {
            w.score += S::SIGN * o;
            const int k = (pos.board[s - S::UP + 1] == S::PAWN_CODE) + (pos.board[s - S::UP - 1] == S::PAWN_CODE);
            const bool unchallenged = ev.count_by_code[piece_code(KNIGHT, S::THEM)] == 0 &&
                                      !bishop_on_colour(piece_code(BISHOP, S::THEM), square_colour[s]);
            if (unchallenged || k == 2) w.score += S::SIGN * o;
            else if (k == 1) w.score += S::SIGN * (o / 2);
        }
    }
    w.attack[C] += knight_tropism[square_distance(s, S::enemy_king())];
}

// Bishop of colour C on s: table and mobility, bad bishop, tropism, and the
// bishop shut in on a7/h7 (a2/h2 for Black) by a pawn it cannot safely take.
template <int C>
inline void bishop_terms(int s, EvalWork& w) {
    using S = Side<C>;
    w.score += S::SIGN * (bishop_square_table[C][s] + 2 * diagonal_squares(s));
    if (ev.count_by_code[piece_code(BISHOP, C)] == 1) {
        const int* own_pawns_on = C == WHITE ? ev.white_pawns_on_colour : ev.black_pawns_on_colour;
        w.score -= S::SIGN * 4 * own_pawns_on[square_colour[s]];
    }
    w.attack[C] += bishop_tropism[square_distance(s, S::enemy_king())];

    constexpr int corner_a = C == WHITE ? square_named("a7") : square_named("a2");
    constexpr int corner_h = C == WHITE ? square_named("h7") : square_named("h2");
    constexpr int pawn_b = C == WHITE ? square_named("b6") : square_named("b3");
    constexpr int pawn_g = C == WHITE ? square_named("g6") : square_named("g3");
    if (s == corner_a) {
        if (pos.board[pawn_b] == S::ENEMY_PAWN && static_exchange(corner_a, pawn_b, C) < 0) w.score -= S::SIGN * 175;
    } else if (s == corner_h) {
        if (pos.board[pawn_g] == S::ENEMY_PAWN && static_exchange(corner_h, pawn_g, C) < 0) w.score -= S::SIGN * 175;
    }
}

// Rook of colour C on s: table, hemmed in, seventh rank, files, tropism.
template <int C>
inline void rook_terms(int s, EvalWork& w) {
    using S = Side<C>;
    const int f = file_of[s], r = rank_of[s];
    const int enemy_king = S::enemy_king();
    w.score += S::SIGN * rook_square_table[s];
    if (hems_in[C][pos.board[s - 1]] && hems_in[C][pos.board[s + 1]]) w.score -= S::SIGN * 20;
    if (S::relative_rank(r) == 7 && S::relative_rank(rank_of[enemy_king]) == 8) w.score += S::SIGN * 30;

    int d = 7;
    if (S::pawns_on_file(C)[f] == 0) {
        w.score += S::SIGN * 5;
        d = file_distance(s, enemy_king);
        if (S::pawns_on_file(S::THEM)[f] == 0) w.score += S::SIGN * 19;
    } else if (S::behind(S::front_rank(C)[f], r)) {
        d = file_distance(s, enemy_king);
    }
    const int near = rook_tropism[square_distance(s, enemy_king)];
    const int along = rook_file_tropism[d];
    w.attack[C] += near > along ? near : along;
}

// Queen of colour C on s: table, tropism, and the queen on the far wing from
// the enemy king while C still has most of its pawns.
template <int C>
inline void queen_terms(int s, EvalWork& w) {
    using S = Side<C>;
    const int f = file_of[s], r = rank_of[s];
    const int enemy_king = S::enemy_king();
    w.score += S::SIGN * queen_square_table[C][s];

    const int d = S::behind(S::front_rank(C)[f], r) ? file_distance(s, enemy_king) : 7;
    const int along = queen_file_tropism[d];
    const int near = queen_tropism[square_distance(s, enemy_king)];
    w.attack[C] += along > near ? along : near;

    const int king_file = file_of[enemy_king];
    if (ev.count_by_code[S::PAWN_CODE] > 4 && ((f <= 2 && king_file >= 6) || (f >= 7 && king_file <= 3))) {
        w.attack[C] -= 8;
        if (w.attack[C] < KING_ATTACK_MIN) w.attack[C] = KING_ATTACK_MIN;
    }
}

// Endgame king table by where the pawns stand, or none without pawns.
inline const ColourBoardTable* endgame_king_table() {
    if (ev.pawn_file_min <= 4 && ev.pawn_file_max > 4) return &king_endgame_table_both;
    if (ev.pawn_file_min > 4 && ev.pawn_file_max > 4) return &king_endgame_table_kingside;
    if (ev.pawn_file_min <= 4 && ev.pawn_file_max <= 4) return &king_endgame_table_queenside;
    return nullptr;
}

// King of colour C on s. Middlegame: table, back rank, castled shelter and
// shelterless files; endgame: the endgame table chosen by the pawn files.
// Reads touch_count, castle_state at ply - 1 and middlegame_phase.
template <int C>
inline void king_terms(int s, EvalWork& w) {
    using S = Side<C>;
    if (!ev.middlegame_phase) {
        if (const ColourBoardTable* t = endgame_king_table()) w.score += S::SIGN * (*t)[C][s];
        return;
    }
    const int f = file_of[s];
    w.score += S::SIGN * ev.active_king_table[C][s];

    const int front_left = s + S::UP - 1, front = s + S::UP, front_right = s + S::UP + 1;
    if (S::relative_rank(rank_of[s]) == 1 && pos.touch_count[front_left] == 0 && pos.touch_count[front] == 0 &&
        pos.touch_count[front_right] == 0)
        w.score -= S::SIGN * 12;

    if (pos.castle_state[C][pos.ply - 1].castled_side != NOT_CASTLED) {
        w.score += S::SIGN * 30;
        // A moved-from shelter square costs; more when no own pawn stands one rank further on.
        const int squares[3] = {front_left, front, front_right};
        const int moved[3] = {3, 4, 3};
        const int unguarded[3] = {6, 8, 6};
        for (int i = 0; i < 3; ++i) {
            if (pos.touch_count[squares[i]] == 0) continue;
            w.score -= S::SIGN * moved[i];
            if (pos.board[squares[i] + S::UP] != S::PAWN_CODE) w.score -= S::SIGN * unguarded[i];
        }
    }

    const int* own_rear = S::rear_rank(C);
    const int shelterless = (S::relative_rank(own_rear[f - 1]) > 4) + (S::relative_rank(own_rear[f]) > 4) +
                            (S::relative_rank(own_rear[f + 1]) > 4);
    w.score -= S::SIGN * shelter_file_penalty[shelterless];
}

// Pawn storm and half-open files against the king of colour C when the kings
// stand on opposite wings; from C's side, so the score changes by -SIGN.
template <int C>
inline void opposite_wing_terms(EvalWork& w) {
    using S = Side<C>;
    const int king = C == WHITE ? pos.white_king_square : pos.black_king_square;
    const int f = file_of[king];
    if (S::relative_rank(rank_of[king]) == 1) {
        for (int g = f - 1; g <= f + 1; ++g) {
            if (g < 1 || g > 8) continue;
            // The enemy pawn of this file has left home (its square was touched).
            if (pos.touch_count[make_square(g - 1, S::relative_rank(7) - 1)] == 0) continue;
            if (pos.board[make_square(g - 1, S::relative_rank(4) - 1)] == S::ENEMY_PAWN) w.score -= S::SIGN * 8;
            if (pos.board[make_square(g - 1, S::relative_rank(3) - 1)] == S::ENEMY_PAWN) w.score -= S::SIGN * 11;
        }
    } else {
        w.score -= S::SIGN * 8;
    }
}

// Files around the king of colour C without enemy pawns (the sentinel files
// beyond the board count as such); from C's side.
template <int C>
inline void half_open_terms(EvalWork& w) {
    using S = Side<C>;
    const int king = C == WHITE ? pos.white_king_square : pos.black_king_square;
    const int f = file_of[king];
    const int* enemy_count = S::pawns_on_file(S::THEM);
    if (enemy_count[f - 1] == 0) w.score -= S::SIGN * 4;
    if (enemy_count[f] == 0) w.score -= S::SIGN * 5;
    if (enemy_count[f + 1] == 0) w.score -= S::SIGN * 4;
}

// The terms of the piece of code on s, pawns aside (their terms belong to
// the pawn structure); a captured piece's slot adds nothing.
inline void piece_terms(int code, int s, EvalWork& w) {
    switch (code) {
        case W_KNIGHT: knight_terms<WHITE>(s, w); break;
        case B_KNIGHT: knight_terms<BLACK>(s, w); break;
        case W_BISHOP: bishop_terms<WHITE>(s, w); break;
        case B_BISHOP: bishop_terms<BLACK>(s, w); break;
        case W_ROOK: rook_terms<WHITE>(s, w); break;
        case B_ROOK: rook_terms<BLACK>(s, w); break;
        case W_QUEEN: queen_terms<WHITE>(s, w); break;
        case B_QUEEN: queen_terms<BLACK>(s, w); break;
        case W_KING: king_terms<WHITE>(s, w); break;
        case B_KING: king_terms<BLACK>(s, w); break;
        default: break;
    }
}

// The terms of colour C's pieces other than pawns, in slot order.
template <int C>
inline void colour_piece_terms(EvalWork& w) {
    for (std::uint64_t slots = pos.non_pawn_slots[C]; slots != 0; slots &= slots - 1) {
        const int s = pos.piece_squares[std::countr_zero(slots)];
        switch (pos.board[s] >> 2) {
            case KNIGHT: knight_terms<C>(s, w); break;
            case BISHOP: bishop_terms<C>(s, w); break;
            case ROOK: rook_terms<C>(s, w); break;
            case QUEEN: queen_terms<C>(s, w); break;
            default: king_terms<C>(s, w); break;
        }
    }
}

// Fills the pawn working data (per-file counts and extreme ranks, pawns per
// square colour, the outermost pawn files) from the pawns of the piece list.
inline void gather_pawns() {
    std::memset(ev.white_pawns_on_file, 0, sizeof ev.white_pawns_on_file);
    std::memset(ev.black_pawns_on_file, 0, sizeof ev.black_pawns_on_file);
    std::memset(ev.white_pawn_max_rank, 0, sizeof ev.white_pawn_max_rank);
    std::memset(ev.black_pawn_max_rank, 0, sizeof ev.black_pawn_max_rank);
    for (int i = 0; i < FILE_SLOTS; ++i) ev.white_pawn_min_rank[i] = ev.black_pawn_min_rank[i] = NO_PAWN_RANK;
    ev.white_pawns_on_colour[0] = ev.white_pawns_on_colour[1] = ev.black_pawns_on_colour[0] = ev.black_pawns_on_colour[1] = 0;
    const int count = pos.piece_count;
    for (int slot = 1; slot <= count; ++slot) {
        const int s = pos.piece_squares[slot];
        const int code = pos.board[s];
        if (code > W_PAWN) continue;
        const int f = file_of[s], r = rank_of[s];
        if (code == W_PAWN) {
            ++ev.white_pawns_on_file[f];
            if (r < ev.white_pawn_min_rank[f]) ev.white_pawn_min_rank[f] = r;
            if (r > ev.white_pawn_max_rank[f]) ev.white_pawn_max_rank[f] = r;
            ++ev.white_pawns_on_colour[square_colour[s]];
        } else {
            ++ev.black_pawns_on_file[f];
            if (r < ev.black_pawn_min_rank[f]) ev.black_pawn_min_rank[f] = r;
            if (r > ev.black_pawn_max_rank[f]) ev.black_pawn_max_rank[f] = r;
            ++ev.black_pawns_on_colour[square_colour[s]];
        }
    }
    // The outermost files holding a pawn of either colour (8 and 0 without
    // pawns), read off the file counts once rather than tracked pawn by pawn.
    ev.pawn_file_min = LAST_FILE;
    ev.pawn_file_max = 0;
    for (int f = FIRST_FILE; f <= LAST_FILE; ++f) {
        if (ev.white_pawns_on_file[f] + ev.black_pawns_on_file[f] == 0) continue;
        if (f < ev.pawn_file_min) ev.pawn_file_min = f;
        ev.pawn_file_max = f;
    }
}

// The closing terms, after the piece pass: blocked pawns (weighing on the
// side the search runs for only), the king attacks, the bishop pairs and,
// with the kings on opposite wings in the middlegame, each king's wing. Each
// part goes into w.score and to book(term, colour, white_positive), which
// the evaluation by term fills and evaluate leaves empty.
template <typename Book>
inline void closing_terms(EvalWork& w, Book&& book) {
    auto add = [&w, &book](int term, int colour, int white_positive) {
        w.score += white_positive;
        book(term, colour, white_positive);
    };
    if (ev.root_side == WHITE && ev.count_by_code[W_PAWN] > 5)
        add(TERM_BLOCKED_PAWNS, WHITE, -blocked_pawns_penalty[w.blocked_pawn_pairs]);
    if (ev.root_side == BLACK && ev.count_by_code[B_PAWN] > 5)
        add(TERM_BLOCKED_PAWNS, BLACK, blocked_pawns_penalty[w.blocked_pawn_pairs]);
    add(TERM_KING_ATTACK, WHITE, king_attack_table[w.attack[WHITE] - KING_ATTACK_MIN]);
    add(TERM_KING_ATTACK, BLACK, -king_attack_table[w.attack[BLACK] - KING_ATTACK_MIN]);
    if (ev.count_by_code[W_BISHOP] == 2) add(TERM_BISHOP_PAIR, WHITE, 25);
    if (ev.count_by_code[B_BISHOP] == 2) add(TERM_BISHOP_PAIR, BLACK, -25);
    if (ev.middlegame_phase && file_distance(pos.white_king_square, pos.black_king_square) >= 3) {
        int before = w.score;
        opposite_wing_terms<WHITE>(w);
        half_open_terms<WHITE>(w);
        book(TERM_OPPOSITE_WINGS, WHITE, w.score - before);
        before = w.score;
        opposite_wing_terms<BLACK>(w);
        half_open_terms<BLACK>(w);
        book(TERM_OPPOSITE_WINGS, BLACK, w.score - before);
    }
}

}  // namespace
