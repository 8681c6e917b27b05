// The UCI front end's position set-up, in process: what "position" leaves
// behind for the search (repetition history, fifty-move count, book state),
// and that a rejected line leaves the game exactly as it was.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "front/front.h"
#include "search/search.h"
#include "test_support.h"

namespace {

// Handles one command line and returns what it printed.
std::string command(const std::string& line) {
    init_tables_once();
    testing::internal::CaptureStdout();
    uci_handle_line(line.c_str());
    return testing::internal::GetCapturedStdout();
}

// How often the current position already stands on the game's line.
int occurrences() {
    int count = 0;
    rep_push(pos.hash_lock, pos.hash_key, &count);
    rep_pop();
    return count - 1;
}

TEST(UciPosition, RepetitionHistoryAndFiftyMoveCountComeFromTheMoves) {
    const std::string knights_out_and_back = " g1f3 g8f6 f3g1 f6g8";
    struct Case {
        std::string line;
        int occurrences;  // of the final position on the line
        int fifty;
        int side;
    };
    const Case cases[] = {
        {"position startpos", 1, 0, WHITE},
        {"position startpos moves" + knights_out_and_back, 2, 4, WHITE},
        {"position startpos moves" + knights_out_and_back + knights_out_and_back, 3, 8, WHITE},
        {"position startpos moves e2e3 g8f6 g1f3 f6g8 f3g1", 2, 4, BLACK},
        // A pawn move or a capture starts the count again; the FEN's count is the start.
        {"position startpos moves g1f3 d7d5 f3e5 b8c6 e5c6", 1, 0, BLACK},
        {"position fen 4k3/8/8/8/8/8/8/4K2R w K - 37 60 moves e1f1 e8d8", 1, 39, WHITE},
        {"position fen 4k3/8/8/8/8/8/8/4K2R w K - 37 60 moves e1f1 e8d8 f1e1 d8e8", 1, 41, WHITE},
        {"position fen 4k3/8/8/8/8/8/8/4K2R w - - 37 60 moves e1f1 e8d8 f1e1 d8e8", 2, 41, WHITE},
        // Without the counters a FEN starts the count at 0.
        {"position fen 4k3/8/8/8/8/8/8/4K2R w K - moves h1h2", 1, 1, BLACK},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(command(c.line), "") << c.line;
        EXPECT_EQ(occurrences(), c.occurrences) << c.line;
        EXPECT_EQ(pos.fifty_count, c.fifty) << c.line;
        EXPECT_EQ(pos.side_to_move, c.side) << c.line;
        const KeyPair h = compute_hash();
        EXPECT_TRUE(h.lock == pos.hash_lock && h.key == pos.hash_key) << c.line;
    }
}

TEST(UciPosition, BookIsOnlyForGamesFromTheStart) {
    book_loaded = 1;
    command("position startpos moves e2e4 e7e5");
    EXPECT_EQ(book_ply, 2);
    EXPECT_STREQ(game_line, "e2e4e7e5");
    command("position fen rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2");
    EXPECT_GE(book_ply, NO_BOOK_PLY);
    book_loaded = 0;
    command("position startpos moves e2e4 e7e5");
    EXPECT_GE(book_ply, NO_BOOK_PLY);
}

TEST(UciPosition, RejectedLineLeavesTheGameAsItWas) {
    const std::string good = "position startpos moves e2e4 e7e5 g1f3 g8f6 f3g1 f6g8 d2d4";
    const char* bad[] = {
        "position startpos moves e2e4 e7e5 g1f3 b8c6 e1g1",       // castling through pieces
        "position startpos moves e2e4 e7e5 g1f3 b8c6 f3g1 xyz",   // not a move at all
        "position fen 4k3/8/8/8/8/8/8/4K2R w K - 0 1 moves e1e2 e1e3",
        "position fen 4k3/8/8/8/8/8/8/4K2R w K - 0 x",
        "position fen 4k3/8/8/8/8/8/8/4K2R w K -2 1",
        "position fen 4k3/4R3/8/8/8/8/8/4K3 w - - 0 1",           // the side not to move in check
    };
    for (const char* line : bad) {
        EXPECT_EQ(command(good), "");
        int saved_board[BOARD_SIZE];
        std::memcpy(saved_board, pos.board, sizeof pos.board);
        const std::uint32_t lock = pos.hash_lock, key = pos.hash_key;
        const int fifty = pos.fifty_count, side = pos.side_to_move, count = occurrences();
        const std::string said = command(line);
        EXPECT_EQ(said.rfind("info string Illegal ", 0), 0u) << line << " -> " << said;
        EXPECT_EQ(std::memcmp(saved_board, pos.board, sizeof pos.board), 0) << line;
        EXPECT_TRUE(lock == pos.hash_lock && key == pos.hash_key) << line;
        EXPECT_EQ(pos.fifty_count, fifty) << line;
        EXPECT_EQ(pos.side_to_move, side) << line;
        EXPECT_EQ(occurrences(), count) << line;
    }
}

}  // namespace
