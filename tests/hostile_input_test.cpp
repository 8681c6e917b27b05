// Hostile input through the protocol's pipe: every line gets its expected
// reaction and the game goes on unchanged.
#include <gtest/gtest.h>

#include "test_support.h"

#include <string>
#include <vector>

#include "engine_process.h"
#include "protocol_session.h"
#include "front/front.h"

namespace {

const std::string HEADER =
    "Setting hash size: primary 524288, pawn 262144\n"
    "Error opening book file, book.opn\n"
    "\n";

// After the hostile input the game must still be the initial position with
// White to move: 1. e2e4 e7e5 2. g1f3 are accepted, and e2e4 once more is not.
const std::string PROBE = "e2e4\ne7e5\ng1f3\ne2e4\n";
const std::string PROBE_REPLY = "Illegal move: e2e4\n";

struct HostileCase {
    const char* what;
    std::string input;     // lines sent after "new" and "force"
    std::string expected;  // the engine's reply to them
};

TEST(HostileInput, EachLineGetsItsReactionAndTheGameIsUnchanged) {
    const std::string long_word(300, 'x');
    const std::string long_move = "e2e4" + std::string(296, 'y');
    const std::vector<HostileCase> cases = {
        {"empty lines", "\n\n\n", ""},
        {"a line longer than 255 characters", long_word + "\n", ""},
        {"a move-like line longer than 255 characters is cut to 255",
         long_move + "\n", "Illegal move: " + long_move.substr(0, LINE_LIMIT) + "\n"},
        {"bytes outside ASCII", "\xc3\xa9" "2e4\n\xff\xfe\xfd\xfc\n\x80\x81\x82\x83\n", ""},
        {"a NUL byte ends the line's text", std::string("\0e2e4\n", 6) + std::string("e2\0e4\n", 6), ""},
        {"time/otim/level without numbers", "time\ntime \notim\nlevel\nlevel \n", ""},
        {"time/otim/level with malformed numbers",
         "time abc\notim -\nlevel x y z\nlevel 40\nlevel 40 5:30 0\ntime 1e999\notim -5\n", ""},
        {"squares off the board",
         "z9z9\ne2e9\na0a1\ni2i4\n",
         "Illegal move: z9z9\nIllegal move: e2e9\nIllegal move: a0a1\nIllegal move: i2i4\n"},
        {"a move in capitals", "E2E4\n", "Illegal move: E2E4\n"},
        {"a move with trailing garbage or blanks", "e2e4 \ne2e4x\n e2e4\n",
         "Illegal move: e2e4 \nIllegal move: e2e4x\n"},
        {"control characters", "\t\r\n\x1b[2J\n\x7f\n", ""},
    };
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        EXPECT_EQ(session(dir, "new\nforce\n" + c.input + PROBE + "quit\n"), HEADER + c.expected + PROBE_REPLY);
    }
}

TEST(HostileInput, PromotionsToAKingOrWithoutALetterAreIllegal) {
    // 1. a4 b5 2. axb5 a6 3. bxa6 Bb7 4. axb7 Nc6: the b7 pawn may take on a8
    // or step to b8.
    const std::string opening = "a2a4\nb7b5\na4b5\na7a6\nb5a6\nc8b7\na6b7\nb8c6\n";
    TempDir dir;
    EXPECT_EQ(session(dir, "new\nforce\n" + opening + "b7a8k\nb7a8\nb7a8Q\nb7b8p\nb7a8q\nb7a8q\nquit\n"),
              HEADER +
                  "Illegal move: b7a8k\n"
                  "Illegal move: b7a8\n"
                  "Illegal move: b7a8Q\n"
                  "Illegal move: b7b8p\n"
                  // the first b7a8q is played; the pawn is gone for the second
                  "Illegal move: b7a8q\n");
}

TEST(HostileInput, EndOfInputInTheMiddleOfALineEndsInOrder) {
    const std::vector<std::string> inputs = {"new\nforce\ne2e4", "new\nforce\ntime 1", "new\nlev",
                                             std::string("new\n\0", 5)};
    for (const std::string& input : inputs) {
        SCOPED_TRACE(input);
        TempDir dir;
        EXPECT_EQ(session(dir, input), HEADER);
    }
}

TEST(HostileInput, AfterAllOfItTheEngineStillPlaysALegalMove) {
    std::string input = "new\n";
    input += std::string(300, 'q') + "\n\xff\xfe\n" + std::string("\0\n", 2);
    input += "time\notim\nlevel x\nz9z9\nE2E4\ne7e8k\n";
    input += "time 100\notim 100\ne2e4\n";
    TempDir dir;
    EngineProcess engine({"-xboard"}, dir.path());
    ASSERT_TRUE(engine.started());
    engine.send(input);
    ASSERT_TRUE(engine.wait_for("\nmove ", E2E_DEADLINE)) << engine.output();
    const std::string out = engine.output();
    const std::size_t at = out.find("\nmove ") + 6;
    const std::string reply = out.substr(at, out.find('\n', at) - at);
    engine.send("quit\n");
    EXPECT_EQ(engine.finish(E2E_DEADLINE), 0);

    EXPECT_TRUE(game_accepts({"e2e4", reply})) << "engine answered " << reply;
}

}  // namespace
