// Tests of the static exchange evaluator and the brantock-bench see command.
#include <gtest/gtest.h>

#include "test_support.h"

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bench.h"
#include "eval/eval.h"
#include "eval/tables.h"

namespace {

void setup(const std::string& position) { setup_position(position); }

int square(const std::string& name) { return make_square(name[0] - 'a', name[1] - '1'); }

// The placement field of a FEN from a map of square names to piece letters.
std::string placement(const std::map<std::string, char>& pieces) {
    std::string out;
    for (int rank = 8; rank >= 1; --rank) {
        int gap = 0;
        for (char file = 'a'; file <= 'h'; ++file) {
            auto it = pieces.find(std::string{file, static_cast<char>('0' + rank)});
            if (it == pieces.end()) {
                ++gap;
                continue;
            }
            if (gap) out += static_cast<char>('0' + gap);
            gap = 0;
            out += it->second;
        }
        if (gap) out += static_cast<char>('0' + gap);
        if (rank > 1) out += '/';
    }
    return out;
}

}  // namespace

TEST(StaticExchange, Examples) {
    struct Case {
        const char* position;
        const char* from;
        const char* to;
        int want;
        const char* what;
    } cases[] = {
        {"fen 4k3/8/8/3n4/4P3/8/8/4K3 w - - 0 1", "e4", "d5", 310, "pawn takes an undefended knight"},
        {"fen 4k3/8/2p5/3p4/8/8/8/3QK3 w - - 0 1", "d1", "d5", -855, "queen takes a pawn defended by a pawn"},
        {"fen 8/8/8/4k3/3p4/8/4N3/4K3 w - - 0 1", "e2", "d4", -210, "knight takes a pawn defended by the king"},
        {"fen 8/8/8/4k3/3p4/2P5/4N3/4K3 w - - 0 1", "e2", "d4", 100, "with a second attacker the king stays put"},
        {"fen 7k/8/2b5/8/4n3/5B2/6Q1/K7 w - - 0 1", "f3", "e4", 310, "the queen behind the bishop joins in"},
        {"fen 7k/8/2b5/8/4n3/5B2/8/K7 w - - 0 1", "f3", "e4", -15, "without it the bishop is lost for the knight"},
        {"fen 7k/1b6/5n2/3p4/8/4N3/8/K2R4 w - - 0 1", "d1", "d5", -415,
         "the knight recaptures before the bishop (-400 the other way round)"},
        {"fen 4k3/3p4/8/4P3/8/8/8/4K3 b - - 0 1 moves d7d5", "e5", "d6", 100,
         "en passant: the marker on the target is worth the pawn"},
        {"fen 3qk3/8/8/8/8/8/8/3QK3 w - - 0 1", "d1", "d8", 0, "queen takes a queen the king defends"},
    };
    for (const Case& c : cases) {
        setup(c.position);
        const int from = square(c.from);
        EXPECT_EQ(static_exchange(from, square(c.to), pos.board[from] & 3), c.want) << c.what;
    }
}

// A rook takes a rook defended by one rook while the capturer's second rook
// stands behind it: 515, 0, 515 gives 515, in every line direction and for
// both colours (so also a capture down the board with the second rook above).
TEST(StaticExchange, DoubledRooksInEveryDirection) {
    struct Line {
        const char* capturer;
        const char* behind;
        const char* defender;
    } lines[] = {
        {"e6", "e7", "e2"},  // capturing down the board, second rook above
        {"e2", "e1", "e6"},  // capturing up the board
        {"g4", "h4", "c4"},  // from the h-side
        {"c4", "b4", "g4"},  // from the a-side
    };
    for (const Line& l : lines) {
        for (int colour = BLACK; colour <= WHITE; ++colour) {
            const char own = colour == WHITE ? 'R' : 'r';
            const char enemy = colour == WHITE ? 'r' : 'R';
            const std::map<std::string, char> pieces = {
                {"a3", 'K'}, {"f8", 'k'}, {"e4", enemy}, {l.defender, enemy}, {l.capturer, own}, {l.behind, own}};
            setup("fen " + placement(pieces) + (colour == WHITE ? " w" : " b") + " - - 0 1");
            EXPECT_EQ(static_exchange(square(l.capturer), square("e4"), colour), 515)
                << l.capturer << " colour " << colour;
        }
    }
}

// The evaluator reads the board only: nothing changes.
TEST(StaticExchange, LeavesThePositionAlone) {
    setup("fen 7k/1b6/5n2/3p4/8/4N3/8/K2R4 w - - 0 1");
    int before[BOARD_SIZE];
    for (int s = 0; s < BOARD_SIZE; ++s) before[s] = pos.board[s];
    static_exchange(square("d1"), square("d5"), WHITE);
    for (int s = 0; s < BOARD_SIZE; ++s) EXPECT_EQ(pos.board[s], before[s]) << s;
}

TEST(BenchSee, PrintsTheExchangeValue) {
    expect_bench_runs({
        {"see e4 d5 fen 4k3/8/8/3n4/4P3/8/8/4K3 w - - 0 1", 0, "SEE: 310"},
        {"see d1 d5 fen 4k3/8/2p5/3p4/8/8/8/3QK3 w - - 0 1", 0, "SEE: -855"},
        {"see d5 e4 fen 4k3/8/8/3p4/4P3/8/8/4K3 b - - 0 1", 0, "SEE: 100"},  // colour from the piece
        {"see e3 e4 startpos", 1, nullptr},  // no piece on e3
        {"see e9 e4 startpos", 1, nullptr},
        {"see e2", 1, nullptr},
    });
}
