// Strength levels: the level of a setting, its limits on the search, the
// choice among its root lines and its pause before moving.
#include "search/strength.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <thread>

#include "search/internal.h"

namespace {

// The measured anchors of the scale, weakest first. Each row's Elo is what
// its parameters scored at 10 s + 0.1 s a game against Debian's stockfish at
// its calibrated UCI_Elo settings and, below the reference's range, against
// the rows above it (one fit over every match; doc/strength.md has the
// matches). The weakest row looks one move ahead and may drop a piece; the
// strongest chooses between its two or three best moves within half a pawn.
constexpr StrengthLevel ANCHORS[] = {
    {500, 1, 5000, 6, 150, 600, 0.25},
    {970, 2, 8000, 6, 100, 400, 0.30},
    {1150, 3, 12000, 6, 110, 400, 0.33},
    {1370, 3, 15000, 5, 60, 250, 0.35},
    {1580, 4, 30000, 4, 35, 150, 0.40},
    {1690, 5, 60000, 3, 20, 90, 0.45},
    {1840, 7, 200000, 3, 10, 50, 0.50},
};
static_assert(ANCHORS[0].elo == STRENGTH_ELO_MIN, "the scale starts at its weakest anchor");
static_assert(ANCHORS[std::size(ANCHORS) - 1].elo == STRENGTH_ELO_MAX, "and ends at its strongest");
static_assert(STRENGTH_ELO_DEFAULT >= STRENGTH_ELO_MIN && STRENGTH_ELO_DEFAULT <= STRENGTH_ELO_MAX);
static_assert(std::size(ANCHORS) > 1);
static_assert([] {
    for (const StrengthLevel& a : ANCHORS)
        if (a.node_budget <= 0 || a.spread <= 0 || a.lines < 1) return false;
    return true;
}(), "every anchor has a budget, a spread and a line");

static_assert(ANCHORS[0].lines <= MAX_LEVEL_LINES, "the weakest level keeps the most lines");

constexpr std::uint64_t DEFAULT_SEED = 0x9E3779B97F4A7C15ull;
constexpr int PAUSE_STEP_MS = 5;  // how often the wait looks for input

std::uint64_t choice_state = DEFAULT_SEED;

// splitmix64: small, fast, and the same sequence on every machine for a seed.
std::uint64_t next_random() {
    std::uint64_t z = (choice_state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// A number in [0, 1).
double random_unit() { return static_cast<double>(next_random() >> 11) * 0x1.0p-53; }

double between(double a, double b, double t) { return a + (b - a) * t; }

}  // namespace

bool strength_limited = false;
int strength_elo = STRENGTH_ELO_DEFAULT;

bool set_strength_limited(long long on) {
    strength_limited = on != 0;
    return true;
}

bool set_strength_elo(long long elo) {
    if (elo < STRENGTH_ELO_MIN || elo > STRENGTH_ELO_MAX) return false;
    strength_elo = static_cast<int>(elo);
    return true;
}

bool play_at_strength(long long elo) { return set_strength_elo(elo) && set_strength_limited(1); }

void set_strength_seed(std::uint64_t seed) { choice_state = seed; }

StrengthLevel strength_level_for(int elo) {
    std::size_t upper = 1;
    while (upper + 1 < std::size(ANCHORS) && ANCHORS[upper].elo < elo) ++upper;
    const StrengthLevel& a = ANCHORS[upper - 1];
    const StrengthLevel& b = ANCHORS[upper];
    const double t = std::clamp(static_cast<double>(elo - a.elo) / (b.elo - a.elo), 0.0, 1.0);
    StrengthLevel level{};
    level.elo = elo;
    level.max_iteration = static_cast<int>(std::lround(between(a.max_iteration, b.max_iteration, t)));
    // Between two budgets the nodes grow by the same factor for every Elo point.
    level.node_budget = static_cast<std::int32_t>(std::lround(
        std::exp(between(std::log(static_cast<double>(a.node_budget)), std::log(static_cast<double>(b.node_budget)), t))));
    level.lines = static_cast<int>(std::lround(between(a.lines, b.lines, t)));
    level.spread = static_cast<int>(std::lround(between(a.spread, b.spread, t)));
    level.max_loss = static_cast<int>(std::lround(between(a.max_loss, b.max_loss, t)));
    level.time_share = between(a.time_share, b.time_share, t);
    return level;
}

const StrengthLevel* active_strength_level() {
    static StrengthLevel level;
    if (!strength_limited) return nullptr;
    level = strength_level_for(strength_elo);
    return &level;
}

void apply_strength_limits(const StrengthLevel& level, SearchLimits* limits) {
    limits->max_iteration = std::min(limits->max_iteration, level.max_iteration);
    limits->node_budget = level.node_budget;
    // The budget is read at the standard poll under every protocol, as the
    // levels were calibrated.
    limits->poll_interval_mask = POLL_INTERVAL_MASK;
    limits->level_lines = level.lines;
    if (limits->timed) limits->seconds *= level.time_share;
}

Move choose_strength_move(const StrengthLevel& level, const Move& best) {
    const int count = ss.level_candidate_count;
    if (count == 0) return best;
    const int top = ss.level_candidates[0].score;
    // A mate found is played; so is the only move.
    if (top > MATE_BOUND || count == 1) return ss.level_candidates[0].move;
    double weights[MAX_LEVEL_LINES];
    double total = 0.0;
    for (int k = 0; k < count; ++k) {
        const int loss = top - ss.level_candidates[k].score;
        weights[k] = loss <= level.max_loss ? std::exp(-static_cast<double>(loss) / level.spread) : 0.0;
        total += weights[k];
    }
    double pick = random_unit() * total;
    for (int k = 0; k < count; ++k) {
        if (pick < weights[k]) return ss.level_candidates[k].move;
        pick -= weights[k];
    }
    return ss.level_candidates[0].move;
}

void strength_pause(std::int64_t start, double seconds) {
    const auto wait_ms = static_cast<std::int64_t>(std::min(seconds, STRENGTH_PAUSE_CAP_SECONDS) * 1000.0);
    while (now_ms() - start < wait_ms) {
        if (poll_front_end()) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(PAUSE_STEP_MS));
    }
}
