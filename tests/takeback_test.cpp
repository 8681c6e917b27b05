// Taking game moves back: after a take-back every piece of game state is
// exactly what it was when that position was first reached.
#include <gtest/gtest.h>

#include "test_support.h"

#include <cstring>
#include <string>
#include <vector>

#include "front/front.h"
#include "position/position.h"
#include "search/search.h"

namespace {

// The game state a take-back must restore, compared as a whole.
struct GameState {
    int squares[BOARD_SIZE];
    int side, white_king, black_king, fifty, ep, book, result, pieces;
    int touch[BOARD_SIZE];
    int piece_at[BOARD_SIZE];
    CastleState castle[2];
    std::uint32_t lock, key;
    int rep_entries, rep_nodes;
    std::vector<std::uint32_t> rep_words;
    std::string line;

    static GameState now() {
        GameState g{};
        std::memcpy(g.squares, pos.board, sizeof g.squares);
        std::memcpy(g.touch, pos.touch_count, sizeof g.touch);
        std::memcpy(g.piece_at, pos.piece_index, sizeof g.piece_at);
        g.side = pos.side_to_move;
        g.white_king = pos.white_king_square;
        g.black_king = pos.black_king_square;
        g.fifty = pos.fifty_count;
        g.ep = pos.ep_square[0];
        g.book = book_ply;
        g.result = game_result;
        g.pieces = pos.piece_count;
        g.castle[0] = pos.castle_state[0][0];
        g.castle[1] = pos.castle_state[1][0];
        g.lock = pos.hash_lock;
        g.key = pos.hash_key;
        g.rep_entries = pos.rep_stack_count;
        g.rep_nodes = pos.rep_tree_count;
        for (int i = 0; i < pos.rep_stack_count; ++i) {
            g.rep_words.push_back(pos.rep_stack[i].lock);
            g.rep_words.push_back(pos.rep_stack[i].key);
            g.rep_words.push_back(static_cast<std::uint32_t>(pos.rep_tree[pos.rep_stack[i].node].count));
        }
        g.line = game_line;
        return g;
    }
    bool operator==(const GameState& o) const {
        auto same_castle = [](const CastleState& a, const CastleState& b) {
            return a.kingside_right == b.kingside_right && a.queenside_right == b.queenside_right &&
                   a.rights_changed == b.rights_changed && a.castled_side == b.castled_side;
        };
        return std::memcmp(squares, o.squares, sizeof squares) == 0 && std::memcmp(touch, o.touch, sizeof touch) == 0 &&
               std::memcmp(piece_at, o.piece_at, sizeof piece_at) == 0 && side == o.side &&
               white_king == o.white_king && black_king == o.black_king && fifty == o.fifty && ep == o.ep &&
               book == o.book && result == o.result && pieces == o.pieces && same_castle(castle[0], o.castle[0]) &&
               same_castle(castle[1], o.castle[1]) && lock == o.lock && key == o.key &&
               rep_entries == o.rep_entries && rep_nodes == o.rep_nodes && rep_words == o.rep_words &&
               line == o.line;
    }
};

// A game from a FEN (or the initial position with a new game, book on).
void start_from(const std::string& fen) {
    init_tables_once();
    if (fen.empty()) {
        // The book switched on, so that the game's book line is kept too.
        const int saved_book = book_loaded;
        book_loaded = 1;
        new_game();
        book_loaded = saved_book;
    } else {
        setup_position("fen " + fen);
        start_game_history();
    }
}

}  // namespace

