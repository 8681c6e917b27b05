// Evaluation: phase set-up, the static evaluation and its pawn cache, the
// castling terms, material imbalance, the evaluation by term and the static
// exchange evaluator. The tables are in eval/tables.h, the term routines that
// evaluate and the evaluation by term share in eval/terms.h.
#pragma once

#include <string>
#include <vector>

#include "position/position.h"

inline constexpr int MIDDLEGAME_UNITS = 15;      // a side with this many units keeps the middlegame
inline constexpr int LAZY_MARGIN_START = 100;    // lazy_margin at the start of every search
inline constexpr int FILE_SLOTS = 10;             // files 1..8 plus sentinels 0 and 9
inline constexpr int NO_PAWN_RANK = 9;            // min-rank value of a pawnless file

// ---- A search thread's evaluation state (state.cpp) -------------------------
// The phase a search is evaluated in and the working data every evaluate()
// rebuilds: one object per search thread. A helper starts each search with
// a copy of the main thread's, made whole.
struct EvalState {
    // Phase state (phase.cpp), fixed per search by set_eval_phase.
    int middlegame_phase = 1;              // 1 middlegame, 0 endgame
    int active_pawn_table[2][BOARD_SIZE];  // [colour][square]: working pawn table of this search
    int active_king_table[2][BOARD_SIZE];  // working middlegame king table
    int non_pawn_count;                    // pieces other than pawns, kings included
    int lazy_margin = LAZY_MARGIN_START;   // adaptive lazy-exit margin, only grows in a search
    // The side to move at the search root: the evaluation judges some terms
    // (blocked pawns, castling) for the root side only. The root search sets it.
    int root_side = WHITE;
    // Working data of the position evaluate() saw last (evaluate.cpp).
    int count_by_code[CODE_COUNT];
    int white_pawns_on_file[FILE_SLOTS], black_pawns_on_file[FILE_SLOTS];
    int white_pawn_min_rank[FILE_SLOTS], black_pawn_min_rank[FILE_SLOTS];
    int white_pawn_max_rank[FILE_SLOTS], black_pawn_max_rank[FILE_SLOTS];
    int white_pawns_on_colour[2], black_pawns_on_colour[2];
    int pawn_file_min, pawn_file_max;
    // The pawn structure the arrays above describe, so that a position with
    // the same pawns in the same phase (most successors) reuses them as they
    // stand: its pawn_key and middlegame_phase + 1 (0 when the arrays came
    // from elsewhere), with its pawn terms.
    std::uint64_t pawn_data_key;
    int pawn_data_phase;
    int pawn_data_score, pawn_data_blocked_pairs;
};
// This thread's evaluation state.
extern thread_local constinit EvalState ev;

void set_eval_phase();
// Material units of a colour from count_by_code: 3 per minor, 5 per rook, 10 per queen.
int material_units(int colour);

// ---- The pawn-structure cache (state.cpp) -----------------------------------
// What the evaluation derives from the pawns alone, for one pawn_key in one
// game phase, an entry to a cache line. A fixed 4 MB is ample (a search meets
// a few thousand pawn structures); each entry is checked against its key and
// phase, so an entry is never wrong, only missing. Each search thread has
// its own, kept from one search to the next and not copied to helpers; a
// helper's is emptied when a new game starts (clear_pawn_cache).
inline constexpr int PAWN_FILES = 8;
struct alignas(64) PawnEntry {
    std::uint32_t check;                // upper word of pawn_key
    std::int32_t score;                 // the pawn terms, White-positive
    std::uint8_t phase;                 // middlegame_phase + 1; 0 marks an empty entry
    std::uint8_t blocked_pairs;         // White pawns with a Black pawn right in front
    std::uint8_t pawns_on_colour[2][2]; // [colour][square colour]
    std::uint8_t file_min, file_max;    // outermost files holding a pawn
    // Files a..h: pawn counts, lowest and highest pawn rank, per colour.
    std::uint8_t count[2][PAWN_FILES];
    std::uint8_t min_rank[2][PAWN_FILES];
    std::uint8_t max_rank[2][PAWN_FILES];
};
static_assert(sizeof(PawnEntry) == 64);
inline constexpr int PAWN_CACHE_ENTRIES = 65536;  // a power of two
struct PawnCache {
    PawnEntry entries[PAWN_CACHE_ENTRIES];
};
// This thread's pawn cache.
extern thread_local constinit PawnCache pawn_cache;
// Empties the calling thread's pawn cache.
void clear_pawn_cache();
// Starts loading the pawn cache entry of the current pawns, for a search
// that evaluates the position soon: an entry missing from the processor's
// caches is the evaluation's costliest wait.
inline void prefetch_pawn_entry() {
    __builtin_prefetch(&pawn_cache.entries[pos.pawn_key & static_cast<std::uint64_t>(PAWN_CACHE_ENTRIES - 1)]);
}
// Whether evaluate takes the pawn structure from the pawn cache (on by
// default; off only to check the cache against the evaluation without it).
// Shared: set between searches.
extern bool pawn_cache_enabled;

int evaluate(int alpha, int beta);
int bishop_mobility(int square);
int white_castling_terms();
int black_castling_terms();

