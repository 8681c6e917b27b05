// The engine's options, each declared once with its range and what setting
// it does; the protocols and the command line show and set them from here.
#include "front/front.h"
#include "hash/hash.h"
#include "search/strength.h"

namespace {

constexpr EngineOption ENGINE_OPTIONS[] = {
    {"Hash", OptionKind::spin, UCI_HASH_DEFAULT_MB, UCI_HASH_RANGE.min_mb, UCI_HASH_RANGE.max_mb, "megabytes", 0,
     nullptr, nullptr, [](long long mb) { return set_hash_megabytes(mb, UCI_HASH_RANGE); }},
    // The GUI sends "go ponder" when it wants a ponder search, and nothing
    // else depends on the option.
    {"Ponder", OptionKind::check, 0, 0, 1, "", 0, nullptr, nullptr, [](long long) { return true; }},
    {"OwnBook", OptionKind::check, 1, 0, 1, "", 2, nullptr, nullptr,
     [](long long on) {
         own_book = on != 0;
         return true;
     }},
    {"Clear Hash", OptionKind::button, 0, 0, 0, "", 3, nullptr, nullptr,
     [](long long) {
         clear_hash();
         return true;
     }},
    // For the searches that follow (none runs while an option is set).
    {"Threads", OptionKind::spin, 1, 1, MAX_THREADS, "threads", 0, "--threads",
     "search with N threads (1 by default), with any of the above",
     [](long long n) { return set_thread_count(static_cast<long>(n)); }},
    {"MultiPV", OptionKind::spin, MULTIPV_DEFAULT, 1, MULTIPV_MAX, "", 1, nullptr, nullptr,
     [](long long lines) { return set_multipv(static_cast<long>(lines)); }},
    {"Move Overhead", OptionKind::spin, MOVE_OVERHEAD_DEFAULT_MS, MOVE_OVERHEAD_MIN_MS, MOVE_OVERHEAD_MAX_MS,
     "milliseconds", 4, "--move-overhead", "keep N milliseconds of every move for the GUI and the machine",
     set_move_overhead},
    // A strength level: the limit turns it on, the Elo chooses it (and on
    // the command line does both: "--elo 1200" plays at 1200).
    {"UCI_LimitStrength", OptionKind::check, 0, 0, 1, "", 5, nullptr, nullptr, set_strength_limited},
    {"UCI_Elo", OptionKind::spin, STRENGTH_ELO_DEFAULT, STRENGTH_ELO_MIN, STRENGTH_ELO_MAX, "Elo", 6, "--elo",
     "play at a level of about N Elo instead of full strength", set_strength_elo,
     play_at_strength},
};

}  // namespace

const std::span<const EngineOption> engine_options{ENGINE_OPTIONS};

const EngineOption* find_engine_option(std::string_view name) {
    for (const EngineOption& o : engine_options)
        if (equal_ignoring_case(name, o.name)) return &o;
    return nullptr;
}

bool set_spin_option(const EngineOption& o, std::string_view text) {
    long long value = 0;
    return read_integer(text, o.min, o.max, &value) && o.apply(value);
}
