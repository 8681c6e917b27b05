// Differential fuzzing of the move machinery. The input picks a start
// position and then a line of steps: a search move made (an index into the
// generated list, moved on to the next legal move), the last one unmade, or
// a game move played. After every step
// the incremental state is checked against a recomputation (hash words
// against compute_hash, board and piece lists against a recount), an unmade
// move must restore the position, and a game move (play_game_move, reached
// through its text as the front ends reach it) must give the same position
// as make_move.
#include "fuzz_support.h"

namespace {

// Start positions rich in castling, en passant, pins and promotions.
constexpr const char* start_positions[] = {
    FUZZ_START_FEN,
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
    "rnbqkbnr/1ppppppp/8/8/pP6/8/P1PPPPPP/RNBQKBNR b KQkq b3 0 3",
    "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1",
    "8/8/4k3/8/2pP4/8/4K3/8 b - d3 0 1",
};
constexpr int START_COUNT = sizeof start_positions / sizeof start_positions[0];

// Step kinds by byte value: below SEARCH_MOVE_END a search move, below
// UNMAKE_END an unmake, otherwise a game move (its index in the next byte).
constexpr std::uint8_t SEARCH_MOVE_END = 0xA0;
constexpr std::uint8_t UNMAKE_END = 0xC0;
constexpr int MAX_LINE = MAX_PLY - 4;  // search moves on top of the game position

struct LineEntry {
    Move move;
    PositionSnapshot before;
};
LineEntry line[MAX_LINE];
int line_length = 0;

// The legal move at or after generated move number `pick` (counted round the
// list), found by making, testing and unmaking, each step checked. False when
// there is none. Cheaper than the whole legal list, and still every legal
// move can be picked.
bool pick_legal_move(int pick, Move* out) {
    Move list[MAX_MOVES];
    const int count = generate_checked(list);
    const PositionSnapshot before = take_snapshot();
    for (int k = 0; k < count; ++k) {
        const int i = (pick + k) % count;
        if (checked_try_move(list, i, before)) {
            *out = list[i];
            return true;
        }
    }
    return false;
}

void make_search_move(const Move& m) {
    LineEntry& e = line[line_length++];
    e.move = m;
    e.before = take_snapshot();
    make_move(&e.move, 0);
    ++pos.ply;
    check_position("after a search move");
    int count = 0;
    rep_push(pos.hash_lock, pos.hash_key, &count);
}

void unmake_search_move() {
    LineEntry& e = line[--line_length];
    rep_pop();
    --pos.ply;
    unmake_move(&e.move, 0);
    FUZZ_CHECK_SAME(e.before, take_snapshot(), MARKERS_MAY_CLEAR, "after unmaking a search move");
    check_position("after unmaking a search move");
}

// Plays m in the game through its text, after making it as the search would:
// both paths must reach the same position.
void play_move_both_ways(const Move& m) {
    FUZZ_CHECK(pos.ply == 1 && line_length == 0, "game moves are played at the root");
    const PositionSnapshot before = take_snapshot();
    Move made = m;
    make_move(&made, 0);
    ++pos.ply;
    const PositionSnapshot after_make = take_snapshot();
    --pos.ply;
    unmake_move(&made, 0);
    FUZZ_CHECK_SAME(before, take_snapshot(), MARKERS_MAY_CLEAR, "after make and unmake at the root");

    char text[MOVE_TEXT_SIZE];
    move_text(m, text);
    FUZZ_CHECK(play_text_move(text) == 1, "a legal move's text plays");
    FUZZ_CHECK_SAME(after_make, take_snapshot(), IGNORE_SLOTS, "between play_game_move and make_move");
    check_position("after a game move");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_setup();
    if (size == 0) return 0;
    line_length = 0;
    FUZZ_CHECK(load_fen(start_positions[data[0] % START_COUNT]), "start position loads");
    game_result = RESULT_NONE;
    book_ply = 0;  // the game line is recorded too
    game_line[0] = '\0';
    check_position("at the start");

    for (std::size_t i = 1; i < size; ++i) {
        const std::uint8_t b = data[i];
        if (b < SEARCH_MOVE_END) {
            Move m;
            if (line_length < MAX_LINE && pick_legal_move(b, &m))
                make_search_move(m);
            else if (line_length > 0)
                unmake_search_move();
        } else if (b < UNMAKE_END) {
            if (line_length > 0) unmake_search_move();
        } else {
            while (line_length > 0) unmake_search_move();
            const std::uint8_t pick = i + 1 < size ? data[++i] : b;
            Move m;
            if (pick_legal_move(pick, &m)) play_move_both_ways(m);
        }
    }
    while (line_length > 0) unmake_search_move();
    return 0;
}
