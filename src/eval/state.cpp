// The evaluation's global state. Its working data and pawn cache are per
// search thread (thread_local); the tables are shared and constant.
#include "eval/eval.h"

thread_local constinit int middlegame_phase = 1;                   // fixed per search by set_eval_phase
thread_local constinit int active_pawn_table[2][BOARD_SIZE];       // working pawn table of this search
thread_local constinit int active_king_table[2][BOARD_SIZE];       // working middlegame king table
thread_local constinit int non_pawn_count;                         // pieces other than pawns, kings included
thread_local constinit int lazy_margin = LAZY_MARGIN_START;        // adaptive lazy-exit margin, only grows in a search
thread_local constinit int root_side = WHITE;                      // side to move at the search root

// Working data rebuilt by every evaluate().
thread_local constinit int count_by_code[CODE_COUNT];
thread_local constinit int white_pawns_on_file[FILE_SLOTS], black_pawns_on_file[FILE_SLOTS];
thread_local constinit int white_pawn_min_rank[FILE_SLOTS], black_pawn_min_rank[FILE_SLOTS];
thread_local constinit int white_pawn_max_rank[FILE_SLOTS], black_pawn_max_rank[FILE_SLOTS];
thread_local constinit int white_pawns_on_colour[2], black_pawns_on_colour[2];
thread_local constinit int pawn_file_min, pawn_file_max;
thread_local constinit std::uint64_t pawn_data_key;
thread_local constinit int pawn_data_phase;                        // 0: the arrays match no remembered structure
thread_local constinit int pawn_data_score, pawn_data_blocked_pairs;
thread_local constinit PawnEntry pawn_cache[PAWN_CACHE_ENTRIES]{};
bool pawn_cache_enabled = true;             // evaluate reads and fills the pawn cache


void add_eval_state(ThreadState& blocks) {
    const StateBlock list[] = {
        {&middlegame_phase, sizeof middlegame_phase},
        {active_pawn_table, sizeof active_pawn_table},
        {active_king_table, sizeof active_king_table},
        {&non_pawn_count, sizeof non_pawn_count},
        {&lazy_margin, sizeof lazy_margin},
        {&root_side, sizeof root_side},
        {count_by_code, sizeof count_by_code},
        {white_pawns_on_file, sizeof white_pawns_on_file},
        {black_pawns_on_file, sizeof black_pawns_on_file},
        {white_pawn_min_rank, sizeof white_pawn_min_rank},
        {black_pawn_min_rank, sizeof black_pawn_min_rank},
        {white_pawn_max_rank, sizeof white_pawn_max_rank},
        {black_pawn_max_rank, sizeof black_pawn_max_rank},
        {white_pawns_on_colour, sizeof white_pawns_on_colour},
        {black_pawns_on_colour, sizeof black_pawns_on_colour},
        {&pawn_file_min, sizeof pawn_file_min},
        {&pawn_file_max, sizeof pawn_file_max},
        {&pawn_data_key, sizeof pawn_data_key},
        {&pawn_data_phase, sizeof pawn_data_phase},
        {&pawn_data_score, sizeof pawn_data_score},
        {&pawn_data_blocked_pairs, sizeof pawn_data_blocked_pairs},
    };
    blocks.insert(blocks.end(), std::begin(list), std::end(list));
}
