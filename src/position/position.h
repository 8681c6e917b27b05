// Position and moves: the one board the engine works on, its hash words,
// move generation, make/unmake, attack tests and legality, and the
// repetition history of the game and the line being searched.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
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

// ---- A search thread's position (state.cpp) ---------------------------------
// Everything a move, a search or a game step changes in the position, with
// the repetition history: one object per search thread. The main thread's
// is the game's; a helper starts each search with a copy of it, made whole.
struct Position {
    int board[BOARD_SIZE];                 // piece code per square
    int side_to_move = WHITE;              // colour about to move
    int white_king_square = E1;
    int black_king_square = E8;
    int piece_squares[MAX_PIECES + 1];     // slot -> square; slot 0 is scratch
    int piece_count;                       // slots in use
    int piece_index[BOARD_SIZE];           // square -> slot, 0 where no piece
    int touch_count[BOARD_SIZE];           // moves of game + line that started/ended here
    int fifty_count;                       // half-moves since capture or pawn move
    int ply = 1;                           // 1 at the search root
    int ep_square[MAX_PLY];                // square passed by the last double step, 0 none
    CastleState castle_state[2][MAX_PLY];  // [colour][ply index]
    int fifty_saved[FIFTY_SAVED_SIZE];     // fifty_count before the move made at each ply
    std::uint32_t hash_lock;               // position hash, verification word
    std::uint32_t hash_key;                // position hash, table index word
    int captures_only;                     // generator lists only captures and promotions
    // Hash of the pawns alone (both colours), for the evaluation's
    // pawn-structure cache. Set from the board by build_piece_list, kept by
    // make/unmake (a null move moves no pawn); pawn_key_saved[p] is the
    // value before the move made at ply p.
    std::uint64_t pawn_key;
    std::uint64_t pawn_key_saved[MAX_PLY];
    // Pieces on the board by piece code (0 for every other code): counted by
    // build_piece_list, kept by make/unmake.
    int piece_census[CODE_COUNT];
    // Occupancy: the pieces of each colour as one bit per playing square, a1
    // bit 0, b1 bit 1, ..., h8 bit 63; en-passant markers are not pieces.
    // Set by build_piece_list, kept by make/unmake. It lets a walk along a
    // line find its first piece with one bit scan; every answer is the one
    // the walk over the board would give.
    std::uint64_t occupied_by[2];
    std::uint64_t occupied_saved[MAX_PLY][2];  // occupied_by before the move made at each ply
    // The pieces of each colour that attack along lines, as occupancy bits:
    // [colour][LINES_STRAIGHT] rooks and queens, [colour][LINES_DIAGONAL]
    // bishops and queens. Set with occupied_by, kept by make/unmake. Most
    // lines through a square hold none of them, and a test along such a
    // line is over with one mask.
    std::uint64_t line_movers[2][2];
    std::uint64_t line_movers_saved[MAX_PLY][2][2];  // line_movers before the move made at each ply
    // The piece-list slots of each colour in ascending order, as
    // build_piece_list assigns them (a slot keeps its colour until the next
    // rebuild; a captured piece's slot points at square 0).
    int colour_slots[2][MAX_PIECES];
    int colour_slot_count[2];
    // The slots of each colour's pieces other than pawns, kings included, as
    // bit k for slot k: a bit scan visits them in slot order. Set by
    // build_piece_list, kept by make/unmake (a capture clears its slot, a
    // promotion sets the pawn's).
    std::uint64_t non_pawn_slots[2];
    // The repetition history: a search tree of the game's positions with
    // their counts, and the line itself as a stack, chained by bucket.
    RepNode rep_tree[REP_CAPACITY];
    int rep_tree_count;
    RepEntry rep_stack[REP_CAPACITY];
    int rep_stack_count;
    int rep_bucket_newest[REP_BUCKETS];  // link to each bucket's newest stack entry
    // Pushes that found the stack or the tree full and were counted instead
    // of stored; rep_pop takes these off first. It stays 0 as long as game
    // pushes go through rep_push_game and the search keeps ply below
    // MAX_PLY, and only keeps a misuse from writing past the arrays.
    int rep_overflow;
};
// The two sets of line_movers: rooks and queens, bishops and queens.
inline constexpr int LINES_STRAIGHT = 0, LINES_DIAGONAL = 1;
// Bit k, for slot k of non_pawn_slots.
constexpr std::uint64_t slot_bit(int slot) { return std::uint64_t{1} << slot; }
// This thread's position.
extern thread_local constinit Position pos;

