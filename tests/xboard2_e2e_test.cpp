// Protocol version 2 end to end: the real executable through pipes, after
// the GUI's "protover 2" (and, for contrast, without it).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <string>
#include <vector>

#include "engine_process.h"
#include "protocol_session.h"
#include "test_support.h"

namespace {

// What every session without a book prints before the first command.
const std::string START =
    "Setting hash size: primary 524288, pawn 262144\n"
    "Error opening book file, book.opn\n"
    "\n";
const std::string PROTOVER = "xboard\nprotover 2\n";
const std::string FEATURES =
    "feature myname=\"Brantock 1.0\" variants=\"normal\"\n"
    "feature ping=1 setboard=1 analyze=1 memory=1 smp=1 time=1 draw=0\n"
    "feature sigint=0 sigterm=0 san=0 usermove=0 colors=0\n"
    "feature exclude=1\n"
    "feature option=\"MultiPV -spin 1 1 256\"\n"
    "feature option=\"OwnBook -check 1\"\n"
    "feature option=\"Clear Hash -button\"\n"
    "feature option=\"Move Overhead -spin 50 0 5000\"\n"
    "feature option=\"UCI_LimitStrength -check 0\"\n"
    "feature option=\"UCI_Elo -spin 1500 500 1840\"\n"
    "feature done=1\n";
// The error names the FEN refused (pychess hides its own probe's error by it).
std::string illegal_position(const std::string& fen) {
    return "tellusererror Illegal position" + (fen.empty() ? "" : ": " + fen) + "\n";
}
const std::string NOT_NOW = "Error (command not legal now): ";

// A protocol-2 session in a fresh directory without a book: its output after
// the feature lines (which must come first, right after the start lines).
std::string p2_session(const std::string& input) {
    TempDir dir;
    const std::string out = session(dir, PROTOVER + input);
    EXPECT_EQ(out.substr(0, START.size() + FEATURES.size()), START + FEATURES) << out;
    return out.size() >= START.size() + FEATURES.size() ? out.substr(START.size() + FEATURES.size()) : out;
}

// The engine under the protocol, driven line by line: lines go out with a
// ping, and what the engine prints after its answer belongs to them (in
// analysis, to the analysis of the position they leave).
struct PingedEngine {
    explicit PingedEngine(const TempDir& dir) : engine({"-xboard"}, dir.path()) {}
    // Sends the lines and a ping, waits for its answer and returns the output
    // position after it.
    std::size_t handled(const std::string& lines) {
        const std::string pong = "pong " + std::to_string(++pings) + "\n";
        engine.send(lines + "ping " + std::to_string(pings) + "\n");
        EXPECT_TRUE(engine.wait_for(pong, E2E_DEADLINE)) << engine.output();
        return engine.output().find(pong) + pong.size();
    }
    // Waits for a thinking line of iteration 4 or deeper from output position mark on.
    bool analysed(std::size_t mark) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!has_iteration4_line(engine.output().substr(mark)) && std::chrono::steady_clock::now() < deadline)
            engine.wait_for("\n", 0.5, engine.output().size());
        return has_iteration4_line(engine.output().substr(mark));
    }
    EngineProcess engine;
    int pings = 0;
};

}  // namespace

// Without "protover" every version-2 command is an unknown line of version 1:
// ignored without a word, changing nothing. "undo" and "remove", which
// version-1 GUIs send too, are the exception: "undo" takes e2e4 back, and
// "remove" finds nothing left to take back.
TEST(Xboard2E2E, VersionOneGuiMeetsNoneOfIt) {
    TempDir dir;
    const std::string out = session(dir,
                                    "xboard\nnew\nforce\ne2e4\n"
                                    "protover 1\nping 1\nundo\nremove\nsetboard 8/8/8/8/8/8/8/8 w - - 0 1\n"
                                    "setboard 4k3/8/8/8/8/8/8/4K3 w - - 0 1\nst 5\nsd 2\nmemory 4\n"
                                    "analyze\nexit\nresult 1-0\naccepted ping\nfoo\n"
                                    "option MultiPV=3\noption Nonsense=1\nexclude e2e4\ninclude all\n.\n"
                                    "e7e5\n"  // White is to move again: the set-up positions were ignored
                                    "e2e4\n"
                                    "quit\n");
    EXPECT_EQ(out, START + "Error (command not legal now): remove\nIllegal move: e7e5\n");
}

