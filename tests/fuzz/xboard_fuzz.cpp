// Fuzzes the protocol front end's line handling with arbitrary input lines
// (moves and commands; the engine's own turn, a timed search, is left out).
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_setup();
    start_protocol_game();
    // Protocol 2 has its own target (xboard2_fuzz).
    fuzz_protocol_lines(data, size, "protover", "after a protocol line");
    return 0;
}
