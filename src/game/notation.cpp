// Standard algebraic notation of legal moves: written for reports and game
// records, read back from them.
#include <string>

#include "game/game.h"

// Expects ply already at 1, as generate_game_moves leaves it. Each generated move is tried on the
// board and taken back; moves that capture a king are dropped before being made. An en-passant
// capture generated twice stays twice here, and move_of_san allows for that.
LegalMoves legal_moves() {
    LegalMoves out;
    Move list[MAX_MOVES];
    int count = 0;
    pos.captures_only = 0;
    generate_moves(list, &count);
    for (int i = 0; i < count; ++i) {
        if (takes_king(list[i])) continue;
        make_move(list, i);
        ++pos.ply;
        const int legal = legal_after_make(list, i);
        // Ply returns to its old value before unmake_move, which has to run at the ply of its
        // make_move.
        --pos.ply;
        unmake_move(list, i);
        if (legal) out.moves[out.count++] = list[i];
    }
    return out;
}

namespace {
// The codes of one kind share a block of four, so the division drops the colour. Only piece codes
// fit: a typed 'Q' (81) would give index 20 in a table of six.
char piece_letter(int code) {
    static const char letters[] = {'P', 'N', 'K', 'R', 'Q', 'B'};
    return letters[code / 4];
}
}  // namespace

// Expects m as generated, with its position still on the board. A move from move_from_text has
// captured 0, which would read as a capture.
std::string san_of(const Move& m, const LegalMoves& legal) {
    std::string san;
    const int piece = pos.board[m.from];
    // An en-passant capture lands on a square without a piece, so its flag is tested as well.
    const bool capture = m.captured <= LAST_PIECE_CODE || m.en_passant;
    auto square_text = [](int s) {
        std::string t;
        t += static_cast<char>('a' + file_of[s] - 1);
        t += static_cast<char>('0' + rank_of[s]);
        return t;
    };
    if (m.castling == CASTLE_WK || m.castling == CASTLE_BK) {
        san = "O-O";
    } else if (m.castling == CASTLE_WQ || m.castling == CASTLE_BQ) {
        san = "O-O-O";
    } else if (piece / 4 == PAWN) {
        if (capture) {
            san += static_cast<char>('a' + file_of[m.from] - 1);
            san += 'x';
        }
        san += square_text(m.to);
        if (m.promotion != 0) {
            san += '=';
            san += piece_letter(m.promotion);
        }
    } else {
        san += piece_letter(piece);
        bool other = false, same_file = false, same_rank = false;
        for (int i = 0; i < legal.count; ++i) {
            const Move& o = legal.moves[i];
            // Only legal moves compete, so a pinned twin forces no extra origin letter.
            if (o.to != m.to || o.from == m.from || pos.board[o.from] != piece) continue;
            other = true;
            if (file_of[o.from] == file_of[m.from]) same_file = true;
            if (rank_of[o.from] == rank_of[m.from]) same_rank = true;
        }
        if (other) {
            // The file is preferred: knights on b1 and f3 give "Nbd2". Rooks on a1 and a5 share
            // it, so the rank decides: "R1a3".
            if (!same_file)
                san += static_cast<char>('a' + file_of[m.from] - 1);
            else if (!same_rank)
                san += static_cast<char>('0' + rank_of[m.from]);
            else
                san += square_text(m.from);
        }
        if (capture) san += 'x';
        san += square_text(m.to);
    }
    // Check and mate: look at the replies.
    Move list[MAX_MOVES];
    int count = 0;
    Move made[1] = {m};
    make_move(made, 0);
    // The generator looks one ply back, so the replies need the ply after the move.
    ++pos.ply;
    // Without check no reply is sought, so stalemate gets no sign.
    if (in_check()) {
        bool reply = false;
        pos.captures_only = 0;
        generate_moves(list, &count);
        for (int i = 0; i < count && !reply; ++i) {
            make_move(list, i);
            ++pos.ply;
            if (legal_after_make(list, i)) reply = true;
            --pos.ply;
            unmake_move(list, i);
        }
        san += reply ? '+' : '#';
    }
    --pos.ply;
    unmake_move(made, 0);
    return san;
}

std::string san_key(const std::string& san) {
    std::string key;
    for (char c : san) {
        if (c == 'x' || c == '=' || c == '+' || c == '#' || c == '!' || c == '?') continue;
        key += c == '0' ? 'O' : c;
    }
    if (key.size() >= 3) {
        char last = key.back();
        char before = key[key.size() - 2];
        // Only a letter after a last-rank digit is raised: "bxc8=b" becomes "bc8B", its leading
        // file letter untouched.
        if ((before == '1' || before == '8') && (last == 'q' || last == 'r' || last == 'b' || last == 'n'))
            key.back() = static_cast<char>(last - 'a' + 'A');
    }
    return key;
}

namespace {

// Whether the SAN key names m when read leniently: a piece letter (none for
// a pawn), any of the origin's file and rank, the destination and the
// promotion piece, hyphens ignored: "Nbd2" where "Nd2" is enough, "Ng1f3",
// "e2-e4". Castling is read only as castling.
bool names_loosely(const std::string& key, const Move& m) {
    std::string k;
    for (char c : key)
        if (c != '-') k += c;
    if (k.empty() || k[0] == 'O' || m.castling != 0) return false;
    const std::string pieces = "NBRQK";
    // Case separates the bishop 'B' from the b-file 'b'.
    const std::size_t letters = pieces.find(k[0]) != std::string::npos ? 1 : 0;
    if ((letters == 1 ? k[0] : 'P') != piece_letter(pos.board[m.from])) return false;
    std::size_t end = k.size();
    char promotion = 0;
    if (end > 0 && pieces.find(k[end - 1]) != std::string::npos) promotion = k[--end];
    // A promotion must name its piece: "e7e8" matches none.
    if (promotion != (m.promotion != 0 ? piece_letter(m.promotion) : 0)) return false;
    // Leaves the destination plus at most two origin characters, and keeps the indexing below
    // inside the text.
    if (end < letters + 2 || end > letters + 4) return false;
    const auto file_is = [](char c, int s) { return c == static_cast<char>('a' + file_of[s] - 1); };
    const auto rank_is = [](char c, int s) { return c == static_cast<char>('0' + rank_of[s]); };
    if (!file_is(k[end - 2], m.to) || !rank_is(k[end - 1], m.to)) return false;
    for (std::size_t i = letters; i < end - 2; ++i)
        if (!file_is(k[i], m.from) && !rank_is(k[i], m.from)) return false;
    return true;
}

}  // namespace

bool move_of_san(const std::string& san, const LegalMoves& legal, Move* out) {
    const std::string key = san_key(san);
    // The exact notation first; then, when no move has it, the lenient one.
    for (const bool exact : {true, false}) {
        int found = 0;
        for (int i = 0; i < legal.count; ++i) {
            const Move& m = legal.moves[i];
            // Both sides pass through san_key, so a missing or wrong check sign does not matter.
            if (exact ? san_key(san_of(m, legal)) != key : !names_loosely(key, m)) continue;
            // The generator may list one en-passant capture twice.
            if (found > 0 && pack_move(*out) == pack_move(m)) continue;
            *out = m;
            ++found;
        }
        // An ambiguous "Nd2" matches no exact key, then two moves leniently, and fails. *out may
        // have been written even so; it counts only on true.
        if (found > 0) return found == 1;
    }
    return false;
}