TEST(Xboard2E2E, FeaturesPingAndUnknownCommands) {
    const std::string out = p2_session(
        "accepted myname\nrejected draw\naccepted done\n"
        "ping 3\n"
        "random\ncomputer\nname Some One\neasy\npost\nnopost\n?\n.\nexit\nresult * {stopped}\n\n"
        "foo\nhint\nNEW\nping\nping x\n"
        "ping 4\n"
        "protover 3\n"
        "quit\n");
    EXPECT_EQ(out,
              "pong 3\n"
              "Error (unknown command): foo\n"
              "Error (unknown command): hint\n"
              "Error (unknown command): NEW\n"
              "Error (bad number): ping\n"
              "Error (bad number): ping x\n"
              "pong 4\n" +
                  FEATURES);
}

// In force mode the engine takes no part in the game: with pondering on it
// still does not think, under either version of the protocol.
TEST(Xboard2E2E, ForceModeDoesNotPonder) {
    EXPECT_EQ(p2_session("force\nhard\ne2e4\ne7e5\nquit\n"), "");
    TempDir dir;
    EXPECT_EQ(session(dir, "force\nhard\ne2e4\ne7e5\nquit\n"), START);
}

// A ping sent while the engine thinks is answered after its move.
TEST(Xboard2E2E, PingDuringASearchIsAnsweredAfterTheMove) {
    const std::string out = p2_session("new\n" + FAST + "e2e4\nping 9\nquit\n");
    const std::size_t move = out.find("move ");
    ASSERT_NE(move, std::string::npos) << out;
    EXPECT_NE(out.find("pong 9\n", move), std::string::npos) << out;
}

