// The position's global state. What a search changes is per thread
// (thread_local): each search thread works on its own board. The key
// tables and the direction table are shared, set up before any search.
#include <cstring>

#include "position/position.h"

thread_local constinit int board[BOARD_SIZE];                 // piece code per square (set by new_game / load_fen)
thread_local constinit int side_to_move = WHITE;              // colour about to move
thread_local constinit int white_king_square = E1;
thread_local constinit int black_king_square = E8;
thread_local constinit int piece_squares[MAX_PIECES + 1];     // slot -> square, slot 0 scratch
thread_local constinit int piece_count;                       // slots in use
thread_local constinit int piece_index[BOARD_SIZE];           // square -> slot
thread_local constinit int touch_count[BOARD_SIZE];           // moves that started or ended on a square
thread_local constinit int fifty_count;                       // half-moves since capture or pawn move
thread_local constinit int ply = 1;                           // current search ply, 1 at the root
thread_local constinit int ep_square[MAX_PLY];                // per ply: square passed by a double step
thread_local constinit CastleState castle_state[2][MAX_PLY]{};  // per colour and ply
thread_local constinit int fifty_saved[FIFTY_SAVED_SIZE];     // fifty_count before the move made at each ply
thread_local constinit std::uint32_t hash_lock;               // position hash, verification word
thread_local constinit std::uint32_t hash_key;                // position hash, table index word
thread_local constinit int captures_only;                     // generator lists only captures and promotions
thread_local constinit std::uint64_t pawn_key;                // hash of the pawns alone
thread_local constinit std::uint64_t pawn_key_saved[MAX_PLY]; // pawn_key before the move made at each ply
thread_local constinit int piece_census[CODE_COUNT];          // pieces on the board by code
thread_local constinit std::uint64_t occupied_by[2];           // pieces of each colour, a bit per square
thread_local constinit std::uint64_t occupied_saved[MAX_PLY][2];  // occupied_by before the move made at each ply
thread_local constinit int colour_slots[2][MAX_PIECES];       // slots of each colour, ascending
thread_local constinit int colour_slot_count[2];
thread_local constinit std::uint64_t non_pawn_slots[2];       // slots of pieces other than pawns, by colour

std::uint32_t random_state[RANDOM_WORDS];  // key generator state
int random_j;                          // generator lag indices
int random_k;
int random_start = 1;                  // reseed on the next key_random call

KeyPair piece_keys[CODE_COUNT][BOARD_SIZE];
KeyPair side_keys[2];
KeyPair castle_keys[2][2][2];
KeyPair ep_keys[BOARD_SIZE];
std::int8_t ray_direction[BOARD_SIZE][BOARD_SIZE];

thread_local constinit RepNode rep_tree[REP_CAPACITY]{};        // counts of the positions on the current line
thread_local constinit int rep_tree_count;
thread_local constinit RepEntry rep_stack[REP_CAPACITY]{};      // the positions of the line, game first
thread_local constinit int rep_stack_count;

void add_position_state(ThreadState& blocks) {
    const StateBlock list[] = {
        {board, sizeof board},
        {&side_to_move, sizeof side_to_move},
        {&white_king_square, sizeof white_king_square},
        {&black_king_square, sizeof black_king_square},
        {piece_squares, sizeof piece_squares},
        {&piece_count, sizeof piece_count},
        {piece_index, sizeof piece_index},
        {touch_count, sizeof touch_count},
        {&fifty_count, sizeof fifty_count},
        {&ply, sizeof ply},
        {ep_square, sizeof ep_square},
        {castle_state, sizeof castle_state},
        {fifty_saved, sizeof fifty_saved},
        {&hash_lock, sizeof hash_lock},
        {&hash_key, sizeof hash_key},
        {&captures_only, sizeof captures_only},
        {&pawn_key, sizeof pawn_key},
        {pawn_key_saved, sizeof pawn_key_saved},
        {piece_census, sizeof piece_census},
        {occupied_by, sizeof occupied_by},
        {occupied_saved, sizeof occupied_saved},
        {colour_slots, sizeof colour_slots},
        {colour_slot_count, sizeof colour_slot_count},
        {non_pawn_slots, sizeof non_pawn_slots},
        {rep_tree, sizeof rep_tree},
        {&rep_tree_count, sizeof rep_tree_count},
        {rep_stack, sizeof rep_stack},
        {&rep_stack_count, sizeof rep_stack_count},
    };
    blocks.insert(blocks.end(), std::begin(list), std::end(list));
}

std::vector<unsigned char> save_thread_state(const ThreadState& blocks) {
    std::vector<unsigned char> bytes;
    for (const StateBlock& b : blocks) {
        const auto* p = static_cast<const unsigned char*>(b.address);
        bytes.insert(bytes.end(), p, p + b.size);
    }
    return bytes;
}

void load_thread_state(const ThreadState& blocks, const std::vector<unsigned char>& bytes) {
    std::size_t at = 0;
    for (const StateBlock& b : blocks) {
        if (at + b.size > bytes.size()) return;  // saved from other blocks: nothing more fits
        std::memcpy(b.address, bytes.data() + at, b.size);
        at += b.size;
    }
}
