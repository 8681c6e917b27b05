// The console's board grid and game record printing.
#include <gtest/gtest.h>

#include "test_support.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench.h"
#include "front/front.h"
#include "position/position.h"
#include "search/search.h"

namespace {

// Hands the words to setup_position: "startpos" or "startpos", "moves", "e2e4".
void setup(const std::vector<std::string>& args) { setup_position(args); }

// Runs fn with output_stream on a temporary file and returns what it wrote.
template <typename F>
std::string printed(F fn) {
    // The printing code writes to the global output_stream, so it is pointed at the temporary file
    // only while fn runs and put back before the text is read.
    std::FILE* saved = output_stream;
    std::FILE* f = std::tmpfile();
    output_stream = f;
    fn();
    output_stream = saved;
    std::string text;
    // Writing left the file position at the end; going back to the start is also what C requires
    // between writing to a stream and reading from it.
    std::rewind(f);
    char buf[1024];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    std::fclose(f);
    return text;
}

// Fills both sides of every entry with the "..." placeholder, so that no move text from an earlier
// case or test shows up in the next one.
void fresh_record() {
    for (auto& entry : game_record)
        for (auto& text : entry) std::strcpy(text, "...");
}

}  // namespace

TEST(Display, GameRecordLines) {
    struct Case {
        int move_number, side, result, first;
        std::vector<std::pair<const char*, const char*>> moves;  // entries 1, 2, ...
        const char* expected;
    };
    const Case cases[] = {
        {1, WHITE, 0, 1, {}, "1   ???\n"},
        {1, BLACK, 0, 1, {{"e2e4", "..."}}, "1   e2e4   ???\n"},
        {2, WHITE, 0, 1, {{"e2e4", "e7e5"}}, "1   e2e4   e7e5\n2   ???\n"},
        {2, WHITE, 0, 2, {{"e2e4", "e7e5"}}, "2   ???\n"},
        {2, WHITE, 0, 0, {{"e2e4", "e7e5"}}, "1   e2e4   e7e5\n2   ???\n"},  // first below 1
        {2, WHITE, 0, 3, {{"e2e4", "e7e5"}}, ""},
        // White mates, Black to move: the last line ends with the result.
        {3, BLACK, RESULT_WHITE_WINS, 3, {{"e2e4", "e7e5"}, {"f1c4", "b8c6"}, {"d1h5", "..."}}, "3   d1h5   1-0\n"},
        // Black mates after a full move pair: the result stands alone.
        {3, WHITE, RESULT_BLACK_WINS, 2, {{"f2f3", "e7e5"}, {"g2g4", "d8h4"}}, "2   g2g4   d8h4\n3   0-1\n"},
        {2, BLACK, RESULT_STALEMATE, 2, {{"a2a3", "a7a6"}, {"e7e8q", "..."}}, "2   e7e8q   1/2-1/2\n"},
        {2, WHITE, RESULT_REPETITION, 2, {{"a2a3", "a7a6"}}, "2   1/2-1/2\n"},
    };
    for (const Case& c : cases) {
        fresh_record();
        // Entry 0 is left alone: the record is indexed by move number, so moves[0] goes to entry
        // 1, White's text at index 0 and Black's at index 1.
        for (std::size_t i = 0; i < c.moves.size(); ++i) {
            std::strcpy(game_record[i + 1][0], c.moves[i].first);
            std::strcpy(game_record[i + 1][1], c.moves[i].second);
        }
        move_number = c.move_number;
        pos.side_to_move = c.side;
        game_result = c.result;
        EXPECT_EQ(printed([&] { print_game_record(c.first); }), c.expected) << c.expected;
    }
    // Three-digit move numbers fill the column.
    fresh_record();
    move_number = 100;
    pos.side_to_move = WHITE;
    game_result = 0;
    EXPECT_EQ(printed([] { print_game_record(99); }), "99  ...   ...\n100 ???\n");
}

TEST(Display, RecordOfAVeryLongGameStopsAtItsLastEntry) {
    fresh_record();
    std::strcpy(game_record[GAME_RECORD_SIZE - 1][0], "a1a2");
    game_result = 0;
    pos.side_to_move = BLACK;
    move_number = 650;
    const std::string text = printed([] { print_game_record(498); });
    EXPECT_EQ(text, "498 ...   ...\n499 a1a2   ???\n");
    // The move number is global, so the out-of-range value must not reach later tests.
    move_number = 1;
}

TEST(Display, BoardFromEitherSide) {
    setup({"startpos"});
    computer_side = BLACK;  // the user has White: rank 8 on top
    EXPECT_EQ(printed(draw_board), INITIAL_BOARD_WHITE_VIEW);
    computer_side = WHITE;  // the user has Black: rank 1 on top, files from h
    const std::string flipped = printed(draw_board);
    // 22 characters are the whole first row, 20 with its newline, and the start of the second.
    EXPECT_EQ(flipped.substr(0, 22), "1  R N B K Q B N R \n2 ");
    EXPECT_NE(flipped.find("8  r n b k q b n r \n\n   h g f e d c b a\n\n"), std::string::npos) << flipped;
    computer_side = BLACK;

    // An en-passant marker draws as an empty square.
    setup({"startpos", "moves", "e2e4"});
    // The square e2e4 passed over, e3, holds a marker and not the empty value, so the drawing has
    // to treat it specially.
    ASSERT_EQ(pos.board[make_square(4, 2)], WHITE_EP_MARKER);
    const std::string after = printed(draw_board);
    EXPECT_NE(after.find("4  - - - - * - - - \n3  - - - - - - - - \n2  * * * * - * * * \n"), std::string::npos)
        << after;
}

TEST(Display, RedrawAndClearScreen) {
    setup({"startpos"});
    fresh_record();
    move_number = 1;
    game_result = 0;
    computer_side = BLACK;
    std::FILE* saved = output_stream;
    // The capture sees only standard output, so the board and record must be sent there.
    output_stream = stdout;
    testing::internal::CaptureStdout();
    redraw(2);
    const std::string text = testing::internal::GetCapturedStdout();
    output_stream = saved;
    // The text starts with the record itself: redraw sends no clearing sequence ahead of it.
    EXPECT_EQ(text.substr(0, 13), "1   ???\n\n8  r");
    testing::internal::CaptureStdout();
    clear_screen();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\033[H\033[J");
}
