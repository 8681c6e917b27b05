// brantock-bench: developer subcommands sharing one position parser.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Sets up the engine's tables once (hash keys, direction table, a table of
// the default size) without the book or a front end.
void bench_init();

// Parses POSITION arguments starting at args[pos]:
//   [startpos | fen F1 F2 F3 F4 F5 F6] [moves m1 m2 ...]
// Sets the position up as a game would (new game, then apply_game_move for
// every move). Stops at the first argument it does not understand and leaves
// pos there. Returns false, after printing a message, on a bad FEN or move.
bool bench_setup_position(const std::vector<std::string>& args, std::size_t& pos);

// Perft helpers (bench_common.cpp): whether list[i] is the generator's second
// copy of the en-passant capture before it, and the number of leaves of the
// legal move tree of `depth` plies below the current position (ply must be
// the position's ply; its hash words must be on top of the repetition stack).
struct Move;
bool perft_repeats_previous(const Move* list, int i);
std::uint64_t perft_nodes(int depth);

// Subcommands; each returns the process exit status.
int bench_perft(const std::vector<std::string>& args);
int bench_eval(const std::vector<std::string>& args);
int bench_see(const std::vector<std::string>& args);
int bench_evalspeed(const std::vector<std::string>& args);
int bench_search(const std::vector<std::string>& args);
int bench_bench(const std::vector<std::string>& args);
int bench_epd(const std::vector<std::string>& args);
