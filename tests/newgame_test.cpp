// The new-game reset: every game-level value back to its start, the rest kept.
#include <gtest/gtest.h>

#include "test_support.h"

#include <cstring>
#include <string>
#include <type_traits>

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

// A value that a game or a front end changes: what the test sets it to, and
// what it must be after new_game (the same value where a new game keeps it).
template <class T>
struct Setting {
    const char* name;
    T* variable;
    T disturbed, after;
};

template <class T, std::size_t N>
void disturb(const Setting<T> (&settings)[N]) {
    for (const Setting<T>& s : settings) *s.variable = s.disturbed;
}

template <class T, std::size_t N>
void expect_after_new_game(const Setting<T> (&settings)[N]) {
    for (const Setting<T>& s : settings) {
        if constexpr (std::is_floating_point_v<T>)
            EXPECT_DOUBLE_EQ(*s.variable, s.after) << s.name;
        else
            EXPECT_EQ(*s.variable, s.after) << s.name;
    }
}

TEST(NewGame, ResetsAMidGameToTheStart) {
    tables_once();
    book_loaded = 1;
    new_game();
    const std::uint32_t lock = pos.hash_lock, key = pos.hash_key;
    // Disturb everything a game and the front ends change.
    play({"e2e4", "e7e5", "e1e2", "e8e7"});
    std::strcpy(game_record[3][1], "a1a2");
    const Setting<int> int_settings[] = {
        {"game_result", &game_result, RESULT_REPETITION, RESULT_NONE},
        {"game_over", &game_over, 1, 0},
        {"new_game_requested", &new_game_requested, 1, 0},
        {"move_number", &move_number, 42, 1},
        {"post_enabled", &post_enabled, 0, 1},
        {"moves_to_go", &moves_to_go, 7, 0},
        {"pv_blank[5][7].from", &pv_blank[5][7].from, 33, 0},
        // Kept across games.
        {"ponder_enabled", &ponder_enabled, 1, 1},
        {"computer_side", &computer_side, WHITE, WHITE},
        {"engine_side", &engine_side, WHITE, WHITE},
        {"force_mode", &force_mode, 1, 1},
    };
    const Setting<long> long_settings[] = {
        // Kept across games.
        {"period_moves", &period_moves, 40, 40},
        {"base_minutes", &base_minutes, 5, 5},
    };
    const Setting<double> real_settings[] = {
        {"time_increment", &time_increment, 5.0, 0.0},
        {"time_left", &time_left, 1.0, 300.0},
        {"opponent_time", &opponent_time, 2.0, 300.0},
        {"time_bank", &time_bank, 9.0, 0.0},
        // Kept across games.
        {"period_time", &period_time, 300.0, 300.0},
    };
    disturb(int_settings);
    disturb(long_settings);
    disturb(real_settings);

    testing::internal::CaptureStdout();
    new_game();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");  // nothing under the protocol

    expect_after_new_game(int_settings);
    expect_after_new_game(long_settings);
    expect_after_new_game(real_settings);
    for (int s = 0; s < BOARD_SIZE; ++s) ASSERT_EQ(pos.board[s], initial_board[s]) << s;
    EXPECT_EQ(pos.hash_lock, lock);
    EXPECT_EQ(pos.hash_key, key);
    const KeyPair recomputed = compute_hash();
    EXPECT_EQ(recomputed.lock, pos.hash_lock);
    EXPECT_EQ(recomputed.key, pos.hash_key);
    EXPECT_EQ(pos.rep_stack_count, 1);
    for (int s = 0; s < BOARD_SIZE; ++s) ASSERT_EQ(pos.touch_count[s], 0);
    for (int c = BLACK; c <= WHITE; ++c) {
        EXPECT_EQ(pos.castle_state[c][0].kingside_right, 1);
        EXPECT_EQ(pos.castle_state[c][0].queenside_right, 1);
        EXPECT_EQ(pos.castle_state[c][0].castled_side, NOT_CASTLED);
    }
    EXPECT_EQ(pos.ep_square[0], 0);
    EXPECT_EQ(pos.side_to_move, WHITE);
    EXPECT_EQ(pos.ply, 1);
    EXPECT_EQ(pos.white_king_square, E1);
    EXPECT_EQ(pos.black_king_square, E8);
    EXPECT_EQ(pos.piece_count, 32);
    for (int n = 0; n < GAME_RECORD_SIZE; ++n)
        for (int c = 0; c < 2; ++c) ASSERT_STREQ(game_record[n][c], "...");
    EXPECT_EQ(book_ply, 0);
    EXPECT_EQ(pos.fifty_count, 0);
    ponder_enabled = 0;
}

// The game layer prints nothing: the console clears its own screen before
// the colour question (the start-up and console transcripts show it).
TEST(NewGame, BookOffWithoutBookAndNothingPrinted) {
    tables_once();
    book_loaded = 0;
    testing::internal::CaptureStdout();
    new_game();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(book_ply, NO_BOOK_PLY);
}

}  // namespace
