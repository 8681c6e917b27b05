// Game moves (castling recognition, markers, en passant, promotion codes,
// fifty-move counter, threefold repetition, book line), move text, and the
// repetition history.
#include <gtest/gtest.h>

#include "test_support.h"

#include <algorithm>
#include <array>
#include <random>
#include <cstring>
#include <string>
#include <vector>

#include "bench.h"
#include "front/front.h"
#include "position/position.h"
#include "search/search.h"

namespace {

void setup(const std::vector<std::string>& args) { setup_position(args); }

// Plays a typed move as the front ends do; false when it is not legal.
bool play(const char* text) { return play_text_move(text) != 0; }

constexpr int sq(const char* name) { return make_square(name[0] - 'a', name[1] - '1'); }

std::vector<std::string> fen(const char* placement, const char* side, const char* castling = "-",
                             const char* ep = "-") {
    return {"fen", placement, side, castling, ep, "0", "1"};
}

// The game position's derived state agrees with the board.
void expect_consistent(const std::string& where) {
    EXPECT_EQ(pos.ply, 1) << where;
    const KeyPair h = compute_hash();
    EXPECT_EQ(h.lock, pos.hash_lock) << where;
    EXPECT_EQ(h.key, pos.hash_key) << where;
    EXPECT_TRUE(position_is_ok()) << where;
    for (int k = 2; k <= pos.piece_count; ++k) EXPECT_LT(pos.piece_squares[k - 1], pos.piece_squares[k]) << where;
    const KeyPair top = rep_top();
    EXPECT_EQ(top.lock, pos.hash_lock) << where;
}

}  // namespace

TEST(GameMove, TypedKingStepCastlesOnlyWithTheKingOnItsSquare) {
    setup(fen("r3k2r/8/8/8/8/8/8/R3K2R", "w", "KQkq"));
    ASSERT_TRUE(play("e1g1"));
    EXPECT_EQ(pos.board[G1], W_KING);
    EXPECT_EQ(pos.board[F1], W_ROOK);
    EXPECT_EQ(pos.board[H1], EMPTY);
    EXPECT_EQ(pos.board[E1], EMPTY);
    EXPECT_EQ(pos.white_king_square, G1);
    for (int s : {E1, F1, G1, H1}) EXPECT_EQ(pos.touch_count[s], 1) << s;
    EXPECT_EQ(pos.castle_state[WHITE][0].castled_side, CASTLED_KINGSIDE);
    EXPECT_EQ(pos.castle_state[WHITE][0].kingside_right, 0);
    EXPECT_EQ(pos.castle_state[WHITE][0].queenside_right, 0);
    expect_consistent("after e1g1");
    ASSERT_TRUE(play("e8c8"));
    EXPECT_EQ(pos.board[C8], B_KING);
    EXPECT_EQ(pos.board[D8], B_ROOK);
    EXPECT_EQ(pos.board[A8], EMPTY);
    EXPECT_EQ(pos.black_king_square, C8);
    EXPECT_EQ(pos.castle_state[BLACK][0].castled_side, CASTLED_QUEENSIDE);
    expect_consistent("after e8c8");

    // A rook on e1 going to g1 is an ordinary move.
    setup(fen("3k4/8/8/8/8/8/8/K3R2R", "w"));
    ASSERT_TRUE(play("e1g1"));
    EXPECT_EQ(pos.board[G1], W_ROOK);
    EXPECT_EQ(pos.board[H1], W_ROOK);
    EXPECT_EQ(pos.board[F1], EMPTY);
    EXPECT_EQ(pos.castle_state[WHITE][0].castled_side, NOT_CASTLED);
    expect_consistent("after rook e1g1");
}

TEST(GameMove, DoubleStepMarkerLastsUntilTheNextGameMove) {
    setup({"startpos", "moves", "e2e4"});
    EXPECT_EQ(pos.board[sq("e3")], WHITE_EP_MARKER);
    EXPECT_EQ(pos.ep_square[0], sq("e3"));
    EXPECT_EQ(pos.touch_count[sq("e2")], 1);
    EXPECT_EQ(pos.touch_count[sq("e4")], 1);
    EXPECT_EQ(pos.touch_count[sq("e3")], 0);
    expect_consistent("after e2e4");
    ASSERT_TRUE(play("g8f6"));
    EXPECT_EQ(pos.board[sq("e3")], EMPTY);
    EXPECT_EQ(pos.ep_square[0], 0);
    ASSERT_TRUE(play("a2a3"));  // a single step leaves no marker
    EXPECT_EQ(pos.ep_square[0], 0);
    ASSERT_TRUE(play("c7c5"));
    EXPECT_EQ(pos.board[sq("c6")], BLACK_EP_MARKER);
    EXPECT_EQ(pos.ep_square[0], sq("c6"));
    expect_consistent("after c7c5");
}