// Whether two positions are the same for a search to start from: board,
// side to move, hash words, fifty-move count, ply, the root's castling and
// en-passant records (index 0) and the repetition history (the debug check
// of a helper's start).
bool same_search_start(const Position& a, const Position& b);

constexpr SquareTable make_bit_of() {
    SquareTable t{};
    for (int s = 0; s < BOARD_SIZE; ++s) t.v[s] = is_playing_square(s) ? (s % 12 - 2) + 8 * (s / 12 - 2) : -1;
    return t;
}
inline constexpr SquareTable bit_of = make_bit_of();  // -1 off the playing area
struct SquareOfBit { int v[64]; constexpr int operator[](int b) const { return v[b]; } };
constexpr SquareOfBit make_square_of_bit() {
    SquareOfBit t{};
    for (int b = 0; b < 64; ++b) t.v[b] = make_square(b % 8, b / 8);
    return t;
}
inline constexpr SquareOfBit square_of_bit = make_square_of_bit();
constexpr std::uint64_t square_bit(int s) { return std::uint64_t{1} << bit_of[s]; }

// The squares a step of STEP (a line direction of the mailbox) passes from
// each playing square to the edge, as bits; `length` counts them.
struct RayTable {
    std::uint64_t v[64];
    std::int8_t length[64];
};
template <int STEP>
constexpr RayTable make_ray_table() {
    RayTable t{};
    for (int b = 0; b < 64; ++b)
        for (int s = square_of_bit[b] + STEP; is_playing_square(s); s += STEP) {
            t.v[b] |= square_bit(s);
            ++t.length[b];
        }
    return t;
}
template <int STEP>
inline constexpr RayTable ray_squares = make_ray_table<STEP>();

// Which line_movers move along each piece code's lines, as all-ones masks
// (0 for every other code): rooks and queens straight, bishops and queens
// diagonally.
struct CodeMasks { std::uint64_t v[CODE_COUNT]; constexpr std::uint64_t operator[](int c) const { return v[c]; } };
constexpr CodeMasks make_line_mover_masks(int lines) {
    CodeMasks t{};
    for (int colour = BLACK; colour <= WHITE; ++colour) {
        t.v[4 * QUEEN + colour] = ~std::uint64_t{0};
        t.v[4 * (lines == LINES_STRAIGHT ? ROOK : BISHOP) + colour] = ~std::uint64_t{0};
    }
    return t;
}
inline constexpr CodeMasks line_mover_mask[2] = {make_line_mover_masks(LINES_STRAIGHT),
                                                  make_line_mover_masks(LINES_DIAGONAL)};

// The first piece met going from playing square s (as bit b) along a ray,
// given the ray's squares; whether it is one of `movers` (a set of
// line_movers). Steps that go up the board go up the bit order as well.
template <bool ASCENDING>
inline bool first_on_ray_is(std::uint64_t ray, std::uint64_t movers, std::uint64_t occupied) {
    if ((ray & movers) == 0) return false;
    const std::uint64_t hits = ray & occupied;  // not empty: a mover stands on the ray
    const int first = ASCENDING ? std::countr_zero(hits) : 63 - std::countl_zero(hits);
    return ((movers >> first) & 1) != 0;
}

// The first square holding a piece met going from playing square s in
// direction STEP, or 0 (where board holds OFF_BOARD) when the line reaches
// the edge first: where a walk through empty and marker squares would stop.
template <int STEP>
inline int first_piece_from(int s) {
    const std::uint64_t hits = ray_squares<STEP>.v[bit_of[s]] & (pos.occupied_by[BLACK] | pos.occupied_by[WHITE]);
    if (hits == 0) return 0;
    // Steps that go up the board go up the bit order as well.
    return square_of_bit[STEP > 0 ? std::countr_zero(hits) : 63 - std::countl_zero(hits)];
}

// The ray tables by index in ray_offsets (below), for a direction known only
// at run time; ray_ascends says which of them go up the bit order.
inline constexpr const RayTable* rays_by_index[8] = {&ray_squares<12>, &ray_squares<-12>, &ray_squares<-1>,
                                                     &ray_squares<1>,  &ray_squares<13>,  &ray_squares<-13>,
                                                     &ray_squares<11>, &ray_squares<-11>};
inline constexpr bool ray_ascends[8] = {true, false, false, true, true, false, true, false};
// first_on_ray_is for a direction known only at run time.
inline bool first_on_ray_is(bool ascending, std::uint64_t ray, std::uint64_t movers, std::uint64_t occupied) {
    return ascending ? first_on_ray_is<true>(ray, movers, occupied) : first_on_ray_is<false>(ray, movers, occupied);
}

