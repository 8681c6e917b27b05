// brantock-bench subcommands of the evaluation: eval, see and evalspeed.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "bench.h"
#include "eval/eval.h"
#include "front/front.h"
#include "search/search.h"

namespace {

// Plays one move of a searched line from the current position the way the
// search does: matched by its text among generate_moves at this ply, made,
// tested for legality, then ply increased. Prints a message and returns false
// on an unknown or illegal move, or a line too long for the per-ply arrays.
bool play_line_move(const std::string& text) {
    if (pos.ply + 1 >= MAX_PLY) {
        std::fprintf(stderr, "Line too long at %s\n", text.c_str());
        return false;
    }
    Move list[MAX_MOVES];
    int count = 0;
    pos.captures_only = 0;
    generate_moves(list, &count);
    char buf[MOVE_TEXT_SIZE];
    for (int i = 0; i < count; ++i) {
        move_text(list[i], buf);
        if (text != buf) continue;
        make_move(list, i);
        if (!legal_after_make(list, i)) {
            std::fprintf(stderr, "Illegal move in line: %s\n", text.c_str());
            return false;
        }
        ++pos.ply;
        return true;
    }
    std::fprintf(stderr, "Unknown move in line: %s\n", text.c_str());
    return false;
}

// A square given as in "e4", or 0 when the text is not one.
int parse_square(const std::string& text) {
    if (text.size() != 2 || text[0] < 'a' || text[0] > 'h' || text[1] < '1' || text[1] > '8') return 0;
    return make_square(text[0] - 'a', text[1] - '1');
}

// Middlegame positions of every kind (open, closed, castled on opposite
// wings, uncastled, imbalanced) for timing the full evaluation.
const char* const speed_positions[] = {
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "rnbqkb1r/pp1p1ppp/4pn2/2p5/2PP4/5N2/PP2PPPP/RNBQKB1R w KQkq - 0 4",
    "r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/2N2N2/PPPP1PPP/R1BQK2R w KQkq - 6 5",
    "r1bq1rk1/pp2ppbp/2np1np1/8/3NP3/2N1BP2/PPPQ2PP/R3KB1R w KQ - 3 9",
    "r2q1rk1/pp2ppbp/2np1np1/8/3NP1b1/2N1BP2/PPPQ2PP/2KR1B1R w - - 1 11",
    "rnbq1rk1/ppp1bppp/4pn2/3p2B1/2PP4/2N2N2/PP2PPPP/R2QKB1R w KQ - 4 6",
    "r1bqkbnr/pp3ppp/2n1p3/2ppP3/3P4/2P2N2/PP3PPP/RNBQKB1R w KQkq - 1 6",
    "rnbqkbnr/pp2pppp/3p4/2p5/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 0 3",
    "r1bq1rk1/2p1bppp/p1np1n2/1p2p3/4P3/1BP2N2/PP1P1PPP/RNBQR1K1 w - - 0 9",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "2rq1rk1/pp1bppbp/2np1np1/8/3NP3/1BN1BP2/PPPQ2PP/2KR3R b - - 4 12",
    "r1b2rk1/2q1bppp/p2ppn2/1p6/3BPP2/2NB4/PPP1Q1PP/2KR3R w - - 2 13",
    "rn1qkb1r/pp2pppp/2p2n2/5b2/P1pP4/2N2N2/1P2PPPP/R1BQKB1R w KQkq - 1 6",
    "r2qr1k1/1b1nbppp/p2p1n2/1pp1p3/3PP3/2P2N1P/PPBN1PP1/R1BQR1K1 w - - 0 13",
    "2kr3r/ppp2ppp/2n1b3/2bqp3/8/2PP1N2/PP1NBPPP/R2Q1RK1 w - - 2 11",
    "r1bqk2r/pp1nbppp/2p1pn2/3p4/2PP4/2NBPN2/PP3PPP/R1BQK2R w KQkq - 2 7",
    "1r3rk1/p1q2pbp/2p1p1p1/2P1P3/3P4/2QB4/P4PPP/R4RK1 b - - 0 19",
    "r2q1rk1/ppp2ppp/2n1bn2/2b1p3/4P3/2NP1N2/PPPBBPPP/R2QK2R w KQ - 5 7",
    "3r1rk1/pp3ppp/2n1bq2/2bpp3/8/2PP1NP1/PP1NPPBP/R2Q1RK1 w - - 0 11",
    "r1bqkbnr/pppp1ppp/2n5/4p3/2B1P3/5Q2/PPPP1PPP/RNB1K1NR w KQkq - 2 3",
    "rnbqk2r/ppp1ppbp/3p1np1/8/2PPP3/2N2N2/PP3PPP/R1BQKB1R b KQkq - 1 5",
    "r2qkb1r/1p1b1ppp/p1nppn2/6B1/3NP3/2N5/PPPQ1PPP/2KR1B1R w kq - 0 9",
};

}  // namespace

