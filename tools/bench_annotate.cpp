// brantock-bench annotate: every game of a PGN file reviewed and written
// back as annotated PGN. Each position is searched as a UCI "go depth N
// nodes M" (or "go movetime MS") after "ucinewgame" searches it: a cleared
// table, the game's moves played from its start, the same limits polled at
// the same nodes, so that on one thread a setting gives the same
// evaluations as the board page's review.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench.h"
#include "front/front.h"
#include "game/game.h"
#include "search/search.h"

namespace {

struct AnnotateOptions {
    int depth = 0;              // 0: no depth limit
    long long nodes = 0;        // 0: no node limit
    long long movetime_ms = 0;  // 0: no time limit
    std::string path;
};

// What the search of one position left: the evaluation, the move it
// would play and its line from that move on.
struct PositionReview {
    ReviewScore score;
    bool node_limit_reached = false;
    Move best{};
    std::vector<Move> line;
};

// The last line the search reported, as a UCI front end prints it.
struct ReportedLine {
    bool any = false;
    int score = 0;
    std::vector<Move> line;
};
ReportedLine reported;

void keep_reported_line(const ThinkingLine& t) {
    if (!t.iteration_done || t.line_length <= 0) return;
    reported.any = true;
    reported.score = t.score;
    reported.line.assign(t.line, t.line + t.line_length);
}

// The game's first plies played from its start, as a new UCI game with
// "position fen START moves ..." sets it up.
void set_up_plies(const std::string& fen, const std::vector<std::string>& moves, std::size_t plies) {
    new_game();
    load_fen(fen.c_str());
    start_game_from_position(false);
    for (std::size_t i = 0; i < plies; ++i) play_text_move(moves[i].c_str());
}

// Searches the position on the board under the options' limits, as a UCI
// search to a depth, a node count or for a move time.
PositionReview review_position(const AnnotateOptions& o) {
    PositionReview r;
    const LegalMoves legal = legal_moves();
    if (legal.count == 0) {
        r.score = review_score_of_end(in_check() != 0);
        return r;
    }
    SearchLimits limits;
    limits.stop_when_polled = true;
    limits.report_every_iteration = true;
    limits.first_polled_iteration = 1;
    limits.poll_interval_mask = FINE_POLL_INTERVAL_MASK;
    limits.full_strength = true;
    limits.report_held_after_stop = true;  // as UCI's go: the last line comes before the answer
    if (o.depth > 0) limits.max_iteration = o.depth;
    reported = ReportedLine{};
    thinking_reporter = keep_reported_line;
    post_enabled = 1;
    input_poll = nullptr;
    game_result = RESULT_NONE;
    start_engine_clocks();
    if (o.nodes > 0) limits.node_limit = o.nodes;
    if (o.movetime_ms > 0) limits.deadline_ms = think_start_time + o.movetime_ms;
    reset_search_counters();
    r.best = run_search(limits, think_start_time);
    r.node_limit_reached = o.nodes > 0 && searched_nodes() >= o.nodes;
    r.score = review_score_of_search(reported.any ? reported.score : ss.best_score);
    if (reported.any && pack_move(reported.line[0]) == pack_move(r.best))
        r.line = reported.line;
    else
        r.line = {r.best};
    return r;
}

// "N." before White's move, "N..." before Black's.
std::string move_number_text(int number, bool white) { return std::to_string(number) + (white ? "." : "..."); }

// The engine's line in SAN from the position on the board, numbered, as far
// as its moves are legal one after another and at most the plies a
// variation shows; the board is played on.
std::string variation_text(const std::vector<Move>& line, int number, bool white) {
    std::string text;
    for (std::size_t i = 0; i < line.size() && i < static_cast<std::size_t>(REVIEW_VARIATION_PLIES); ++i) {
        const LegalMoves legal = legal_moves();
        const Move* found = nullptr;
        for (int j = 0; j < legal.count && found == nullptr; ++j)
            if (pack_move(legal.moves[j]) == pack_move(line[i])) found = &legal.moves[j];
        if (found == nullptr) break;
        if (white || i == 0) text += (text.empty() ? "" : " ") + move_number_text(number, white);
        text += " " + san_of(*found, legal);
        play_game_move(*found);
        if (!white) ++number;
        white = !white;
    }
    return text;
}

int fullmove_number(const std::string& fen) {
    const std::vector<std::string> fields = split_words(fen);
    if (fields.size() < 6) return 1;
    const int n = std::atoi(fields[5].c_str());
    return n > 0 ? n : 1;
}

std::string game_name(int index, const PgnGame& g) {
    std::string name = "game " + std::to_string(index);
    if (!g.tag("White").empty() || !g.tag("Black").empty())
        name += " (" + g.tag("White") + " - " + g.tag("Black") + ")";
    return name;
}

std::string capitalised(std::string s) {
    if (!s.empty()) s[0] = static_cast<char>(s[0] - 'a' + 'A');
    return s;
}

// The moves of a game in the engine's notation, checked one by one; false,
// with a message naming the move, at the first one that is not legal.
bool read_moves(const PgnGame& g, const std::string& fen, std::vector<std::string>& moves, std::string& error,
                std::string& last_move) {
    new_game();
    if (!load_fen(fen.c_str())) {
        error = "its FEN tag is no legal position: " + fen;
        return false;
    }
    start_game_from_position(false);
    int number = fullmove_number(fen);
    for (const std::string& san : g.moves) {
        const bool white = pos.side_to_move == WHITE;
        const std::string where = "move " + move_number_text(number, white) + " " + san;
        Move m{};
        if (!move_of_san(san, legal_moves(), &m)) {
            error = where + " is not a legal move in its position";
            return false;
        }
        char text[MOVE_TEXT_SIZE];
        move_text(m, text);
        moves.push_back(text);
        play_game_move(m);
        last_move = where;
        if (!white) ++number;
    }
    return true;
}

// "depth 8, at most 1500000 nodes a position", as the page writes it too.
std::string setting_text(const AnnotateOptions& o) {
    std::vector<std::string> parts;
    if (o.depth > 0) parts.push_back("depth " + std::to_string(o.depth));
    if (o.nodes > 0) parts.push_back("at most " + std::to_string(o.nodes) + " nodes a position");
    if (o.movetime_ms > 0) parts.push_back(std::to_string(o.movetime_ms) + " ms a move");
    std::string text;
    for (const std::string& p : parts) text += (text.empty() ? "" : ", ") + p;
    return text;
}

// Reviews one game whose moves are read, writes it annotated to standard
// output and its progress line to standard error.
void annotate_game(int index, const PgnGame& g, const std::string& fen, const std::vector<std::string>& moves,
                   const AnnotateOptions& o) {
    const auto t0 = std::chrono::steady_clock::now();
    std::vector<PositionReview> reviews;
    for (std::size_t k = 0; k <= moves.size(); ++k) {
        set_up_plies(fen, moves, k);
        reviews.push_back(review_position(o));
    }
    SideReview sides[2];  // White, Black
    std::vector<std::string> tokens;
    int number = fullmove_number(fen);
    set_up_plies(fen, moves, 0);
    bool white = pos.side_to_move == WHITE;
    for (std::size_t k = 0; k < moves.size(); ++k) {
        set_up_plies(fen, moves, k);
        const LegalMoves legal = legal_moves();
        Move played{};
        for (int j = 0; j < legal.count; ++j) {
            char text[MOVE_TEXT_SIZE];
            move_text(legal.moves[j], text);
            if (moves[k] == text) played = legal.moves[j];
        }
        const MoveReview verdict = review_move(reviews[k].score.points, -reviews[k + 1].score.points,
                                               pack_move(played) == pack_move(reviews[k].best));
        sides[white ? 0 : 1].add(verdict);
        tokens.push_back(move_number_text(number, white));
        tokens.push_back(san_of(played, legal));
        if (verdict.label != NO_LABEL) tokens.push_back("$" + std::to_string(REVIEW_LABELS[verdict.label].nag));
        std::string comment;
        const std::string eval = eval_text(reviews[k + 1].score, !white);
        if (!eval.empty()) comment = "[%eval " + eval + "]";
        if (verdict.label != NO_LABEL) {
            const std::string best = san_of(reviews[k].best, legal);
            comment += " " + capitalised(REVIEW_LABELS[verdict.label].name) + ". " + best + " was best.";
        }
        if (!comment.empty()) tokens.push_back("{ " + comment + " }");
        if (verdict.label != NO_LABEL) tokens.push_back("( " + variation_text(reviews[k].line, number, white) + " )");
        if (!white) ++number;
        white = !white;
    }
    tokens.insert(tokens.begin(), "{ Review at " + setting_text(o) + ". White: " + sides[0].text() +
                                      ". Black: " + sides[1].text() + ". }");
    tokens.push_back(g.result);
    std::string out;
    bool annotator = false;
    for (const auto& [name, value] : g.tags) {
        if (name == "Annotator") {
            out += pgn_tag_text(name, "Brantock, " + setting_text(o)) + "\n";
            annotator = true;
        } else {
            out += pgn_tag_text(name, value) + "\n";
        }
    }
    if (!annotator) out += pgn_tag_text("Annotator", "Brantock, " + setting_text(o)) + "\n";
    // Words to wrap; a command in a comment ("[%eval 0.25]") stays on one line.
    std::vector<std::string> words;
    for (const std::string& t : tokens) {
        std::istringstream split(t);
        for (std::string w; split >> w;) {
            const bool open_command = !words.empty() && words.back().starts_with("[%") && !words.back().ends_with("]");
            if (open_command)
                words.back() += " " + w;
            else
                words.push_back(w);
        }
    }
    out += "\n" + wrap_words(words) + "\n";
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
    const double seconds = seconds_between(t0, std::chrono::steady_clock::now());
    const auto limited =
        std::count_if(reviews.begin(), reviews.end(), [](const PositionReview& r) { return r.node_limit_reached; });
    const std::string stopped =
        o.nodes > 0 ? " (" + std::to_string(limited) + " stopped at the node limit)" : std::string();
    std::fprintf(stderr, "%s: %zu positions at %s%s in %.1f s; White: %s; Black: %s\n", game_name(index, g).c_str(),
                 reviews.size(), setting_text(o).c_str(), stopped.c_str(), seconds, sides[0].text().c_str(),
                 sides[1].text().c_str());
}

int usage() {
    std::fprintf(stderr,
                 "usage: brantock-bench annotate [--setting NAME | --depth N | --nodes N | --movetime MS]\n"
                 "                               [--threads N] GAME.pgn\n"
                 "NAME: quick, normal (the default) or deep, as on the board page\n");
    return 1;
}

}  // namespace

