// UCI while a go's search runs: the info lines it sends, for each iteration,
// for the root move being searched and about once a second for the search
// as a whole.
#include <algorithm>
#include <string>
#include <vector>

#include "front/uci.h"
#include "hash/hash.h"

namespace {

// What a GUI shows while a long iteration runs: after the first second, the
// root move being searched, and about once a second the node count, speed
// and table fill.
constexpr long STATUS_INTERVAL_MS = 1000;

long elapsed_ms() { return now_ms() - running_go.start_ms; }

// Scores as UCI shows them: the mate distance, or centipawns.
std::string score_text(int score) {
    const int distance = mate_distance(score);
    return distance != 0 ? "mate " + std::to_string(distance) : "cp " + std::to_string(score);
}

// Whether an iteration's one best line repeats the last one reported, move
// for move and with the same score, within moments of it: what the table
// answers at once when a search starts where the last one looked ahead (a
// ponder search on the expected move) rather than anything new. Only a
// ponder search leaves such lines out: a search for the engine's own move
// reports every iteration, so its last line shows the depth reached. A line
// that holds for longer is reported again, so the depth shown keeps up.
constexpr long REPEAT_QUIET_MS = 100;

bool repeats_last_line(const ThinkingLine& t) {
    if (!search_pondering() || t.multipv > 1 || running_go.line_length == 0 || t.line_length != running_go.line_length ||
        t.score != running_go.line_score || t.milliseconds - running_go.line_ms >= REPEAT_QUIET_MS)
        return false;
    for (int i = 0; i < t.line_length; ++i)
        if (pack_move(t.line[i]) != pack_move(running_go.line[i])) return false;
    return true;
}

}  // namespace

void uci_report_iteration(const ThinkingLine& t) {
    if (!t.iteration_done || t.line_length <= 0) return;
    if (repeats_last_line(t)) return;
    const long ms = std::max(t.milliseconds, 0L);
    const long long nps = static_cast<long long>(t.nodes) * 1000 / std::max(ms, 1L);
    const std::string line_number = t.multipv > 0 ? " multipv " + std::to_string(t.multipv) : "";
    std::string text = "info depth " + std::to_string(t.iteration) + " seldepth " +
                       std::to_string(std::max(t.selective_depth, t.line_length)) + line_number + " score " +
                       score_text(t.score) + " time " + std::to_string(ms) + " nodes " + std::to_string(t.nodes) +
                       " nps " + std::to_string(nps) + " hashfull " + std::to_string(hash_permille()) + " pv";
    char move[MOVE_TEXT_SIZE];
    for (int i = 0; i < t.line_length; ++i) {
        move_text(t.line[i], move);
        text += std::string(" ") + move;
    }
    uci_send(text);
    // The best line gives the ponder move and answers "go mate N" (a mate in
    // N moves or fewer).
    if (t.multipv > 1) return;
    running_go.line_length = std::min(t.line_length, PV_COLUMNS);
    running_go.line_score = t.score;
    running_go.line_ms = t.milliseconds;
    std::copy(t.line, t.line + running_go.line_length, running_go.line);
    const int distance = mate_distance(t.score);
    if (running_go.request.mate > 0 && distance > 0 && distance <= running_go.request.mate)
        limit_search_depth(t.iteration);
}

void uci_send_status() {
    const long ms = elapsed_ms();
    if (ms - running_go.last_status_ms < STATUS_INTERVAL_MS) return;
    running_go.last_status_ms = ms;
    const long long nodes = searched_nodes();
    const long long nps = nodes * 1000 / std::max(ms, 1L);
    uci_send("info nodes " + std::to_string(nodes) + " nps " + std::to_string(nps) + " hashfull " +
             std::to_string(hash_permille()) + " time " + std::to_string(ms));
}

void uci_send_current_move(const Move& m, int number) {
    if (elapsed_ms() < STATUS_INTERVAL_MS) return;
    char text[MOVE_TEXT_SIZE];
    move_text(m, text);
    uci_send("info depth " + std::to_string(ss.iteration) + " currmove " + text + " currmovenumber " +
             std::to_string(number));
}
