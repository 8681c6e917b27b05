// Strength levels: the engine playing a game as a weaker player would, on
// a scale of Elo points measured against a calibrated reference.
//
// A level plays weaker in three ways, all growing as the level falls:
// - it looks less far: a cap on the iterations and a node budget;
// - it thinks for a share of the clock's allotment only;
// - it does not always play its best move: it keeps its best few root lines
//   and picks one at random, a line losing L centipawns against the best
//   weighted by exp(-L / spread), none losing more than the level's largest
//   mistake. A mate it has found is always played.
// A level that has finished looking early waits a little before it moves,
// as a person would; any input ends the wait at once.
//
// The level rules only a game's moves (the console, xboard's own moves,
// UCI's go on the clock or with a fixed move time, and a UCI ponder search
// that becomes the move); analysis, searches to a depth, node count or mate,
// and the bench always play at full strength. With no level set nothing
// differs from full strength in any way.
#pragma once

#include <cstdint>

#include "search/search.h"

// ---- The scale -------------------------------------------------------------
// The Elo range a level may be set to; the default is what UCI_Elo
// announces before a GUI changes it.
inline constexpr int STRENGTH_ELO_MIN = 500;
inline constexpr int STRENGTH_ELO_MAX = 1840;
inline constexpr int STRENGTH_ELO_DEFAULT = 1500;

// What a level changes in the search and the choice of its move.
struct StrengthLevel {
    int elo;                    // on the scale
    int max_iteration;          // iterations searched at most
    std::int32_t node_budget;   // nodes searched at most
    int lines;                  // root lines kept to choose from
    int spread;                 // centipawns: how readily a worse line is picked
    int max_loss;               // centipawns: the largest mistake a choice may make
    double time_share;          // of the clock's allotment
};

// The level of an Elo setting within the range: between two measured
// anchors the parameters are interpolated (the node budget geometrically).
StrengthLevel strength_level_for(int elo);

// ==== Shared state (strength.cpp) ==============================================
// Set by the front ends and the command line between searches.
extern bool strength_limited;   // a level is in force (UCI_LimitStrength)
extern int strength_elo;        // its setting (UCI_Elo)

// Setters for the option table: false, nothing changed, outside the range.
bool set_strength_limited(long long on);
bool set_strength_elo(long long elo);
// The command line's "play at N": the setting and the level on together.
bool play_at_strength(long long elo);
// The choices' random numbers start from seed (tests and --seed fix it;
// otherwise the start-up seeds it from the time).
void set_strength_seed(std::uint64_t seed);

// ---- A game's move at a level ----------------------------------------------------
// The level in force, or nullptr at full strength.
const StrengthLevel* active_strength_level();
// The level's limits on a game move's search: iterations, nodes, lines kept
// and, when the search is timed, the share of the allotment it thinks for.
void apply_strength_limits(const StrengthLevel& level, SearchLimits* limits);
// The level's move after its search: one of the lines the last finished
// iteration kept (best found: the searched move when there are none).
Move choose_strength_move(const StrengthLevel& level, const Move& best);
// Waits until seconds have passed since start, as a person would before
// moving, while no input waits (the input poll ends the wait at once).
void strength_pause(std::int64_t start, double seconds);
// How long a level's move takes at least: this share of its allotment, and
// never more than the cap.
inline constexpr double STRENGTH_PAUSE_SHARE = 0.5;
inline constexpr double STRENGTH_PAUSE_CAP_SECONDS = 3.0;