TEST(Xboard2E2E, SetboardPlaysTheSetPosition) {
    struct Case {
        const char* fen;
        const char* reply;  // the engine's mate and the result
    };
    const Case cases[] = {
        {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", "move a1a8\n1-0 {White Mates}\n"},
        {"6k1/5ppp/8/8/8/8/8/R5K1 w - -", "move a1a8\n1-0 {White Mates}\n"},  // counters may be missing
        {"r5k1/8/8/8/8/8/5PPP/6K1 b - - 12 40", "move a8a1\n0-1 {Black Mates}\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        const std::string out = p2_session(std::string("new\nforce\nsetboard ") + c.fen + "\ngo\nquit\n");
        EXPECT_NE(out.find(c.reply), std::string::npos) << out;
        EXPECT_EQ(out.find("tellusererror"), std::string::npos) << out;
        EXPECT_EQ(moves_in(out).size(), 1u) << out;
    }
}

// A FEN the loader rejects gets the error and leaves the game as it was:
// Black's reply to 1. e2e4 is still legal after every one of them.
TEST(Xboard2E2E, RejectedFenChangesNothing) {
    const std::vector<std::string> bad = {
        "",
        "garbage",
        "8/8/8/8/8/8/8/8 w - - 0 1",                                    // no kings
        "4k3/8/8/8/8/8/8/3KK3 w - - 0 1",                               // two white kings
        "4k2P/8/8/8/8/8/8/4K3 w - - 0 1",                               // pawn on the last rank
        "4k3/8/8/8/8/8/8/4K3 x - - 0 1",                                // no side to move
        "4k3/4R3/8/8/8/8/8/4K3 w - - 0 1",                              // the side not to move in check
        "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e3 0 1",  // en passant for the wrong side
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 x",   // a seventh field
        "rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",     // nine files
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - -1 1",    // negative counter
    };
    std::string input = "new\nforce\ne2e4\n";
    std::string expected;
    for (const std::string& fen : bad) {
        input += "setboard " + fen + "\n";
        expected += illegal_position(fen);
    }
    input += "e7e5\nquit\n";
    EXPECT_EQ(p2_session(input), expected);
}

// Under protocol 2 a book move is posted as a searched line: a depth, a
// score and a line that starts with the book move, never protocol 1's
// "0 0 0 0 (Book Move)" (which protocol 1 and the console keep).
TEST(Xboard2E2E, BookMovesComeWithASearchedLine) {
    TempDir dir;
    dir.write("book.opn", "e2e4e7e5\n");
    const std::string out = session(dir, PROTOVER + "new\npost\n" + FAST + "e2e4\nquit\n");
    EXPECT_EQ(moves_in(out), std::vector<std::string>{"e7e5"}) << out;
    EXPECT_EQ(out.find("(Book Move)"), std::string::npos) << out;
    const auto lines = thinking_lines(out);
    ASSERT_FALSE(lines.empty()) << out;
    for (const auto& items : lines) {
        ASSERT_GE(items.size(), 5u) << out;
        EXPECT_GE(std::atoi(items[0].c_str()), 1) << out;
        EXPECT_EQ(items[4], "e7e5") << out;
    }
    const std::string version1 = session(dir, "xboard\nnew\npost\n" + FAST + "e2e4\nquit\n");
    EXPECT_NE(version1.find("\n0 0 0 0 (Book Move)\nmove e7e5\n"), std::string::npos) << version1;
}

// A set position plays without the book, and its repetition history and
// fifty-move count start from the FEN: after two round trips of both sides
// the FEN's position stands for the third time.
TEST(Xboard2E2E, SetPositionPlaysWithoutBookAndCountsFromTheFen) {
    TempDir dir;
    // The book answers e2e4 with a move no search of this position plays.
    dir.write("book.opn", "e2e4a7a6\n");
    const std::string start_fen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
    const std::string after_e4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1";
    const std::string booked = session(dir, PROTOVER + "new\n" + FAST + "e2e4\nquit\n");
    EXPECT_EQ(moves_in(booked), std::vector<std::string>{"a7a6"}) << booked;
    const std::string set = session(dir, PROTOVER + "new\nforce\nsetboard " + after_e4 + "\n" + FAST + "go\nquit\n");
    ASSERT_EQ(moves_in(set).size(), 1u) << set;
    EXPECT_NE(moves_in(set)[0], "a7a6") << set;

    const std::string round_trip = "a1a2\ne8d8\na2a1\nd8e8\n";
    struct Case {
        const char* halfmove;
        int trips;
        const char* result;  // nullptr: the game goes on
    };
    const Case cases[] = {
        {"0", 1, nullptr},
        {"0", 2, "1/2-1/2 {Draw}\n"},
        {"92", 2, "1/2-1/2 {50 Move Rule}\n"},  // 92 + 8 quiet plies reach 100
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.halfmove) + " " + std::to_string(c.trips));
        std::string input = std::string("new\nforce\nsetboard 4k3/8/8/8/8/8/8/R3K3 w - - ") + c.halfmove + " 70\n";
        for (int i = 0; i < c.trips; ++i) input += round_trip;
        const std::string out = p2_session(input + FAST + "go\nquit\n");
        if (c.result != nullptr)
            EXPECT_NE(out.find(c.result), std::string::npos) << out;
        else
            EXPECT_EQ(out.find("1/2-1/2"), std::string::npos) << out;
        EXPECT_EQ(moves_in(out).size(), 1u) << out;
    }
}

TEST(Xboard2E2E, UndoAndRemoveStopAtTheStart) {
    const std::string out = p2_session(
        "new\nundo\nremove\nforce\ne2e4\nremove\nundo\nundo\n"
        "e7e5\n"  // White is to move again
        "e2e4\ne7e5\ng1f3\nremove\ng1f3\n"
        "quit\n");
    EXPECT_EQ(out, NOT_NOW + "undo\n" + NOT_NOW + "remove\n" + NOT_NOW + "remove\n" + NOT_NOW +
                       "undo\nIllegal move: e7e5\nIllegal move: g1f3\n");
}

