// brantock-bench perft: counts the leaf nodes of the legal move tree, with
// one line per root move ("divide").
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench.h"
#include "front/front.h"
#include "position/position.h"
#include "position/repetition.h"
#include "search/search.h"

// brantock-bench perft DEPTH [POSITION]: prints "<move>: <count>" for every
// legal root move, then "Nodes searched: N". Timing goes to stderr.
int bench_perft(const std::vector<std::string>& args) {
    if (args.empty()) {
        std::fprintf(stderr, "usage: brantock-bench perft DEPTH [POSITION]\n");
        return 1;
    }
    char* end = nullptr;
    const long depth = std::strtol(args[0].c_str(), &end, 10);
    if (*end != '\0' || end == args[0].c_str() || depth < 1 || depth > MAX_PLY - 2) {
        std::fprintf(stderr, "perft: DEPTH must be a number from 1 to %d\n", MAX_PLY - 2);
        return 1;
    }
    if (!bench_setup_whole_position(args, 1)) return 1;
    pos.captures_only = 0;
    const auto start = std::chrono::steady_clock::now();
    Move list[MAX_MOVES];
    int count = 0;
    generate_moves(list, &count);
    std::uint64_t total = 0;
    for (int i = 0; i < count; ++i) {
        // Skipped before the move is made, so a repeated en-passant capture gets neither a line of
        // its own nor a share of the total.
        if (perft_repeats_previous(list, i)) continue;
        make_move(list, i);
        // Legality is judged on the board after the move, so an illegal move has already been made
        // here and still needs the unmake below.
        if (legal_after_make(list, i)) {
            // At depth 1 the root move is itself a leaf and counts as one without being entered.
            std::uint64_t nodes = 1;
            if (depth > 1) {
                ++pos.ply;
                int reps = 0;
                // The hash words pushed are those of the position after the move. The pop and the
                // ply decrease must mirror this before the move is unmade.
                rep_push(pos.hash_lock, pos.hash_key, &reps);
                // The root move uses up one ply of the depth. From the initial position at depth
                // 2, each of the 20 moves gets perft_nodes(1) = 20, for a total of 400.
                nodes = perft_nodes(static_cast<int>(depth) - 1);
                rep_pop();
                --pos.ply;
            }
            char text[MOVE_TEXT_SIZE];
            move_text(list[i], text);
            std::printf("%s: %llu\n", text, static_cast<unsigned long long>(nodes));
            total += nodes;
        }
        unmake_move(list, i);
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("Nodes searched: %llu\n", static_cast<unsigned long long>(total));
    std::fprintf(stderr, "Time: %.3f s, %.0f nodes/s\n", seconds, seconds > 0 ? total / seconds : 0.0);
    return 0;
}
