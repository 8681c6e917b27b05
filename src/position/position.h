// Position and moves: the one board the engine works on, its hash words,
// move generation, make/unmake, attack tests and legality. The repetition
// history has a header of its own (position/repetition.h).
#pragma once

#include <bit>
#include <cstdint>

#include "position/rays.h"
#include "position/types.h"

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
// Bit k, for slot k of non_pawn_slots.
constexpr std::uint64_t slot_bit(int slot) { return std::uint64_t{1} << slot; }
// This thread's position.
extern thread_local constinit Position pos;

// Whether two positions are the same for a search to start from: board,
// side to move, hash words, fifty-move count, ply, the root's castling and
// en-passant records (index 0) and the repetition history (the debug check
// of a helper's start).
bool same_search_start(const Position& a, const Position& b);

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

// Rebuilds piece_squares, piece_count and piece_index from board, slots in
// ascending square order, and the colour slot lists, piece_census,
// occupied_by and pawn_key with them: every set-up of a position ends here. Squares outside 26..117 are not touched.
void build_piece_list();
void set_occupancy_from_board();  // occupied_by and line_movers from board alone

// Sets the whole position from FEN text (six fields; the last two may be
// missing): board, side, king squares, piece
// list, castle_state[*][0] (rights from the FEN, castled_side NOT_CASTLED,
// rights_changed 0), ep_square[0], fifty_count, ply 1, touch_count, hash
// words, and the repetition history holding just this position. A right the
// FEN denies (or that could not be used because the king or rook is not at
// home) marks that home square as already moved in touch_count, since
// castling generation reads only board and touch_count. No en-passant marker
// is placed: generation also works from ep_square. Malformed or impossible
// positions (bad syntax, not exactly one king each, more than 16 men or 8
// pawns a side, pawns on the first or last rank, an en-passant square with no
// pawn that could just have passed it, the side not to move in check) are
// rejected with false and leave the position unchanged.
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
// Fills piece_keys, side_keys, castle_keys and ep_keys from key_random in a
// fixed order. The generator is restarted from the seed on every call, so
// every call gives the same keys (tests and tools may set tables up twice).
void init_hash_keys();
// Hash words of the current position from scratch: board, side_to_move, and
// the castling rights and en-passant square at index ply - 1.
KeyPair compute_hash();
// Incremental update of hash_lock / hash_key for Move m. Preconditions: the
// board still shows the position before m; castle_state[*][ply] and
// ep_square[ply] already describe the position after it. The toggles are
// gathered in locals first: the key tables hold the same word type as the
// hash words, so toggling the globals one by one would reload them each time.
void hash_move(const Move& m);
// The hash_key the position would have after m, for loading the table's
// bucket before the move is made: exact for plain moves, captures,
// promotions and double steps. Castling, en passant and lost castling rights
// are left out, which costs no more than a load that does not help.
std::uint32_t key_after(const Move& m);
void hash_null_move();
// A pawn of `code` on square s, as it enters pawn_key: both words of its piece key.
inline std::uint64_t pawn_square_key(int code, int s) {
    return static_cast<std::uint64_t>(piece_keys[code][s].lock) << 32 | piece_keys[code][s].key;
}
// Hash of the pawns on the board from scratch (0 without pawns).
std::uint64_t compute_pawn_key();

// ---- Move generation (movegen.cpp) -----------------------------------------
// Lists the pseudo-legal moves of side_to_move into list (room for MAX_MOVES),
// all of them or, with captures_only set, captures and promotions only.
// Reads board, piece list, occupied_by, touch_count, ep_square[ply - 1].
// Always returns 1.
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
// make_move leaving hash_lock and hash_key as they are. For the quiescence
// search: nothing below a quiescence node reads the hash words (it neither
// probes the table nor looks for repetitions), and unmake_move takes them
// back from the repetition stack whichever way the move was made.
int make_move_unhashed(Move* list, int i);
int unmake_move(Move* list, int i);
void update_castle_state(const Move& m);

// ---- Attacks and legality (attack.cpp) -------------------------------------
// 1 if a piece of `colour` attacks `square` (a playing square) on the current
// board (and occupied_by), else 0. The content of the square itself is not
// looked at.
int is_attacked(int square, int colour);
int in_check();
int legal_after_make(Move* list, int i);
// legal_after_make for a move made while the mover was not in check. For a
// move that is not castling, not en passant and not made by the king, only
// the line from the king through the vacated from-square can have opened (the
// king stood unattacked, and the piece arriving on `to` blocks at most), so
// the test walks that one line. King moves, castling and en passant get
// legal_after_make's own answer.
int legal_after_make_not_in_check(Move* list, int i);
// A capture of a king, never legal in a move of the game or of the root, and
// refused before it is made (making it would leave a board without that
// king). A king stands to be taken only when the side not to move was left in
// check, which "white" and "black" can do by handing the move to the other
// side. Below the root every position comes of a legal move, so the search's
// inner nodes never meet such a capture and do not test for it.
inline bool takes_king(const Move& m) { return m.captured == W_KING || m.captured == B_KING; }
