// brantock-bench: developer subcommands sharing one position parser.
#pragma once

#include <chrono>
#include <cstdint>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "position/position.h"
#include "review_rule.h"

// Sets up the engine's tables once (hash keys, direction table, a table of
// the default size) without the book or a front end.
void bench_init();

// Parses POSITION arguments starting at args[pos]:
//   [startpos | fen F1 F2 F3 F4 F5 F6] [moves m1 m2 ...]
// Sets the position up as a game would (new game, then play_game_move for
// every move). Stops at the first argument it does not understand and leaves
// pos there. Returns false, after printing a message, on a bad FEN or move.
bool bench_setup_position(const std::vector<std::string>& args, std::size_t& pos);
// The same for a POSITION that must fill args from pos to the end; false,
// after a message, when an argument is left over.
bool bench_setup_whole_position(const std::vector<std::string>& args, std::size_t pos);

// Perft helpers (bench_common.cpp): whether list[i] is the generator's second
// copy of the en-passant capture before it, and the number of leaves of the
// legal move tree of `depth` plies below the current position (ply must be
// the position's ply; its hash words must be on top of the repetition stack).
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

// The bench positions (bench_positions.cpp), POSITION argument strings.
inline constexpr int BENCH_POSITION_COUNT = 49;
inline constexpr int BENCH_ITERATIONS = 7;  // iterations of "bench" without an argument
extern const char* const bench_positions[BENCH_POSITION_COUNT];

// Shared helpers (bench_common.cpp).
bool setup_from_text(const std::string& text);  // a POSITION string; false (with a message) on failure
// Empties the table completely and restarts the generation, the counters
// and the time bank, so that a search does not depend on what ran before it.
void reset_table_and_counters();
void print_line_moves();                         // " m1 m2 ..." of the root's line
std::string text_or_none(const Move& m);         // move text, "(none)" for the empty move
double seconds_between(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b);
long long nodes_per_second(long long nodes, double seconds);
int parse_count(const std::string& text, int fallback);  // 1..MAX_ITERATION, else fallback

// Fixed-iteration search (bench_search.cpp): iterations 1..iterations of the
// current position without a clock, as the driver runs them; per_iteration,
// when given, is called after every iteration. Returns the move to play.
Move bench_search_iterations(int iterations, void (*per_iteration)(int n));
// The bench list to a fixed iteration count; returns the total node count.
long long bench_run(int iterations, bool verbose);

// EPD records (bench_epd.cpp).
struct EpdRecord {
    std::string fen;
    std::string id;
    std::vector<std::string> best;   // bm
    std::vector<std::string> avoid;  // am
};
bool parse_epd(const std::string& line, EpdRecord& rec);

// ---- Game review (bench_review.cpp) ------------------------------------------
// The rule that labels a game's moves, from the table in review_rule.h.
//
// A position's evaluation, from the side to move's view.
struct ReviewScore {
    int points = 0;  // centipawns; +-REVIEW_MATE_CENTIPAWNS for a mate either way
    int mate = 0;    // moves to the mate, negative when the side to move is mated; 0: none announced
    bool checkmated = false;  // the side to move is mated on the board
};
ReviewScore review_score_of_search(int score);  // a search's score
ReviewScore review_score_of_end(bool in_check);  // a position without legal moves
// The side to move's winning chance in percent for an evaluation in points:
// a logistic curve of the centipawns, 50 at 0, towards 100 and 0 at the ends.
double winning_chance(int points);
// What a move gave away: before and after are the evaluation of the position
// before it and after it, both from the mover's view; first_choice: the move
// is the one the engine would have played.
inline constexpr int NO_LABEL = -1;
struct MoveReview {
    int label = NO_LABEL;   // an index of REVIEW_LABELS
    int centipawn_loss = 0;
    double chance_loss = 0;  // points of winning chance
    double accuracy = 100;   // the move's accuracy in percent
};
MoveReview review_move(int before, int after, bool first_choice);
// One side's moves summed up.
struct SideReview {
    int moves = 0;
    int counts[std::size(REVIEW_LABELS)] = {};
    long long centipawn_loss = 0;
    double accuracy = 0;
    void add(const MoveReview& m);
    long long average_centipawn_loss() const;
    double average_accuracy() const;
    std::string text() const;  // "1 inaccuracy, 0 mistakes, ..., accuracy 81.2%"
};
// The [%eval] text of a position's evaluation, White's view: "0.25", "-1.50",
// "#3", "#-2"; "" for a position that is mate on the board.
std::string eval_text(const ReviewScore& s, bool white_to_move);
// Words of movetext wrapped greedily at PGN_LINE_WIDTH columns.
inline constexpr std::size_t PGN_LINE_WIDTH = 79;
std::string wrap_words(const std::vector<std::string>& words);

// ---- PGN (bench_pgn.cpp) ---------------------------------------------------------
struct PgnGame {
    std::vector<std::pair<std::string, std::string>> tags;
    std::vector<std::string> moves;  // the main line's SAN as written
    std::string result;              // "1-0", "0-1", "1/2-1/2" or "*"
    std::string tag(const std::string& name) const;  // "" when absent
};
struct PgnReader {
    std::string text;
    std::size_t at = 0;
};
// Reads the next game: true with the game; false at the end of the text
// (error empty) or when the game cannot be read (error says why; the game
// holds the moves read before it).
bool read_pgn_game(PgnReader& reader, PgnGame& game, std::string& error);
// A tag pair as PGN writes it, the value's quotes and backslashes escaped.
std::string pgn_tag_text(const std::string& name, const std::string& value);

// brantock-bench annotate (bench_annotate.cpp).
int bench_annotate(const std::vector<std::string>& args);