// brantock-bench annotate [--setting NAME | --depth N | --nodes N | --movetime MS]
//                         [--threads N] GAME.pgn
// A setting's depth and nodes, or the limits given (any of depth, nodes and
// movetime together, as in a UCI "go").
int bench_annotate(const std::vector<std::string>& args) {
    AnnotateOptions o;
    const auto use_setting = [&](const std::string& name) {
        for (const ReviewSetting& s : REVIEW_SETTINGS)
            if (name == s.name) {
                o.depth = s.depth;
                o.nodes = s.nodes;
                return true;
            }
        return false;
    };
    use_setting(REVIEW_DEFAULT_SETTING);
    bool limits_given = false;
    const auto limit_given = [&]() {
        if (!limits_given) o = AnnotateOptions{.path = o.path};
        limits_given = true;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        long long v = 0;
        const bool has_number = i + 1 < args.size() && read_integer(args[i + 1], 1, 1000000000000LL, &v);
        if (a == "--setting" && i + 1 < args.size() && use_setting(args[i + 1])) {
            limits_given = true;
            ++i;
        } else if (a == "--depth" && has_number && v <= MAX_ITERATION) {
            limit_given();
            o.depth = static_cast<int>(v);
            ++i;
        } else if (a == "--nodes" && has_number) {
            limit_given();
            o.nodes = v;
            ++i;
        } else if (a == "--movetime" && has_number) {
            limit_given();
            o.movetime_ms = v;
            ++i;
        } else if (a == "--threads" && has_number && set_thread_count(v)) {
            ++i;
        } else if (a.size() > 1 && a[0] == '-') {
            const char* needs = a == "--depth"      ? "a depth of 1 to 30"
                                : a == "--threads"  ? "a thread count"
                                : a == "--movetime" ? "milliseconds"
                                : a == "--nodes"    ? "a node count"
                                : a == "--setting"  ? "quick, normal or deep"
                                                    : nullptr;
            if (needs != nullptr)
                std::fprintf(stderr, "annotate: %s needs %s\n", a.c_str(), needs);
            else
                std::fprintf(stderr, "annotate: unknown option %s\n", a.c_str());
            return usage();
        } else if (o.path.empty()) {
            o.path = a;
        } else {
            return usage();
        }
    }
    if (o.path.empty()) return usage();
    std::ifstream file(o.path, std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "annotate: cannot read %s\n", o.path.c_str());
        return 1;
    }
    PgnReader reader;
    reader.text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    int index = 0;
    while (true) {
        PgnGame g;
        std::string error;
        const bool read = read_pgn_game(reader, g, error);
        if (!read && error.empty()) break;
        ++index;
        std::string fen = g.tag("FEN").empty() ? START_FEN : g.tag("FEN");
        std::vector<std::string> moves;
        std::string move_error, last_move;
        const bool moves_read = read_moves(g, fen, moves, move_error, last_move);
        if (!moves_read || !read) {
            std::string message = moves_read ? error : move_error;
            if (moves_read && !last_move.empty()) message += ", after " + last_move;
            std::fprintf(stderr, "annotate: %s: %s: %s\n", o.path.c_str(), game_name(index, g).c_str(),
                         message.c_str());
            return 1;
        }
        annotate_game(index, g, fen, moves, o);
    }
    if (index == 0) {
        std::fprintf(stderr, "annotate: no game in %s\n", o.path.c_str());
        return 1;
    }
    return 0;
}
