// The new-game reset: every game-level value back to its start, the rest kept.
#include <gtest/gtest.h>

#include "test_support.h"

#include <cstring>
#include <string>

#include "front/front.h"
#include "hash/hash.h"
#include "search/search.h"

namespace {

void tables_once() {
    init_front_once();
}

// Plays legal move texts in the game.
void play(const std::vector<std::string>& moves) {
    for (const std::string& text : moves) ASSERT_EQ(play_text_move(text.c_str()), 1) << text;
}

TEST(NewGame, ResetsAMidGameToTheStart) {
    tables_once();
    xboard_mode = 1;
    book_loaded = 1;
    new_game();
    const std::uint32_t lock = hash_lock, key = hash_key;
    // Disturb everything a game and the front ends change.
    play({"e2e4", "e7e5", "e1e2", "e8e7"});
    std::strcpy(game_record[3][1], "a1a2");
    game_result = RESULT_REPETITION;
    game_over = 1;
    new_game_requested = 1;
    move_number = 42;
    post_enabled = 0;
    moves_to_go = 7;
    time_increment = 5.0;
    time_left = 1.0;
    opponent_time = 2.0;
    time_bank = 9.0;
    pv_blank[5][7].from = 33;
    period_moves = 40;
    period_time = 300.0;
    base_minutes = 5;
    ponder_enabled = 1;
    computer_side = WHITE;
    engine_side = WHITE;
    force_mode = 1;

    testing::internal::CaptureStdout();
    new_game();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");  // nothing under the protocol

    for (int s = 0; s < BOARD_SIZE; ++s) ASSERT_EQ(board[s], initial_board[s]) << s;
    EXPECT_EQ(hash_lock, lock);
    EXPECT_EQ(hash_key, key);
    const KeyPair recomputed = compute_hash();
    EXPECT_EQ(recomputed.lock, hash_lock);
    EXPECT_EQ(recomputed.key, hash_key);
    EXPECT_EQ(rep_stack_count, 1);
    for (int s = 0; s < BOARD_SIZE; ++s) ASSERT_EQ(touch_count[s], 0);
    for (int c = BLACK; c <= WHITE; ++c) {
        EXPECT_EQ(castle_state[c][0].kingside_right, 1);
        EXPECT_EQ(castle_state[c][0].queenside_right, 1);
        EXPECT_EQ(castle_state[c][0].castled_side, NOT_CASTLED);
    }
    EXPECT_EQ(ep_square[0], 0);
    EXPECT_EQ(side_to_move, WHITE);
    EXPECT_EQ(ply, 1);
    EXPECT_EQ(white_king_square, E1);
    EXPECT_EQ(black_king_square, E8);
    EXPECT_EQ(piece_count, 32);
    for (int n = 0; n < GAME_RECORD_SIZE; ++n)
        for (int c = 0; c < 2; ++c) ASSERT_STREQ(game_record[n][c], "...");
    EXPECT_EQ(pv_blank[5][7].from, 0);
    EXPECT_EQ(book_ply, 0);
    EXPECT_EQ(fifty_count, 0);
    EXPECT_EQ(new_game_requested, 0);
    EXPECT_EQ(move_number, 1);
    EXPECT_EQ(game_result, RESULT_NONE);
    EXPECT_EQ(game_over, 0);
    EXPECT_EQ(post_enabled, 1);
    EXPECT_EQ(moves_to_go, 0);
    EXPECT_DOUBLE_EQ(time_increment, 0.0);
    EXPECT_DOUBLE_EQ(time_left, 300.0);
    EXPECT_DOUBLE_EQ(opponent_time, 300.0);
    EXPECT_DOUBLE_EQ(time_bank, 0.0);
    // Kept across games.
    EXPECT_EQ(period_moves, 40);
    EXPECT_DOUBLE_EQ(period_time, 300.0);
    EXPECT_EQ(base_minutes, 5);
    EXPECT_EQ(ponder_enabled, 1);
    EXPECT_EQ(computer_side, WHITE);
    EXPECT_EQ(engine_side, WHITE);
    EXPECT_EQ(force_mode, 1);
    ponder_enabled = 0;
}

TEST(NewGame, BookOffWithoutBookAndScreenClearedAtTheConsole) {
    tables_once();
    book_loaded = 0;
    xboard_mode = 0;
    testing::internal::CaptureStdout();
    new_game();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\033[H\033[J");
    EXPECT_EQ(book_ply, NO_BOOK_PLY);
    xboard_mode = 1;
}

}  // namespace
