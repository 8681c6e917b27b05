// brantock-bench epd: EPD test suites solved on the clock.
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "bench.h"
#include "front/front.h"

namespace {
// Scores the engine against a suite of positions with known good or bad moves, giving each search
// the same number of seconds. bench_epd reads the file line by line, parse_epd splits a line into
// a FEN and its bm, am and id operations, and the FEN then goes through the shared POSITION
// parser. The found move is turned into SAN and compared with the listed moves through san_key.
// Table and counters are reset before every search, so results do not depend on the order of the
// records.
constexpr int DEFAULT_EPD_SECONDS = 5;
}  // namespace


// Parses one EPD line; false when it holds no position.
bool parse_epd(const std::string& line, EpdRecord& rec) {
    std::vector<std::string> words = split_words(line);
    if (words.size() < 4) return false;
    // The POSITION parser demands six FEN fields and an EPD line has four, so a halfmove clock of
    // 0 and move number 1 are filled in.
    rec.fen = words[0] + " " + words[1] + " " + words[2] + " " + words[3] + " 0 1";
    // Operations after the four fields: "opcode operand ...;".
    std::size_t at = 0;
    // Finds the offset just past the fourth field in the raw line, because the split words no
    // longer tell where they stood.
    for (int field = 0; field < 4; ++field) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
        while (at < line.size() && line[at] != ' ' && line[at] != '\t') ++at;
    }
    std::string rest = line.substr(at);
    std::size_t start = 0;
    while (start < rest.size()) {
        std::size_t end = start;
        bool quoted = false;
        // A semicolon inside quotes does not end an operation: bm Nf3 d4; id "test; 1"; gives best
        // = Nf3, d4 and the id test; 1 once its quotes are stripped.
        while (end < rest.size() && (quoted || rest[end] != ';')) {
            if (rest[end] == '"') quoted = !quoted;
            ++end;
        }
        std::vector<std::string> op = split_words(rest.substr(start, end - start));
        if (!op.empty()) {
            // Assigning replaces earlier operands, so a repeated bm or am keeps the last list.
            // Other opcodes are ignored.
            if (op[0] == "bm") rec.best.assign(op.begin() + 1, op.end());
            if (op[0] == "am") rec.avoid.assign(op.begin() + 1, op.end());
            if (op[0] == "id" && op.size() > 1) {
                std::string id;
                for (std::size_t i = 1; i < op.size(); ++i) id += (i > 1 ? " " : "") + op[i];
                if (id.size() >= 2 && id.front() == '"' && id.back() == '"') id = id.substr(1, id.size() - 2);
                rec.id = id;
            }
        }
        // Steps over the semicolon. When the last operation has none, start ends up beyond the
        // text and the loop stops.
        start = end + 1;
    }
    return true;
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
    // Restored after the loop. The loop skips bad records with continue instead of returning, so
    // the restore and the fclose are still reached.
    const int saved_post = post_enabled;
    post_enabled = 0;
    int total = 0;
    int solved = 0;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, file) != nullptr) {
        EpdRecord rec;
        if (!parse_epd(buffer, rec)) continue;
        if (rec.best.empty() && rec.avoid.empty()) continue;
        // Counts only records with a bm or am. It also numbers the label of a record without an
        // id, and a position that fails to set up stays in the total as unsolved.
        ++total;
        const std::string label = rec.id.empty() ? "position " + std::to_string(total) : rec.id;
        if (!setup_from_text("fen " + rec.fen)) {
            std::printf("%s: bad position\n", label.c_str());
            continue;
        }
        reset_table_and_counters();
        const LegalMoves legal = legal_moves();
        // The driver's own loop on the clock: an allotment of whole seconds.
        ss.best_score = -INFINITE_SCORE;
        const std::int64_t start = now_ms();
        think_start_time = start;
        SearchLimits limits;
        limits.timed = true;
        limits.seconds = seconds;
        const Move found = run_search(limits, start);
        pos.ply = 1;
        // Stays "(none)" unless the returned move packs to the same value as one in the root's
        // list taken before the search.
        std::string found_san = "(none)";
        for (int i = 0; i < legal.count; ++i)
            if (pack_move(legal.moves[i]) == pack_move(found)) found_san = san_of(legal.moves[i], legal);
        const std::string found_key = san_key(found_san);
        // One match in bm is enough, but a match in am overrules it: with bm Nf3 d4, finding d4
        // passes, unless am also lists d4.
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
                    expected.c_str(), ok ? "ok" : "FAIL", ss.best_score, static_cast<long>(searched_nodes()));
        // Shows each result at once even when the output is buffered, since the next search takes
        // seconds.
        std::fflush(stdout);
    }
    std::fclose(file);
    post_enabled = saved_post;
    std::printf("Solved: %d of %d\n", solved, total);
    return 0;
}
