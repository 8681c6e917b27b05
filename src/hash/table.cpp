// Transposition table: sizing from a byte budget, two-entry buckets with their
// replacement rule, probes, clearing and statistics.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifdef __linux__
#include <sys/mman.h>
#endif

#include "hash/hash.h"
#include "position/position.h"

namespace {

// Bytes per entry and share of the budget as the sizing rule accounts them
// (a main-table entry is smaller in memory).
constexpr std::uint32_t HASH_ENTRY_BUDGET = 20;
constexpr std::uint32_t PAWN_SHARE_DIVISOR = 60;
constexpr int SCORE_FIELD_MAX = 32000;  // the score field holds -32000..32000

// Table size for n: 2 when n is at most 4, otherwise the smallest power of
// two p of at least 4 with 2p at least n.
long hash_table_size_for(std::uint32_t n) {
    if (n <= 4) return 2;
    long p = 4;
    while (2 * static_cast<std::uint64_t>(p) < n) p *= 2;
    return p;
}

// The upper half of the key word, the entry's second verification field.
inline std::uint16_t hash_check(std::uint32_t key) { return static_cast<std::uint16_t>(key >> 16); }

inline bool hash_entry_matches(const HashFields& e, std::uint32_t lock, std::uint32_t key) {
    return e.lock == lock && e.check == hash_check(key);
}

// Empties every entry: lock, check and depth
// become 0; the other fields keep what they held.
void hash_empty_entries() {
    for (long i = 0; i < hash_size; ++i) {
        HashFields f = read_hash_entry(hash_table[i]);
        f.lock = 0;
        f.check = 0;
        f.depth = 0;
        write_hash_entry(hash_table[i], f);
    }
}

inline void hash_write(HashEntry& e, std::uint32_t lock, std::uint32_t key, int score, int bound,
                       int depth, std::uint32_t move) {
    HashFields f;
    f.lock = lock;
    f.check = hash_check(key);
    f.score = static_cast<std::int16_t>(score);
    f.bound = static_cast<std::uint8_t>(bound);
    f.depth = static_cast<std::uint8_t>(depth);
    f.move = move;
    f.age = hash_age;
    write_hash_entry(e, f);
}

}  // namespace

// Sizes the table and the pawn share from a budget in bytes, prints the sizes and allocates.
// Every line printed starts with prefix (UCI's "info string ").
// Writes hash_size and pawn_hash_size. Budgets too small for the pawn share
// (never passed by the program) size the main table from what is left, at
// least 2 entries.
void set_hash_size(std::uint32_t budget_bytes, const char* prefix) {
    // Pawn table from a sixtieth of the budget.
    pawn_hash_size = static_cast<int>(hash_table_size_for(budget_bytes / PAWN_SHARE_DIVISOR));
    // Main table from what the pawn table leaves.
    std::uint64_t pawn_bytes = static_cast<std::uint64_t>(HASH_ENTRY_BUDGET) * pawn_hash_size;
    std::uint32_t rest = pawn_bytes < budget_bytes ? budget_bytes - static_cast<std::uint32_t>(pawn_bytes) : 0;
    hash_size = hash_table_size_for(rest / HASH_ENTRY_BUDGET);
    // Doubling the main table and halving the pawn table may still fit.
    if (40 * static_cast<std::uint64_t>(hash_size) + 10 * static_cast<std::uint64_t>(pawn_hash_size) <
        budget_bytes) {
        hash_size *= 2;
        pawn_hash_size /= 2;
    }
    // Report the sizes, then allocate afresh.
    std::printf("%sSetting hash size: primary %ld, pawn %d\n", prefix, hash_size, pawn_hash_size);
    free_hash();
    alloc_hash(prefix);
}

// Allocates `bytes`, every byte 0; null when memory is short. Large
// tables are aligned to 2 MB and, on Linux, offered huge pages: every probe
// lands on a random bucket, and with small pages most probes would also miss
// the address translation cache. Smaller tables are at least aligned to a
// cache line, so that a bucket never straddles two lines.
static void* hash_allocate(std::size_t bytes) {
    constexpr std::size_t line = 64;
    constexpr std::size_t huge_page = 2 * 1024 * 1024;
    const std::size_t align = bytes >= huge_page ? huge_page : line;
    bytes = (bytes + align - 1) / align * align;
    void* p = std::aligned_alloc(align, bytes);
    if (p == nullptr) return nullptr;
#ifdef __linux__
    if (align == huge_page) madvise(p, bytes, MADV_HUGEPAGE);  // a hint; failure is harmless
#endif
    std::memset(p, 0, bytes);
    return p;
}

// Generates the hash keys, allocates the table and empties it. When memory
// is short the table is halved until it fits (the engine plays on with a
// smaller table rather than stopping) and the sizes actually allocated are
// printed, since the sizing line came before the allocation; the pawn share
// is halved with it, as the sizing line accounts it. Without even the
// smallest table the process ends with a message.
void alloc_hash(const char* prefix) {
    init_hash_keys();
    const long wanted = hash_size;
    for (;;) {
        hash_table = static_cast<HashEntry*>(hash_allocate(static_cast<std::size_t>(hash_size) * sizeof(HashEntry)));
        if (hash_table != nullptr) break;
        free_hash();
        if (hash_size <= 2) {
            std::printf("%sCannot allocate the hash table\n", prefix);
            std::exit(0);
        }
        hash_size /= 2;
        if (pawn_hash_size > 2) pawn_hash_size /= 2;
    }
    if (hash_size != wanted)
        std::printf("%sShort of memory, hash size reduced: primary %ld, pawn %d\n", prefix, hash_size,
                    pawn_hash_size);
    hash_empty_entries();
}

