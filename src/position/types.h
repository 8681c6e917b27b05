// The position's vocabulary: colours, piece codes, squares of the 12 x 12
// mailbox, moves, castling records and the records of the repetition history.
#pragma once

#include <cstdint>

// ---- Colours, piece kinds and codes ---------------------------------------
// A piece code is 4 * kind + colour; code & 3 gives the colour of a piece or
// en-passant marker, 2 for EMPTY and OFF_BOARD.
inline constexpr int BLACK = 0;
inline constexpr int WHITE = 1;

inline constexpr int PAWN = 0;
inline constexpr int KNIGHT = 1;
inline constexpr int KING = 2;
inline constexpr int ROOK = 3;
inline constexpr int QUEEN = 4;
inline constexpr int BISHOP = 5;

constexpr int piece_code(int kind, int colour) { return 4 * kind + colour; }

inline constexpr int B_PAWN = 0, W_PAWN = 1;
inline constexpr int B_KNIGHT = 4, W_KNIGHT = 5;
inline constexpr int B_KING = 8, W_KING = 9;
inline constexpr int B_ROOK = 12, W_ROOK = 13;
inline constexpr int B_QUEEN = 16, W_QUEEN = 17;
inline constexpr int B_BISHOP = 20, W_BISHOP = 21;

inline constexpr int LAST_PIECE_CODE = 21;  // codes <= 21 are pieces
inline constexpr int OFF_BOARD = 22;
inline constexpr int EMPTY = 26;
inline constexpr int BLACK_EP_MARKER = 32;
inline constexpr int WHITE_EP_MARKER = 33;
inline constexpr int CODE_COUNT = 34;  // tables indexed by piece code

// ---- Squares: 12 x 12 mailbox, two border rows/columns on every side ------
inline constexpr int BOARD_SIZE = 144;
constexpr int make_square(int file0, int rank0) { return 26 + file0 + 12 * rank0; }

inline constexpr int A1 = 26, B1 = 27, C1 = 28, D1 = 29, E1 = 30, F1 = 31, G1 = 32, H1 = 33;
inline constexpr int A8 = 110, B8 = 111, C8 = 112, D8 = 113, E8 = 114, F8 = 115, G8 = 116, H8 = 117;
inline constexpr int FIRST_SQUARE = A1;  // first and last playing squares
inline constexpr int LAST_SQUARE = H8;
inline constexpr int RANK3_FIRST = 50, RANK3_LAST = 57;  // where WHITE_EP_MARKER may stand
inline constexpr int RANK6_FIRST = 86, RANK6_LAST = 93;  // where BLACK_EP_MARKER may stand

inline constexpr int UP = 12;  // one rank towards rank 8

// rank_of / file_of: 1..8 on the playing area; border squares carry the rank
// of their row and the file of their column, 0 in the corners beyond.
struct SquareTable { int v[BOARD_SIZE]; constexpr int operator[](int s) const { return v[s]; } };
constexpr SquareTable make_rank_table() {
    SquareTable t{};
    for (int s = 0; s < BOARD_SIZE; ++s) t.v[s] = (s / 12 >= 2 && s / 12 <= 9) ? s / 12 - 1 : 0;
    return t;
}
constexpr SquareTable make_file_table() {
    SquareTable t{};
    for (int s = 0; s < BOARD_SIZE; ++s) t.v[s] = (s % 12 >= 2 && s % 12 <= 9) ? s % 12 - 1 : 0;
    return t;
}
inline constexpr SquareTable rank_of = make_rank_table();
inline constexpr SquareTable file_of = make_file_table();
constexpr bool is_playing_square(int s) { return s % 12 >= 2 && s % 12 <= 9 && s / 12 >= 2 && s / 12 <= 9; }

