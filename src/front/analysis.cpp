// The root moves a user names by their text, for UCI's "go searchmoves"
// (xboard's exclude and include keep a list of their own).
#include "front/front.h"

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
