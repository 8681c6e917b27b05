// The evaluation's global state. Its working data and pawn cache are
// objects of each search thread (ev, pawn_cache); the tables are shared and
// constant.
#include <cstring>

#include "eval/eval.h"

thread_local constinit EvalState ev{};
thread_local constinit PawnCache pawn_cache{};
bool pawn_cache_enabled = true;             // evaluate reads and fills the pawn cache

void clear_pawn_cache() { std::memset(static_cast<void*>(&pawn_cache), 0, sizeof pawn_cache); }

// Material by piece code: pawn 100, knight 300, bishop 300, rook 500, queen 900,
// king 0; black pieces negative.
const int piece_value[CODE_COUNT] = {-100, 100, 0, 0, -300, 300, 0, 0, 0, 0, 0, 0,
                                     -500, 500, 0, 0, -900, 900, 0, 0, -300, 300, 0, 0,
                                     0,    0,   0, 0, 0,    0,   0, 0, 0,    0};
// Exchange values (both colours alike); the markers stand for the pawn taken en passant.
const int see_value[CODE_COUNT] = {100, 100, 0, 0, 310, 310, 0, 0, 4500, 4500, 0, 0,
                                   515, 515, 0, 0, 955, 955, 0, 0, 325,  325,  0, 0,
                                   0,   0,   0, 0, 0,   0,   0, 0, 100,  100};
