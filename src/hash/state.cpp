// The transposition table's global state: one table for the whole process,
// shared by the search threads.
#include "hash/hash.h"

HashEntry* hash_table;          // hash_size entries, in buckets of two
long hash_size;
int pawn_hash_size;             // the pawn share of the budget, in entries
std::uint8_t hash_age = 1;      // search generation
thread_local constinit TableCounters table_counts{};
