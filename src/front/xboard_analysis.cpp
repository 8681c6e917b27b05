// xboard protocol 2 for analysts: the engine's options in the GUI's settings
// dialog ("feature option" and "option NAME=VALUE"), root moves left out of
// the analysis ("exclude"/"include") and the status answer to ".". Reached
// only in protocol 2, through xboard2.cpp's command table.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "front/front.h"
#include "hash/hash.h"
#include "search/search.h"

namespace {

// The moves left out of the analysis, for the position they were given in:
// a new position starts with none left out.
struct Exclusions {
    std::uint32_t lock = 0, key = 0;
    std::vector<std::uint32_t> moves;
};
Exclusions exclusions;

void reply_error(const char* kind, const CommandLine& c) { std::printf("Error (%s): %s\n", kind, c.text.c_str()); }

// The exclusions of the current position (emptied when it is another).
std::vector<std::uint32_t>& excluded_here() {
    if (exclusions.lock != pos.hash_lock || exclusions.key != pos.hash_key) {
        exclusions.lock = pos.hash_lock;
        exclusions.key = pos.hash_key;
        exclusions.moves.clear();
    }
    return exclusions.moves;
}

// "exclude MOVE" / "include MOVE", or the whole list with "all".
void exclude_or_include(const CommandLine& c, bool exclude) {
    std::vector<std::uint32_t>& excluded = excluded_here();
    const std::string what(argument_of(c.text));
    if (what == "all") {
        excluded.clear();
        if (exclude) {
            Move legal[MAX_MOVES];
            const int n = legal_game_moves(legal);
            for (int i = 0; i < n; ++i) excluded.push_back(pack_move(legal[i]));
        }
        return;
    }
    std::uint32_t packed = 0;
    if (!legal_move_of_text(what, &packed)) {
        reply_error("illegal move", c);
        return;
    }
    std::erase(excluded, packed);
    if (exclude) excluded.push_back(packed);
}

// The root moves the running analysis searches, counted before it starts:
// while it runs the board is the search's, not the game's.
int analysis_move_total = 0;

// ".": how far the analysis has come, as "stat01: TIME NODES PLY MOVESLEFT
// TOTAL MOVE", the time in centiseconds. Answered only while analysing; it
// reads the search's counters only, so the search may be running.
void analysis_status() {
    if (analysing == 0) return;
    const int total = analysis_move_total;
    const int left = ss.root_move_number < total ? total - ss.root_move_number : 0;
    char text[MOVE_TEXT_SIZE] = "";
    if (ss.root_move_number > 0) move_text(ss.root_move, text);
    std::printf("stat01: %ld %ld %d %d %d %s\n", static_cast<long>(seconds_since(think_start_time) * 100.0),
                static_cast<long>(searched_nodes()), ss.iteration, left, total, text);
}

// What the running analysis lets by, and how it answers the unknown lines.
struct AnalysisLines {
    LineTest goes_on;
    LineAnswer unknown;
};
AnalysisLines analysis_lines;

// The analysis' input poll: a line that changes nothing ("." for the
// status, a blank line, an unknown command) is answered at once and the
// analysis goes on (GUIs ask for the status every few seconds, and a restart
// each time would keep the analysis shallow); any other whole line, or the
// end of input, stops it and stays queued for the loop. The line is read as
// the loop reads it: its first LINE_LIMIT characters.
void analysis_poll() {
    if (input_waiting() == 0) return;
    InputLine line;
    while (waiting_input_line(&line)) {
        const std::string text = line.text.substr(0, LINE_LIMIT);
        if (line.last || !analysis_lines.goes_on(text.c_str())) {
            request_stop();
            return;
        }
        drop_waiting_input_line();
        if (text == ".")
            analysis_status();
        else
            analysis_lines.unknown(text.c_str());
    }
    if (input_exhausted()) request_stop();
}

// The root filter of the analysis: every legal move not left out. With all
// left out nothing would be searched, so then every move is.
void apply_exclusions() {
    const std::vector<std::uint32_t>& excluded = excluded_here();
    if (excluded.empty()) return;
    Move legal[MAX_MOVES];
    const int n = legal_game_moves(legal);
    std::vector<std::uint32_t> allowed;
    for (int i = 0; i < n; ++i) {
        const std::uint32_t p = pack_move(legal[i]);
        if (std::find(excluded.begin(), excluded.end(), p) == excluded.end()) allowed.push_back(p);
    }
    set_root_filter(allowed.data(), static_cast<int>(allowed.size()));
}

}  // namespace

void xboard2_command_option(CommandLine& c) {
    const std::string text(argument_of(c.text));
    const std::size_t eq = text.find('=');
    const std::string name = text.substr(0, eq);
    const bool has_value = eq != std::string::npos;
    const std::string value = has_value ? text.substr(eq + 1) : "";
    const auto shown = std::find_if(engine_options.begin(), engine_options.end(),
                                    [&](const EngineOption& o) { return o.dialog_place > 0 && name == o.name; });
    if (shown == engine_options.end()) {
        reply_error("unknown option", c);
        return;
    }
    const EngineOption& o = *shown;
    long long number = 0;
    bool good = false;
    switch (o.kind) {
        case OptionKind::spin:
            good = has_value && set_spin_option(o, value);
            break;
        case OptionKind::check:
            good = has_value && read_integer(value, 0, 1, &number) && o.apply(number);
            break;
        case OptionKind::button:
            good = o.apply(0);
            break;
    }
    if (!good) reply_error("bad value", c);
}

void xboard2_command_exclude(CommandLine& c) { exclude_or_include(c, true); }
void xboard2_command_include(CommandLine& c) { exclude_or_include(c, false); }
void xboard2_command_status(CommandLine&) { analysis_status(); }

bool xboard2_analyse_lines(LineTest goes_on, LineAnswer unknown) {
    analysis_lines = {goes_on, unknown};
    const InputPoll saved = input_poll;
    input_poll = analysis_poll;
    apply_exclusions();
    Move legal[MAX_MOVES];
    analysis_move_total = ss.root_filter_count > 0 ? ss.root_filter_count : legal_game_moves(legal);
    search_until_input(true, think_start_time);
    clear_root_filter();
    input_poll = saved;
    return !stop_requested();
}

std::string xboard2_option_features() {
    std::vector<const EngineOption*> shown;
    for (const EngineOption& o : engine_options)
        if (o.dialog_place > 0) shown.push_back(&o);
    std::sort(shown.begin(), shown.end(),
              [](const EngineOption* a, const EngineOption* b) { return a->dialog_place < b->dialog_place; });
    std::string text = "feature exclude=1\n";
    for (const EngineOption* o : shown) {
        text += std::string("feature option=\"") + o->name;
        switch (o->kind) {
            case OptionKind::spin:
                text += " -spin " + std::to_string(o->default_value) + " " + std::to_string(o->min) + " " +
                        std::to_string(o->max);
                break;
            case OptionKind::check:
                text += " -check " + std::to_string(o->default_value);
                break;
            case OptionKind::button:
                text += " -button";
                break;
        }
        text += "\"\n";
    }
    return text;
}