// A take-back restores the position exactly: the mate that was played is
// found again. In protocol 2 the engine's own mating move belongs to the
// game, so taking it back lets the engine (Black, on move again) mate anew.
TEST(Xboard2E2E, UndoRestoresThePosition) {
    std::string out = p2_session("new\nforce\nf2f3\ne7e5\ng2g4\nd8h4\nundo\ngo\nquit\n");
    EXPECT_NE(out.find("move d8h4\n0-1 {Black Mates}\n"), std::string::npos) << out;
    // The undo comes once the mate has been played: an undo that arrives
    // while the engine still thinks takes it off the move without a move.
    TempDir dir;
    EngineProcess engine({"-xboard"}, dir.path());
    engine.send(PROTOVER + "new\nforce\nf2f3\ne7e5\ng2g4\ngo\n");
    const std::string mate = "move d8h4\n0-1 {Black Mates}\n";
    ASSERT_TRUE(engine.wait_for(mate, E2E_DEADLINE)) << engine.output();
    engine.send("undo\nquit\n");
    EXPECT_EQ(engine.finish(E2E_DEADLINE), 0);
    out = engine.output();
    const std::size_t first = out.find(mate);
    ASSERT_NE(first, std::string::npos) << out;
    EXPECT_NE(out.find(mate, first + mate.size()), std::string::npos) << out;
}

// "remove" on the user's turn takes back the user's move and the engine's
// reply; the engine then answers the new move from the initial position.
TEST(Xboard2E2E, RemoveOnTheUsersTurnTakesBackAFullMove) {
    TempDir dir;
    EngineProcess engine({"-xboard"}, dir.path());
    engine.send(PROTOVER + "new\n" + FAST + "e2e4\n");
    ASSERT_TRUE(engine.wait_for("\nmove ", E2E_DEADLINE)) << engine.output();
    const std::size_t mark = engine.output().size();
    engine.send("remove\n" + FAST + "d2d4\n");
    ASSERT_TRUE(engine.wait_for("\nmove ", E2E_DEADLINE, mark - 1)) << engine.output();
    EXPECT_EQ(engine.finish(E2E_DEADLINE), 0);
    const auto moves = moves_in(engine.output());
    ASSERT_EQ(moves.size(), 2u) << engine.output();
    EXPECT_TRUE(game_accepts({"d2d4", moves[1]})) << engine.output();
    EXPECT_EQ(engine.output().find("Error ("), std::string::npos) << engine.output();
    EXPECT_EQ(engine.output().find("Illegal"), std::string::npos) << engine.output();
}

TEST(Xboard2E2E, MemoryResizesTheTable) {
    const std::string out = p2_session("memory 4\nmemory 0\nmemory x\nmemory 16\nnew\nforce\ne2e4\ne7e5\nquit\n");
    EXPECT_EQ(out,
              "Setting hash size: primary 131072, pawn 65536\n"
              "Error (bad memory size): memory 0\n"
              "Error (bad memory size): memory x\n"
              "Setting hash size: primary 524288, pawn 262144\n");
}

// Analysis posts thinking lines for the game position and never moves; a
// move, "undo" or "setboard" restarts it on the new position, and after
// "exit" the engine waits.
TEST(Xboard2E2E, AnalysisFollowsThePositionAndNeverMoves) {
    TempDir dir;
    PingedEngine pinged(dir);
    EngineProcess& engine = pinged.engine;
    auto handled = [&](const std::string& lines) { return pinged.handled(lines); };
    auto analysed = [&](std::size_t mark) { return pinged.analysed(mark); };
    // The first move of every thinking line from mark on.
    auto first_moves = [&](std::size_t mark) {
        std::vector<std::string> first;
        for (const std::string& line : lines_of(engine.output().substr(mark))) {
            const std::vector<std::string> items = split_words(line);
            if (items.size() >= 5) first.push_back(items[4]);
        }
        return first;
    };

    std::size_t mark = handled(PROTOVER + "new\npost\nanalyze\n");
    ASSERT_TRUE(analysed(mark)) << engine.output();
    for (const std::string& m : first_moves(mark)) EXPECT_TRUE(m[1] == '1' || m[1] == '2') << m;
    mark = handled("e2e4\n");
    ASSERT_TRUE(analysed(mark)) << engine.output();
    for (const std::string& m : first_moves(mark)) EXPECT_TRUE(m[1] == '7' || m[1] == '8') << m;
    // A mate at once is shown as soon as the position is set; after the
    // mating move (a finished game) and its take-back it is shown again.
    mark = handled("setboard 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1\n");
    ASSERT_TRUE(engine.wait_for(" a1a8 \n", E2E_DEADLINE, mark)) << engine.output();
    mark = handled("a1a8\nundo\n");
    ASSERT_TRUE(engine.wait_for(" a1a8 \n", E2E_DEADLINE, mark)) << engine.output();
    // Nothing follows the answer to "exit" up to the end of the session: the
    // end of input is the engine's only way out of its wait.
    mark = handled("exit\n");
    EXPECT_EQ(engine.finish(E2E_DEADLINE), 0);
    EXPECT_EQ(engine.output().substr(mark), "") << engine.output();
    EXPECT_TRUE(moves_in(engine.output()).empty()) << engine.output();
    EXPECT_EQ(engine.output().find("Error ("), std::string::npos) << engine.output();
}

