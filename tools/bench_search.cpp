// brantock-bench search, bench and epd: fixed-iteration searches, the node
// count signature over a fixed list of positions, and test suites in EPD.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "bench.h"
#include "eval/eval.h"
#include "front/front.h"
#include "hash/hash.h"
#include "search/search.h"

namespace {

constexpr int DEFAULT_BENCH_ITERATIONS = 7;
constexpr int DEFAULT_EPD_SECONDS = 5;

// Positions of the bench: every phase of the game, checks, promotions, en
// passant and castling rights. Each is a POSITION argument string.
const char* const bench_positions[] = {
    // Openings, as moves from the initial position.
    "startpos",
    "startpos moves e2e4",
    "startpos moves e2e4 e7e5 g1f3 b8c6 f1b5 a7a6",
    "startpos moves d2d4 g8f6 c2c4 e7e6 b1c3 f8b4",
    "startpos moves e2e4 c7c5 g1f3 d7d6 d2d4 c5d4 f3d4 g8f6 b1c3 a7a6",
    "startpos moves d2d4 d7d5 c2c4 c7c6 g1f3 g8f6 b1c3 d5c4",
    // En passant available (e5xd6, then b4xa3).
    "startpos moves e2e4 g8f6 e4e5 d7d5",
    "fen rnbqkbnr/1ppppppp/8/8/pP6/8/P1PPPPPP/RNBQKBNR b KQkq b3 0 3",
    // Middlegames, castling rights on both sides.
    "fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "fen r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2NBPN2/PP3PPP/R1BQK2R w KQ - 0 8",
    "fen r1bq1rk1/pp1nbppp/2p1pn2/3p4/2PP1B2/2N1PN2/PPQ2PPP/R3KB1R w KQ - 2 9",
    "fen r1b2rk1/2q1bppp/p2p1n2/np2p3/3PP3/5N1P/PPBN1PP1/R1BQR1K1 b - - 0 13",
    "fen 2rq1rk1/pp1bppbp/3p1np1/4n3/3NP3/1BN1BP2/PPPQ2PP/2KR3R w - - 5 12",
    "fen r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "fen r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/3P1N2/PPP2PPP/RNBQK2R w KQkq - 1 5",
    "fen r1bqk2r/pp2bppp/2n1pn2/2pp4/3P4/2PBPN2/PP1N1PPP/R1BQK2R w KQkq - 0 7",
    "fen rnbqkb1r/pp3ppp/4pn2/2pp4/3P4/4PN2/PPPN1PPP/R1BQKB1R w KQkq - 0 5",
    "fen r2qkbnr/ppp2ppp/2np4/4p3/2B1P1b1/5N2/PPPP1PPP/RNBQ1RK1 w kq - 0 5",
    "fen rnbq1rk1/ppp1bppp/4pn2/3p4/2PP4/5NP1/PP2PPBP/RNBQ1RK1 b - - 4 6",
    "fen r1bq1rk1/ppp2ppp/2np1n2/2b1p3/2B1P3/2NP1N2/PPP2PPP/R1BQ1RK1 w - - 2 7",
    "fen 2r2rk1/pp1q1ppp/2n1pn2/3p4/3P4/P1NBPN2/1P3PPP/R2Q1RK1 w - - 1 14",
    "fen r4rk1/ppq2ppp/2p1bn2/4p3/4P3/2N1BQ2/PPP2PPP/R4RK1 w - - 4 13",
    "fen r1b2rk1/pp1nqppp/2p1pn2/3p4/2PP4/2NBPN2/PPQ2PPP/R3K2R w KQ - 4 10",
    "fen rnbqr1k1/ppp2ppp/3b1n2/3p4/3P4/2NBPN2/PP3PPP/R1BQK2R w KQ - 2 8",
    // Castled on opposite wings.
    "fen 2kr3r/pbpq1ppp/1p2pn2/3p4/3P4/2PBPN2/PP1Q1PPP/R3K2R w KQ - 2 11",
    // Sharp positions: checks available, pieces hanging.
    "fen r1bqkb1r/pppp1Qpp/2n2n2/4p3/2B1P3/8/PPPP1PPP/RNB1K1NR b KQkq - 0 4",
    "fen rnbqk1nr/pppp1ppp/8/4p3/1b1PP3/8/PPP2PPP/RNBQKBNR w KQkq - 1 3",
    "fen 2r3k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1",
    "fen r1b1kb1r/pp3ppp/2n1pn2/q1pp4/2PP4/2N1PN2/PP1B1PPP/R2QKB1R w KQkq - 2 7",
    "fen 2kr3r/ppp2ppp/2n5/2b1q3/4P3/2N5/PPP1QPPP/R1B2RK1 w - - 0 13",
    // Promotions.
    "fen 8/P7/8/8/8/8/6k1/K7 w - - 0 1",
    "fen 3r4/2P3k1/8/8/8/8/5K2/8 w - - 0 1",
    "fen n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
    // Endgames.
    "fen 8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "fen 8/8/4k3/8/2pP4/8/4K3/8 b - d3 0 1",
    "fen 8/5pk1/6p1/8/8/6P1/5PK1/8 w - - 0 1",
    "fen 8/8/8/3k4/8/3K4/3P4/8 w - - 0 1",
    "fen 6k1/5p2/6p1/8/7P/6P1/r4PK1/1R6 b - - 0 40",
    "fen 8/4kp2/4p3/3pP3/3P4/4K3/8/8 w - - 0 50",
    "fen 8/8/1p4k1/p1p5/P1P5/1P4K1/8/8 w - - 0 45",
    "fen 4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1",
    "fen 5rk1/5ppp/8/8/8/8/1B3PPP/6K1 w - - 0 30",
    "fen 8/3k4/8/2n5/8/2B5/3K4/8 w - - 0 60",
    "fen 8/5pk1/6p1/8/8/3Q2P1/1q3PK1/8 w - - 0 50",
    "fen 8/8/3k4/3p4/8/4K3/7R/r7 w - - 0 60",
    "fen 8/8/4k3/8/1n6/8/P5K1/8 w - - 0 1",
    "fen 8/4b3/4k3/1p1p4/1P1P4/4K3/4B3/8 w - - 0 1",
    "fen 8/p7/8/8/8/8/7P/k6K w - - 0 1",
    // Mate to find.
    "fen 6k1/5ppp/8/8/8/8/8/4R1K1 w - - 0 1",
};

// Splits a line at white space.
std::vector<std::string> split_words(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            if (!word.empty()) words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty()) words.push_back(word);
    return words;
}

