// Fuzzes the protocol-2 command lines after "protover 2": set-up positions,
// take-backs, depth and time limits, analysis mode and the version-1
// commands and moves among them (the engine's own turn and the analysis
// search, both searches on the clock or without end, are left out).
#include <cstring>

#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_setup();
    xboard_mode = 1;
    xboard_connect_search();
    new_game();
    engine_side = 0;
    force_mode = 0;
    protocol_version = 1;
    analysing = 0;
    depth_limit = 0;
    seconds_per_move = 0.0;
    char protover[] = "protover 2";
    xboard_handle_line(protover);
    // "white" and "black" leave the hash words as they are, by design; only
    // "new" surely makes them whole again.
    bool side_set = false;
    for_each_line(data, size, [&side_set](char* text) {
        // A table resize may ask for gigabytes: not what this target is for.
        if (std::strncmp(text, "memory", 6) == 0) return true;
        if (std::strcmp(text, "new") == 0) side_set = false;
        if (std::strcmp(text, "white") == 0 || std::strcmp(text, "black") == 0) side_set = true;
        const int go_on = xboard_handle_line(text);
        check_position("after a protocol-2 line", !side_set);
        FUZZ_CHECK(game_history_count >= 0 && game_history_count <= GAME_HISTORY_CAPACITY, "take-back history size");
        return go_on != 0;
    });
    return 0;
}