// Analysing a position without legal moves ends its search at once and
// waits for the next line instead of searching it again and again.
TEST(Xboard2E2E, AnalysisOfAFinishedGameWaitsForInput) {
    TempDir dir;
    EngineProcess engine({"-xboard"}, dir.path());
    engine.send(PROTOVER + "new\nforce\nsetboard 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1\na1a8\nanalyze\n");
    engine.send("ping 5\n");
    ASSERT_TRUE(engine.wait_for("pong 5\n", E2E_DEADLINE)) << engine.output();
    EXPECT_EQ(engine.finish(E2E_DEADLINE), 0);
    EXPECT_TRUE(moves_in(engine.output()).empty()) << engine.output();
    EXPECT_EQ(engine.output().find("Mates"), std::string::npos) << engine.output();
}

// "sd" caps the iterations of every move until "new"; "st" gives every move
// that many seconds at most, whatever the clock says.
TEST(Xboard2E2E, DepthAndTimePerMoveAreHonoured) {
    TempDir dir;
    EngineProcess engine({"-xboard"}, dir.path());
    auto max_iteration = [](const std::string& output) {
        int deepest = 0;
        for (const std::string& line : lines_of(output)) {
            const auto items = thinking_items(line);
            if (!items.empty()) deepest = std::max(deepest, std::stoi(items[0]));
        }
        return deepest;
    };
    const std::string long_clock = "time 100000\notim 100000\n";
    engine.send(PROTOVER + "new\nforce\nsd 5\n" + long_clock + "go\n");
    ASSERT_TRUE(engine.wait_for("\nmove ", E2E_DEADLINE)) << engine.output();
    EXPECT_EQ(max_iteration(engine.output()), 5) << engine.output();
    std::size_t mark = engine.output().size();
    const auto start = std::chrono::steady_clock::now();
    engine.send("new\nforce\nst 1\n" + long_clock + "go\n");
    ASSERT_TRUE(engine.wait_for("\nmove ", E2E_DEADLINE, mark - 1)) << engine.output();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 1.5) << engine.output();
    EXPECT_EQ(engine.finish(E2E_DEADLINE), 0);
    EXPECT_GT(max_iteration(engine.output().substr(mark)), 5) << engine.output();
}

