// Fuzzes the opening-book reader and the book move choice with arbitrary files.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "front/front.h"
#include "hash/hash.h"
#include "search/search.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static bool ready = false;
    if (!ready) {
        std::freopen("/dev/null", "w", stdout);
        set_hash_size(1000000);
        init_ray_directions();
        ready = true;
    }
    std::FILE* f = fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
    if (!f) return 0;  // fmemopen refuses an empty buffer
    load_book_from(f);
    std::fclose(f);
    book_loaded = 1;
    new_game();
    // Follow the book for as long as it answers, as a game of book moves would.
    for (int i = 0; i < 20 && book_ply < 20; ++i) {
        Move m = choose_book_move();
        if (m.from == 0) break;
        apply_game_move(m);
        side_to_move = 1 - side_to_move;
    }
    return 0;
}
