// The position's global state: one instance for the whole process.
#include "position/position.h"

int board[BOARD_SIZE];                 // piece code per square (set by new_game / load_fen)
int side_to_move = WHITE;              // colour about to move
int white_king_square = E1;
int black_king_square = E8;
int piece_squares[MAX_PIECES + 1];     // slot -> square, slot 0 scratch
int piece_count;                       // slots in use
int piece_index[BOARD_SIZE];           // square -> slot
int touch_count[BOARD_SIZE];           // moves that started or ended on a square
int fifty_count;                       // half-moves since capture or pawn move
int ply = 1;                           // current search ply, 1 at the root
int ep_square[MAX_PLY];                // per ply: square passed by a double step
CastleState castle_state[2][MAX_PLY];  // per colour and ply
int fifty_saved[FIFTY_SAVED_SIZE];     // fifty_count before the move made at each ply
std::uint32_t hash_lock;               // position hash, verification word
std::uint32_t hash_key;                // position hash, table index word
int captures_only;                     // generator lists only captures and promotions
std::uint64_t pawn_key;                // hash of the pawns alone
std::uint64_t pawn_key_saved[MAX_PLY]; // pawn_key before the move made at each ply
int piece_census[CODE_COUNT];          // pieces on the board by code
std::uint64_t occupied_by[2];           // pieces of each colour, a bit per square
std::uint64_t occupied_saved[MAX_PLY][2];  // occupied_by before the move made at each ply
int colour_slots[2][MAX_PIECES];       // slots of each colour, ascending
int colour_slot_count[2];

std::uint32_t random_state[RANDOM_WORDS];  // key generator state
int random_j;                          // generator lag indices
int random_k;
int random_start = 1;                  // reseed on the next key_random call

KeyPair piece_keys[CODE_COUNT][BOARD_SIZE];
KeyPair side_keys[2];
KeyPair castle_keys[2][2][2];
KeyPair ep_keys[BOARD_SIZE];
int ray_direction[BOARD_SIZE][BOARD_SIZE];

RepNode rep_tree[REP_CAPACITY];        // counts of the positions on the current line
int rep_tree_count;
RepEntry rep_stack[REP_CAPACITY];      // the positions of the line, game first
int rep_stack_count;
