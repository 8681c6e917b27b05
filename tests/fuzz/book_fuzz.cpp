// Fuzzes the opening-book reader and the book move choice with arbitrary files.
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_setup();
    std::FILE* f = fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
    if (!f) return 0;  // fmemopen refuses an empty buffer
    load_book_from(f);
    std::fclose(f);
    std::srand(1);  // the book's random choice, the same on every replay
    book_loaded = 1;
    new_game();
    // Follow the book for as long as it answers, as a game of book moves would.
    for (int i = 0; i < 20 && book_ply < 20; ++i) {
        Move m = choose_book_move();
        if (m.from == 0) break;
        play_game_move(m);
        check_position("after a book move");
    }
    book_loaded = 0;
    return 0;
}