// Sets a POSITION argument string up; false (with a message) when it fails.
bool setup_from_text(const std::string& text) {
    std::vector<std::string> words = split_words(text);
    std::size_t pos = 0;
    if (!bench_setup_position(words, pos)) return false;
    if (pos != words.size()) {
        std::printf("Unexpected argument: %s\n", words[pos].c_str());
        return false;
    }
    return true;
}

// Empties the table completely (every field, not only what a new game
// clears) and restarts the search generation, so that a bench does not
// depend on what ran before it in the process.
void reset_table_and_counters() {
    std::memset(hash_table, 0, static_cast<std::size_t>(hash_size) * sizeof(HashEntry));
    hash_age = 1;
    store_hits = 0;
    store_evictions = 0;
    hash_hits = 0;
    hash_depth_sum = 0;
    hash_stores = 0;
    node_count = 0;
    qnode_count = 0;
    singular_count = 0;
    time_bank = 0;
}

void print_line_moves() {
    char text[MOVE_TEXT_SIZE + 2];
    for (int c = 1; c < pv_length[1]; ++c) {
        move_text(pv[1][c], text);
        std::printf(" %s", text);
    }
}

std::string text_of(const Move& m) {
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

// ---- SAN ----------------------------------------------------------------

struct LegalMoves {
    Move moves[MAX_MOVES];
    int count = 0;
};

// The legal moves of the position at the root (ply 1).
LegalMoves legal_moves() {
    LegalMoves out;
    Move list[MAX_MOVES];
    int count = 0;
    captures_only = 0;
    generate_moves(list, &count);
    for (int i = 0; i < count; ++i) {
        make_move(list, i);
        ++ply;
        const int legal = legal_after_make(list, i);
        --ply;
        unmake_move(list, i);
        if (legal) out.moves[out.count++] = list[i];
    }
    return out;
}

char piece_letter(int code) {
    static const char letters[] = {'P', 'N', 'K', 'R', 'Q', 'B'};
    return letters[code / 4];
}

// Standard algebraic notation of a legal move m of the root position, with
// the check or mate sign.
std::string san_of(const Move& m, const LegalMoves& legal) {
    std::string san;
    const int piece = board[m.from];
    const bool capture = m.captured <= LAST_PIECE_CODE || m.en_passant;
    auto square_text = [](int s) {
        std::string t;
        t += static_cast<char>('a' + file_of[s] - 1);
        t += static_cast<char>('0' + rank_of[s]);
        return t;
    };
    if (m.castling == CASTLE_WK || m.castling == CASTLE_BK) {
        san = "O-O";
    } else if (m.castling == CASTLE_WQ || m.castling == CASTLE_BQ) {
        san = "O-O-O";
    } else if (piece / 4 == PAWN) {
        if (capture) {
            san += static_cast<char>('a' + file_of[m.from] - 1);
            san += 'x';
        }
        san += square_text(m.to);
        if (m.promotion != 0) {
            san += '=';
            san += piece_letter(m.promotion);
        }
    } else {
        san += piece_letter(piece);
        bool other = false, same_file = false, same_rank = false;
        for (int i = 0; i < legal.count; ++i) {
            const Move& o = legal.moves[i];
            if (o.to != m.to || o.from == m.from || board[o.from] != piece) continue;
            other = true;
            if (file_of[o.from] == file_of[m.from]) same_file = true;
            if (rank_of[o.from] == rank_of[m.from]) same_rank = true;
        }
        if (other) {
            if (!same_file)
                san += static_cast<char>('a' + file_of[m.from] - 1);
            else if (!same_rank)
                san += static_cast<char>('0' + rank_of[m.from]);
            else
                san += square_text(m.from);
        }
        if (capture) san += 'x';
        san += square_text(m.to);
    }
    // Check and mate: look at the replies.
    Move list[MAX_MOVES];
    int count = 0;
    Move made[1] = {m};
    make_move(made, 0);
    ++ply;
    if (in_check()) {
        bool reply = false;
        captures_only = 0;
        generate_moves(list, &count);
        for (int i = 0; i < count && !reply; ++i) {
            make_move(list, i);
            ++ply;
            if (legal_after_make(list, i)) reply = true;
            --ply;
            unmake_move(list, i);
        }
        san += reply ? '+' : '#';
    }
    --ply;
    unmake_move(made, 0);
    return san;
}

// SAN reduced to what identifies the move: no capture, promotion, check or
// annotation signs, zeros of castling read as O, a lower-case promotion
// piece accepted.
std::string san_key(const std::string& san) {
    std::string key;
    for (char c : san) {
        if (c == 'x' || c == '=' || c == '+' || c == '#' || c == '!' || c == '?') continue;
        key += c == '0' ? 'O' : c;
    }
    if (key.size() >= 3) {
        char last = key.back();
        char before = key[key.size() - 2];
        if ((before == '1' || before == '8') && (last == 'q' || last == 'r' || last == 'b' || last == 'n'))
            key.back() = static_cast<char>(last - 'a' + 'A');
    }
    return key;
}

struct EpdRecord {
    std::string fen;
    std::string id;
    std::vector<std::string> best;   // bm
    std::vector<std::string> avoid;  // am
};

// Parses one EPD line; false when it holds no position.
bool parse_epd(const std::string& line, EpdRecord& rec) {
    std::vector<std::string> words = split_words(line);
    if (words.size() < 4) return false;
    rec.fen = words[0] + " " + words[1] + " " + words[2] + " " + words[3] + " 0 1";
    // Operations after the four fields: "opcode operand ...;".
    std::size_t at = 0;
    for (int field = 0; field < 4; ++field) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
        while (at < line.size() && line[at] != ' ' && line[at] != '\t') ++at;
    }
    std::string rest = line.substr(at);
    std::size_t start = 0;
    while (start < rest.size()) {
        std::size_t end = start;
        bool quoted = false;
        while (end < rest.size() && (quoted || rest[end] != ';')) {
            if (rest[end] == '"') quoted = !quoted;
            ++end;
        }
        std::vector<std::string> op = split_words(rest.substr(start, end - start));
        if (!op.empty()) {
            if (op[0] == "bm") rec.best.assign(op.begin() + 1, op.end());
            if (op[0] == "am") rec.avoid.assign(op.begin() + 1, op.end());
            if (op[0] == "id" && op.size() > 1) {
                std::string id;
                for (std::size_t i = 1; i < op.size(); ++i) id += (i > 1 ? " " : "") + op[i];
                if (id.size() >= 2 && id.front() == '"' && id.back() == '"') id = id.substr(1, id.size() - 2);
                rec.id = id;
            }
        }
        start = end + 1;
    }
    return true;
}

}  // namespace

