// Fuzzes the FEN loader, which a GUI's position set-up feeds directly. A
// rejected text must leave the position exactly as it was; an accepted one
// must give a whole position whose moves all make and unmake cleanly, and
// which the evaluation and a short search handle.
#include <string>

#include "eval/eval.h"
#include "fuzz_support.h"
#include "search/internal.h"

namespace {
// One iteration reaches the alpha-beta and quiescence searches and the table;
// the second can take seconds in a position full of queens under the
// sanitizers, so the clock stops it early.
constexpr int SEARCH_ITERATIONS = 2;
constexpr double SEARCH_SECONDS = 1.0;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_setup();
    FUZZ_CHECK(load_fen(FUZZ_START_FEN), "the initial position loads");
    const PositionSnapshot before = take_snapshot();
    const std::string text(reinterpret_cast<const char*>(data), size);  // the loader reads up to a NUL
    if (!load_fen(text.c_str())) {
        FUZZ_CHECK_SAME(before, take_snapshot(), COMPARE_ALL, "after a rejected FEN");
        return 0;
    }
    check_position("after load_fen");
    FUZZ_CHECK(pos.ply == 1 && pos.rep_stack_count == 1, "a loaded position starts the history");

    Move legal[MAX_MOVES];
    const int count = checked_legal_moves(legal);
    for (int i = 0; i < count; ++i)
        if (legal[i].captured <= LAST_PIECE_CODE) static_exchange(legal[i].from, legal[i].to, pos.side_to_move);

    const PositionSnapshot loaded = take_snapshot();
    clear_hash();
    prepare_search();
    evaluate(-INFINITE_SCORE, INFINITE_SCORE);
    ss.time_budget = SEARCH_SECONDS;
    game_result = RESULT_NONE;
    for (int n = 1; n <= SEARCH_ITERATIONS && game_result == RESULT_NONE; ++n) {
        const Move best = search_iteration(n);
        FUZZ_CHECK(pos.ply == 1, "the search returns at the root");
        FUZZ_CHECK_SAME(loaded, take_snapshot(), MARKERS_MAY_CLEAR, "after a search");
        FUZZ_CHECK((best.from == 0) == (count == 0), "the search has a move exactly when one is legal");
    }
    return 0;
}
