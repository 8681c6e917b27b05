// Opening book: finding and reading "book.opn" and choosing a book move for
// the game so far.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "game/game.h"
#include "platform/build_config.h"
#include "platform/platform.h"

static constexpr int BOOK_MOVE_CHARS = 4; // every book move is four characters

// The engine's first move as White, whatever the book holds: e2e4, d2d4, c2c4, g1f3.
static constexpr int FIRST_MOVE_COUNT = 4;
static const Move first_moves[FIRST_MOVE_COUNT] = {
    {E1 + UP, E1 + 3 * UP, EMPTY, 0, 0, 0, 0},
    {D1 + UP, D1 + 3 * UP, EMPTY, 0, 0, 0, 0},
    {C1 + UP, C1 + 3 * UP, EMPTY, 0, 0, 0, 0},
    {G1, F1 + 2 * UP, EMPTY, 0, 0, 0, 0},
};

std::vector<std::string> book_search_path() {
    namespace fs = std::filesystem;
    std::vector<std::string> places = {BOOK_FILE};
    const fs::path installed = fs::path(INSTALLED_BOOK_DIR) / BOOK_FILE;
    const std::string program_dir = program_directory();
    if (!program_dir.empty()) {
        places.push_back((fs::path(program_dir) / BOOK_FILE).string());
        const fs::path relative = (fs::path(program_dir) / BOOK_DIR_FROM_PROGRAM / BOOK_FILE).lexically_normal();
        if (relative != installed.lexically_normal()) places.push_back(relative.string());
    }
    places.push_back(installed.string());
    return places;
}

int load_book() {
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    for (const std::string& place : book_search_path()) {
        std::FILE* file = std::fopen(place.c_str(), "r");
        if (file == nullptr) continue;
        load_book_from(file);
        std::fclose(file);
        return 1;
    }
    return 0;
}

int load_book_from(std::FILE* file) {
    int line = 0;
    int column = 0;
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) {
        if (c == '\n') {
            // Lines past the 5000th are only counted: their row does not exist,
            // so nothing may be written for them.
            if (line < BOOK_MAX_LINES) book_lines[line][column] = '\0';
            ++line;
            column = 0;
        } else if (column < BOOK_LINE_CHARS && line < BOOK_MAX_LINES) {
            book_lines[line][column++] = static_cast<char>(c);
        }
    }
    book_line_count = line < BOOK_MAX_LINES ? line : BOOK_MAX_LINES;
    return 1;
}

// Returns a book move for the side to move, or the empty move when no stored
// line follows the game (game_line, book_ply) to a legal next move. Every
// matching line is one equally likely vote for its next move. The first move
// of a game is one of four fixed moves when it is legal. Uses rand(); leaves
// ply at 1 and the position unchanged. Precondition: book_ply below 20.
Move choose_book_move() {
    const Move none{};
    if (book_ply < 0 || book_ply >= BOOK_PLIES) return none;

    // The front ends enter think() with ply 0; the game position's moves are
    // generated at ply 1.
    Move list[MAX_MOVES];
    int count = 0;
    generate_game_moves(list, &count);
    // A text can match two generated moves (the two en-passant captures onto
    // the same marker), so a line may vote twice.
    constexpr int CANDIDATE_ROOM = 2 * BOOK_MAX_LINES;
    int candidates[CANDIDATE_ROOM];
    int candidate_count = 0;

    // No move played yet: a fixed first move, not looked up in the file. It
    // is a White move, and "black" can give the engine Black in the initial
    // position; there it is not played and the lines vote as below (their
    // first moves are White's too, so the search decides).
    if (book_ply == 0) {
        const Move& first = first_moves[std::rand() % FIRST_MOVE_COUNT];
        char text[MOVE_TEXT_SIZE];
        move_text(first, text);
        if (legal_text_matches(text, list, count, candidates, CANDIDATE_ROOM) > 0) return first;
    }

    // Every line that agrees with the game so far names its next move;
    // legal matches are collected as indices into the generated list.
    const int played = BOOK_MOVE_CHARS * book_ply;
    for (int i = 0; i < book_line_count; ++i) {
        const char* text = book_lines[i];
        if (std::strncmp(text, game_line, played) != 0) continue;
        // A line that ends before the moves played has no next move (and its
        // next-move position would lie beyond its text).
        if (static_cast<int>(std::strlen(text)) <= played) continue;
        char next[BOOK_MOVE_CHARS + 1] = {};
        std::strncpy(next, text + played, BOOK_MOVE_CHARS);
        candidate_count +=
            legal_text_matches(next, list, count, candidates + candidate_count, CANDIDATE_ROOM - candidate_count);
    }

    // One draw among all votes.
    if (candidate_count == 0) return none;
    return list[candidates[std::rand() % candidate_count]];
}