// eval [--trace] [POSITION | FEN] [line M1 M2 ...] [window ALPHA BETA]:
// phase and root_side from the position, then the line played as a search
// would, then the evaluation from the side to move's view on the last line
// (full window unless a window is given). --trace prints it by term first;
// a bare FEN (one not introduced by "fen", quoted or not) is taken as
// the position.
int bench_eval(const std::vector<std::string>& given) {
    // A FEN given as one quoted argument counts as its fields.
    std::vector<std::string> args;
    for (const std::string& a : given)
        for (const std::string& w : split_words(a)) args.push_back(w);
    const bool trace = !args.empty() && args[0] == "--trace";
    if (trace) args.erase(args.begin());
    if (!args.empty() && args[0] != "startpos" && args[0] != "fen" && args[0] != "moves" && args[0] != "line" &&
        args[0] != "window")
        args.insert(args.begin(), "fen");
    std::size_t arg_at = 0;
    if (!bench_setup_position(args, arg_at)) return 1;
    set_eval_phase();
    ev.root_side = pos.side_to_move;
    if (arg_at < args.size() && args[arg_at] == "line") {
        for (++arg_at; arg_at < args.size() && args[arg_at] != "window"; ++arg_at)
            if (!play_line_move(args[arg_at])) return 1;
    }
    int alpha = -INFINITE_SCORE, beta = INFINITE_SCORE;
    if (arg_at < args.size() && args[arg_at] == "window") {
        char* end_a = nullptr;
        char* end_b = nullptr;
        if (args.size() - arg_at != 3) {
            std::fprintf(stderr, "window needs: ALPHA BETA\n");
            return 1;
        }
        const long a = std::strtol(args[arg_at + 1].c_str(), &end_a, 10);
        const long b = std::strtol(args[arg_at + 2].c_str(), &end_b, 10);
        if (*end_a != '\0' || *end_b != '\0' || a >= b || a < -INFINITE_SCORE || b > INFINITE_SCORE) {
            std::fprintf(stderr, "Bad window: %s %s\n", args[arg_at + 1].c_str(), args[arg_at + 2].c_str());
            return 1;
        }
        alpha = static_cast<int>(a);
        beta = static_cast<int>(b);
        arg_at += 3;
    }
    if (arg_at < args.size()) {
        std::fprintf(stderr, "Unexpected argument: %s\n", args[arg_at].c_str());
        return 1;
    }
    if (trace) {
        for (const std::string& line : eval_trace_lines(trace_evaluation(alpha, beta)))
            std::printf("%s\n", line.c_str());
        return 0;
    }
    std::printf("Phase: %s\n", ev.middlegame_phase ? "middlegame" : "endgame");
    std::printf("Evaluation: %d\n", evaluate(alpha, beta));
    return 0;
}

// see FROM TO [POSITION]: the exchange result of the piece on FROM capturing on
// TO, for that piece's colour.
int bench_see(const std::vector<std::string>& args) {
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: brantock-bench see FROM TO [POSITION]\n");
        return 1;
    }
    const int from = parse_square(args[0]);
    const int to = parse_square(args[1]);
    if (from == 0 || to == 0 || from == to) {
        std::fprintf(stderr, "Bad squares: %s %s\n", args[0].c_str(), args[1].c_str());
        return 1;
    }
    if (!bench_setup_whole_position(args, 2)) return 1;
    if (pos.board[from] > LAST_PIECE_CODE) {
        std::fprintf(stderr, "No piece on %s\n", args[0].c_str());
        return 1;
    }
    std::printf("SEE: %d\n", static_exchange(from, to, pos.board[from] & 3));
    return 0;
}

// evalspeed [RUNS [CALLS]]: processor-time nanoseconds per full-window
// evaluation over a fixed set of middlegame positions, the median of RUNS runs
// (default 7) of CALLS calls per position (default 200000). Processor time
// rather than wall time, so that other work on the machine disturbs it less.
int bench_evalspeed(const std::vector<std::string>& args) {
    const int runs = args.empty() ? 7 : std::atoi(args[0].c_str());
    const int calls = args.size() < 2 ? 200000 : std::atoi(args[1].c_str());
    if (runs < 1 || calls < 1) {
        std::fprintf(stderr, "usage: brantock-bench evalspeed [RUNS [CALLS]]\n");
        return 1;
    }
    const int position_count = static_cast<int>(sizeof speed_positions / sizeof speed_positions[0]);
    std::vector<double> ns_per_call;
    long long checksum = 0;
    for (int run = 0; run < runs; ++run) {
        double total_ns = 0;
        checksum = 0;
        for (int p = 0; p < position_count; ++p) {
            if (!load_fen(speed_positions[p])) {
                std::fprintf(stderr, "Bad FEN: %s\n", speed_positions[p]);
                return 1;
            }
            set_eval_phase();
            ev.root_side = pos.side_to_move;
            const std::clock_t start = std::clock();
            for (int i = 0; i < calls; ++i) checksum += evaluate(-INFINITE_SCORE, INFINITE_SCORE);
            const std::clock_t stop = std::clock();
            total_ns += 1e9 * static_cast<double>(stop - start) / CLOCKS_PER_SEC;
        }
        ns_per_call.push_back(total_ns / (static_cast<double>(position_count) * calls));
    }
    std::sort(ns_per_call.begin(), ns_per_call.end());
    std::printf("Positions: %d, calls per position per run: %d, runs: %d\n", position_count, calls, runs);
    std::printf("Sum of the scores: %lld\n", checksum / calls);
    std::printf("ns/evaluate: %.1f\n", ns_per_call[ns_per_call.size() / 2]);
    return 0;
}