TEST(GameMove, EnPassantRemovesThePassedPawn) {
    const struct {
        std::vector<std::string> args;
        const char* move;
        const char* victim;
        const char* arrival;
    } cases[] = {
        {{"startpos", "moves", "e2e4", "a7a6", "e4e5", "d7d5"}, "e5d6", "d5", "d6"},
        {{"startpos", "moves", "a2a3", "d7d5", "a3a4", "d5d4", "e2e4"}, "d4e3", "e4", "e3"},
    };
    for (const auto& c : cases) {
        setup(c.args);
        const int mover = pos.side_to_move == WHITE ? W_PAWN : B_PAWN;
        ASSERT_TRUE(play(c.move)) << c.move;
        EXPECT_EQ(pos.board[sq(c.victim)], EMPTY) << c.move;
        EXPECT_EQ(pos.board[sq(c.arrival)], mover) << c.move;
        EXPECT_EQ(pos.touch_count[sq(c.victim)], 2) << c.move;  // its double step, then the capture
        EXPECT_EQ(pos.fifty_count, 0);
        expect_consistent(c.move);
    }
}

TEST(GameMove, PromotionCharactersBecomePieceCodes) {
    const struct {
        std::vector<std::string> args;
        const char* move;
        int code;
    } cases[] = {
        {fen("8/4P3/8/8/8/8/k7/7K", "w"), "e7e8q", W_QUEEN},
        {fen("8/4P3/8/8/8/8/k7/7K", "w"), "e7e8r", W_ROOK},
        {fen("8/4P3/8/8/8/8/k7/7K", "w"), "e7e8b", W_BISHOP},
        {fen("8/4P3/8/8/8/8/k7/7K", "w"), "e7e8n", W_KNIGHT},
        {fen("7k/8/8/8/8/8/4p3/K7", "b"), "e2e1q", B_QUEEN},
        {fen("7k/8/8/8/8/8/4p3/K7", "b"), "e2e1n", B_KNIGHT},
        {fen("7k/8/8/8/8/8/4p3/K4N2", "b"), "e2f1r", B_ROOK},
    };
    for (const auto& c : cases) {
        setup(c.args);
        const int to = square_from_text(c.move[2], c.move[3]);
        ASSERT_TRUE(play(c.move)) << c.move;
        EXPECT_EQ(pos.board[to], c.code) << c.move;
        EXPECT_EQ(pos.board[square_from_text(c.move[0], c.move[1])], EMPTY) << c.move;
        expect_consistent(c.move);
    }
    // A promotion code from the search or the book is kept as it is.
    setup(fen("8/4P3/8/8/8/8/k7/7K", "w"));
    play_game_move(Move{sq("e7"), E8, EMPTY, 0, W_ROOK, 0, 0});
    EXPECT_EQ(pos.board[E8], W_ROOK);
}

