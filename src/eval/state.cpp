// The evaluation's global state: one instance for the whole process.
#include "eval/eval.h"

int middlegame_phase = 1;                   // fixed per search by set_eval_phase
int active_pawn_table[2][BOARD_SIZE];       // working pawn table of this search
int active_king_table[2][BOARD_SIZE];       // working middlegame king table
int non_pawn_count;                         // pieces other than pawns, kings included
int lazy_margin = LAZY_MARGIN_START;        // adaptive lazy-exit margin, only grows in a search
int root_side = WHITE;                      // side to move at the search root

// Working data rebuilt by every evaluate().
int count_by_code[CODE_COUNT];
int white_pawns_on_file[FILE_SLOTS], black_pawns_on_file[FILE_SLOTS];
int white_pawn_min_rank[FILE_SLOTS], black_pawn_min_rank[FILE_SLOTS];
int white_pawn_max_rank[FILE_SLOTS], black_pawn_max_rank[FILE_SLOTS];
int white_pawns_on_colour[2], black_pawns_on_colour[2];
int pawn_file_min, pawn_file_max;
std::uint64_t pawn_data_key;
int pawn_data_phase;                        // 0: the arrays match no remembered structure
int pawn_data_score, pawn_data_blocked_pairs;
PawnEntry pawn_cache[PAWN_CACHE_ENTRIES];
bool pawn_cache_enabled = true;             // evaluate reads and fills the pawn cache

// Material by piece code: pawn 100, knight 300, bishop 300, rook 500, queen 900,
// king 0; black pieces negative.
const int piece_value[CODE_COUNT] = {-100, 100, 0, 0, -300, 300, 0, 0, 0, 0, 0, 0,
                                     -500, 500, 0, 0, -900, 900, 0, 0, -300, 300, 0, 0,
                                     0,    0,   0, 0, 0,    0,   0, 0, 0,    0};
// Exchange values (both colours alike); the markers stand for the pawn taken en passant.
const int see_value[CODE_COUNT] = {100, 100, 0, 0, 310, 310, 0, 0, 4500, 4500, 0, 0,
                                   515, 515, 0, 0, 955, 955, 0, 0, 325,  325,  0, 0,
                                   0,   0,   0, 0, 0,   0,   0, 0, 100,  100};