namespace {
void (*bench_iteration_hook)(int n) = nullptr;
void call_iteration_hook(const ThinkingLine& t) { bench_iteration_hook(t.iteration); }
}  // namespace

// Iterative deepening of the current position without a clock, as the
// driver runs it: iterations 1..iterations, stopping after a game end or a
// mate score. Counters are reset; per_iteration, when given, is called after
// every iteration. Returns the move the driver would play.
Move bench_search_iterations(int iterations, void (*per_iteration)(int n)) {
    node_count = 0;
    qnode_count = 0;
    singular_count = 0;
    best_score = -INFINITE_SCORE;
    SearchLimits limits;
    limits.max_iteration = iterations;
    limits.report_every_iteration = true;
    const int saved_post = post_enabled;
    const ThinkingReporter saved_reporter = thinking_reporter;
    const InputPoll saved_poll = input_poll;
    bench_iteration_hook = per_iteration;
    post_enabled = per_iteration != nullptr;
    thinking_reporter = call_iteration_hook;
    input_poll = nullptr;
    const Move m = run_search(limits, std::time(nullptr));
    post_enabled = saved_post;
    thinking_reporter = saved_reporter;
    input_poll = saved_poll;
    return m;
}

// Runs the bench list to a fixed iteration count, each position from a
// fresh state; prints one line per position when verbose. Returns the total
// node count.
long long bench_run(int iterations, bool verbose) {
    long long total = 0;
    int index = 0;
    const int saved_post = post_enabled;
    post_enabled = 0;
    for (const char* text : bench_positions) {
        ++index;
        if (!setup_from_text(text)) {
            std::printf("Bad bench position %d: %s\n", index, text);
            continue;
        }
        reset_table_and_counters();
        Move m = bench_search_iterations(iterations, nullptr);
        total += node_count;
        if (verbose)
            std::printf("%2d %-7s score %6d nodes %9ld  %s\n", index, text_of(m).c_str(), best_score,
                        static_cast<long>(node_count), text);
    }
    post_enabled = saved_post;
    return total;
}