// The options of the settings dialog: good values apply, bad ones and
// unknown names get an error and change nothing.
TEST(Xboard2E2E, OptionsApplyAndBadOnesAreRefused) {
    const std::string out = p2_session(
        "option MultiPV=0\noption MultiPV=x\noption MultiPV=257\noption Nonsense=1\noption OwnBook=2\n"
        "option MultiPV\noption Move Overhead=-1\noption Move Overhead=5001\noption Move Overhead=x\n"
        "option UCI_Elo=5000\noption UCI_Elo=abc\noption UCI_LimitStrength=2\n"
        "option Clear Hash\noption OwnBook=0\noption Move Overhead=100\n"
        "option MultiPV=2\nnew\nforce\nsetboard k7/8/8/3q4/8/8/8/K2R4 w - - 0 1\nsd 4\npost\ngo\nquit\n");
    const std::string errors =
        "Error (bad value): option MultiPV=0\n"
        "Error (bad value): option MultiPV=x\n"
        "Error (bad value): option MultiPV=257\n"
        "Error (unknown option): option Nonsense=1\n"
        "Error (bad value): option OwnBook=2\n"
        "Error (bad value): option MultiPV\n"
        "Error (bad value): option Move Overhead=-1\n"
        "Error (bad value): option Move Overhead=5001\n"
        "Error (bad value): option Move Overhead=x\n"
        "Error (bad value): option UCI_Elo=5000\n"
        "Error (bad value): option UCI_Elo=abc\n"
        "Error (bad value): option UCI_LimitStrength=2\n";
    ASSERT_EQ(out.substr(0, errors.size()), errors) << out;
    // Two lines at each iteration's end, the better first; then the move.
    std::vector<std::vector<std::string>> thinking;
    for (const std::string& line : lines_of(out.substr(errors.size())))
        if (!thinking_items(line).empty()) thinking.push_back(thinking_items(line));
    ASSERT_EQ(thinking.size(), 2u) << out;  // iteration 4 only: the first three are not posted
    EXPECT_EQ(thinking[0][4], "d1d5") << out;
    EXPECT_NE(thinking[1][4], "d1d5") << out;
    EXPECT_GT(std::stol(thinking[0][1]), std::stol(thinking[1][1])) << out;
    EXPECT_EQ(moves_in(out), std::vector<std::string>{"d1d5"}) << out;
}

// Moves left out of the analysis are not searched until included again or
// the position changes; "." answers with the analysis' progress.
TEST(Xboard2E2E, ExcludedMovesAreLeftOutOfTheAnalysis) {
    TempDir dir;
    PingedEngine pinged(dir);
    EngineProcess& engine = pinged.engine;
    auto handled = [&](const std::string& lines) { return pinged.handled(lines); };
    // The first moves of the thinking lines after mark, once iteration 4 has
    // been posted.
    auto first_moves = [&](std::size_t mark) {
        pinged.analysed(mark);
        std::set<std::string> first;
        for (const std::string& line : lines_of(engine.output().substr(mark)))
            if (thinking_items(line).size() > 4) first.insert(thinking_items(line)[4]);
        return first;
    };
    // The only winning move, then everything else.
    std::size_t mark = handled(PROTOVER + "new\nforce\nsetboard k7/8/8/3q4/8/8/8/K2R4 w - - 0 1\npost\n"
                                          "exclude z9z9\nexclude d1d6\nanalyze\n");
    EXPECT_NE(engine.output().find("Error (illegal move): exclude z9z9\n"), std::string::npos) << engine.output();
    EXPECT_NE(engine.output().find("Error (illegal move): exclude d1d6\n"), std::string::npos) << engine.output();
    EXPECT_TRUE(first_moves(mark).count("d1d5")) << engine.output();
    mark = handled("exclude d1d5\n");
    std::set<std::string> first = first_moves(mark);
    EXPECT_FALSE(first.empty()) << engine.output();
    EXPECT_FALSE(first.count("d1d5")) << engine.output();
    // Everything out but one move: that move alone.
    mark = handled("exclude all\ninclude a1b2\n");
    EXPECT_EQ(first_moves(mark), std::set<std::string>{"a1b2"}) << engine.output();
    // The status: time, nodes, iteration, moves left, moves to search, the move.
    mark = handled(".\n");
    const std::vector<std::string> stat = split_words(engine.output().substr(engine.output().rfind("stat01:")));
    ASSERT_GE(stat.size(), 6u) << engine.output();
    EXPECT_EQ(stat[5], "1") << engine.output();
    mark = handled("include all\n");
    EXPECT_TRUE(first_moves(mark).count("d1d5")) << engine.output();
    // Another position starts with nothing left out.
    handled("exclude d1d5\n");
    mark = handled("exit\nsetboard 1k6/8/8/3q4/8/8/8/K2R4 w - - 0 1\nanalyze\n");
    EXPECT_TRUE(first_moves(mark).count("d1d5")) << engine.output();
    handled("exit\n");
    engine.send("quit\n");
    EXPECT_EQ(engine.finish(E2E_DEADLINE), 0);
    EXPECT_TRUE(moves_in(engine.output()).empty()) << engine.output();
}

