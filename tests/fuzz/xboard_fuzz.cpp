// Fuzzes the protocol front end's line handling with arbitrary input lines.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "front/front.h"
#include "hash/hash.h"
#include "search/search.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static bool ready = false;
    if (!ready) {
        std::freopen("/dev/null", "w", stdout);
        set_hash_size(1000000);
        init_ray_directions();
        book_loaded = 0;
        xboard_mode = 1;
        xboard_connect_search();
        output_stream = stdout;
        ready = true;
    }
    new_game();
    engine_side = 0;
    force_mode = 0;
    // Feed the input as lines, cut as get_line cuts them.
    char line[LINE_BUFFER];
    std::size_t i = 0;
    while (i < size) {
        int n = 0;
        while (i < size && data[i] != '\n') {
            if (n < LINE_LIMIT) line[n++] = static_cast<char>(data[i]);
            ++i;
        }
        ++i;
        line[n] = '\0';
        if (xboard_handle_line(line) == 0) break;
    }
    return 0;
}
