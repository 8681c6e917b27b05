// Games read from PGN text: tag pairs, the main line's moves and the result;
// comments, variations, move numbers and annotation glyphs are passed over.
#include <cctype>
#include <string>

#include "bench.h"

std::string PgnGame::tag(const std::string& name) const {
    for (const auto& [n, v] : tags)
        if (n == name) return v;
    return "";
}

namespace {

bool is_result(const std::string& w) { return w == "1-0" || w == "0-1" || w == "1/2-1/2" || w == "*"; }

// Characters that end a movetext word.
bool ends_word(char c) {
    return std::isspace(static_cast<unsigned char>(c)) || c == '{' || c == '}' || c == '(' || c == ')' || c == '[' ||
           c == ']' || c == ';';
}

void skip_line(PgnReader& r) {
    while (r.at < r.text.size() && r.text[r.at] != '\n') ++r.at;
}

// Skips what follows an opening character up to its closing one (nested
// variations, and comments inside them); false when the text ends first.
bool skip_comment(PgnReader& r) {
    const std::size_t end = r.text.find('}', r.at);
    if (end == std::string::npos) return false;
    r.at = end + 1;
    return true;
}

bool skip_variation(PgnReader& r) {
    int depth = 1;
    while (r.at < r.text.size() && depth > 0) {
        const char c = r.text[r.at++];
        if (c == '(') ++depth;
        if (c == ')') --depth;
        if (c == '{' && !skip_comment(r)) return false;
        if (c == ';') skip_line(r);
    }
    return depth == 0;
}

// [Name "value"] from just past the '['; false when it is not one.
bool read_tag(PgnReader& r, PgnGame& g) {
    std::string name;
    while (r.at < r.text.size() && !std::isspace(static_cast<unsigned char>(r.text[r.at])) && r.text[r.at] != '"' &&
           r.text[r.at] != ']')
        name += r.text[r.at++];
    while (r.at < r.text.size() && std::isspace(static_cast<unsigned char>(r.text[r.at]))) ++r.at;
    if (name.empty() || r.at >= r.text.size() || r.text[r.at] != '"') return false;
    ++r.at;
    std::string value;
    while (r.at < r.text.size() && r.text[r.at] != '"') {
        if (r.text[r.at] == '\\' && r.at + 1 < r.text.size()) ++r.at;
        value += r.text[r.at++];
    }
    if (r.at >= r.text.size()) return false;
    ++r.at;
    while (r.at < r.text.size() && r.text[r.at] != ']' && r.text[r.at] != '\n') ++r.at;
    if (r.at >= r.text.size() || r.text[r.at] != ']') return false;
    ++r.at;
    g.tags.emplace_back(name, value);
    return true;
}

}  // namespace

bool read_pgn_game(PgnReader& r, PgnGame& g, std::string& error) {
    g = PgnGame{};
    error.clear();
    bool started = false;  // a tag or a move of this game was read
    const std::string cut = "the file ends ";
    while (true) {
        // A line that starts with % is an escape, for other programs.
        if (r.at < r.text.size() && r.text[r.at] == '%' && (r.at == 0 || r.text[r.at - 1] == '\n')) {
            skip_line(r);
            continue;
        }
        if (r.at >= r.text.size()) {
            if (started) error = cut + "before the game's result (is it cut short?)";
            return false;
        }
        const char c = r.text[r.at];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++r.at;
        } else if (c == '[') {
            if (!g.moves.empty()) {
                error = "a tag pair comes before the game's result";
                return false;
            }
            ++r.at;
            started = true;
            if (!read_tag(r, g)) {
                error =
                    r.at >= r.text.size() ? cut + "inside a tag pair (is it cut short?)" : "a tag pair cannot be read";
                return false;
            }
        } else if (c == '{') {
            ++r.at;
            if (!skip_comment(r)) {
                error = cut + "inside a comment (is it cut short?)";
                return false;
            }
        } else if (c == ';') {
            skip_line(r);
        } else if (c == '(') {
            ++r.at;
            if (!skip_variation(r)) {
                error = cut + "inside a variation (is it cut short?)";
                return false;
            }
        } else if (c == ')' || c == '}' || c == ']') {
            error = std::string("an unmatched '") + c + "'";
            return false;
        } else {
            std::string word;
            while (r.at < r.text.size() && !ends_word(r.text[r.at])) word += r.text[r.at++];
            started = true;
            if (is_result(word)) {
                g.result = word;
                return true;
            }
            // Glyphs: $n, and the signs written apart from their move.
            if (word[0] == '$' || word.find_first_not_of("!?") == std::string::npos) continue;
            // A move number, perhaps with its move written on to it: "12." "12..." "12.Nf3".
            std::size_t digits = 0;
            while (digits < word.size() && std::isdigit(static_cast<unsigned char>(word[digits]))) ++digits;
            if (digits > 0 && digits < word.size() && word[digits] == '.') {
                while (digits < word.size() && word[digits] == '.') ++digits;
                word.erase(0, digits);
            } else if (digits == word.size()) {
                continue;  // a move number without its dot
            }
            if (!word.empty()) g.moves.push_back(word);
        }
    }
}

std::string pgn_tag_text(const std::string& name, const std::string& value) {
    std::string escaped;
    for (char c : value) {
        if (c == '"' || c == '\\') escaped += '\\';
        escaped += c;
    }
    return "[" + name + " \"" + escaped + "\"]";
}
