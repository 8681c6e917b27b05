// Fuzzes the console's command and move reader with arbitrary typed lines,
// both sides played by the person (the engine's timed search is left out).
#include <unistd.h>

#include <cctype>
#include <string>

#include "fuzz_support.h"

// "quit" and "exit" end the process by design; the fuzzer skips inputs that
// hold them, the way read_command would see them (cut to 255, lower case,
// the text ending at the first NUL byte).
static bool ends_process(const std::uint8_t* data, std::size_t size) {
    bool found = false;
    for_each_line(data, size, [&found](char* text) {
        std::string line;
        for (const char* p = text; *p != '\0'; ++p) line += static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
        found = line == "quit" || line == "exit";
        return !found;
    });
    return found;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_setup();
    static const bool in_scratch_dir = [] {
        char dir[] = "/tmp/brantock-console-fuzz-XXXXXX";
        return mkdtemp(dir) != nullptr && chdir(dir) == 0;  // "file" appends log.txt here
    }();
    FUZZ_CHECK(in_scratch_dir, "a scratch folder for log.txt");
    if (ends_process(data, size)) return 0;
    std::FILE* typed = fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
    if (typed == nullptr) return 0;  // fmemopen refuses an empty buffer
    std::FILE* const terminal = stdin;
    stdin = typed;
    new_game();
    computer_side = 2;  // neither colour: the engine never moves
    // Moves and commands until the input runs out, as the game loop reads them.
    for (int guard = 0; guard < 1000 && !input_ended(); ++guard) {
        read_user_move();
        check_position("after a console line");
        if (input_ended()) break;
        if (new_game_requested || game_result != RESULT_NONE) {
            new_game();
            continue;
        }
        if (pos.side_to_move == WHITE) ++move_number;
        print_game_record(move_number);
        draw_board();
    }
    stdin = terminal;
    std::fclose(typed);
    return 0;
}
