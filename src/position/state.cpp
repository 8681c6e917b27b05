// The position's global state. What a search changes is the position object
// of its thread (pos); the key tables and the direction table are shared,
// set up before any search.
#include "position/position.h"

thread_local constinit Position pos{};

std::uint32_t random_state[RANDOM_WORDS];  // key generator state
int random_j;                          // generator lag indices
int random_k;
int random_start = 1;                  // reseed on the next key_random call

KeyPair piece_keys[CODE_COUNT][BOARD_SIZE];
KeyPair side_keys[2];
KeyPair castle_keys[2][2][2];
KeyPair ep_keys[BOARD_SIZE];
std::int8_t ray_direction[BOARD_SIZE][BOARD_SIZE];

bool same_search_start(const Position& a, const Position& b) {
    for (int s = 0; s < BOARD_SIZE; ++s)
        if (a.board[s] != b.board[s]) return false;
    if (a.side_to_move != b.side_to_move || a.ply != b.ply || a.hash_lock != b.hash_lock ||
        a.hash_key != b.hash_key || a.pawn_key != b.pawn_key || a.fifty_count != b.fifty_count)
        return false;
    const int root = 0;  // the root's records: a search makes its first moves at ply 1
    for (int c = 0; c < 2; ++c) {
        const CastleState &x = a.castle_state[c][root], &y = b.castle_state[c][root];
        if (x.kingside_right != y.kingside_right || x.queenside_right != y.queenside_right ||
            x.castled_side != y.castled_side)
            return false;
    }
    if (a.ep_square[root] != b.ep_square[root]) return false;
    if (a.rep_stack_count != b.rep_stack_count || a.rep_tree_count != b.rep_tree_count) return false;
    for (int i = 0; i < a.rep_stack_count; ++i)
        if (a.rep_stack[i].lock != b.rep_stack[i].lock || a.rep_stack[i].key != b.rep_stack[i].key ||
            a.rep_stack[i].node != b.rep_stack[i].node)
            return false;
    for (int i = 0; i < a.rep_tree_count; ++i)
        if (a.rep_tree[i].lock != b.rep_tree[i].lock || a.rep_tree[i].key != b.rep_tree[i].key ||
            a.rep_tree[i].count != b.rep_tree[i].count)
            return false;
    return true;
}