// A game move is one call: the move is played, the other side gets the turn,
// ply is back at the game position's 1 whatever it was, and the take-back
// history and book line hold the move.
TEST(GameMove, OneCallPlaysFlipsTheSideAndKeepsTheRecord) {
    const struct {
        std::vector<std::string> position;
        const char* move;
        int ply_before;  // what a search or a front end may have left
    } cases[] = {
        {{"startpos"}, "e2e4", 0},
        {{"startpos", "moves", "e2e4"}, "c7c5", 1},
        {fen("r3k2r/8/8/8/8/8/8/R3K2R", "b", "KQkq"), "e8c8", 7},
        {fen("8/4P3/8/8/8/8/k7/7K", "w"), "e7e8n", 0},
    };
    for (const auto& c : cases) {
        setup(c.position);
        start_game_from_position(false);  // the take-back history starts here
        const int mover = pos.side_to_move;
        const int history_before = game_history_count;
        const int book_before = book_ply;
        Move list[MAX_MOVES];
        int count = 0;
        generate_game_moves(list, &count);
        int found[MAX_MOVES];
        ASSERT_EQ(legal_text_matches(c.move, list, count, found, MAX_MOVES), 1) << c.move;
        const Move m = list[found[0]];
        pos.ply = c.ply_before;
        play_game_move(m);
        EXPECT_EQ(pos.side_to_move, 1 - mover) << c.move;
        EXPECT_EQ(pos.ply, 1) << c.move;
        ASSERT_EQ(game_history_count, history_before + 1) << c.move;
        EXPECT_EQ(pack_move(game_history[game_history_count - 1]), pack_move(m)) << c.move;
        EXPECT_EQ(book_ply, book_before + 1) << c.move;
        expect_consistent(c.move);
        // Taking the move back gives the turn back as well.
        ASSERT_EQ(take_back_plies(1), 1) << c.move;
        EXPECT_EQ(pos.side_to_move, mover) << c.move;
        EXPECT_EQ(game_history_count, history_before) << c.move;
        expect_consistent(std::string("after taking back ") + c.move);
    }
}

TEST(GameMove, FiftyMoveCounter) {
    const struct {
        const char* move;
        int after;
    } cases[] = {{"b1c3", 8}, {"e2e3", 0}, {"d5e6", 0}, {"e1d1", 8}};
    for (const auto& c : cases) {
        setup({"fen", "4k3/8/r3p3/3B4/8/8/4P3/RN2K3", "w", "-", "-", "7", "40"});
        ASSERT_TRUE(play(c.move)) << c.move;
        EXPECT_EQ(pos.fifty_count, c.after) << c.move;
    }
}

TEST(GameMove, ThirdOccurrenceIsADraw) {
    setup({"startpos"});
    const char* cycle[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    for (const char* m : cycle) ASSERT_TRUE(play(m));
    EXPECT_EQ(game_result, RESULT_NONE);  // second occurrence only
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(play(cycle[i]));
        EXPECT_EQ(game_result, RESULT_NONE);
    }
    ASSERT_TRUE(play(cycle[3]));
    EXPECT_EQ(game_result, RESULT_REPETITION);
    expect_consistent("after the repetition");
}

