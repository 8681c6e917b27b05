// Static exchange evaluation: the material result of a capture followed by the
// best sequence of recaptures on the same square, without moving anything.
#include <iterator>
#include <utility>

#include "eval/eval.h"

namespace {

// Room per colour: at most 16 pieces of a colour, each appended once by a real
// exchange; the guard in see_append only matters for a call whose from square
// does not attack to.
inline constexpr int ATTACKER_ROOM = 16;
inline constexpr int SWAP_ROOM = 32;   // one entry per capture, 31 captures at most
inline constexpr int FIRST_DIAGONAL = 4;  // ray_offsets: 0..3 orthogonal, 4..7 diagonal
inline constexpr int LINE_COUNT = static_cast<int>(std::size(ray_offsets));

// The two attacker lists of one call, in the order squares were appended.
struct AttackerLists {
    int square[2][ATTACKER_ROOM];
    int count[2];
};

// Appends s to the colour's list while there is room.
inline void see_append(AttackerLists& lists, int colour, int s) {
    if (lists.count[colour] < ATTACKER_ROOM) lists.square[colour][lists.count[colour]++] = s;
}

// Removes entry i of the colour's list, keeping the others in order.
inline void see_remove_at(AttackerLists& lists, int colour, int i) {
    int* list = lists.square[colour];
    const int n = --lists.count[colour];
    for (; i < n; ++i) list[i] = list[i + 1];
}

// The line movers of both colours along line K of ray_offsets (straight
// for the first four, diagonal for the others).
inline std::uint64_t movers_along(int k) {
    const int lines = k < FIRST_DIAGONAL ? LINES_STRAIGHT : LINES_DIAGONAL;
    return pos.line_movers[BLACK][lines] | pos.line_movers[WHITE][lines];
}

// The first piece along line K of ray_offsets from t, if it attacks t: an
// adjacent king, or a queen or the line's own slider (rook orthogonally, bishop
// diagonally). K is a template argument so the step and the slider kind are
// constants in the hottest loop of the exchange evaluator. Reads board,
// occupied_by and line_movers.
template <int K>
inline void gather_line(int t, int bit, std::uint64_t occupied, AttackerLists& lists) {
    constexpr int step = ray_offsets[K];
    // A king next to t is the first piece on its line.
    const int adjacent = pos.board[t + step];
    if (adjacent == B_KING || adjacent == W_KING) {
        see_append(lists, adjacent & 3, t + step);
        return;
    }
    const std::uint64_t ray = ray_squares<step>.v[bit];
    const std::uint64_t movers = movers_along(K);
    if (!first_on_ray_is<(step > 0)>(ray, movers, occupied)) return;
    const std::uint64_t hits = ray & occupied;
    const int s = square_of_bit[step > 0 ? std::countr_zero(hits) : 63 - std::countl_zero(hits)];
    see_append(lists, pos.board[s] & 3, s);
}

// The eight lines in ray_offsets order (orthogonal first), one after another.
template <int... K>
inline void gather_lines(int t, AttackerLists& lists, std::integer_sequence<int, K...>) {
    const int bit = bit_of[t];
    const std::uint64_t occupied = pos.occupied_by[BLACK] | pos.occupied_by[WHITE];
    (gather_line<K>(t, bit, occupied, lists), ...);
}

// Fills both lists from scratch with the pieces attacking t: adjacent kings and
// the first slider along each line (orthogonal directions first), then pawns,
// then knights. The append order decides ties between equal values. Reads
// board and occupied_by.
void gather_attackers(int t, AttackerLists& lists) {
    lists.count[WHITE] = lists.count[BLACK] = 0;
    gather_lines(t, lists, std::make_integer_sequence<int, LINE_COUNT>{});
    if (pos.board[t + 13] == B_PAWN) see_append(lists, BLACK, t + 13);
    if (pos.board[t + 11] == B_PAWN) see_append(lists, BLACK, t + 11);
    if (pos.board[t - 13] == W_PAWN) see_append(lists, WHITE, t - 13);
    if (pos.board[t - 11] == W_PAWN) see_append(lists, WHITE, t - 11);
    for (const int step : knight_offsets) {
        const int code = pos.board[t + step];
        if (code == B_KNIGHT || code == W_KNIGHT) see_append(lists, code & 3, t + step);
    }
}

// Appends the slider, of either colour, that stands next beyond s in direction
// k (an index into ray_offsets) and moves along that line. Reads board,
// occupied_by and line_movers.
void add_xray_attacker(int s, int k, AttackerLists& lists) {
    const std::uint64_t ray = rays_by_index[k]->v[bit_of[s]];
    const std::uint64_t occupied = pos.occupied_by[BLACK] | pos.occupied_by[WHITE];
    if (!first_on_ray_is(ray_ascends[k], ray, movers_along(k), occupied)) return;
    const std::uint64_t hits = ray & occupied;
    const int x = square_of_bit[ray_ascends[k] ? std::countr_zero(hits) : 63 - std::countl_zero(hits)];
    see_append(lists, pos.board[x] & 3, x);
}

}  // namespace

int static_exchange(int from, int to, int side) {
    AttackerLists lists;
    int swap[SWAP_ROOM];

    // Attackers, and the first capture, which is always made.
    gather_attackers(to, lists);
    swap[0] = see_value[pos.board[to]];
    int at_risk = see_value[pos.board[from]];

    // The capturer leaves its list; a slider behind it joins in.
    for (int i = 0; i < lists.count[side]; ++i)
        if (lists.square[side][i] == from) {
            see_remove_at(lists, side, i);
            break;
        }
    if (ray_direction[to][from] != NO_LINE) add_xray_attacker(from, ray_direction[to][from], lists);

    // Alternate recaptures with the cheapest attacker (first appended on a tie).
    int n = 1;
    int colour = 1 - side;
    while (n < SWAP_ROOM && lists.count[colour] > 0) {
        const int* list = lists.square[colour];
        int best = 0;
        int best_value = see_value[pos.board[list[0]]];
        for (int i = 1; i < lists.count[colour]; ++i) {
            const int v = see_value[pos.board[list[i]]];
            if (v < best_value) {
                best = i;
                best_value = v;
            }
        }
        const int s = list[best];
        swap[n] = at_risk - swap[n - 1];
        at_risk = best_value;
        see_remove_at(lists, colour, best);
        if (ray_direction[to][s] != NO_LINE) add_xray_attacker(s, ray_direction[to][s], lists);
        ++n;
        colour = 1 - colour;
    }

    // Walk back: nobody makes a capture that leaves them worse off than stopping.
    for (int k = n - 1; k > 0; --k)
        if (-swap[k] < swap[k - 1]) swap[k - 1] = -swap[k];
    return swap[0];
}