// brantock-bench search ITERATIONS [POSITION]
int bench_search(const std::vector<std::string>& args) {
    if (args.empty()) {
        std::fprintf(stderr, "usage: brantock-bench search ITERATIONS [POSITION]\n");
        return 1;
    }
    const int iterations = parse_count(args[0], 0);
    if (iterations == 0) {
        std::fprintf(stderr, "ITERATIONS must be 1 to %d\n", MAX_ITERATION);
        return 1;
    }
    std::size_t pos = 1;
    if (!bench_setup_position(args, pos)) return 1;
    if (pos != args.size()) {
        std::fprintf(stderr, "Unexpected argument: %s\n", args[pos].c_str());
        return 1;
    }
    const int saved_post = post_enabled;
    post_enabled = 0;
    reset_table_and_counters();
    const auto t0 = std::chrono::steady_clock::now();
    Move m = bench_search_iterations(iterations, [](int n) {
        std::printf("iteration %d score %d nodes %ld pv", n, best_score, static_cast<long>(node_count));
        print_line_moves();
        std::printf("\n");
    });
    const auto t1 = std::chrono::steady_clock::now();
    post_enabled = saved_post;
    std::printf("bestmove %s\n", text_of(m).c_str());
    std::printf("Nodes searched: %ld\n", static_cast<long>(node_count));
    std::printf("Nodes/second: %lld\n", nodes_per_second(node_count, seconds_between(t0, t1)));
    return 0;
}

