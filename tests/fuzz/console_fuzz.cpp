// Fuzzes the console's command reader with arbitrary typed lines.
#include <unistd.h>

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "front/front.h"
#include "hash/hash.h"
#include "search/search.h"

// "quit" and "exit" end the process by design; the fuzzer skips inputs that
// hold them, the way read_command would see them (cut to 255, lower case,
// the text ending at the first NUL byte).
static bool ends_process(const std::uint8_t* data, std::size_t size) {
    std::string line;
    std::size_t stored = 0;
    bool ended = false;  // a NUL byte ended the line's text
    for (std::size_t i = 0; i <= size; ++i) {
        if (i == size || data[i] == '\n') {
            if (line == "quit" || line == "exit") return true;
            line.clear();
            stored = 0;
            ended = false;
        } else if (stored < LINE_LIMIT) {
            ++stored;
            if (data[i] == '\0') ended = true;
            if (!ended) line += static_cast<char>(std::tolower(data[i]));
        }
    }
    return false;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static bool ready = false;
    static char input_path[] = "/tmp/brantock-console-fuzz-XXXXXX";
    if (!ready) {
        int fd = mkstemp(input_path);
        if (fd < 0) std::abort();
        close(fd);
        char dir[] = "/tmp/brantock-console-dir-XXXXXX";
        if (!mkdtemp(dir) || chdir(dir) != 0) std::abort();  // "file" appends log.txt here
        std::freopen("/dev/null", "w", stdout);
        set_hash_size(1000000);
        init_ray_directions();
        book_loaded = 0;
        output_stream = stdout;
        ready = true;
    }
    if (ends_process(data, size)) return 0;
    std::FILE* f = std::fopen(input_path, "wb");
    if (!f) std::abort();
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    if (!std::freopen(input_path, "rb", stdin)) std::abort();
    new_game();
    computer_side = 0;
    // Read commands until the input runs out, as the game loop would.
    char line[LINE_BUFFER];
    for (int guard = 0; guard < 1000 && !std::feof(stdin); ++guard) {
        read_command(move_number, line);
        if (new_game_requested) new_game();
    }
    return 0;
}