TEST(GameMove, HashStaysIncrementalThroughSpecialMoves) {
    setup({"fen", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R", "w", "KQkq", "-", "0", "1"});
    // Castling both ways, a double step answered en passant, a capture on a
    // rook's home square with promotion, a king recapture.
    for (const char* m : {"e1g1", "e8c8", "a2a4", "b4a3", "b2a3", "h3g2", "f3f6", "g2f1q", "g1f1", "e6d5"}) {
        ASSERT_TRUE(play(m)) << m;
        expect_consistent(m);
    }
    EXPECT_EQ(pos.board[F1], W_KING);
}

TEST(GameMove, OpeningLineRecordsTheFirstTwentyMoves) {
    setup({"startpos"});
    book_ply = 0;
    std::strcpy(game_line, "stale");
    ASSERT_TRUE(play("e2e4"));
    ASSERT_TRUE(play("e7e5"));
    EXPECT_STREQ(game_line, "e2e4e7e5");
    EXPECT_EQ(book_ply, 2);
    // Twenty moves are kept, later ones only count.
    const char* shuffle[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(play(shuffle[i % 4]));
    EXPECT_EQ(book_ply, 22);
    EXPECT_EQ(std::strlen(game_line), 80u);
    // An under-promotion keeps its own letter in the line.
    setup(fen("8/4P3/8/8/8/8/k7/7K", "w"));
    book_ply = 0;
    ASSERT_TRUE(play("e7e8n"));
    EXPECT_STREQ(game_line, "e7e8n");
}

// Random legal games (fixed seed) through the front ends' path: after every
// game move the hash words, piece list and repetition top agree with the
// board, and the search's make/unmake of every legal move agrees with the
// game move on the resulting hash words.
TEST(GameMove, RandomGamesKeepTheGameStateConsistent) {
    std::mt19937 rng(20240611);
    for (int game = 0; game < 12; ++game) {
        setup({"startpos"});
        for (int half = 0; half < 400; ++half) {
            Move list[MAX_MOVES];
            int count = 0;
            generate_moves(list, &count);
            std::vector<Move> legal;
            std::vector<KeyPair> hashes;
            for (int i = 0; i < count; ++i) {
                make_move(list, i);
                if (legal_after_make(list, i)) {
                    legal.push_back(list[i]);
                    hashes.push_back(KeyPair{pos.hash_lock, pos.hash_key});
                }
                unmake_move(list, i);
            }
            if (legal.empty()) break;
            const std::size_t pick = rng() % legal.size();
            char text[MOVE_TEXT_SIZE];
            move_text(legal[pick], text);
            ASSERT_TRUE(play(text)) << text;
            const std::string where = "game " + std::to_string(game) + " move " + text;
            // The game move reaches the position make_move reached.
            ASSERT_EQ(pos.hash_lock, hashes[pick].lock) << where;
            ASSERT_EQ(pos.hash_key, hashes[pick].key) << where;
            expect_consistent(where);
            if (HasFailure()) return;
        }
    }
}

TEST(MoveText, Formats) {
    const struct {
        int promotion;
        const char* text;
    } cases[] = {{0, "e7e8"},  {W_QUEEN, "e7e8q"}, {B_QUEEN, "e7e8q"}, {W_ROOK, "e7e8r"},
                 {B_ROOK, "e7e8r"}, {W_KNIGHT, "e7e8n"}, {B_KNIGHT, "e7e8n"}, {W_BISHOP, "e7e8b"},
                 {B_BISHOP, "e7e8b"}, {'N', "e7e8q"}};  // any other value reads as a queen
    for (const auto& c : cases) {
        char buf[MOVE_TEXT_SIZE];
        move_text(Move{sq("e7"), E8, EMPTY, 0, c.promotion, 0, 0}, buf);
        EXPECT_STREQ(buf, c.text);
    }
    char buf[MOVE_TEXT_SIZE];
    move_text(Move{A1, H8, EMPTY, 0, 0, 0, 0}, buf);
    EXPECT_STREQ(buf, "a1h8");
    EXPECT_EQ(square_from_text('a', '1'), A1);
    EXPECT_EQ(square_from_text('h', '8'), H8);
    EXPECT_EQ(square_from_text('e', '4'), sq("e4"));
}

TEST(MoveText, MatchAcceptsOnlyLegalExactTexts) {
    const struct {
        std::vector<std::string> args;
        const char* text;
        int found;
        int en_passant;
    } cases[] = {
        {{"startpos"}, "e2e4", 1, 0},
        {{"startpos"}, "e2e5", 0, 0},
        {{"startpos"}, "E2E4", 0, 0},    // exact, case-sensitive
        {{"startpos"}, "e2e4 ", 0, 0},
        {fen("4k3/4r3/8/8/8/8/4N3/4K3", "w"), "e2c3", 0, 0},  // pinned knight
        {fen("4k3/8/8/8/8/8/6b1/4K2R", "w", "K"), "e1g1", 0, 0},  // through an attacked square
        {{"startpos", "moves", "e2e4", "a7a6", "e4e5", "d7d5"}, "e5d6", 1, 1},
        {fen("rnbqkbnr/1pp1pppp/p7/3pP3/8/8/PPPP1PPP/RNBQKBNR", "w", "KQkq", "d6"), "e5d6", 1, 1},
        {fen("8/4P3/8/8/8/8/k7/7K", "w"), "e7e8", 0, 0},  // promotion needs its letter
        {fen("8/4P3/8/8/8/8/k7/7K", "w"), "e7e8n", 1, 0},
    };
    for (const auto& c : cases) {
        setup(c.args);
        Move list[MAX_MOVES];
        int count = 0;
        generate_moves(list, &count);
        const std::uint32_t lock = pos.hash_lock;
        const TextMatch r = match_move_text(c.text, list, count);
        EXPECT_EQ(r.found, c.found) << c.text;
        EXPECT_EQ(r.en_passant, c.en_passant) << c.text;
        EXPECT_EQ(pos.hash_lock, lock);
        EXPECT_TRUE(position_is_ok());
    }
}

TEST(MoveText, MoveFromText) {
    setup({"startpos"});
    Move m = move_from_text("e7e8q");
    EXPECT_EQ(m.from, sq("e7"));
    EXPECT_EQ(m.to, E8);
    EXPECT_EQ(m.promotion, 'Q');  // upper case when White moves
    EXPECT_EQ(m.castling, 0);
    EXPECT_EQ(m.en_passant, 0);
    EXPECT_EQ(m.captured, 0);
    EXPECT_EQ(move_from_text("e2e4").promotion, 0);
    pos.side_to_move = BLACK;
    EXPECT_EQ(move_from_text("e2e1n").promotion, 'n');
    pos.side_to_move = WHITE;
}

TEST(Repetition, CountsAndPops) {
    rep_clear();
    int count = 0;
    EXPECT_EQ(rep_push(5, 7, &count), 0);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(rep_push(5, 7, &count), 0);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(rep_push(5, 7, &count), 1);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(pos.rep_tree_count, 1);
    // Equal locks with different keys are different positions.
    EXPECT_EQ(rep_push(5, 8, &count), 0);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(pos.rep_tree_count, 2);
    EXPECT_EQ(rep_top().key, 8u);
    for (int i = 0; i < 4; ++i) rep_pop();
    EXPECT_EQ(pos.rep_stack_count, 0);
    EXPECT_EQ(pos.rep_tree_count, 0);
    rep_pop();  // popping an empty history is harmless
    EXPECT_EQ(pos.rep_stack_count, 0);
}

TEST(Repetition, PushThenPopLeavesTheTreeAsItWas) {
    rep_clear();
    int count = 0;
    const std::uint32_t words[][2] = {{50, 1}, {20, 1}, {80, 1}, {20, 0}, {20, 2}, {90, 9}, {50, 1}};
    for (const auto& w : words) rep_push(w[0], w[1], &count);
    const int nodes = pos.rep_tree_count;
    std::vector<RepNode> before(pos.rep_tree, pos.rep_tree + nodes);
    for (const auto& w : {std::array<std::uint32_t, 2>{30, 3}, {20, 1}, {95, 0}}) {
        rep_push(w[0], w[1], &count);
        rep_pop();
        ASSERT_EQ(pos.rep_tree_count, nodes);
        for (int i = 0; i < nodes; ++i) {
            EXPECT_EQ(pos.rep_tree[i].left, before[i].left) << i;
            EXPECT_EQ(pos.rep_tree[i].right, before[i].right) << i;
            EXPECT_EQ(pos.rep_tree[i].count, before[i].count) << i;
        }
    }
    // Lookups still find every position.
    for (const auto& w : words) {
        rep_push(w[0], w[1], &count);
        EXPECT_GE(count, 2);
        rep_pop();
    }
}

TEST(Repetition, SearchPushesCountLikeTreePushesAndLeaveTheTreeAlone) {
    rep_clear();
    int count = 0;
    // Game positions, some repeated, several in one bucket (keys 1024 apart).
    const std::uint32_t game[][2] = {{7, 3}, {9, 3 + REP_BUCKETS}, {7, 3}, {11, 3 + 2 * REP_BUCKETS}, {9, 4}};
    for (const auto& w : game) rep_push(w[0], w[1], &count);
    const int nodes = pos.rep_tree_count;
    std::vector<RepNode> before(pos.rep_tree, pos.rep_tree + nodes);
    // The occurrences of (lock, key) on the stack, counted the long way.
    auto on_stack = [](std::uint32_t lock, std::uint32_t key) {
        int n = 0;
        for (int i = 0; i < pos.rep_stack_count; ++i)
            if (pos.rep_stack[i].lock == lock && pos.rep_stack[i].key == key) ++n;
        return n;
    };
    // A pseudo-random walk of search pushes and pops over a few positions
    // that share buckets with each other and with the game's.
    std::uint32_t state = 12345;
    auto next = [&state] { return state = state * 1103515245u + 12345u; };
    int depth = 0;
    for (int step = 0; step < 4000; ++step) {
        if (depth > 0 && (next() >> 16) % 3 == 0) {
            rep_pop();
            --depth;
            continue;
        }
        const std::uint32_t r = next() >> 16;
        const std::uint32_t lock = 7 + 2 * (r % 3);
        const std::uint32_t key = 3 + (r / 3 % 3) * REP_BUCKETS + (r / 9 % 2);
        const int expected = on_stack(lock, key) + 1;
        ASSERT_EQ(rep_push_search(lock, key, &count), expected > 2 ? 1 : 0) << step;
        ASSERT_EQ(count, expected) << step;
        ASSERT_EQ(pos.rep_tree_count, nodes) << step;
        ++depth;
    }
    while (depth-- > 0) rep_pop();
    ASSERT_EQ(pos.rep_stack_count, 5);
    for (int i = 0; i < nodes; ++i) {
        EXPECT_EQ(pos.rep_tree[i].left, before[i].left) << i;
        EXPECT_EQ(pos.rep_tree[i].right, before[i].right) << i;
        EXPECT_EQ(pos.rep_tree[i].count, before[i].count) << i;
    }
    // The game's counts are as they were, through either kind of push.
    EXPECT_EQ(rep_push(7, 3, &count), 1);
    EXPECT_EQ(count, 3);
    rep_pop();
    EXPECT_EQ(rep_push_search(9, 3 + REP_BUCKETS, &count), 0);
    EXPECT_EQ(count, 2);
    rep_pop();
    EXPECT_EQ(rep_push_search(5, 3, &count), 0);  // in a game position's bucket, but new
    EXPECT_EQ(count, 1);
    rep_pop();
    EXPECT_EQ(pos.rep_stack_count, 5);
    EXPECT_EQ(pos.rep_tree_count, nodes);
}

TEST(Repetition, HashMoveRepeatsCountsTheSearchPath) {
    // The initial position once in the game, once more on the search path:
    // the knight's return would be its third occurrence.
    setup({"startpos", "moves", "g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1"});
    int count = 0;
    ASSERT_EQ(hash_move_repeats(pack_move(move_from_text("f6g8"))), 1);
    setup({"startpos", "moves", "g1f3", "g8f6", "f3g1"});
    const KeyPair root = {pos.hash_lock, pos.hash_key};
    auto packed = [](const char* t) { return pack_move(move_from_text(t)); };
    EXPECT_EQ(hash_move_repeats(packed("f6g8")), 0);  // the second occurrence only
    // Search path: f6g8 (start position again), g1f3, g8f6, f3g1 (back here).
    const char* line[] = {"f6g8", "g1f3", "g8f6", "f3g1"};
    Move moves[4];
    for (int i = 0; i < 4; ++i) {
        moves[i] = move_from_text(line[i]);
        moves[i].captured = EMPTY;
        make_move(moves, i);
        ++pos.ply;
        rep_push_search(pos.hash_lock, pos.hash_key, &count);
    }
    EXPECT_EQ(count, 2);  // this position, the game's and the line's
    EXPECT_EQ(hash_move_repeats(packed("f6g8")), 1);
    for (int i = 3; i >= 0; --i) {
        rep_pop();
        --pos.ply;
        unmake_move(moves, i);
    }
    EXPECT_EQ(pos.hash_lock, root.lock);
    EXPECT_EQ(pos.hash_key, root.key);
    EXPECT_EQ(hash_move_repeats(packed("f6g8")), 0);
}

TEST(Repetition, HashMoveRepeats) {
    setup({"startpos", "moves", "g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1"});
    const int stack = pos.rep_stack_count, tree = pos.rep_tree_count;
    const std::uint32_t lock = pos.hash_lock, key = pos.hash_key;
    auto packed = [](const char* t) { return pack_move(move_from_text(t)); };
    // f6g8 would reach the initial position a third time.
    EXPECT_EQ(hash_move_repeats(packed("f6g8")), 1);
    EXPECT_EQ(hash_move_repeats(packed("f6h5")), 0);
    EXPECT_EQ(hash_move_repeats(0), 0);
    EXPECT_EQ(hash_move_repeats(packed("e7e6")), 0);  // pawn move
    EXPECT_EQ(pos.rep_stack_count, stack);
    EXPECT_EQ(pos.rep_tree_count, tree);
    EXPECT_EQ(pos.hash_lock, lock);
    EXPECT_EQ(pos.hash_key, key);
    EXPECT_EQ(pos.side_to_move, BLACK);

    // Captures and castling king moves are never repetitions.
    setup({"fen", "r3k2r/8/8/8/8/8/8/R3K2R", "w", "KQkq", "-", "0", "1"});
    EXPECT_EQ(hash_move_repeats(packed("a1a8")), 0);
    EXPECT_EQ(hash_move_repeats(packed("e1g1")), 0);
    EXPECT_EQ(pos.rep_stack_count, 1);
}

TEST(Repetition, CastleKind) {
    const struct {
        const char* placement;
        const char* move;
        int kind;
    } cases[] = {
        {"r3k2r/8/8/8/8/8/8/R3K2R", "e1g1", CASTLE_WK}, {"r3k2r/8/8/8/8/8/8/R3K2R", "e1c1", CASTLE_WQ},
        {"r3k2r/8/8/8/8/8/8/R3K2R", "e8g8", CASTLE_BK}, {"r3k2r/8/8/8/8/8/8/R3K2R", "e8c8", CASTLE_BQ},
        {"r3k2r/8/8/8/8/8/8/R3K2R", "e1f1", 0},         {"r3k2r/8/8/8/8/8/8/R3K2R", "e1e2", 0},
        {"r2k3r/8/8/8/8/8/8/R3QK1R", "e1g1", 0},        {"r2k3r/8/8/8/8/8/8/R3QK1R", "e8c8", 0},
    };
    for (const auto& c : cases) {
        setup(fen(c.placement, "w"));
        const Move m = move_from_text(c.move);
        EXPECT_EQ(castle_kind(m.from, m.to), c.kind) << c.placement << " " << c.move;
    }
}

TEST(Repetition, LongGamesRebuildTheHistoryInsteadOfOverflowing) {
    rep_clear();
    int count = 0;
    int rebuilds = 0;
    for (std::uint32_t i = 1; i <= 3 * REP_CAPACITY; ++i) {
        const int before = pos.rep_stack_count;
        const std::uint32_t lock = i * 2654435761u;  // spread like real hash words
        rep_push_game(lock, ~i, &count);
        if (pos.rep_stack_count < before) ++rebuilds;
        ASSERT_LE(pos.rep_stack_count, REP_CAPACITY - REP_SEARCH_RESERVE);
        ASSERT_EQ(rep_top().lock, lock);
    }
    EXPECT_GE(rebuilds, 3);
    // A full search path still fits behind the game.
    for (int p = 0; p < MAX_PLY; ++p) rep_push(0xabc0u + p, 1, &count);
    EXPECT_EQ(rep_top().lock, 0xabc0u + MAX_PLY - 1);
    for (int p = 0; p < MAX_PLY; ++p) rep_pop();

    // One position played over and over never overflows its count.
    rep_clear();
    for (int i = 0; i < 300; ++i) {
        rep_push_game(42, 42, &count);
        ASSERT_LT(pos.rep_tree[pos.rep_stack[pos.rep_stack_count - 1].node].count, REP_GAME_COUNT_LIMIT);
    }
}

TEST(Repetition, PushesBeyondCapacityAreNotStored) {
    rep_clear();
    int count = 0;
    auto lock = [](int i) { return static_cast<std::uint32_t>(i) * 2654435761u; };
    for (int i = 0; i < REP_CAPACITY + 10; ++i) rep_push(lock(i), 0, &count);
    EXPECT_EQ(pos.rep_stack_count, REP_CAPACITY);
    EXPECT_EQ(rep_top().lock, lock(REP_CAPACITY - 1));
    for (int i = 0; i < REP_CAPACITY + 10; ++i) rep_pop();
    EXPECT_EQ(pos.rep_stack_count, 0);
    EXPECT_EQ(pos.rep_tree_count, 0);
}

// Long games played through the game layer, with moves taken back now and
// then, and search paths below their positions made as the search makes
// them: at every step the history's count of the position (the tree's for a
// game position, the bucket chains' for a search node) and the game's
// repetition result equal a recount over every position of the game and the
// path so far. The games prefer moves that undo the side's last one, so that
// positions come back again and again.
TEST(Repetition, CountsMatchARecountOverLongGames) {
    init_tables_once();
    std::mt19937 rng(20270103);
    const auto chance = [&](int percent) { return static_cast<int>(rng() % 100) < percent; };
    for (int game = 0; game < 4; ++game) {
        SCOPED_TRACE("game " + std::to_string(game));
        new_game();
        std::vector<std::pair<std::uint32_t, std::uint32_t>> line = {{pos.hash_lock, pos.hash_key}};
        std::vector<Move> played;
        const auto recount = [&](std::uint32_t lock, std::uint32_t key) {
            return static_cast<int>(std::count(line.begin(), line.end(), std::make_pair(lock, key)));
        };
        // The engine's two counts of the current position, as a push finds them.
        const auto expect_counts = [&](const std::string& where) {
            const int expected = recount(pos.hash_lock, pos.hash_key);
            int count = 0;
            rep_push(pos.hash_lock, pos.hash_key, &count);
            rep_pop();
            EXPECT_EQ(count, expected + 1) << where;
            rep_push_search(pos.hash_lock, pos.hash_key, &count);
            rep_pop();
            EXPECT_EQ(count, expected + 1) << where;
        };
        int repeated_thrice = 0;
        for (int step = 0; step < 900; ++step) {
            const std::string where = "step " + std::to_string(step);
            if (played.size() >= 2 && chance(4)) {
                const int n = chance(50) ? 1 : 2;
                ASSERT_EQ(take_back_plies(n), 1) << where;
                for (int i = 0; i < n; ++i) {
                    played.pop_back();
                    line.pop_back();
                }
                expect_counts(where + " after a take-back");
                continue;
            }
            Move moves[MAX_MOVES];
            const int count = legal_game_moves(moves);
            if (count == 0) break;
            // The side's last move undone when it can be, else a quiet move
            // when there is one, else any.
            int pick = -1;
            if (played.size() >= 2 && chance(60)) {
                const Move& last = played[played.size() - 2];
                for (int i = 0; i < count; ++i)
                    if (moves[i].from == last.to && moves[i].to == last.from && moves[i].captured == EMPTY)
                        pick = i;
            }
            for (int tries = 0; pick < 0 && tries < 20; ++tries) {
                const int i = static_cast<int>(rng() % count);
                if (moves[i].captured == EMPTY || tries == 19) pick = i;
            }
            const Move m = moves[pick];
            game_result = RESULT_NONE;  // a take-back's replay may have set it
            play_game_move(m);
            played.push_back(m);
            line.emplace_back(pos.hash_lock, pos.hash_key);
            // A game position counted too often starts the history afresh.
            if (pos.rep_stack_count == 1) line.erase(line.begin(), line.end() - 1);
            const int occurrences = recount(pos.hash_lock, pos.hash_key);
            EXPECT_EQ(game_result == RESULT_REPETITION, occurrences > 2) << where;
            repeated_thrice += occurrences > 2 ? 1 : 0;
            game_result = RESULT_NONE;
            expect_counts(where);
            if (step % 7 != 0) continue;
            // A search path of up to twelve plies below the position, each
            // node pushed on entry and popped before its move is unmade.
            std::vector<Move> lists[12];
            std::vector<int> made;
            const int root_ply = pos.ply;
            for (int depth = 0; depth < 12; ++depth) {
                Move list[MAX_MOVES];
                int n = 0;
                generate_moves(list, &n);
                int chosen = -1;
                for (int tries = 0; tries < n && chosen < 0; ++tries) {
                    const int i = static_cast<int>(rng() % n);
                    make_move(list, i);
                    ++pos.ply;
                    if (legal_after_make(list, i) == 1) {
                        chosen = i;
                    } else {
                        --pos.ply;
                        unmake_move(list, i);
                    }
                }
                if (chosen < 0) break;
                lists[depth].assign(list, list + n);
                made.push_back(chosen);
                const int expected = recount(pos.hash_lock, pos.hash_key) + 1;
                int node_count = 0;
                EXPECT_EQ(rep_push_search(pos.hash_lock, pos.hash_key, &node_count), expected > 2 ? 1 : 0) << where;
                EXPECT_EQ(node_count, expected) << where << " path ply " << depth;
                line.emplace_back(pos.hash_lock, pos.hash_key);
            }
            for (int depth = static_cast<int>(made.size()) - 1; depth >= 0; --depth) {
                rep_pop();
                line.pop_back();
                --pos.ply;
                unmake_move(lists[depth].data(), made[static_cast<std::size_t>(depth)]);
            }
            ASSERT_EQ(pos.ply, root_ply) << where;
            expect_consistent(where + " after a search path");
        }
        // The games did come back to their positions, often.
        EXPECT_GT(repeated_thrice, 20);
    }
}
