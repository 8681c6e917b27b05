// Fuzzes the UCI command lines: options, set-up positions with their move
// lists, new games and the handshake ("go" is left out: its search reads
// the engine's standard input for "stop" and runs on the clock or without end).
#include <cstring>

#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_setup();
    new_game();
    for_each_line(data, size, [](char* text) {
        // Searches, and table resizes that may ask for gigabytes, are not
        // what this target is for.
        if (std::strstr(text, "go") != nullptr || std::strstr(text, "Hash") != nullptr ||
            std::strstr(text, "hash") != nullptr)
            return true;
        const int go_on = uci_handle_line(text);
        check_position("after a UCI line");
        return go_on != 0;
    });
    return 0;
}