// The standard starting position; border squares hold OFF_BOARD.
constexpr SquareTable make_initial_board() {
    SquareTable t{};
    constexpr int back_rank[8] = {ROOK, KNIGHT, BISHOP, QUEEN, KING, BISHOP, KNIGHT, ROOK};
    for (int s = 0; s < BOARD_SIZE; ++s) t.v[s] = is_playing_square(s) ? EMPTY : OFF_BOARD;
    for (int f = 0; f < 8; ++f) {
        t.v[make_square(f, 0)] = piece_code(back_rank[f], WHITE);
        t.v[make_square(f, 1)] = W_PAWN;
        t.v[make_square(f, 6)] = B_PAWN;
        t.v[make_square(f, 7)] = piece_code(back_rank[f], BLACK);
    }
    return t;
}
inline constexpr SquareTable initial_board = make_initial_board();
static_assert(initial_board[E1] == W_KING && initial_board[D8] == B_QUEEN && initial_board[0] == OFF_BOARD);

// Home squares indexed by colour (0 black, 1 white).
inline constexpr int king_home[2] = {E8, E1};
inline constexpr int kingside_rook_home[2] = {H8, H1};
inline constexpr int queenside_rook_home[2] = {A8, A1};

// ---- Limits ----------------------------------------------------------------
inline constexpr int MAX_PLY = 100;     // per-ply arrays; the search keeps ply below it
// Room every caller gives a move list. Reachable positions exist with 218
// legal moves, so 200 would not do; 256 leaves a margin for the pseudo-legal
// extras, and the generator never writes past it in any case.
inline constexpr int MAX_MOVES = 256;
inline constexpr int MAX_PIECES = 32;   // piece-list slots 1..32
inline constexpr int FIFTY_SAVED_SIZE = 500;
// Half-moves without a capture or pawn move that make the fifty-move rule.
inline constexpr int FIFTY_MOVE_PLIES = 100;

// ---- Moves -----------------------------------------------------------------
inline constexpr int CASTLE_NONE = 0, CASTLE_WK = 1, CASTLE_WQ = 2, CASTLE_BK = 3, CASTLE_BQ = 4;

struct Move {
    std::int32_t from;
    std::int32_t to;
    std::int32_t captured;      // code found on `to` at generation (EMPTY, marker or piece)
    std::int32_t en_passant;    // 1 for an en-passant capture
    std::int32_t promotion;     // promoted piece code, 0 for none
    std::int32_t castling;      // CASTLE_*
    std::int32_t captured_index;  // written by make_move
};

// Castling bookkeeping of one colour at one ply.
inline constexpr int CASTLED_KINGSIDE = 0, CASTLED_QUEENSIDE = 1, NOT_CASTLED = 2;
// Small fields, so that carrying a colour's record to the next ply (every
// move does it) is one word.
struct CastleState {
    std::int8_t kingside_right;
    std::int8_t queenside_right;
    std::int8_t rights_changed;
    std::int8_t castled_side;
};

// ---- The repetition history's records (repetition.cpp) --------------------
// The positions of the current line, game first and the search path after
// it, with a count of how often each occurs. unmake_move takes the hash
// words back from the top entry.
inline constexpr int REP_CAPACITY = 4096;       // repetition stack and tree entries
inline constexpr int REP_NONE = -1;  // node reference "none"
struct RepNode {
    std::uint32_t lock;
    std::uint32_t key;
    std::int8_t count;
    int parent, left, right;
};
// A position on the line. Entries whose key words share their low bits
// (REP_BUCKETS buckets) are chained newest first through `previous`, so
// that counting a position's occurrences walks only its bucket's entries.
// A search node's entry is in its chain alone (node REP_NONE): the search
// counts through the chains, and only game positions are kept in the tree.
// Chain links are stack indices plus one, 0 ending a chain, so that a
// position whose every field is 0 holds an empty history.
inline constexpr int REP_BUCKETS = 1024;  // a power of two
struct RepEntry {
    std::uint32_t lock;
    std::uint32_t key;
    int node;
    int previous;  // link to the bucket's next older entry
};
constexpr int rep_bucket(std::uint32_t key) { return static_cast<int>(key & (REP_BUCKETS - 1)); }
