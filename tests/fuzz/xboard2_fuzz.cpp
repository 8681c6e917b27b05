// Fuzzes the protocol-2 command lines after "protover 2": set-up positions,
// take-backs, depth and time limits, analysis mode and the version-1
// commands and moves among them (the engine's own turn and the analysis
// search, both searches on the clock or without end, are left out).
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_setup();
    start_protocol_game();
    char protover[] = "protover 2";
    xboard_handle_line(protover);
    // A table resize may ask for gigabytes: not what this target is for.
    fuzz_protocol_lines(data, size, "memory", "after a protocol-2 line");
    return 0;
}