// brantock-bench bench [ITERATIONS]
int bench_bench(const std::vector<std::string>& args) {
    const int iterations = args.empty() ? DEFAULT_BENCH_ITERATIONS : parse_count(args[0], 0);
    if (iterations == 0) {
        std::fprintf(stderr, "ITERATIONS must be 1 to %d\n", MAX_ITERATION);
        return 1;
    }
    const auto t0 = std::chrono::steady_clock::now();
    const long long total = bench_run(iterations, true);
    const auto t1 = std::chrono::steady_clock::now();
    std::printf("Nodes searched: %lld\n", total);
    std::printf("Nodes/second: %lld\n", nodes_per_second(total, seconds_between(t0, t1)));
    return 0;
}

// brantock-bench epd FILE [SECONDS]
int bench_epd(const std::vector<std::string>& args) {
    if (args.empty()) {
        std::fprintf(stderr, "usage: brantock-bench epd FILE [SECONDS]\n");
        return 1;
    }
    int seconds = DEFAULT_EPD_SECONDS;
    if (args.size() > 1) {
        char* end = nullptr;
        long v = std::strtol(args[1].c_str(), &end, 10);
        if (end == args[1].c_str() || *end != '\0' || v < 1) {
            std::fprintf(stderr, "SECONDS must be a whole number of at least 1\n");
            return 1;
        }
        seconds = static_cast<int>(v);
    }
    std::FILE* file = std::fopen(args[0].c_str(), "r");
    if (file == nullptr) {
        std::fprintf(stderr, "Cannot open %s\n", args[0].c_str());
        return 1;
    }
    const int saved_post = post_enabled;
    post_enabled = 0;
    int total = 0;
    int solved = 0;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, file) != nullptr) {
        EpdRecord rec;
        if (!parse_epd(buffer, rec)) continue;
        if (rec.best.empty() && rec.avoid.empty()) continue;
        ++total;
        const std::string label = rec.id.empty() ? "position " + std::to_string(total) : rec.id;
        if (!setup_from_text("fen " + rec.fen)) {
            std::printf("%s: bad position\n", label.c_str());
            continue;
        }
        reset_table_and_counters();
        const LegalMoves legal = legal_moves();
        // The driver's own loop on the clock: an allotment of whole seconds.
        best_score = -INFINITE_SCORE;
        const std::time_t start = std::time(nullptr);
        think_start_time = start;
        SearchLimits limits;
        limits.timed = true;
        limits.seconds = seconds;
        const Move found = run_search(limits, start);
        ply = 1;
        std::string found_san = "(none)";
        for (int i = 0; i < legal.count; ++i)
            if (pack_move(legal.moves[i]) == pack_move(found)) found_san = san_of(legal.moves[i], legal);
        const std::string found_key = san_key(found_san);
        bool ok = true;
        if (!rec.best.empty()) {
            bool any = false;
            for (const std::string& b : rec.best)
                if (san_key(b) == found_key) any = true;
            ok = any;
        }
        for (const std::string& a : rec.avoid)
            if (san_key(a) == found_key) ok = false;
        if (ok) ++solved;
        std::string expected;
        if (!rec.best.empty()) {
            expected += "bm";
            for (const std::string& b : rec.best) expected += " " + b;
        }
        if (!rec.avoid.empty()) {
            expected += expected.empty() ? "am" : "; am";
            for (const std::string& a : rec.avoid) expected += " " + a;
        }
        std::printf("%s: found %s (%s) %s, score %d, nodes %ld\n", label.c_str(), found_san.c_str(),
                    expected.c_str(), ok ? "ok" : "FAIL", best_score, static_cast<long>(node_count));
        std::fflush(stdout);
    }
    std::fclose(file);
    post_enabled = saved_post;
    std::printf("Solved: %d of %d\n", solved, total);
    return 0;
}
