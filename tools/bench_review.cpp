// The game review's rule: evaluations turned into winning chances, moves
// labelled by the chance they gave away, and each side's moves summed up.
// The board page applies the same rule to the same table (review-rule.js).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "bench.h"
#include "search/search.h"

ReviewScore review_score_of_search(int score) {
    ReviewScore s;
    s.mate = mate_distance(score);
    s.points = s.mate > 0 ? REVIEW_MATE_CENTIPAWNS : s.mate < 0 ? -REVIEW_MATE_CENTIPAWNS : score;
    return s;
}

ReviewScore review_score_of_end(bool in_check) {
    ReviewScore s;
    s.checkmated = in_check;
    s.points = in_check ? -REVIEW_MATE_CENTIPAWNS : 0;
    return s;
}

double winning_chance(int points) { return 50 + 50 * (2 / (1 + std::exp(-REVIEW_WINNING_CHANCE_SLOPE * points)) - 1); }

MoveReview review_move(int before, int after, bool first_choice) {
    MoveReview m;
    // The engine's own choice gives nothing away: what its evaluation moves
    // by is the deeper look one ply on, not the move.
    if (first_choice) return m;
    const auto capped = [](int v) { return std::clamp(v, -REVIEW_CENTIPAWN_LOSS_CAP, REVIEW_CENTIPAWN_LOSS_CAP); };
    m.centipawn_loss = std::max(0, capped(before) - capped(after));
    m.chance_loss = std::max(0.0, winning_chance(before) - winning_chance(after));
    m.accuracy = std::clamp(
        REVIEW_ACCURACY_SCALE * std::exp(-REVIEW_ACCURACY_DECAY * m.chance_loss) - REVIEW_ACCURACY_OFFSET, 0.0, 100.0);
    if (m.centipawn_loss <= REVIEW_FIRST_CHOICE_MARGIN) return m;
    for (int i = 0; i < static_cast<int>(std::size(REVIEW_LABELS)); ++i)
        if (m.chance_loss >= REVIEW_LABELS[i].minimum_drop) {
            m.label = i;
            break;
        }
    return m;
}

void SideReview::add(const MoveReview& m) {
    ++moves;
    if (m.label != NO_LABEL) ++counts[m.label];
    centipawn_loss += m.centipawn_loss;
    accuracy += m.accuracy;
}

long long SideReview::average_centipawn_loss() const {
    return moves == 0 ? 0 : std::llround(static_cast<double>(centipawn_loss) / moves);
}

double SideReview::average_accuracy() const { return moves == 0 ? 100.0 : accuracy / moves; }

std::string SideReview::text() const {
    std::string t;
    // The mildest label first, as a person reads them.
    for (int i = static_cast<int>(std::size(REVIEW_LABELS)) - 1; i >= 0; --i) {
        const ReviewLabel& l = REVIEW_LABELS[i];
        t += std::to_string(counts[i]) + " " + (counts[i] == 1 ? l.name : l.plural) + ", ";
    }
    char accuracy_text[32];
    std::snprintf(accuracy_text, sizeof accuracy_text, "%.1f", average_accuracy());
    return t + "average centipawn loss " + std::to_string(average_centipawn_loss()) + ", accuracy " + accuracy_text +
           "%";
}

std::string eval_text(const ReviewScore& s, bool white_to_move) {
    if (s.checkmated) return "";
    const int sign = white_to_move ? 1 : -1;
    char text[32];
    if (s.mate != 0) {
        std::snprintf(text, sizeof text, "#%d", sign * s.mate);
        return text;
    }
    const int cp = sign * s.points;
    const int magnitude = cp < 0 ? -cp : cp;
    std::snprintf(text, sizeof text, "%s%d.%02d", cp < 0 ? "-" : "", magnitude / 100, magnitude % 100);
    return text;
}

std::string wrap_words(const std::vector<std::string>& words) {
    std::string out, line;
    for (const std::string& w : words) {
        if (!line.empty() && line.size() + 1 + w.size() > PGN_LINE_WIDTH) {
            out += line + "\n";
            line.clear();
        }
        if (!line.empty()) line += ' ';
        line += w;
    }
    if (!line.empty()) out += line + "\n";
    return out;
}
