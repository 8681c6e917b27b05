// Console display: the board grid, the numbered game record, screen clearing.
#include <cstdio>

#include "front/front.h"
#include "search/search.h"

namespace {

// Drawing character of each code 0..33; markers draw as empty squares.
// ("+*??nN??kK??rR??qQ??bB#???-?????--", escaped where "??-" would be a trigraph.)
constexpr char piece_chars[] = "+*??nN??kK??rR??qQ??bB#??\?-????\?--";
static_assert(sizeof piece_chars == CODE_COUNT + 1);

std::FILE* out() { return output_stream != nullptr ? output_stream : stdout; }

char square_char(int code) { return code >= 0 && code < CODE_COUNT ? piece_chars[code] : '?'; }

// One rank of the board, files a..h or h..a, preceded by its number. The
// mailbox row is walked whole and its border squares skipped.
void draw_rank(std::FILE* f, int rank, bool reversed) {
    std::fprintf(f, "%d  ", rank);
    const int row_start = (rank + 1) * 12;
    for (int i = 0; i < 12; ++i) {
        const int s = reversed ? row_start + 11 - i : row_start + i;
        if (pos.board[s] == OFF_BOARD) continue;
        std::fprintf(f, "%c ", square_char(pos.board[s]));
    }
    std::fprintf(f, "\n");
}

}  // namespace

void draw_board() {
    std::FILE* f = out();
    if (computer_side == WHITE) {
        for (int rank = 1; rank <= 8; ++rank) draw_rank(f, rank, true);
        std::fprintf(f, "\n   h g f e d c b a\n\n");
    } else {
        for (int rank = 8; rank >= 1; --rank) draw_rank(f, rank, false);
        std::fprintf(f, "\n   a b c d e f g h\n\n");
    }
}

// Prints the record lines from move number `first` to move_number to
// output_stream; the last line shows "???" for the move to come, or the
// result. Texts print with at most 5 characters, so an unterminated entry
// cannot be over-read. Reads game_record, move_number, side_to_move, game_result.
// The record holds move numbers up to GAME_RECORD_SIZE - 1; a longer game is
// shown up to that last entry, which then stands for the current move.
void print_game_record(int first) {
    std::FILE* f = out();
    const char* result = game_result == RESULT_WHITE_WINS   ? "1-0"
                         : game_result == RESULT_BLACK_WINS ? "0-1"
                                                            : "1/2-1/2";
    const int last = move_number < GAME_RECORD_SIZE ? move_number : GAME_RECORD_SIZE - 1;
    if (first < 1) first = 1;
    for (int n = first; n <= last; ++n) {
        std::fprintf(f, "%-3d ", n);
        const char* white = game_record[n][0];
        const char* black = game_record[n][1];
        if (n < last)
            std::fprintf(f, "%.5s   %.5s\n", white, black);
        else if (game_result == RESULT_NONE)
            pos.side_to_move == WHITE ? std::fprintf(f, "???\n") : std::fprintf(f, "%.5s   ???\n", white);
        else
            pos.side_to_move == BLACK ? std::fprintf(f, "%.5s   %s\n", white, result)
                                  : std::fprintf(f, "%s\n", result);
    }
}

// Clears the terminal (cursor home, erase display) on standard output.
void clear_screen() { std::printf("\033[H\033[J"); }

// The record from move n - 1, a blank line, then the board.
void redraw(int n) {
    print_game_record(n - 1);
    std::printf("\n");
    draw_board();
}