// Releases the table if it exists.
void free_hash() {
    if (hash_table != nullptr) {
        std::free(hash_table);
        hash_table = nullptr;
    }
}

// Empties every entry of the main table (new game). hash_age and the
// counters stay.
void clear_hash() { hash_empty_entries(); }

void reset_hash() {
    std::memset(hash_table, 0, static_cast<std::size_t>(hash_size) * sizeof(HashEntry));
    hash_age = 1;
    table_counts.store_hits = 0;
    table_counts.store_evictions = 0;
}

// Stores a search result under the bucket's replacement rule. Reads
// hash_age; may raise store_hits or store_evictions. The bound comes from
// score against alpha and beta; scores outside the 16-bit field become
// bounds of +-32000 or are dropped.
void put_hash(std::uint32_t lock, std::uint32_t key, int score, int alpha, int beta, int depth,
              std::uint32_t move) {
    // A window that is empty is reported, and the store goes on.
    if (beta <= alpha) std::printf("Bounds assertion fail in put_hash\n");
    // Bound.
    int bound = score <= alpha ? UPPER_BOUND : score >= beta ? LOWER_BOUND : EXACT;
    // Clamping.
    if (score > SCORE_FIELD_MAX - 1) {
        if (bound == UPPER_BOUND) return;
        score = SCORE_FIELD_MAX;
        bound = LOWER_BOUND;
    } else if (score <= -SCORE_FIELD_MAX) {
        if (bound == LOWER_BOUND) return;
        score = -SCORE_FIELD_MAX;
        bound = UPPER_BOUND;
    }
    // Does the result earn the first entry?
    HashEntry* first_entry = &hash_table[(key & static_cast<std::uint32_t>(hash_size - 1)) & ~1u];
    HashEntry* second_entry = first_entry + 1;
    const HashFields first = read_hash_entry(*first_entry);
    const std::uint8_t g = hash_age;
    bool take_first = first.age != g || first.depth < depth ||
                      (first.depth == depth &&
                       (bound == EXACT || (bound == UPPER_BOUND && first.bound == UPPER_BOUND && first.score > score) ||
                        (bound == LOWER_BOUND && first.bound == LOWER_BOUND && first.score < score)));
    bool same = hash_entry_matches(first, lock, key);
    if (take_first) {
        // A result of this search pushes the first entry down.
        if (!same && first.age == g) {
            if (read_hash_entry(*second_entry).lock != 0) ++table_counts.store_evictions;
            write_hash_entry(*second_entry, first);
        }
        hash_write(*first_entry, lock, key, score, bound, depth, move);
        return;
    }
    // Not better than the first entry: dropped if it is the same position.
    if (same) {
        ++table_counts.store_hits;
        return;
    }
    if (read_hash_entry(*second_entry).lock != 0) ++table_counts.store_evictions;
    hash_write(*second_entry, lock, key, score, bound, depth, move);
}

// Looks the position up in its bucket. Returns the bound when the entry is
// at least as deep as depth, else HASH_MISS; a matching entry of any depth
// gives its score and move (the move is 0 and the score untouched when
// nothing matches). alpha and beta do not affect the probe.
int probe_hash(std::uint32_t lock, std::uint32_t key, int /*alpha*/, int /*beta*/, int depth, int* score,
               std::uint32_t* move) {
    HashEntry* first = &hash_table[(key & static_cast<std::uint32_t>(hash_size - 1)) & ~1u];
    HashFields e = read_hash_entry(*first);
    if (!hash_entry_matches(e, lock, key)) {
        e = read_hash_entry(first[1]);
        if (!hash_entry_matches(e, lock, key)) {
            *move = 0;
            return HASH_MISS;
        }
    }
    *score = e.score;
    *move = e.move;
    return e.depth >= depth ? e.bound : HASH_MISS;
}

// Prints the store counters and the share of used entries.
void print_hash_stats() {
    long used = 0;
    for (long i = 0; i < hash_size; ++i)
        if (read_hash_entry(hash_table[i]).lock != 0) ++used;
    std::printf("Hash hits %d\n", table_counts.store_hits);
    std::printf("Hash dels %d\n", table_counts.store_evictions);
    // The utilization is a percentage, so the line ends with a percent sign.
    std::printf("Hash utilization %f%%\n", static_cast<double>(used) / static_cast<double>(hash_size) * 100.0);
    // The entry's check field turns a key collision into a miss without
    // telling it from one, so none is ever counted: the line reports 0.
    std::printf("Hash key colision %d\n", 0);
}

void advance_hash_age() {
    if (static_cast<std::uint8_t>(hash_age - 1) > 249) hash_age = 1;
    ++hash_age;
}

int hash_permille() {
    constexpr long SAMPLE = 1000;
    const long n = hash_size < SAMPLE ? hash_size : SAMPLE;
    if (hash_table == nullptr || n == 0) return 0;
    long used = 0;
    for (long i = 0; i < n; ++i) {
        const HashFields f = read_hash_entry(hash_table[i]);
        if (f.lock != 0 && f.age == hash_age) ++used;
    }
    return static_cast<int>(used * 1000 / n);
}
