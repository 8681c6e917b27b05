// Fuzzes the protocol front end's line handling with arbitrary input lines
// (moves and commands; the engine's own turn, a timed search, is left out).
#include <cstring>

#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_setup();
    xboard_mode = 1;
    xboard_connect_search();
    new_game();
    engine_side = 0;
    force_mode = 0;
    // "white" and "black" set the side to move and leave the hash words as
    // they are, by design; from then on only "new" makes them whole again.
    bool side_set = false;
    for_each_line(data, size, [&side_set](char* text) {
        if (std::strcmp(text, "new") == 0) side_set = false;
        if (std::strcmp(text, "white") == 0 || std::strcmp(text, "black") == 0) side_set = true;
        const int go_on = xboard_handle_line(text);
        check_position("after a protocol line", !side_set);
        return go_on != 0;
    });
    return 0;
}
