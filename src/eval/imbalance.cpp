// Material imbalance: the correction for unequal trades (a piece for pawns,
// the exchange, two minor pieces for a rook, a queen for two rooks).
#include "eval/eval.h"

// White-positive correction: 0, +-80 or +-160. Reads count_by_code, as filled
// by evaluate's gathering pass.
int material_imbalance() {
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
