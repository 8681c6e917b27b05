// brantock-bench: dispatches the developer subcommands.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "bench.h"
#include "search/search.h"

// Looks up the first word in a table of subcommands, sets up the engine's tables and hands the
// remaining words to the matching handler, whose return value becomes the exit status. An optional
// thread count is taken off the front before the lookup, so handlers receive only their own
// arguments. A bad count, a missing subcommand and an unknown one all end in the usage text on
// standard error and status 1.
int main(int argc, char** argv) {
    struct Command {
        const char* name;
        int (*run)(const std::vector<std::string>&);
    };
    static const Command commands[] = {
        {"perft", bench_perft}, {"eval", bench_eval},   {"see", bench_see},
        {"search", bench_search}, {"bench", bench_bench}, {"epd", bench_epd},
        {"evalspeed", bench_evalspeed}, {"annotate", bench_annotate},
    };
    // "--threads N" first: the searches run on N threads (one by default).
    bool usable = true;
    if (argc >= 3 && std::strcmp(argv[1], "--threads") == 0) {
        char* end = nullptr;
        const long n = std::strtol(argv[2], &end, 10);
        usable = end != argv[2] && *end == '\0' && set_thread_count(n);
        // Moves the subcommand back to argv[1]: for "--threads 4 perft 5", argc drops from 5 to 3
        // and argv[1] becomes "perft".
        argv += 2;
        argc -= 2;
    }
    if (usable && argc >= 2) {
        std::vector<std::string> args(argv + 2, argv + argc);
        for (const Command& c : commands)
            if (std::strcmp(argv[1], c.name) == 0) {
                // annotate's standard output is PGN: the set-up's report of
                // the table's size goes to standard error.
                const bool pgn_out = std::strcmp(c.name, "annotate") == 0;
                const int saved_stdout = pgn_out ? dup(STDOUT_FILENO) : -1;
                if (pgn_out) dup2(STDERR_FILENO, STDOUT_FILENO);
                bench_init();
                // Buffered output goes wherever the descriptor points when it is flushed, so this
                // must come before standard output is restored; otherwise the set-up's report
                // could land in the PGN.
                std::fflush(stdout);
                if (pgn_out) {
                    dup2(saved_stdout, STDOUT_FILENO);
                    close(saved_stdout);
                }
                return c.run(args);
            }
    }
    std::fprintf(stderr,
                 "usage: brantock-bench [--threads N] SUBCOMMAND ...\n"
                 "       brantock-bench perft DEPTH [POSITION]\n"
                 "       brantock-bench eval [--trace] [POSITION | FEN] [line M1 M2 ...] [window ALPHA BETA]\n"
                 "       brantock-bench see FROM TO [POSITION]\n"
                 "       brantock-bench search ITERATIONS [POSITION]\n"
                 "       brantock-bench bench [ITERATIONS]\n"
                 "       brantock-bench epd FILE [SECONDS]\n"
                 "       brantock-bench evalspeed [RUNS]\n"
                 "       brantock-bench annotate [--setting NAME | --depth N | --nodes N | --movetime MS]\n"
                 "                               [--threads N] GAME.pgn\n"
                 "POSITION: [startpos | fen F1 .. F6] [moves M1 M2 ...]\n"
                 "N: search threads, 1 to %d\n",
                 MAX_THREADS);
    return 1;
}
