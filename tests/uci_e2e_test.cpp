// The UCI front end end to end: the real executable under "-uci", driven
// through pipes as a GUI drives it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "bench.h"
#include "engine_process.h"
#include "protocol_session.h"
#include "uci_driver.h"
#include "test_support.h"

namespace {

using steady = std::chrono::steady_clock;

double seconds_between(steady::time_point a, steady::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// The start-up lines every run begins with (no book in the directory): as
// info strings, the only free text a UCI GUI expects.
const std::string START_UP =
    "info string Setting hash size: primary 524288, pawn 262144\n"
    "info string Error opening book file, book.opn\n";

// The engine under -uci in a fresh directory, optionally with a book.
class UciEngine : public UciDriver {
   public:
    explicit UciEngine(const std::string& book = "") : UciDriver({}, book) {}
};

// The output lines that start with prefix.
std::vector<std::string> lines_starting(const std::string& output, const std::string& prefix) {
    std::vector<std::string> found;
    for (const std::string& line : lines_of(output))
        if (line.rfind(prefix, 0) == 0) found.push_back(line);
    return found;
}

// The move of a "bestmove" line and its ponder move ("" when none).
struct Answer {
    std::string move;
    std::string ponder;
};
Answer answer_of(const std::string& line) {
    const std::vector<std::string> w = split_words(line);
    Answer a;
    if (w.size() >= 2 && w[0] == "bestmove") a.move = w[1];
    if (w.size() == 4 && w[2] == "ponder") a.ponder = w[3];
    return a;
}

// Whether the moves are legal one after the other from a position given as
// the engine's "position" arguments ("startpos", "fen ...", with or without
// moves of their own).
bool legal_from(const std::string& position, const std::vector<std::string>& moves) {
    init_tables_once();
    std::vector<std::string> args = split_words(position);
    if (std::find(args.begin(), args.end(), "moves") == args.end()) args.push_back("moves");
    args.insert(args.end(), moves.begin(), moves.end());
    std::size_t arg_at = 0;
    testing::internal::CaptureStderr();
    const bool ok = bench_setup_position(args, arg_at) && arg_at == args.size();
    testing::internal::GetCapturedStderr();
    return ok;
}

// One "info" line of an iteration: depth, seldepth, an optional multipv,
// score cp or mate, time, nodes, nps, hashfull and pv, in that order, the
// numbers whole and the pv made of move texts.
struct Info {
    bool valid = false;
    long depth = 0, seldepth = 0, multipv = 0, score = 0, time = 0, nodes = 0, nps = 0, hashfull = 0;
    bool mate = false;
    std::vector<std::string> pv;
};
Info parse_info(const std::string& line) {
    const std::vector<std::string> w = split_words(line);
    Info info;
    std::size_t i = 1;
    // The next two words: the key, then a whole number (signed when allowed).
    auto field = [&](const char* key, bool sign, long* v) {
        if (i + 1 >= w.size() || w[i] != key) return false;
        const std::string& t = w[i + 1];
        std::size_t k = sign && !t.empty() && t[0] == '-' ? 1 : 0;
        if (k >= t.size() || t.find_first_not_of("0123456789", k) != std::string::npos) return false;
        *v = std::stol(t);
        i += 2;
        return true;
    };
    if (w.empty() || w[0] != "info" || !field("depth", false, &info.depth) ||
        !field("seldepth", false, &info.seldepth))
        return info;
    if (i < w.size() && w[i] == "multipv" && !field("multipv", false, &info.multipv)) return info;
    if (i + 1 >= w.size() || w[i] != "score" || (w[i + 1] != "cp" && w[i + 1] != "mate")) return info;
    info.mate = w[i + 1] == "mate";
    ++i;
    if (!field(w[i].c_str(), true, &info.score) || !field("time", false, &info.time) ||
        !field("nodes", false, &info.nodes) || !field("nps", false, &info.nps) ||
        !field("hashfull", false, &info.hashfull) || i >= w.size() || w[i] != "pv")
        return info;
    info.pv.assign(w.begin() + static_cast<long>(i) + 1, w.end());
    for (const std::string& m : info.pv)
        if (!is_move_text(m)) return info;
    info.valid = !info.pv.empty() && info.hashfull <= 1000 && info.seldepth >= static_cast<long>(info.pv.size());
    return info;
}

// The iteration lines of an output: every "info" line but info strings and
// the current-move and status lines, each of which must be well formed.
std::vector<Info> infos_in(const std::string& output) {
    std::vector<Info> infos;
    for (const std::string& line : lines_starting(output, "info ")) {
        if (line.rfind("info string ", 0) == 0 || line.find(" currmove ") != std::string::npos ||
            line.rfind("info nodes ", 0) == 0)
            continue;
        infos.push_back(parse_info(line));
        EXPECT_TRUE(infos.back().valid) << line;
    }
    return infos;
}

TEST(UciE2E, HandshakeNamesTheEngineAndItsOptions) {
    TempDir dir;
    EXPECT_EQ(session(dir, "uci\nisready\nucinewgame\nisready\nquit\n", {"-uci"}),
              START_UP +
                  "id name Brantock 1.0\n"
                  "id author the Brantock authors\n"
                  "option name Hash type spin default 16 min 1 max 4000\n"
                  "option name Ponder type check default false\n"
                  "option name OwnBook type check default true\n"
                  "option name Clear Hash type button\n"
                  "option name Threads type spin default 1 min 1 max 64\n"
                  "option name MultiPV type spin default 1 min 1 max 256\n"
                  "option name Move Overhead type spin default 50 min 0 max 5000\n"
                  "option name UCI_LimitStrength type check default false\n"
                  "option name UCI_Elo type spin default 1500 min 500 max 1840\n"
                  "uciok\n"
                  "readyok\n"
                  "readyok\n");
}

// Before "id name" a GUI meets nothing but info strings, with or without a
// book (the console and xboard keep their plain start-up lines).
TEST(UciE2E, NothingButInfoStringsComesBeforeTheIdentity) {
    for (const char* book : {"", "e2e4e7e5\n"}) {
        TempDir dir;
        if (book[0] != '\0') dir.write("book.opn", book);
        const std::string out = session(dir, "uci\nquit\n", {"-uci"});
        const std::size_t id = out.find("id name ");
        ASSERT_NE(id, std::string::npos) << out;
        std::size_t at = 0;
        for (std::size_t end; at < id; at = end + 1) {
            end = out.find('\n', at);
            EXPECT_EQ(out.compare(at, 12, "info string "), 0) << out.substr(at, end - at);
        }
        EXPECT_NE(out.find("info string Setting hash size: primary 524288, pawn 262144\n"), std::string::npos);
    }
}

TEST(UciE2E, GoodOptionsApplyAndUnknownWordsBeforeACommandAreSkipped) {
    TempDir dir;
    const std::string input =
        "setoption name Hash value 1\n"
        "setoption name hash value 16\n"  // names in any case
        "setoption name Clear Hash\n"
        "setoption name Ponder value TRUE\n"
        "setoption name OwnBook value false\n"
        "setoption name Move Overhead value 100\n"
        "joho isready\n"                  // an unknown word first
        "quit\n";
    EXPECT_EQ(session(dir, input, {"-uci"}), START_UP +
                                                 "info string Setting hash size: primary 32768, pawn 16384\n"
                                                 "info string Setting hash size: primary 524288, pawn 262144\n"
                                                 "readyok\n");
}

TEST(UciE2E, BadSetoptionAndPositionLinesAreReportedAndChangeNothing) {
    // Each bad line gets one info string naming the fault; the position set
    // before them stays, so the engine then answers as Black after 1. e2e4.
    const std::vector<std::pair<std::string, std::string>> bad = {
        {"setoption name Foo value 1", "No such option: Foo"},
        {"setoption name Hash value 0", "Invalid value for Hash: '0'"},
        {"setoption name Hash value 4001", "Invalid value for Hash: '4001'"},
        {"setoption name Hash value lots", "Invalid value for Hash: 'lots'"},
        {"setoption name Hash", "Invalid value for Hash: ''"},
        {"setoption name Ponder value yes", "Invalid value for Ponder: 'yes'"},
        {"setoption name OwnBook", "Invalid value for OwnBook: ''"},
        {"setoption name Clear Hash value 1", "Invalid value for Clear Hash: '1'"},
        {"setoption name Move Overhead value -1", "Invalid value for Move Overhead: '-1'"},
        {"setoption name Move Overhead value 5001", "Invalid value for Move Overhead: '5001'"},
        {"setoption name Move Overhead", "Invalid value for Move Overhead: ''"},
        {"setoption value 3", "setoption needs: name"},
        {"position startpos moves e2e4 e7e5 e4e5", "Illegal move: e4e5; the position is unchanged"},
        {"position startpos moves e2e4 e7e9", "Illegal move: e7e9; the position is unchanged"},
        {"position startpos moves e2e4 e7e8q", "Illegal move: e7e8q; the position is unchanged"},
        {"position fen 8/8/8/8/8/8/8/8 w - - 0 1", "Illegal position: 8/8/8/8/8/8/8/8 w - - 0 1"},
        {"position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1", "Illegal position"},
        {"position fen", "Illegal position: ;"},
        {"position", "position needs: startpos | fen"},
        {"position startpos e2e4", "Unexpected word in position: e2e4"},
    };
    TempDir dir;
    std::string input = "position startpos moves e2e4\n";
    for (const auto& [line, message] : bad) input += line + "\n";
    input += "go depth 2\nquit\n";
    const std::string output = session(dir, input, {"-uci"});
    ASSERT_EQ(output.compare(0, START_UP.size(), START_UP), 0) << output;
    const std::vector<std::string> infos = lines_starting(output.substr(START_UP.size()), "info string ");
    ASSERT_EQ(infos.size(), bad.size()) << output;
    for (std::size_t i = 0; i < bad.size(); ++i)
        EXPECT_NE(infos[i].find(bad[i].second), std::string::npos) << bad[i].first << " -> " << infos[i];
    const std::vector<std::string> best = lines_starting(output, "bestmove ");
    ASSERT_EQ(best.size(), 1u) << output;
    EXPECT_TRUE(legal_from("startpos", {"e2e4", answer_of(best[0]).move})) << best[0];
}

TEST(UciE2E, OwnBookPlaysFromTheBookUntilSwitchedOff) {
    // The book knows only 1. e2e4 e7e5. A bad OwnBook value changes nothing;
    // switched off, the engine searches (and posts iterations) instead.
    UciEngine engine("e2e4e7e5g1f3\n");
    engine.send("setoption name OwnBook value maybe");
    engine.send("position startpos moves e2e4");
    engine.send("go wtime 10000 btime 10000");
    EXPECT_EQ(answer_of(engine.await("bestmove ")).move, "e7e5");
    // The book move is reported as a searched move: an iteration line with
    // a depth, a score and a line that starts with it, the line's second move
    // the ponder move.
    const std::vector<Info> book_infos = infos_in(engine.output());
    ASSERT_EQ(book_infos.size(), 1u) << engine.output();
    EXPECT_GE(book_infos[0].depth, 1) << engine.output();
    ASSERT_GE(book_infos[0].pv.size(), 2u) << engine.output();
    EXPECT_EQ(book_infos[0].pv[0], "e7e5");
    EXPECT_EQ(lines_starting(engine.output(), "bestmove ").back(), "bestmove e7e5 ponder " + book_infos[0].pv[1]);
    EXPECT_NE(engine.output().find("info string Book move\ninfo depth "), std::string::npos) << engine.output();
    engine.send("setoption name OwnBook value false");
    engine.send("go depth 3");
    ASSERT_TRUE(engine.comes("bestmove ", E2E_DEADLINE)) << engine.output();
    EXPECT_EQ(infos_in(engine.output()).size(), 1u + 3u) << engine.output();
    // A set-up position never uses the book, even one that book lines pass.
    engine.send("setoption name OwnBook value true");
    engine.send("position fen rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1");
    engine.send("go depth 1");
    ASSERT_TRUE(engine.comes("bestmove ", E2E_DEADLINE)) << engine.output();
    EXPECT_EQ(infos_in(engine.output()).size(), 1u + 3u + 1u) << engine.output();
    engine.send("quit");
    EXPECT_EQ(engine.finish(), 0);
}

// Only a go for a game's move on the clock, or without limits, plays from the
// book: an analysis of any kind searches, whatever the book knows.
TEST(UciE2E, OnlyAGameMoveComesFromTheBook) {
    struct BookCase {
        std::string go;
        bool from_book;
    };
    const BookCase cases[] = {
        {"go wtime 10000 btime 10000", true},
        {"go btime 5000 wtime 5000 binc 100 winc 100 movestogo 20", true},
        {"go", true},
        {"go infinite", false},
        {"go depth 3", false},
        {"go nodes 20000", false},
        {"go mate 2", false},
        {"go movetime 200", false},
        {"go ponder wtime 10000 btime 10000", false},
        {"go wtime 10000 btime 10000 searchmoves e7e5 d7d5", false},
    };
    UciEngine engine("e2e4e7e5g1f3\n");
    for (const BookCase& c : cases) {
        SCOPED_TRACE(c.go);
        const std::size_t before = engine.output().size();
        engine.send("position startpos moves e2e4");
        engine.send(c.go);
        // The infinite search is stopped once it has reported; the ponder
        // search becomes the move's search on the clock.
        if (c.go == "go infinite") {
            ASSERT_TRUE(engine.comes("info depth 2 ", E2E_DEADLINE)) << engine.output();
            engine.send("stop");
        }
        if (c.go.rfind("go ponder", 0) == 0) engine.send("ponderhit");
        const std::string best = engine.await("bestmove ");
        ASSERT_FALSE(best.empty()) << engine.output();
        const std::string out = engine.output().substr(before);
        EXPECT_EQ(out.find("info string Book move") != std::string::npos, c.from_book) << out;
        EXPECT_TRUE(legal_from("startpos moves e2e4", {answer_of(best).move})) << best;
        // Every line with a line has a depth and a score.
        const std::vector<Info> infos = infos_in(out);
        ASSERT_FALSE(infos.empty()) << out;
        for (const Info& info : infos) EXPECT_GE(info.depth, 1) << out;
    }
    engine.send("quit");
    EXPECT_EQ(engine.finish(), 0);
}

// A tournament runner's compliance check of a UCI engine, step by step, with
// the engine's own book beside it: every go is answered by a legal bestmove
// after at least one info line, the last of them with a score, and every
// info line with a line has a depth and a score, book moves' included.
TEST(UciE2E, PassesATournamentRunnersComplianceCheckWithItsBook) {
    UciEngine engine(repository_book());
    engine.send("uci");
    ASSERT_TRUE(engine.comes("uciok", E2E_DEADLINE)) << engine.output();
    engine.send("isready");
    ASSERT_TRUE(engine.comes("readyok", E2E_DEADLINE)) << engine.output();
    EXPECT_TRUE(engine.answered("id name ") && engine.answered("id author ")) << engine.output();
    engine.send("ucinewgame");
    engine.send("position startpos");
    engine.send("isready");
    ASSERT_TRUE(engine.comes("readyok", E2E_DEADLINE)) << engine.output();
    // The positions and gos in the check's order; "" keeps the position.
    struct Go {
        std::string position, go;
    };
    const Go gos[] = {
        {"fen 3r2k1/p5n1/1pq1p2p/2p3p1/2P1P1n1/1P1P2pP/PN1Q2K1/5R2 w - - 0 27", "go wtime 100"},
        {"fen rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1", "go btime 100"},
        {"", "go wtime 100 winc 100 btime 100 binc 100"},
        {"", "go btime 100 binc 100 wtime 100 winc 100"},
        {"startpos", "go wtime 100 btime 100"},
        {"startpos moves e2e4 e7e5", "go wtime 100 btime 100"},
        {"startpos moves d2d4", "go wtime 100 btime 100"},
        {"startpos moves d2d4 d7d5 c2c4", "go wtime 100 btime 100"},
    };
    std::string position;
    int book_moves = 0;
    for (const Go& g : gos) {
        SCOPED_TRACE(g.go + " after " + g.position);
        if (g.go == gos[4].go && g.position == "startpos") engine.send("ucinewgame");
        if (!g.position.empty()) {
            position = g.position;
            engine.send("position " + position);
            engine.send("isready");
            ASSERT_TRUE(engine.comes("readyok", E2E_DEADLINE)) << engine.output();
        }
        const std::size_t before = engine.output().size();
        engine.send(g.go);
        const std::string best = engine.await("bestmove ");
        ASSERT_FALSE(best.empty()) << engine.output();
        EXPECT_TRUE(legal_from(position, {answer_of(best).move})) << best;
        const std::string out = engine.output().substr(before);
        book_moves += out.find("info string Book move") != std::string::npos ? 1 : 0;
        std::string last_info;
        for (const std::string& line : lines_of(out)) {
            if (line.rfind("info ", 0) == 0 && line.rfind("info string ", 0) != 0) last_info = line;
            if (line.find(" pv ") == std::string::npos) continue;
            EXPECT_NE(line.find(" score "), std::string::npos) << line;
            const Info info = parse_info(line);
            EXPECT_TRUE(info.valid && info.depth >= 1) << line;
        }
        EXPECT_NE(last_info.find(" score "), std::string::npos) << out;
    }
    // The book answered the game's first moves.
    EXPECT_GE(book_moves, 3) << engine.output();
    engine.send("quit");
    EXPECT_EQ(engine.finish(), 0);
}

// Every kind of go, each answered by one legal bestmove after well-formed
// iteration lines, within its limit.
struct GoCase {
    std::string position;  // "position" arguments
    std::string go;
    double most_seconds;   // the answer comes within this (E2E_DEADLINE: no time limit)
    double least_seconds;  // and not before this
    long depth;            // the deepest iteration reported must be this (0: any)
    long node_limit;       // the last iteration's nodes stay within the limit and one poll (0: none)
    std::string score;     // expected "cp"/"mate N" of the last line ("" any)
};

TEST(UciE2E, EveryKindOfGoAnswersOnceWithALegalMove) {
    const std::vector<GoCase> cases = {
        {"startpos", "go depth 5", E2E_DEADLINE, 0, 5, 0, ""},
        {"startpos moves e2e4", "go nodes 30000", E2E_DEADLINE, 0, 0, 30000, ""},
        {"startpos moves e2e4 c7c5", "go movetime 400", 0.4 + PROMPT_ANSWER_SECONDS, 0.35, 0, 0, ""},
        {"startpos moves d2d4", "go wtime 3000 btime 3000 winc 100 binc 100", 2.0, 0, 0, 0, ""},
        {"startpos moves d2d4 d7d5", "go wtime 4000 btime 9000 movestogo 4", 1.5, 0, 0, 0, ""},
        {"startpos moves g1f3", "go btime 5000 wtime 5000 binc 0 winc 0 depth 3", E2E_DEADLINE, 0, 3, 0, ""},
        {"fen k7/8/2K5/8/8/8/8/1R6 w - - 0 1", "go mate 2", E2E_DEADLINE, 0, 0, 0, "mate 2"},
        {"fen k7/8/1K6/8/8/8/8/7R w - - 0 1", "go depth 4", E2E_DEADLINE, 0, 0, 0, "mate 1"},
        {"fen k7/8/1K6/8/8/8/8/7R b - - 0 1", "go depth 4", E2E_DEADLINE, 0, 0, 0, "mate -1"},
    };
    for (const GoCase& c : cases) {
        SCOPED_TRACE(c.position + " / " + c.go);
        UciEngine engine;
        engine.send("position " + c.position);
        const auto sent = steady::now();
        engine.send(c.go);
        const std::string best = engine.await("bestmove ");
        const double took = seconds_between(sent, steady::now());
        ASSERT_FALSE(best.empty()) << engine.output();
        EXPECT_LE(took, c.most_seconds);
        EXPECT_GE(took, c.least_seconds);
        const Answer a = answer_of(best);
        EXPECT_TRUE(legal_from(c.position, {a.move})) << best;
        if (!a.ponder.empty()) {
            EXPECT_TRUE(legal_from(c.position, {a.move, a.ponder})) << best;
        }

        const std::vector<Info> infos = infos_in(engine.output());
        ASSERT_FALSE(infos.empty()) << engine.output();
        const Info& last = infos.back();
        EXPECT_EQ(last.pv[0], a.move) << engine.output();
        if (c.depth != 0) {
            EXPECT_EQ(last.depth, c.depth);
        }
        if (c.node_limit != 0) {
            EXPECT_LE(last.nodes, c.node_limit + 4096);
        }
        if (!c.score.empty()) {
            EXPECT_EQ((last.mate ? "mate " : "cp ") + std::to_string(last.score), c.score);
        }
        for (const Info& i : infos) EXPECT_LE(i.nps, i.nodes * 1000 / std::max(i.time, 1L) + 1);

        engine.send("quit");
        EXPECT_EQ(engine.finish(), 0);
        EXPECT_EQ(lines_starting(engine.output(), "bestmove ").size(), 1u) << engine.output();
    }
}

TEST(UciE2E, NoLegalMoveAnswersNullMove) {
    // Checkmate and stalemate: "bestmove 0000", also after an infinite search,
    // after an info line with the end's score.
    struct End {
        std::string fen, info;
    };
    for (const End& end : {End{"7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", "info depth 0 score mate 0"},
                           End{"7k/8/6QK/8/8/8/8/8 b - - 0 1", "info depth 0 score cp 0"}}) {
        const std::string& fen = end.fen;
        UciEngine engine;
        engine.send("position fen " + fen);
        engine.send("go depth 3");
        EXPECT_EQ(engine.await("bestmove "), "bestmove 0000") << fen;
        EXPECT_NE(engine.output().find(end.info + "\nbestmove 0000\n"), std::string::npos) << engine.output();
        engine.send("go infinite");
        EXPECT_FALSE(engine.comes("bestmove ", 0.3)) << fen;
        engine.send("stop");
        EXPECT_EQ(engine.await("bestmove "), "bestmove 0000") << fen;
        engine.send("quit");
        EXPECT_EQ(engine.finish(), 0);
    }
}

TEST(UciE2E, StopEndsGoInfiniteAtOnceAndIsreadyIsAnsweredDuringTheSearch) {
    UciEngine engine;
    engine.send("position startpos moves e2e4 e7e5 g1f3");
    engine.send("go infinite");
    // An infinite search answers only when told to stop.
    EXPECT_FALSE(engine.comes("bestmove ", 1.0)) << engine.output();
    auto sent = steady::now();
    engine.send("isready");
    ASSERT_TRUE(engine.comes("readyok", E2E_DEADLINE));
    EXPECT_LT(seconds_between(sent, steady::now()), PROMPT_ANSWER_SECONDS);
    EXPECT_EQ(engine.output().find("bestmove"), std::string::npos);
    sent = steady::now();
    engine.send("stop");
    const std::string best = engine.await("bestmove ");
    const double took = seconds_between(sent, steady::now());
    EXPECT_LT(took, PROMPT_ANSWER_SECONDS) << "stop took " << took << " s";
    EXPECT_TRUE(legal_from("startpos", {"e2e4", "e7e5", "g1f3", answer_of(best).move})) << best;
    EXPECT_FALSE(infos_in(engine.output()).empty());
    // The engine is ready for the next command, and stop without a search does nothing.
    engine.send("stop");
    engine.send("isready");
    EXPECT_TRUE(engine.comes("readyok", E2E_DEADLINE));
    engine.send("quit");
    EXPECT_EQ(engine.finish(), 0);
    EXPECT_EQ(lines_starting(engine.output(), "bestmove ").size(), 1u) << engine.output();
}

TEST(UciE2E, PonderSearchesUntilPonderhitOrStop) {
    UciEngine engine;
    const std::vector<std::string> game = {"e2e4", "e7e5", "g1f3", "b8c6"};
    engine.send("position startpos moves e2e4 e7e5 g1f3 b8c6");
    engine.send("go ponder wtime 3000 btime 3000 winc 0 binc 0");
    EXPECT_FALSE(engine.comes("bestmove ", 1.0)) << engine.output();
    // After ponderhit the move is timed by the clock given with go.
    auto sent = steady::now();
    engine.send("ponderhit");
    std::string best = engine.await("bestmove ");
    EXPECT_LT(seconds_between(sent, steady::now()), 2.0);
    Answer a = answer_of(best);
    std::vector<std::string> line = game;
    line.push_back(a.move);
    EXPECT_TRUE(legal_from("startpos", line)) << best;
    // The line is known after a second of search: the answer names the expected reply.
    ASSERT_FALSE(a.ponder.empty()) << best;
    line.push_back(a.ponder);
    EXPECT_TRUE(legal_from("startpos", line)) << best;

    // Pondering that the GUI stops answers at once, however much time the clock holds.
    engine.send("position startpos moves e2e4 e7e5 g1f3 b8c6 " + a.move + " " + a.ponder);
    engine.send("go ponder wtime 60000 btime 60000");
    EXPECT_FALSE(engine.comes("bestmove ", 0.5)) << engine.output();
    sent = steady::now();
    engine.send("stop");
    ASSERT_TRUE(engine.comes("bestmove ", E2E_DEADLINE));
    EXPECT_LT(seconds_between(sent, steady::now()), PROMPT_ANSWER_SECONDS);
    engine.send("quit");
    EXPECT_EQ(engine.finish(), 0);
    EXPECT_EQ(lines_starting(engine.output(), "bestmove ").size(), 2u) << engine.output();
}

TEST(UciE2E, QuitDuringASearchEndsTheProcess) {
    UciEngine engine;
    engine.send("go infinite");
    EXPECT_FALSE(engine.comes("bestmove ", 0.3));
    engine.send("quit");
    EXPECT_EQ(engine.finish(), 0);
    // The end of input ends a search the same way.
    UciEngine closed;
    closed.send("go infinite");
    EXPECT_FALSE(closed.comes("bestmove ", 0.3));
    EXPECT_EQ(closed.finish(), 0);
}

}  // namespace

TEST(UciE2E, EvalPrintsThePositionByTerm) {
    TempDir dir;
    // After 1.e4 Black is to move: the sum from White's side turns over.
    const std::string out = session(dir, "position startpos moves e2e4\neval\nquit\n", {"-uci"});
    EXPECT_NE(out.find("\nMaterial            3900    3900       0\n"), std::string::npos) << out;
    EXPECT_NE(out.find("\nSum (White)                           28\n"), std::string::npos) << out;
    EXPECT_NE(out.find("\nBlack to move                        -28\n"), std::string::npos) << out;
    EXPECT_TRUE(ends_with_line(out, "Evaluation: -28")) << out;
}

TEST(UciE2E, SearchmovesKeepsTheSearchToTheChosenMoves) {
    struct Case {
        const char* input;
        std::vector<std::string> answers;  // the bestmove is one of these
        std::vector<std::string> infos;    // info strings expected, in order
    };
    const Case cases[] = {
        {"go depth 4 searchmoves a2a3 b2b3", {"a2a3", "b2b3"}, {}},
        {"go searchmoves a2a3 b2b3 depth 3", {"a2a3", "b2b3"}, {}},
        {"go depth 3 searchmoves e2e5 z9z9 g1h3",
         {"g1h3"},
         {"info string searchmoves: e2e5 is no legal move here, ignored",
          "info string searchmoves: z9z9 is no legal move here, ignored"}},
        {"go depth 2 searchmoves e1e2",
         {},
         {"info string searchmoves: e1e2 is no legal move here, ignored",
          "info string searchmoves: no legal move given; every move is searched"}},
    };
    for (const Case& c : cases) {
        UciEngine engine;
        engine.send("position startpos");
        engine.send(c.input);
        ASSERT_FALSE(engine.await("bestmove ").empty()) << engine.output();
        // The next go searches every move again.
        engine.send("go depth 1");
        ASSERT_FALSE(engine.await("bestmove ").empty()) << engine.output();
        engine.send("quit");
        EXPECT_EQ(engine.finish(), 0);
        const std::string out = engine.output();
        const std::vector<std::string> answers = lines_starting(out, "bestmove ");
        ASSERT_EQ(answers.size(), 2u) << out;
        const std::string move = answer_of(answers[0]).move;
        if (!c.answers.empty()) {
            EXPECT_NE(std::find(c.answers.begin(), c.answers.end(), move), c.answers.end()) << c.input << "\n" << out;
        }
        EXPECT_TRUE(legal_from("startpos", {move})) << out;
        ASSERT_EQ(out.compare(0, START_UP.size(), START_UP), 0) << out;
        EXPECT_EQ(lines_starting(out.substr(START_UP.size()), "info string "), c.infos) << c.input << "\n" << out;
        for (const Info& i : infos_in(out))
            if (!c.answers.empty() && i.depth > 1) {
                EXPECT_NE(std::find(c.answers.begin(), c.answers.end(), i.pv[0]), c.answers.end()) << out;
            }
    }
}

TEST(UciE2E, MultiPvShowsTheBestLinesInOrder) {
    const std::string position = "fen k7/8/8/3q4/8/8/8/K2R4 w - - 0 1";  // only Rxd5 wins
    UciEngine engine;
    for (const char* line : {"setoption name MultiPV value 3", "setoption name MultiPV value 0",
                             "setoption name MultiPV value 257"})
        engine.send(line);
    engine.send("position " + position);
    engine.send("go depth 5");
    ASSERT_FALSE(engine.await("bestmove ").empty()) << engine.output();
    engine.send("quit");
    EXPECT_EQ(engine.finish(), 0);
    const std::string out = engine.output();
    ASSERT_EQ(out.compare(0, START_UP.size(), START_UP), 0) << out;
    EXPECT_EQ(lines_starting(out.substr(START_UP.size()), "info string "),
              (std::vector<std::string>{"info string Invalid value for MultiPV: '0' (a whole number from 1 to 256)",
                                        "info string Invalid value for MultiPV: '257' (a whole number from 1 to 256)"}))
        << out;
    const std::vector<Info> infos = infos_in(out);
    ASSERT_EQ(infos.size(), 15u) << out;  // three lines at each of five depths
    for (std::size_t k = 0; k < infos.size(); ++k) {
        EXPECT_EQ(infos[k].depth, static_cast<long>(k / 3 + 1)) << out;
        EXPECT_EQ(infos[k].multipv, static_cast<long>(k % 3 + 1)) << out;
        EXPECT_TRUE(legal_from(position, infos[k].pv)) << out;
        if (k % 3 > 0) {
            EXPECT_LE(infos[k].score, infos[k - 1].score) << out;
            EXPECT_NE(infos[k].pv[0], infos[k - 1].pv[0]) << out;
        }
    }
    const std::size_t last = infos.size() - 3;
    EXPECT_EQ(infos[last].pv[0], "d1d5") << out;
    EXPECT_LT(infos[last + 1].score, infos[last].score) << out;
    EXPECT_NE(infos[last + 2].pv[0], "d1d5") << out;
    EXPECT_EQ(answer_of(lines_starting(out, "bestmove ").at(0)).move, "d1d5") << out;
}

TEST(UciE2E, LongSearchesShowTheCurrentMoveAndAStatusEverySecond) {
    UciEngine engine;
    engine.send("position startpos");
    engine.send("go movetime 2600");
    ASSERT_FALSE(engine.await("bestmove ").empty()) << engine.output();
    const std::vector<std::string> status = lines_starting(engine.output(), "info nodes ");
    EXPECT_GE(status.size(), 1u) << engine.output();
    EXPECT_LE(status.size(), 3u) << engine.output();
    for (const std::string& line : status) {
        const std::vector<std::string> w = split_words(line);
        ASSERT_EQ(w.size(), 9u) << line;
        EXPECT_EQ(w[3], "nps");
        EXPECT_EQ(w[5], "hashfull");
        EXPECT_EQ(w[7], "time");
        EXPECT_GE(std::stol(w[8]), 1000) << line;
    }
    bool current = false;
    for (const std::string& line : lines_starting(engine.output(), "info depth ")) {
        if (line.find(" currmove ") == std::string::npos) continue;
        const std::vector<std::string> w = split_words(line);
        ASSERT_EQ(w.size(), 7u) << line;
        EXPECT_TRUE(is_move_text(w[4])) << line;
        EXPECT_GE(std::stol(w[6]), 1) << line;
        current = true;
    }
    EXPECT_TRUE(current) << engine.output();
    engine.send("quit");
    EXPECT_EQ(engine.finish(), 0);
}
