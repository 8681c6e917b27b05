// Transposition table: two-entry buckets sized from a byte budget.
#pragma once

#include <cstdint>

inline constexpr int HASH_MISS = -21000;
inline constexpr int LOWER_BOUND = 1;
inline constexpr int UPPER_BOUND = 2;
inline constexpr int EXACT = 3;
inline constexpr std::uint32_t DEFAULT_HASH_BYTES = 16000000;

struct HashEntry {
    std::uint32_t lock;   // hash_lock of the position, 0 when empty
    std::uint32_t move;   // packed best move
    std::uint16_t check;  // upper 16 bits of hash_key
    std::int16_t score;
    std::uint8_t bound;
    std::uint8_t depth;
    std::uint8_t age;     // hash_age when written
};

// ---- Table state (defined in table.cpp) ------------------------------------
extern HashEntry* hash_table;
extern long hash_size;            // entries, a power of two
// The pawn table's share of the budget split, in entries (a power of two):
// the sizing rule sets the budget aside and the sizing line reports it, but
// no table is allocated, since the evaluation keeps its own pawn-structure
// cache.
extern int pawn_hash_size;
extern std::uint8_t hash_age;     // search generation, runs 2..251
extern int store_hits;
extern int store_evictions;

void set_hash_size(std::uint32_t budget_bytes);
void alloc_hash();
void free_hash();
void clear_hash();
// The table as after start-up: every field of every entry 0, the search
// generation restarted at 1 and the store statistics cleared, so that what
// ran before in the process leaves no trace (tools and tests).
void reset_hash();
void put_hash(std::uint32_t lock, std::uint32_t key, int score, int alpha, int beta, int depth,
              std::uint32_t move);
// Returns a bound code or HASH_MISS; *score and *move as described by the table rules
// (*score untouched on a miss, *move 0 on a miss).
int probe_hash(std::uint32_t lock, std::uint32_t key, int alpha, int beta, int depth, int* score,
               std::uint32_t* move);
void print_hash_stats();
void advance_hash_age();  // done once before every search
// How full the table is, per mille: the share of the first entries (a
// thousand, or all of a smaller table) written by the running search.
int hash_permille();

// Asks the processor to fetch the bucket of a key ahead of its probe (a
// hint only: nothing is read or written).
inline void prefetch_hash(std::uint32_t key) {
    __builtin_prefetch(&hash_table[(key & static_cast<std::uint32_t>(hash_size - 1)) & ~1u]);
}
