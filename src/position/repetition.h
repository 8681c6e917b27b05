// The repetition history of the game and of the line being searched, kept in
// the position (pos.rep_tree, pos.rep_stack); repetition.cpp.
#pragma once

#include <cstdint>

#include "position/position.h"

void rep_clear();
// Starts the history afresh with one position (a new game or a set-up
// position): the stack and the tree hold just it, counted once.
void rep_restart(std::uint32_t lock, std::uint32_t key);
int rep_find_or_add(std::uint32_t lock, std::uint32_t key);
int rep_push(std::uint32_t lock, std::uint32_t key, int* count);
// Puts (lock, key) on the stack with its tree node (REP_NONE for none),
// at the head of its bucket's chain. Returns how often the position now
// occurs on the stack. There is room (the callers check it).
inline int rep_stack_add(std::uint32_t lock, std::uint32_t key, int node) {
    const int entry = pos.rep_stack_count++;
    int& newest = pos.rep_bucket_newest[rep_bucket(key)];
    const int older = newest;
    pos.rep_stack[entry] = RepEntry{lock, key, node, older};
    newest = entry + 1;
    int count = 1;
    for (int link = older; link != 0; link = pos.rep_stack[link - 1].previous)
        if (pos.rep_stack[link - 1].lock == lock && pos.rep_stack[link - 1].key == key) ++count;
    return count;
}
// Whether a push finds no room: such a push is only counted (rep_overflow).
inline bool rep_full() {
    return pos.rep_stack_count >= REP_CAPACITY || pos.rep_tree_count >= REP_CAPACITY || pos.rep_overflow > 0;
}
// rep_push for a node of the search: the same answer and count, the
// position recorded on the stack only (the tree is left as it is, and
// rep_pop takes the entry back). Every push between a search's first and
// its last pop must be of this kind. The count is that of the bucket's
// chain, which holds every entry of the stack: with no search entry below,
// the same as the tree's. Inline: every node of the search pushes.
inline int rep_push_search(std::uint32_t lock, std::uint32_t key, int* count) {
    if (rep_full()) {
        ++pos.rep_overflow;
        *count = 1;
        return 0;
    }
    *count = rep_stack_add(lock, key, REP_NONE);
    return *count > 2 ? 1 : 0;
}
// Entries a game push keeps free for the deepest search path behind it.
inline constexpr int REP_SEARCH_RESERVE = MAX_PLY + 8;
// A game position counted this often makes the history start afresh, so the
// 8-bit count (plus a search path's repeats) can never overflow.
inline constexpr int REP_GAME_COUNT_LIMIT = 64;
// Pushes a game position (after a game move). A very long game would leave
// too little room for a search path behind it, and a position repeated again
// and again would overflow its 8-bit count: in either case both structures
// are rebuilt holding only the current position. Older positions then no
// longer count as repetitions, but such a game is long past any fifty-move
// window. Returns rep_push's result and count.
int rep_push_game(std::uint32_t lock, std::uint32_t key, int* count);
void rep_pop();
// Hash words of the position on top of the stack (the node being searched).
// With an empty stack, the current words. Inline: every unmake asks.
inline KeyPair rep_top() {
    if (pos.rep_stack_count == 0) return KeyPair{pos.hash_lock, pos.hash_key};
    const RepEntry& e = pos.rep_stack[pos.rep_stack_count - 1];
    return KeyPair{e.lock, e.key};
}
int hash_move_repeats(std::uint32_t packed);
int castle_kind(int from, int to);
