// Evaluation phase set-up: middlegame or endgame for a whole search, and the
// working pawn and king tables that follow from it.
#include <cstring>

#include "eval/eval.h"
#include "eval/tables.h"

// Fixes the phase for the coming search. Reads piece_squares, piece_count and
// board; writes lazy_margin, count_by_code, non_pawn_count, middlegame_phase,
// active_pawn_table and (middlegame only) active_king_table.
void set_eval_phase() {
    // The lazy margin starts narrow again for every search.
    ev.lazy_margin = LAZY_MARGIN_START;

    // Count the pieces. A slot emptied by a capture points at square 0,
    // which holds OFF_BOARD and is skipped.
    std::memset(ev.count_by_code, 0, sizeof ev.count_by_code);
    ev.non_pawn_count = 0;
    for (int slot = 1; slot <= pos.piece_count; ++slot) {
        const int code = pos.board[pos.piece_squares[slot]];
        if (code > LAST_PIECE_CODE) continue;
        ++ev.count_by_code[code];
        if (code / 4 != PAWN) ++ev.non_pawn_count;
    }

    // An endgame once both sides are down to 14 units or fewer.
    const int white_units = material_units(WHITE);
    const int black_units = material_units(BLACK);
    const bool endgame = white_units < MIDDLEGAME_UNITS && black_units < MIDDLEGAME_UNITS;

    if (!endgame) {
        // Middlegame: the base tables as they are.
        for (int colour = 0; colour < 2; ++colour)
            for (int s = 0; s < BOARD_SIZE; ++s) {
                ev.active_pawn_table[colour][s] = pawn_square_table[colour][s];
                ev.active_king_table[colour][s] = king_square_table[colour][s];
            }
        ev.middlegame_phase = 1;
    } else {
        // Endgame: pawns count double on their squares; the king reads the
        // endgame tables directly, so active_king_table is left alone.
        for (int colour = 0; colour < 2; ++colour)
            for (int s = 0; s < BOARD_SIZE; ++s) ev.active_pawn_table[colour][s] = 2 * pawn_square_table[colour][s];
        ev.middlegame_phase = 0;
    }
}

int material_units(int colour) {
    return 3 * (ev.count_by_code[piece_code(KNIGHT, colour)] + ev.count_by_code[piece_code(BISHOP, colour)]) +
           5 * ev.count_by_code[piece_code(ROOK, colour)] + 10 * ev.count_by_code[piece_code(QUEEN, colour)];
}