// ---- The evaluation by term (trace.cpp) -------------------------------------
// What each part of the evaluation gives each colour, for the user who asks
// why the engine likes a position. Terms in the order evaluate adds them.
enum EvalTerm {
    TERM_MATERIAL, TERM_IMBALANCE, TERM_PAWNS, TERM_CASTLING, TERM_KNIGHTS, TERM_BISHOPS,
    TERM_ROOKS, TERM_QUEENS, TERM_KINGS, TERM_BLOCKED_PAWNS, TERM_KING_ATTACK, TERM_BISHOP_PAIR,
    TERM_OPPOSITE_WINGS, EVAL_TERM_COUNT
};
// A window no lazy exit can leave: material never comes near it.
inline constexpr int LAZY_FREE_WINDOW = 100000;
struct EvalTrace {
    int points[EVAL_TERM_COUNT][2];  // [term][colour], each from its colour's side
    int white_view;          // the sum over the terms of White's points minus Black's
    int side_to_move_view;   // white_view from the side to move's side: evaluate's full-window score
    int full_score;          // evaluate with a window no lazy exit leaves
    int window_score;        // evaluate with the window asked for
    int lazy_adjustment;     // window_score - full_score: what the lazy exit changed
    bool middlegame;         // the phase the terms were taken in
    int side_to_move;
};
// The evaluation by term. It runs the same term routines as evaluate, one
// piece (or pawn, or closing term) at a time, and books each change of the
// running score to the term and the colour it belongs to; the order of the
// piece pass is evaluate's, so the king-attack tallies (where the far-wing
// queen's floor makes the order matter) come out the same. It never takes a
// lazy exit: the sum of the terms is the full-window evaluation, and what a
// window's lazy exit would change is given apart as lazy_adjustment. Needs
// the phase set (set_eval_phase) and root_side as for evaluate; leaves
// lazy_margin as it was. The terms always add up: side_to_move_view ==
// full_score and full_score + lazy_adjustment == window_score, evaluate's
// score for the window alpha..beta.
EvalTrace trace_evaluation(int alpha, int beta);
// The current position judged as a search root would judge it: phase set
// up, root_side the side to move, the full window.
EvalTrace trace_root_evaluation();
// The trace as a table, one line of text per element (no line feeds): a
// line per term with White's, Black's and the total points, then the sum,
// the side to move's view, a lazy-exit line when the window made one, and
// evaluate's score.
std::vector<std::string> eval_trace_lines(const EvalTrace& t);

// ---- Static exchange (see.cpp) ----------------------------------------------
// Material balance for `side` (the colour of the piece on from) of capturing on
// to with that piece and then recapturing with the least valuable attacker, each
// side free to stop. Pins, checks and legality are ignored. Reads board,
// ray_direction and occupied_by; changes nothing.
int static_exchange(int from, int to, int side);

// ---- Material imbalance -------------------------------------------------------
// The correction for unequal trades (a piece for pawns, the exchange, two
// minor pieces for a rook, a queen for two rooks), inline for evaluate's
// material pass, which runs before every lazy exit.
// White-positive correction: 0, +-80 or +-160. Reads count_by_code, as filled
// by evaluate's gathering pass.
inline int material_imbalance() {
    const int white_minors = ev.count_by_code[W_KNIGHT] + ev.count_by_code[W_BISHOP];
    const int black_minors = ev.count_by_code[B_KNIGHT] + ev.count_by_code[B_BISHOP];
    const int white_majors = ev.count_by_code[W_ROOK] + 2 * ev.count_by_code[W_QUEEN];
    const int black_majors = ev.count_by_code[B_ROOK] + 2 * ev.count_by_code[B_QUEEN];
    const int white_queens = ev.count_by_code[W_QUEEN];
    const int black_queens = ev.count_by_code[B_QUEEN];

    // Next to nothing on the board: at most one minor piece a side.
    if (3 * white_minors + 5 * white_majors <= 3 && 3 * black_minors + 5 * black_majors <= 3) return 0;

    const int major_gap = white_majors - black_majors;
    const int minor_gap = white_minors - black_minors;
    // Equal minors: the queen against two rooks, or plainly more majors.
    if (minor_gap == 0) {
        if (major_gap == 0) {
            if (white_queens != 0 && black_queens == 0) return 80;
            if (black_queens != 0 && white_queens == 0) return -80;
            return 0;
        }
        return major_gap > 0 ? 160 : -160;
    }
    // Unequal minors: more minors count when the majors are level, or
    // when they outnumber the major deficit (one rook is worth two minors,
    // two majors three).
    if (major_gap == 0) return minor_gap > 0 ? 160 : -160;
    if (major_gap == 1 || major_gap == -1) {
        if (minor_gap > 1) return 160;
        if (minor_gap < -1) return -160;
        return 0;
    }
    if (major_gap == 2 || major_gap == -2) {
        if (minor_gap > 2) return 160;
        if (minor_gap < -2) return -160;
        return 0;
    }
    return 0;
}

// ---- Values by piece code -----------------------------------------------------
// Constants in every file that reads them, so that the evaluation's material
// sum and the exchange evaluator compile to immediate operands.
// Material: pawn 100, knight 300, bishop 300, rook 500, queen 900, king 0;
// black pieces negative.
inline constexpr int piece_value[CODE_COUNT] = {-100, 100, 0, 0, -300, 300, 0, 0, 0, 0, 0, 0,
                                                -500, 500, 0, 0, -900, 900, 0, 0, -300, 300, 0, 0,
                                                0,    0,   0, 0, 0,    0,   0, 0, 0,    0};
// Exchange values (both colours alike); the markers stand for the pawn taken en passant.
inline constexpr int see_value[CODE_COUNT] = {100, 100, 0, 0, 310, 310, 0, 0, 4500, 4500, 0, 0,
                                              515, 515, 0, 0, 955, 955, 0, 0, 325,  325,  0, 0,
                                              0,   0,   0, 0, 0,   0,   0, 0, 100,  100};
