// The evaluation's global state. Its working data and pawn cache are
// objects of each search thread (ev, pawn_cache); the tables are shared and
// constant.
#include <cstring>

#include "eval/eval.h"

thread_local constinit EvalState ev{};
thread_local constinit PawnCache pawn_cache{};
bool pawn_cache_enabled = true;             // evaluate reads and fills the pawn cache

void clear_pawn_cache() { std::memset(static_cast<void*>(&pawn_cache), 0, sizeof pawn_cache); }