// A blank line, an unknown command and "." are answered (the unknown one
// with its error, "." with the status) and the analysis goes on: neither a
// running analysis nor one that ran to its end (a mate at once ends it)
// starts again from the first iteration.
TEST(Xboard2E2E, LinesThatChangeNothingDoNotRestartTheAnalysis) {
    struct Case {
        std::string position;  // the lines that set it up
        std::string reached;   // output that shows the analysis far enough
    };
    const Case cases[] = {
        {"new\n", "\n5 "},  // iteration 5 polls the input
        {"setboard 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1\n", " a1a8 \n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        TempDir dir;
        PingedEngine pinged(dir);
        EngineProcess& engine = pinged.engine;
        const std::size_t mark = pinged.handled(PROTOVER + "new\nforce\npost\n" + c.position + "analyze\n");
        ASSERT_TRUE(engine.wait_for(c.reached, E2E_DEADLINE, mark)) << engine.output();
        const std::size_t asked = engine.output().size();
        // The ping comes after them: a restart would show iteration 1 before its answer.
        const std::size_t answered = pinged.handled(".\n\nfoo bar\n.\n");
        const std::string between = engine.output().substr(asked, answered - asked);
        EXPECT_EQ(between.find("\n1 "), std::string::npos) << between;
        EXPECT_NE(between.find("Error (unknown command): foo bar\n"), std::string::npos) << between;
        std::size_t stats = 0;
        for (const std::string& line : lines_of(between)) stats += line.rfind("stat01: ", 0) == 0 ? 1 : 0;
        EXPECT_EQ(stats, 2u) << between;
        pinged.handled("exit\n");
        engine.send("quit\n");
        EXPECT_EQ(engine.finish(E2E_DEADLINE), 0);
    }
}

// "." is answered while the analysis runs on: no restart from the first
// iteration follows the answer, and its counts are the running search's.
TEST(Xboard2E2E, StatusRequestDoesNotRestartTheAnalysis) {
    TempDir dir;
    PingedEngine pinged(dir);
    EngineProcess& engine = pinged.engine;
    const std::size_t mark = pinged.handled(PROTOVER + "new\nforce\npost\nanalyze\n");
    // Iteration 5 polls the input.
    ASSERT_TRUE(engine.wait_for("\n5 ", E2E_DEADLINE, mark)) << engine.output();
    const std::size_t asked = engine.output().size();
    engine.send(".\n");
    ASSERT_TRUE(engine.wait_for("stat01: ", E2E_DEADLINE, asked)) << engine.output();
    const std::size_t at = engine.output().find("stat01: ", asked);
    ASSERT_TRUE(engine.wait_for("\n", E2E_DEADLINE, at)) << engine.output();
    std::vector<std::string> stat = split_words(engine.output().substr(at, engine.output().find('\n', at) - at));
    ASSERT_EQ(stat.size(), 7u) << engine.output().substr(at);
    // The analysis goes on to the next iteration: a restart would show its
    // first iterations' lines before that one's.
    const std::string next = "\n" + std::to_string(std::stol(stat[3]) + 1) + " ";
    ASSERT_TRUE(engine.wait_for(next, E2E_DEADLINE, at)) << engine.output();
    const std::string after = engine.output().substr(at);
    EXPECT_GE(std::stol(stat[3]), 5) << after;  // the iteration running
    EXPECT_EQ(stat[5], "20") << after;          // the moves of the start position
    EXPECT_TRUE(is_move_text(stat[6])) << after;
    EXPECT_EQ(after.find("\n1 "), std::string::npos) << after;
    pinged.handled("exit\n");
    engine.send("quit\n");
    EXPECT_EQ(engine.finish(E2E_DEADLINE), 0);
}
