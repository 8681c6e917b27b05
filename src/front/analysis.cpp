// Analysis helpers shared by the protocols: the root moves a user chooses by
// their text, and the legal moves they are chosen from.
#include <algorithm>

#include "front/front.h"

int legal_root_moves(Move* moves) {
    ply = 1;
    captures_only = 0;
    Move list[MAX_MOVES];
    int count = 0;
    generate_moves(list, &count);
    int n = 0;
    for (int i = 0; i < count; ++i) {
        make_move(list, i);
        const bool legal = legal_after_make(list, i) != 0;
        unmake_move(list, i);
        // The generator may list one en-passant capture twice.
        const auto same = [&](const Move& m) { return pack_move(m) == pack_move(list[i]); };
        if (legal && std::none_of(moves, moves + n, same)) moves[n++] = list[i];
    }
    return n;
}

bool legal_move_of_text(const std::string& text, std::uint32_t* packed) {
    if (!looks_like_move(text)) return false;
    Move legal[MAX_MOVES];
    const int n = legal_root_moves(legal);
    for (int i = 0; i < n; ++i) {
        char buf[MOVE_TEXT_SIZE];
        move_text(legal[i], buf);
        if (text == buf) {
            *packed = pack_move(legal[i]);
            return true;
        }
    }
    return false;
}

std::vector<std::string> choose_root_moves(const std::vector<std::string>& texts) {
    std::vector<std::string> rejected;
    std::vector<std::uint32_t> chosen;
    for (const std::string& t : texts) {
        std::uint32_t p = 0;
        if (legal_move_of_text(t, &p))
            chosen.push_back(p);
        else
            rejected.push_back(t);
    }
    set_root_filter(chosen.data(), static_cast<int>(chosen.size()));
    return rejected;
}
