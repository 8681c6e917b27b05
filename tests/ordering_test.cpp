// Move ordering: table move, line move, captures by victim and attacker,
// history, the follow-the-line flag and the exact order of the quicksort.
#include <gtest/gtest.h>

#include "test_support.h"

#include <cstring>
#include <string>
#include <vector>

#include "bench.h"
#include "front/front.h"
#include "hash/hash.h"
#include "search/internal.h"

namespace {

// White to move: e4xf5 takes a queen with a pawn, d5xc6 is en passant,
// Qd1xa4 takes a pawn with the queen, b7-b8 promotes without capture.
constexpr const char* ORDERING_FEN = "fen 7k/1P6/8/2pP1q2/p3P3/8/8/3QK3 w - c6 0 1";


class Ordering : public EngineTest {
   protected:
    void SetUp() override {
        setup_position(ORDERING_FEN);
        std::memset(ss.history, 0, sizeof ss.history);
        std::memcpy(ss.pv, pv_blank, sizeof ss.pv);
        ss.follow_pv = 0;
        pos.ply = 1;
        pos.captures_only = 0;
        generate_moves(list, &count);
        ASSERT_GT(count, 10);
    }
    // Index of a move in the ordered list, -1 when absent.
    int index_of(const char* text) const {
        for (int i = 0; i < count; ++i)
            if (text_of(list[i]) == text) return i;
        return -1;
    }
    Move find(const char* text) const {
        const int i = index_of(text);
        EXPECT_GE(i, 0) << text;
        return i >= 0 ? list[i] : Move{};
    }
    Move list[MAX_MOVES];
    int count = 0;
};

TEST_F(Ordering, CapturesByVictimMinusAttackerThenQuietMoves) {
    order_moves(list, count, 0);
    EXPECT_EQ(text_of(list[0]), "e4f5") << "pawn takes queen: 855";
    EXPECT_EQ(text_of(list[1]), "d5c6") << "en passant: 0";
    const int queen_takes_pawn = index_of("d1a4");  // -855
    const int promotion = index_of("b7b8q");        // a non-capture: -10000
    ASSERT_GE(queen_takes_pawn, 0);
    ASSERT_GE(promotion, 0);
    EXPECT_LT(queen_takes_pawn, promotion);
    for (int i = 0; i < count; ++i)
        if (list[i].captured == EMPTY) {
            EXPECT_GT(i, queen_takes_pawn) << text_of(list[i]);
        }
    EXPECT_EQ(ss.follow_pv, 0);
}

TEST_F(Ordering, HistoryLiftsQuietMovesOnlyPastTheirMargin) {
    // A quiet move scores -10000 plus history; it passes pawn-takes-queen
    // (855) only with more than 10855.
    const Move quiet = find("e1f2");
    ss.history[quiet.from][quiet.to] = 10856;
    order_moves(list, count, 0);
    EXPECT_EQ(text_of(list[0]), "e1f2");
    EXPECT_EQ(text_of(list[1]), "e4f5");

    ss.history[quiet.from][quiet.to] = 10854;
    order_moves(list, count, 0);
    EXPECT_EQ(text_of(list[0]), "e4f5");
    EXPECT_EQ(text_of(list[1]), "e1f2");
}

TEST_F(Ordering, TableMoveFirstOffTheLine) {
    const Move hm = find("e1d2");
    order_moves(list, count, pack_move(hm));
    EXPECT_EQ(text_of(list[0]), "e1d2") << "quiet table move: 100000 - 10000";
    EXPECT_EQ(text_of(list[1]), "e4f5");
    // A promotion is matched with its piece.
    const Move knight = find("b7b8n");
    order_moves(list, count, pack_move(knight));
    EXPECT_EQ(text_of(list[0]), "b7b8n");
}

TEST_F(Ordering, FollowingTheLineTableMoveThenLineMove) {
    const Move line_move = find("d5d6");
    const Move hm = find("e1d2");
    ss.history[line_move.from][line_move.to] = 5000000;  // not added to the line's move
    ss.pv[1][1] = line_move;
    ss.follow_pv = 1;
    order_moves(list, count, pack_move(hm));
    EXPECT_EQ(text_of(list[0]), "e1d2") << "2000000 - 10000";
    EXPECT_EQ(text_of(list[1]), "d5d6") << "1000000 - 10000, without its history";
    EXPECT_EQ(ss.follow_pv, 1) << "the list holds the line's move";

    // A list without the line's move clears the flag, for good.
    ss.pv[1][1] = Move{A1, H8, EMPTY, 0, 0, 0, 0};
    order_moves(list, count, 0);
    EXPECT_EQ(ss.follow_pv, 0);
    ss.pv[1][1] = line_move;
    order_moves(list, count, 0);
    EXPECT_EQ(ss.follow_pv, 0);
    EXPECT_EQ(text_of(list[0]), "d5d6") << "off the line: the history counts again";
}

TEST(SortMoves, HighestFirstWithTheSchemesOrderOfTies) {
    auto run = [](std::vector<int> scores) {
        std::vector<Move> moves(scores.size());
        for (std::size_t i = 0; i < moves.size(); ++i) moves[i].from = static_cast<int>(i);  // tag
        if (!moves.empty()) sort_moves(moves.data(), scores.data(), 0, static_cast<int>(moves.size()) - 1);
        std::vector<int> tags;
        for (std::size_t i = 0; i < moves.size(); ++i) {
            tags.push_back(moves[i].from);
            if (i > 0) {
                EXPECT_GE(scores[i - 1], scores[i]);
            }
        }
        return tags;
    };
    // Equal scores come out in the partition's order, not the input order.
    EXPECT_EQ(run({5, 5, 5, 5}), (std::vector<int>{2, 3, 0, 1}));
    EXPECT_EQ(run({1, 3, 2}), (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(run({-10000, 855, -10000, 0, 90000, -855}), (std::vector<int>{4, 1, 3, 5, 0, 2}));
    EXPECT_EQ(run({7}), (std::vector<int>{0}));
    EXPECT_EQ(run({}), (std::vector<int>{}));
}

}  // namespace

namespace {

// The lazy order must be exactly the full sort's, ties included, however far
// the caller reads.
TEST(MoveOrderLazy, MatchesTheFullSortPositionByPosition) {
    unsigned seed = 12345;
    auto next = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7fff;
    };
    for (int trial = 0; trial < 2000; ++trial) {
        const int n = static_cast<int>(next() % 60);
        const int spread = 1 + static_cast<int>(next() % 6);  // few values: many ties
        std::vector<int> scores(static_cast<std::size_t>(n));
        for (int& s : scores) s = static_cast<int>(next() % spread) * 100 - (next() % 3 == 0 ? 10000 : 0);
        if (n > 0 && next() % 2 == 0) scores[next() % n] = 90000;  // a unique highest score
        std::vector<Move> moves(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) moves[i].from = i;
        std::vector<int> sorted_scores = scores;
        if (n > 0) sort_moves(moves.data(), sorted_scores.data(), 0, n - 1);

        MoveOrder lazy;
        for (int i = 0; i < n; ++i) lazy.scores[i] = scores[i];
        lazy.start(n);
        const int read = n == 0 ? 0 : 1 + static_cast<int>(next() % n);
        for (int k = 0; k < read; ++k) ASSERT_EQ(lazy.index_at(k), moves[k].from) << "trial " << trial << " k " << k;
    }
}

}  // namespace
