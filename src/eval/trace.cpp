// The evaluation by term as text: the table the bench tool and the UCI
// "eval" command print.
#include <cstdio>

#include "eval/eval.h"
#include "eval/tables.h"
#include "eval/terms.h"

EvalTrace trace_root_evaluation() {
    set_eval_phase();
    ev.root_side = pos.side_to_move;
    return trace_evaluation(-LAZY_FREE_WINDOW, LAZY_FREE_WINDOW);
}

namespace {

std::string row(const char* name, const char* white, const char* black, const char* total) {
    char text[96];
    std::snprintf(text, sizeof text, "%-16s %7s %7s %7s", name, white, black, total);
    return text;
}

std::string number(int n) { return std::to_string(n); }

const char* const TERM_NAMES[EVAL_TERM_COUNT] = {
    "Material", "Imbalance",     "Pawns",       "Castling",    "Knights",    "Bishops",       "Rooks",
    "Queens",   "Kings",         "Blocked pawns", "King attack", "Bishop pair", "Opposite wings"};

}  // namespace

std::vector<std::string> eval_trace_lines(const EvalTrace& t) {
    std::vector<std::string> lines;
    lines.push_back(std::string("Phase: ") + (t.middlegame ? "middlegame" : "endgame"));
    lines.push_back(row("Term", "White", "Black", "Total"));
    for (int term = 0; term < EVAL_TERM_COUNT; ++term) {
        const int white = t.points[term][WHITE], black = t.points[term][BLACK];
        lines.push_back(row(TERM_NAMES[term], number(white).c_str(), number(black).c_str(),
                            number(white - black).c_str()));
    }
    lines.push_back(row("Sum (White)", "", "", number(t.white_view).c_str()));
    // The evaluation is the side to move's: Black to move turns the sum over.
    lines.push_back(row(t.side_to_move == WHITE ? "White to move" : "Black to move", "", "",
                        number(t.side_to_move_view).c_str()));
    if (t.lazy_adjustment != 0) lines.push_back(row("Lazy exit", "", "", number(t.lazy_adjustment).c_str()));
    lines.push_back("Evaluation: " + number(t.window_score));
    return lines;
}

EvalTrace trace_evaluation(int alpha, int beta) {
    EvalTrace t{};
    // Both evaluations start from the caller's margin, which the trace leaves
    // as it found it.
    const int saved_margin = ev.lazy_margin;
    t.window_score = evaluate(alpha, beta);
    ev.lazy_margin = saved_margin;
    t.full_score = evaluate(-LAZY_FREE_WINDOW, LAZY_FREE_WINDOW);
    ev.lazy_margin = saved_margin;
    t.lazy_adjustment = t.window_score - t.full_score;
    t.middlegame = ev.middlegame_phase != 0;
    t.side_to_move = pos.side_to_move;

    // Each colour's points from its own side: a White-positive change d is
    // d for White's column and -d for Black's.
    auto book = [&t](int term, int colour, int white_positive) {
        t.points[term][colour] += colour == WHITE ? white_positive : -white_positive;
    };

    for (const int kind : {PAWN, KNIGHT, ROOK, QUEEN, BISHOP})
        for (const int colour : {WHITE, BLACK}) {
            const int code = piece_code(kind, colour);
            book(TERM_MATERIAL, colour, pos.piece_census[code] * piece_value[code]);
        }
    // The imbalance correction goes to the side it favours.
    const int imbalance = material_imbalance();
    book(TERM_IMBALANCE, imbalance >= 0 ? WHITE : BLACK, imbalance);

    // Pawns one by one, from freshly gathered working data (the cache's copy
    // is the same data; the remembered structure is dropped all the same).
    gather_pawns();
    ev.pawn_data_phase = 0;
    EvalWork w{0, {0, 0}, 0};
    const int count = pos.piece_count;
    for (int slot = 1; slot <= count; ++slot) {
        const int s = pos.piece_squares[slot];
        const int before = w.score;
        if (pos.board[s] == W_PAWN)
            pawn_terms<WHITE>(s, w);
        else if (pos.board[s] == B_PAWN)
            pawn_terms<BLACK>(s, w);
        else
            continue;
        book(TERM_PAWNS, pos.board[s] & 3, w.score - before);
    }

    if (pos.castle_state[WHITE][0].kingside_right || pos.castle_state[WHITE][0].queenside_right)
        book(TERM_CASTLING, WHITE, white_castling_terms());
    if (pos.castle_state[BLACK][0].kingside_right || pos.castle_state[BLACK][0].queenside_right)
        book(TERM_CASTLING, BLACK, black_castling_terms());

    for (int slot = 1; slot <= count; ++slot) {
        const int s = pos.piece_squares[slot];
        const int code = pos.board[s];
        if (code > LAST_PIECE_CODE || code == W_PAWN || code == B_PAWN) continue;
        const int before = w.score;
        piece_terms(code, s, w);
        int term = TERM_KINGS;
        switch (code >> 2) {
            case KNIGHT: term = TERM_KNIGHTS; break;
            case BISHOP: term = TERM_BISHOPS; break;
            case ROOK: term = TERM_ROOKS; break;
            case QUEEN: term = TERM_QUEENS; break;
            default: break;
        }
        book(term, code & 3, w.score - before);
    }

    closing_terms(w, book);

    for (int term = 0; term < EVAL_TERM_COUNT; ++term)
        t.white_view += t.points[term][WHITE] - t.points[term][BLACK];
    t.side_to_move_view = pos.side_to_move == WHITE ? t.white_view : -t.white_view;
    return t;
}