// Every prefix of each game is restored exactly by taking back one ply at a
// time, and two at a time; the games touch castling (made and lost rights),
// en passant, promotions, captures and the book line.
TEST(TakeBack, RestoresEveryEarlierPositionExactly) {
    struct Game {
        const char* fen;  // "" for a new game
        std::vector<std::string> moves;
    };
    const Game games[] = {
        {"", {"e2e4", "d7d5", "e4e5", "f7f5", "e5f6", "g8f6", "g1f3", "b8c6", "f1b5", "c8d7", "e1g1", "e7e6",
              "f1e1", "d8e7", "b5c6", "e8c8"}},
        {"r3k2r/6P1/8/3pP3/8/8/1p6/R3K2R w KQkq d6 0 1",
         {"e5d6", "b2a1n", "e1g1", "e8c8", "g7h8q", "d8h8", "f1f7"}},
        {"4k3/8/8/8/8/8/8/R3K2R w KQ - 40 60", {"h1h2", "e8d8", "h2h1", "d8e8", "e1c1"}},
    };
    for (const Game& g : games) {
        SCOPED_TRACE(g.fen);
        start_from(g.fen);
        std::vector<GameState> seen = {GameState::now()};
        for (const std::string& m : g.moves) {
            ASSERT_NE(play_text_move(m.c_str()), 0) << m;
            seen.push_back(GameState::now());
        }
        for (int n = static_cast<int>(g.moves.size()) - 1; n >= 0; --n) {
            ASSERT_EQ(take_back_plies(1), 1) << n;
            EXPECT_TRUE(GameState::now() == seen[n]) << "after taking back to ply " << n;
        }
        for (const std::string& m : g.moves) ASSERT_NE(play_text_move(m.c_str()), 0) << m;
        for (int n = static_cast<int>(g.moves.size()) - 2; n >= 0; n -= 2) {
            ASSERT_EQ(take_back_plies(2), 1) << n;
            EXPECT_TRUE(GameState::now() == seen[n]) << "after taking back two to ply " << n;
        }
    }
}

TEST(TakeBack, MoreThanWasPlayedChangesNothing) {
    start_from("");
    ASSERT_NE(play_text_move("e2e4"), 0);
    const GameState before = GameState::now();
    EXPECT_EQ(take_back_plies(2), 0);
    EXPECT_TRUE(GameState::now() == before);
    ASSERT_EQ(take_back_plies(1), 1);
    EXPECT_EQ(take_back_plies(1), 0);
    EXPECT_EQ(pos.side_to_move, WHITE);
}

// The repetition draw goes with the move that made it, and a result the
// search recorded (a mate) is judged afresh.
TEST(TakeBack, ResultFollowsTheMovesTakenBack) {
    start_from("");
    const char* shuffle[] = {"g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1", "f6g8"};
    for (const char* m : shuffle) ASSERT_NE(play_text_move(m), 0) << m;
    EXPECT_EQ(game_result, RESULT_REPETITION);
    ASSERT_EQ(take_back_plies(1), 1);
    EXPECT_EQ(game_result, RESULT_NONE);
    ASSERT_NE(play_text_move("f6g8"), 0);
    EXPECT_EQ(game_result, RESULT_REPETITION);
    game_result = RESULT_WHITE_WINS;
    ASSERT_EQ(take_back_plies(2), 1);
    EXPECT_EQ(game_result, RESULT_NONE);
}

// A game longer than the history holds moves its start forward: the last
// moves can still be taken back, the earliest no longer.
TEST(TakeBack, LongGameKeepsItsLatestMoves) {
    start_from("4k3/8/8/8/8/8/8/4K2R w - - 0 1");
    const char* cycle[] = {"h1h2", "e8d8", "h2h1", "d8e8"};
    const int plies = GAME_HISTORY_CAPACITY + 3;
    std::vector<GameState> last;
    for (int i = 0; i < plies; ++i) {
        ASSERT_NE(play_text_move(cycle[i % 4]), 0) << i;
        if (i == plies - 4) last.push_back(GameState::now());
    }
    EXPECT_EQ(take_back_plies(4), 0);
    ASSERT_EQ(take_back_plies(3), 1);
    EXPECT_EQ(std::memcmp(pos.board, last[0].squares, sizeof pos.board), 0);
    EXPECT_EQ(pos.hash_lock, last[0].lock);
    EXPECT_EQ(pos.hash_key, last[0].key);
    EXPECT_EQ(pos.side_to_move, last[0].side);
}
