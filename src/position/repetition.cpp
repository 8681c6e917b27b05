// Repetition history: a stack of the positions on the current line (game
// plus search path) and a binary tree counting how often each game position
// occurs. A search node's position goes on the stack only: a walk along its
// bucket's chain counts it, which costs less than a walk down the tree and
// leaves the tree as the game left it.
#include "position/position.h"
#include "position/repetition.h"

namespace {

// Order of positions: by lock word, then by key word, both unsigned; the
// same as comparing the two words as one 64-bit number, which compiles
// without branches (the side a walk takes is a coin toss to the processor).
inline std::uint64_t position_word(std::uint32_t lock, std::uint32_t key) {
    return static_cast<std::uint64_t>(lock) << 32 | key;
}
inline bool greater(std::uint32_t lock, std::uint32_t key, const RepNode& n) {
    return position_word(lock, key) > position_word(n.lock, n.key);
}

}  // namespace

// Empties the stack and the tree.
void rep_clear() {
    pos.rep_tree_count = 0;
    pos.rep_stack_count = 0;
    pos.rep_overflow = 0;
    for (int& newest : pos.rep_bucket_newest) newest = 0;
}

void rep_restart(std::uint32_t lock, std::uint32_t key) {
    rep_clear();
    int count = 0;
    rep_push(lock, key, &count);
}

// Returns the tree node of (lock, key), adding 1 to its count, or appends a
// new node with count 1 linked under the node where the search stopped.
// Precondition: rep_tree_count < REP_CAPACITY (rep_push checks it).
int rep_find_or_add(std::uint32_t lock, std::uint32_t key) {
    int parent = REP_NONE;
    if (pos.rep_tree_count > 0) {
        int n = 0;
        while (n != REP_NONE) {
            RepNode& node = pos.rep_tree[n];
            if (lock == node.lock && key == node.key) {
                ++node.count;
                return n;
            }
            parent = n;
            // Right when greater, else left, chosen by a mask, not a jump.
            const int mask = -static_cast<int>(greater(lock, key, node));
            n = node.left ^ ((node.left ^ node.right) & mask);
        }
    }
    const int added = pos.rep_tree_count++;
    pos.rep_tree[added] = RepNode{lock, key, 1, REP_NONE, REP_NONE, REP_NONE};
    if (parent != REP_NONE) {
        if (greater(lock, key, pos.rep_tree[parent]))
            pos.rep_tree[parent].right = added;
        else
            pos.rep_tree[parent].left = added;
        pos.rep_tree[added].parent = parent;
    }
    return added;
}

// Records (lock, key) on the line. Returns 1 when the position now occurs
// more than twice; *count receives its number of occurrences.
int rep_push(std::uint32_t lock, std::uint32_t key, int* count) {
    if (rep_full()) {
        ++pos.rep_overflow;
        *count = 1;
        return 0;
    }
    const int n = rep_find_or_add(lock, key);
    rep_stack_add(lock, key, n);
    *count = pos.rep_tree[n].count;
    return pos.rep_tree[n].count > 2 ? 1 : 0;
}

// Takes the last pushed position off the line: its count goes down, or its
// node (always the last and a leaf) is unlinked and dropped.
void rep_pop() {
    if (pos.rep_overflow > 0) {
        --pos.rep_overflow;
        return;
    }
    if (pos.rep_stack_count == 0) return;
    const RepEntry& e = pos.rep_stack[--pos.rep_stack_count];
    pos.rep_bucket_newest[rep_bucket(e.key)] = e.previous;
    const int n = e.node;
    if (n == REP_NONE) return;  // a search node's entry
    RepNode& node = pos.rep_tree[n];
    if (node.count > 1) {
        --node.count;
        return;
    }
    if (node.parent != REP_NONE) {
        RepNode& parent = pos.rep_tree[node.parent];
        int& link = greater(node.lock, node.key, parent) ? parent.right : parent.left;
        link = REP_NONE;
    }
    --pos.rep_tree_count;
}

int rep_push_game(std::uint32_t lock, std::uint32_t key, int* count) {
    if (REP_CAPACITY - (pos.rep_stack_count + 1) < REP_SEARCH_RESERVE) rep_clear();
    const int result = rep_push(lock, key, count);
    if (*count >= REP_GAME_COUNT_LIMIT) {
        rep_restart(lock, key);
    }
    return result;
}

// 1 when the packed move (a plain piece move) would reach a position that
// then occurs more than twice on the line. Pawn moves, captures, castling and
// 0 give 0. Uses index ply of ep_square and rights_changed as scratch (so the
// position after the move is hashed with unchanged castling rights); leaves
// the position, hash words, stack and tree as it found them.
int hash_move_repeats(std::uint32_t packed) {
    if (packed == 0) return 0;
    const int from = static_cast<int>(packed & 0xff);
    const int to = static_cast<int>((packed >> 8) & 0xff);
    if (from >= BOARD_SIZE || to >= BOARD_SIZE) return 0;
    if (pos.board[from] == W_PAWN || pos.board[from] == B_PAWN || pos.board[to] != EMPTY ||
        castle_kind(from, to) != 0)
        return 0;
    const Move m{from, to, EMPTY, 0, 0, 0, 0};
    pos.ep_square[pos.ply] = 0;
    pos.castle_state[WHITE][pos.ply].rights_changed = 0;
    pos.castle_state[BLACK][pos.ply].rights_changed = 0;
    pos.side_to_move = 1 - pos.side_to_move;
    hash_move(m);
    int count = 0;
    const int result = rep_push_search(pos.hash_lock, pos.hash_key, &count);
    rep_pop();
    const KeyPair top = rep_top();
    pos.hash_lock = top.lock;
    pos.hash_key = top.key;
    pos.side_to_move = 1 - pos.side_to_move;
    return result;
}

// Castling kind of a king move from `from` to `to`: 1..4 (white short, white
// long, black short, black long) when the king of that colour stands on its
// home square, otherwise 0.
int castle_kind(int from, int to) {
    if (from == E1 && pos.board[E1] == W_KING) {
        if (to == G1) return CASTLE_WK;
        if (to == C1) return CASTLE_WQ;
    } else if (from == E8 && pos.board[E8] == B_KING) {
        if (to == G8) return CASTLE_BK;
        if (to == C8) return CASTLE_BQ;
    }
    return CASTLE_NONE;
}
