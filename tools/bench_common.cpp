// brantock-bench: engine set-up and the POSITION argument parser shared by
// every subcommand (and by the tests).
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench.h"
#include "front/front.h"
#include "hash/hash.h"
#include "position/position.h"
#include "position/repetition.h"
#include "search/search.h"

namespace {

constexpr std::size_t FEN_FIELDS = 6;

// Plays one typed move in the game as the front ends do: matched against the
// generated list at ply 1, applied, then the side to move flips.
bool play_position_move(const std::string& text) {
    if (play_text_move(text.c_str()) != 0) return true;
    std::fprintf(stderr, "Illegal or unknown move in POSITION: %s\n", text.c_str());
    return false;
}

}  // namespace

// The generator lists an en-passant capture twice when the marker is on the
// board; perft counts distinct moves, so the second copy is skipped.
bool perft_repeats_previous(const Move* list, int i) {
    return i > 0 && list[i].en_passant && list[i - 1].en_passant && list[i - 1].from == list[i].from &&
           list[i - 1].to == list[i].to && list[i - 1].promotion == list[i].promotion;
}

// Leaf count of the legal move tree of the given depth below the current
// position. Each node entered pushes its position on the repetition stack, as
// the search does, so that unmake finds the right hash words on top. Leaves
// are counted without entering them.
std::uint64_t perft_nodes(int depth) {
    if (depth <= 0) return 1;
    Move list[MAX_MOVES];
    int count = 0;
    generate_moves(list, &count);
    // Out of check the search's cheaper legality test gives the same answers.
    const bool checked = in_check() != 0;
    std::uint64_t nodes = 0;
    for (int i = 0; i < count; ++i) {
        if (perft_repeats_previous(list, i)) continue;
        make_move(list, i);
        if (checked ? legal_after_make(list, i) : legal_after_make_not_in_check(list, i)) {
            if (depth == 1) {
                ++nodes;
            } else {
                ++pos.ply;
                int reps = 0;
                rep_push(pos.hash_lock, pos.hash_key, &reps);
                nodes += perft_nodes(depth - 1);
                rep_pop();
                --pos.ply;
            }
        }
        unmake_move(list, i);
    }
    return nodes;
}

// Sets up the tables a position needs (hash keys, direction table) and a
// transposition table of the default size.
void bench_init() {
    init_hash_keys();
    init_ray_directions();
    set_hash_size(DEFAULT_HASH_BYTES);
}

// Parses [startpos | fen F1..F6] [moves m1 m2 ...] from args[pos] and sets
// the game up: position from the FEN (startpos by default), no result, book
// off, empty game line, then every move applied as a game move. Moves are
// read while arguments look like moves; pos stops at the first other one.
bool bench_setup_position(const std::vector<std::string>& args, std::size_t& arg_at) {
    std::string fen = START_FEN;
    if (arg_at < args.size() && args[arg_at] == "startpos") {
        ++arg_at;
    } else if (arg_at < args.size() && args[arg_at] == "fen") {
        if (args.size() - arg_at - 1 < FEN_FIELDS) {
            std::fprintf(stderr, "fen needs %zu fields\n", FEN_FIELDS);
            return false;
        }
        fen.clear();
        for (std::size_t i = 1; i <= FEN_FIELDS; ++i) fen += (i > 1 ? " " : "") + args[arg_at + i];
        arg_at += 1 + FEN_FIELDS;
    }
    pos.captures_only = 0;
    if (!load_fen(fen.c_str())) {
        std::fprintf(stderr, "Bad FEN: %s\n", fen.c_str());
        return false;
    }
    game_result = RESULT_NONE;
    book_ply = NO_BOOK_PLY;
    game_line[0] = '\0';
    if (arg_at < args.size() && args[arg_at] == "moves") {
        ++arg_at;
        while (arg_at < args.size() && looks_like_move(args[arg_at])) {
            if (!play_position_move(args[arg_at])) return false;
            ++arg_at;
        }
    }
    return true;
}

// Sets up the POSITION that fills args from pos to the end; false, after a
// message, on a bad position or an argument left over.
bool bench_setup_whole_position(const std::vector<std::string>& args, std::size_t arg_at) {
    if (!bench_setup_position(args, arg_at)) return false;
    if (arg_at != args.size()) {
        std::fprintf(stderr, "Unexpected argument: %s\n", args[arg_at].c_str());
        return false;
    }
    return true;
}

// Sets a POSITION argument string up; false (with a message) when it fails.
bool setup_from_text(const std::string& text) { return bench_setup_whole_position(split_words(text), 0); }

// Empties the table completely (every field, not only what a new game
// clears) and restarts the search generation, so that a bench does not
// depend on what ran before it in the process.
void reset_table_and_counters() {
    reset_hash();
    ss.hash_hits = 0;
    ss.hash_depth_sum = 0;
    ss.hash_stores = 0;
    reset_search_counters();
    time_bank = 0;
}

void print_line_moves() {
    char text[MOVE_TEXT_SIZE + 2];
    for (int c = 1; c < ss.pv_length[1]; ++c) {
        move_text(ss.pv[1][c], text);
        std::printf(" %s", text);
    }
}

std::string text_or_none(const Move& m) {
    if (m.from == 0) return "(none)";
    char text[MOVE_TEXT_SIZE + 2];
    move_text(m, text);
    return text;
}

double seconds_between(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

long long nodes_per_second(long long nodes, double seconds) {
    return seconds > 0 ? static_cast<long long>(static_cast<double>(nodes) / seconds) : nodes;
}

int parse_count(const std::string& text, int fallback) {
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || *end != '\0' || v < 1 || v > MAX_ITERATION) return fallback;
    return static_cast<int>(v);
}

