// brantock-make-book: builds the opening book "book.opn" from a table of named
// opening lines (tab-separated: eco, name, space-separated coordinate moves).
//
// Usage: brantock-make-book OPENINGS.tsv BOOK.opn
//
// A line is kept only when the engine's own move generator finds every one of
// its moves legal, played from the initial position as a game would play them.
// Lines with a promotion are dropped (a book move has four characters). Each
// kept line is written as consecutive four-character moves, cut to the 20 moves
// the book can use; exact duplicates after the cut are written once; at most
// 5000 lines; every line ends with a line feed.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "front/front.h"
#include "hash/hash.h"

static constexpr int BOOK_MOVES = BOOK_LINE_CHARS / 4;  // 20 moves of four characters
static constexpr std::uint32_t TOOL_HASH_BYTES = 1000000;  // new_game clears a table; keep it small

// Plays the moves on a new game; true when every move is legal there.
static bool line_is_legal(const std::vector<std::string>& moves) {
    new_game();
    for (const std::string& text : moves)
        if (play_text_move(text.c_str()) == 0) return false;
    return true;
}

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: brantock-make-book OPENINGS.tsv BOOK.opn\n");
        return 1;
    }
    std::ifstream input(argv[1]);
    if (!input) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    // The engine's tables (the table prints its sizing line).
    set_hash_size(TOOL_HASH_BYTES);
    init_ray_directions();
    book_loaded = 0;
    output_stream = stdout;

    int rows = 0, promotions = 0, illegal = 0, malformed = 0, duplicates = 0, over_limit = 0;
    std::vector<std::string> book;
    std::set<std::string> seen;
    std::string row;
    std::getline(input, row);  // header: eco, name, moves
    while (std::getline(input, row)) {
        ++rows;
        const std::size_t tab1 = row.find('\t');
        const std::size_t tab2 = tab1 == std::string::npos ? tab1 : row.find('\t', tab1 + 1);
        if (tab2 == std::string::npos) {
            ++malformed;
            continue;
        }
        std::istringstream words(row.substr(tab2 + 1));
        std::vector<std::string> moves;
        bool promotion = false, bad_text = false;
        for (std::string word; words >> word;) {
            if (word.size() == 5) promotion = true;
            else if (word.size() != 4) bad_text = true;
            moves.push_back(word);
        }
        if (promotion) {
            ++promotions;
            continue;
        }
        if (bad_text || moves.empty()) {
            ++malformed;
            continue;
        }
        if (!line_is_legal(moves)) {
            ++illegal;
            continue;
        }
        std::string text;
        for (std::size_t i = 0; i < moves.size() && i < static_cast<std::size_t>(BOOK_MOVES); ++i)
            text += moves[i];
        if (!seen.insert(text).second) {
            ++duplicates;
            continue;
        }
        if (static_cast<int>(book.size()) >= BOOK_MAX_LINES) {
            ++over_limit;
            continue;
        }
        book.push_back(text);
    }

    std::ofstream output(argv[2], std::ios::binary);
    for (const std::string& text : book) output << text << '\n';
    output.close();
    if (!output) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    std::fprintf(stderr,
                 "%d lines read, %zu written; dropped: %d illegal, %d with a promotion, "
                 "%d malformed, %d duplicates after the cut to %d moves, %d over the %d-line limit\n",
                 rows, book.size(), illegal, promotions, malformed, duplicates, BOOK_MOVES, over_limit,
                 BOOK_MAX_LINES);
    return 0;
}