// first_piece_from for a direction known only at run time (one of the eight
// line steps of ray_offsets below).
inline int first_piece_along(int s, int step) {
    switch (step) {
        case 12: return first_piece_from<12>(s);
        case -12: return first_piece_from<-12>(s);
        case 1: return first_piece_from<1>(s);
        case -1: return first_piece_from<-1>(s);
        case 13: return first_piece_from<13>(s);
        case -13: return first_piece_from<-13>(s);
        case 11: return first_piece_from<11>(s);
        default: return first_piece_from<-11>(s);
    }
}

// Rebuilds piece_squares / piece_count / piece_index from board, ascending squares.
void build_piece_list();
void set_occupancy_from_board();  // occupied_by and line_movers from board alone

// Sets the whole position from a FEN string (six fields; the last two may be
// missing). Returns true on success; a malformed or impossible position is
// rejected with false and changes nothing. ply becomes 1, the repetition
// history holds just this position; no en-passant marker is placed.
bool load_fen(const char* fen);
inline constexpr const char* START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Debug check: board, piece list and king squares agree (recounted from
// scratch). Hash words are not checked: inside the quiescence search they
// stay those of the last full-width node by design.
bool position_is_ok();

// ---- Hashing (hashing.cpp) -------------------------------------------------
inline constexpr int RANDOM_WORDS = 55;  // state of the key generator
extern std::uint32_t random_state[RANDOM_WORDS];
extern int random_j;                     // lagged indices of the generator
extern int random_k;
extern int random_start;                 // 1: the next key_random reseeds

struct KeyPair {
    std::uint32_t lock;
    std::uint32_t key;
};
extern KeyPair piece_keys[CODE_COUNT][BOARD_SIZE];
extern KeyPair side_keys[2];
extern KeyPair castle_keys[2][2][2];  // [colour][0 king side, 1 queen side][right value]
extern KeyPair ep_keys[BOARD_SIZE];

std::uint32_t key_random();
void init_hash_keys();         // fills the key tables; every call gives the same keys
KeyPair compute_hash();        // full computation from the position at index ply - 1
void hash_move(const Move& m); // incremental update, see make_move
std::uint32_t key_after(const Move& m);  // hash_key after m, to load its bucket early
void hash_null_move();
// A pawn of `code` on square s, as it enters pawn_key: both words of its piece key.
inline std::uint64_t pawn_square_key(int code, int s) {
    return static_cast<std::uint64_t>(piece_keys[code][s].lock) << 32 | piece_keys[code][s].key;
}
std::uint64_t compute_pawn_key();  // full computation from the board

// ---- Move generation (movegen.cpp) -----------------------------------------
int generate_moves(Move* list, int* count);
int try_target(Move* list, int* count, int from, int to);

// ---- Make / unmake (makemove.cpp) ------------------------------------------
// The rook's part of each castling, by CASTLE_* (index 0 unused); the king
// goes from its home to the move's target square.
struct CastlingRook {
    int from, to, code, colour;
};
inline constexpr CastlingRook castling_rook[5] = {
    {0, 0, 0, 0},
    {H1, F1, W_ROOK, WHITE},
    {A1, D1, W_ROOK, WHITE},
    {H8, F8, B_ROOK, BLACK},
    {A8, D8, B_ROOK, BLACK},
};
// The side a castling leaves its king on.
constexpr int castled_side_of(int castling) {
    return (castling == CASTLE_WK || castling == CASTLE_BK) ? CASTLED_KINGSIDE : CASTLED_QUEENSIDE;
}
// The square a double pawn step of mover from `from` to `to` passes over, or 0.
inline int passed_square(int mover, int from, int to) {
    if (mover == W_PAWN && rank_of[from] == 2 && rank_of[to] == 4) return from + UP;
    if (mover == B_PAWN && rank_of[from] == 7 && rank_of[to] == 5) return from - UP;
    return 0;
}
// The previous move's en-passant markers go, whichever side moves (written
// unconditionally so the compiler can do each rank in a few vector operations).
inline void clear_ep_markers() {
    for (int s = RANK3_FIRST; s <= RANK3_LAST; ++s) pos.board[s] = pos.board[s] == WHITE_EP_MARKER ? EMPTY : pos.board[s];
    for (int s = RANK6_FIRST; s <= RANK6_LAST; ++s) pos.board[s] = pos.board[s] == BLACK_EP_MARKER ? EMPTY : pos.board[s];
}
int make_move(Move* list, int i);
int make_move_unhashed(Move* list, int i);  // the hash words stay as they are
int unmake_move(Move* list, int i);
void update_castle_state(const Move& m);

// ---- Attacks and legality (attack.cpp) -------------------------------------
inline constexpr int ray_offsets[8] = {12, -12, -1, 1, 13, -13, 11, -11};
inline constexpr int knight_offsets[8] = {10, -10, 14, -14, 23, -23, 25, -25};
// The squares one step of `steps` leads to from each playing square, as bits.
template <std::size_t N>
constexpr std::array<std::uint64_t, 64> make_step_squares(const int (&steps)[N]) {
    std::array<std::uint64_t, 64> t{};
    for (int b = 0; b < 64; ++b)
        for (const int d : steps)
            if (is_playing_square(square_of_bit[b] + d)) t[b] |= square_bit(square_of_bit[b] + d);
    return t;
}
inline constexpr auto knight_step_squares = make_step_squares(knight_offsets);
inline constexpr auto king_step_squares = make_step_squares(ray_offsets);  // a king steps along every line
inline constexpr int NO_LINE = -1;
// Direction index a->b, or NO_LINE; a byte each, so that the exchange
// evaluator's look-ups stay in the processor's nearest cache.
extern std::int8_t ray_direction[BOARD_SIZE][BOARD_SIZE];

int is_attacked(int square, int colour);
int in_check();
int legal_after_make(Move* list, int i);
// The same answer as legal_after_make, for a move made while the mover was
// not in check; skips the attack test where the move cannot expose the king.
int legal_after_make_not_in_check(Move* list, int i);
void init_ray_directions();

// ---- Repetition history (repetition.cpp) ----------------------------------
// Kept in the position (pos.rep_tree, pos.rep_stack).

void rep_clear();
void rep_restart(std::uint32_t lock, std::uint32_t key);  // the history holds just this position
int rep_find_or_add(std::uint32_t lock, std::uint32_t key);
int rep_push(std::uint32_t lock, std::uint32_t key, int* count);
// Puts (lock, key) on the stack with its tree node (REP_NONE for none),
// at the head of its bucket's chain. Returns how often the position now
// occurs on the stack. There is room (the callers check it).
inline int rep_stack_add(std::uint32_t lock, std::uint32_t key, int node) {
    const int entry = pos.rep_stack_count++;
    int& newest = pos.rep_bucket_newest[rep_bucket(key)];
    const int older = newest;
    pos.rep_stack[entry] = RepEntry{lock, key, node, older};
    newest = entry + 1;
    int count = 1;
    for (int link = older; link != 0; link = pos.rep_stack[link - 1].previous)
        if (pos.rep_stack[link - 1].lock == lock && pos.rep_stack[link - 1].key == key) ++count;
    return count;
}
// Whether a push finds no room: such a push is only counted (rep_overflow).
inline bool rep_full() {
    return pos.rep_stack_count >= REP_CAPACITY || pos.rep_tree_count >= REP_CAPACITY || pos.rep_overflow > 0;
}
// rep_push for a node of the search: the same answer and count, the
// position recorded on the stack only (the tree is left as it is, and
// rep_pop takes the entry back). Every push between a search's first and
// its last pop must be of this kind. The count is that of the bucket's
// chain, which holds every entry of the stack: with no search entry below,
// the same as the tree's. Inline: every node of the search pushes.
inline int rep_push_search(std::uint32_t lock, std::uint32_t key, int* count) {
    if (rep_full()) {
        ++pos.rep_overflow;
        *count = 1;
        return 0;
    }
    *count = rep_stack_add(lock, key, REP_NONE);
    return *count > 2 ? 1 : 0;
}
// Entries a game push keeps free for the deepest search path behind it.
inline constexpr int REP_SEARCH_RESERVE = MAX_PLY + 8;
// A game position counted this often makes the history start afresh, so the
// 8-bit count (plus a search path's repeats) can never overflow.
inline constexpr int REP_GAME_COUNT_LIMIT = 64;
// rep_push for a position reached in the game; rebuilds the history from the
// current position alone when it runs short of room (see repetition.cpp).
int rep_push_game(std::uint32_t lock, std::uint32_t key, int* count);
void rep_pop();
// Hash words of the position on top of the stack (the node being searched).
// With an empty stack, the current words. Inline: every unmake asks.
inline KeyPair rep_top() {
    if (pos.rep_stack_count == 0) return KeyPair{pos.hash_lock, pos.hash_key};
    const RepEntry& e = pos.rep_stack[pos.rep_stack_count - 1];
    return KeyPair{e.lock, e.key};
}
int hash_move_repeats(std::uint32_t packed);
int castle_kind(int from, int to);
