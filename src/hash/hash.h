// Transposition table: two-entry buckets sized from a byte budget.
#pragma once

#include <cstdint>

#include "platform/platform.h"

inline constexpr int HASH_MISS = -21000;
inline constexpr int LOWER_BOUND = 1;
inline constexpr int UPPER_BOUND = 2;
inline constexpr int EXACT = 3;
inline constexpr std::uint32_t DEFAULT_HASH_BYTES = 16000000;

// What an entry holds.
struct HashFields {
    std::uint32_t lock;   // hash_lock of the position, 0 when empty
    std::uint32_t move;   // packed best move
    std::uint16_t check;  // upper 16 bits of hash_key
    std::int16_t score;
    std::uint8_t bound;
    std::uint8_t depth;
    std::uint8_t age;     // hash_age when written
};

// An entry as two 64-bit words: the data word holds move, bound, depth and
// age; the key word holds lock, check and score, XORed with the data word.
// Search threads share the table and read and write it without a lock, each
// word in one access. An entry read while another thread writes it may pair
// the key word of one store with the data word of another: XORed with a
// data word that is not its own, the key word gives a lock and check that
// fail the probe's test (but for a chance of one in 2^48), so a torn entry
// is a miss, never another position's move, score or bound. With one thread
// the scheme changes nothing: the fields read are those written. All-zero
// words are an entry whose every field is 0.
struct HashEntry {
    std::uint64_t keyed;  // (lock | check << 32 | score << 48) ^ data
    std::uint64_t data;   // move | bound << 32 | depth << 40 | age << 48
};

// Reads or writes one entry, each word in a single access (a plain load or
// store on the processors the engine runs on).
inline HashFields read_hash_entry(HashEntry& e) {
    const std::uint64_t data = load_shared_word(e.data);
    const std::uint64_t keyed = load_shared_word(e.keyed) ^ data;
    HashFields f;
    f.lock = static_cast<std::uint32_t>(keyed);
    f.check = static_cast<std::uint16_t>(keyed >> 32);
    f.score = static_cast<std::int16_t>(keyed >> 48);
    f.move = static_cast<std::uint32_t>(data);
    f.bound = static_cast<std::uint8_t>(data >> 32);
    f.depth = static_cast<std::uint8_t>(data >> 40);
    f.age = static_cast<std::uint8_t>(data >> 48);
    return f;
}
inline void write_hash_entry(HashEntry& e, const HashFields& f) {
    const std::uint64_t data = std::uint64_t{f.move} | std::uint64_t{f.bound} << 32 |
                               std::uint64_t{f.depth} << 40 | std::uint64_t{f.age} << 48;
    const std::uint64_t keyed = std::uint64_t{f.lock} | std::uint64_t{f.check} << 32 |
                                std::uint64_t{static_cast<std::uint16_t>(f.score)} << 48;
    store_shared_word(e.keyed, keyed ^ data);
    store_shared_word(e.data, data);
}

// ---- Table state (state.cpp) ------------------------------------------------
extern HashEntry* hash_table;
extern long hash_size;            // entries, a power of two
// The pawn table's share of the budget split, in entries (a power of two):
// the sizing rule sets the budget aside and the sizing line reports it, but
// no table is allocated, since the evaluation keeps its own pawn-structure
// cache.
extern int pawn_hash_size;
extern std::uint8_t hash_age;     // search generation, runs 2..251
// Store statistics, counted by each search thread for itself: the figures
// printed are the main thread's.
struct TableCounters {
    int store_hits;       // stores dropped because the first entry was as good
    int store_evictions;  // stores that overwrote a used second entry
};
// This thread's store statistics (never copied between threads).
extern thread_local constinit TableCounters table_counts;

void set_hash_size(std::uint32_t budget_bytes, const char* prefix = "");
void alloc_hash(const char* prefix = "");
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
// Advances the search generation before a search: it runs 2..251 and then
// starts again at 2.
void advance_hash_age();
// How full the table is, per mille: the share of the first entries (a
// thousand, or all of a smaller table) written by the running search.
int hash_permille();

// Asks the processor to fetch the bucket of a key ahead of its probe (a
// hint only: nothing is read or written).
inline void prefetch_hash(std::uint32_t key) {
    __builtin_prefetch(&hash_table[(key & static_cast<std::uint32_t>(hash_size - 1)) & ~1u]);
}
