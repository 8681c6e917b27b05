// The bench positions: the fixed list whose node count is the search's signature.
#include "bench.h"

// Positions of the bench: every phase of the game, checks, promotions, en
// passant and castling rights. Each is a POSITION argument string.
extern const char* const bench_positions[BENCH_POSITION_COUNT] = {
    // Openings, as moves from the initial position.
    "startpos",
    "startpos moves e2e4",
    "startpos moves e2e4 e7e5 g1f3 b8c6 f1b5 a7a6",
    "startpos moves d2d4 g8f6 c2c4 e7e6 b1c3 f8b4",
    "startpos moves e2e4 c7c5 g1f3 d7d6 d2d4 c5d4 f3d4 g8f6 b1c3 a7a6",
    "startpos moves d2d4 d7d5 c2c4 c7c6 g1f3 g8f6 b1c3 d5c4",
    // En passant available (e5xd6, then b4xa3).
    "startpos moves e2e4 g8f6 e4e5 d7d5",
    "fen rnbqkbnr/1ppppppp/8/8/pP6/8/P1PPPPPP/RNBQKBNR b KQkq b3 0 3",
    // Middlegames, castling rights on both sides.
    "fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "fen r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2NBPN2/PP3PPP/R1BQK2R w KQ - 0 8",
    "fen r1bq1rk1/pp1nbppp/2p1pn2/3p4/2PP1B2/2N1PN2/PPQ2PPP/R3KB1R w KQ - 2 9",
    "fen r1b2rk1/2q1bppp/p2p1n2/np2p3/3PP3/5N1P/PPBN1PP1/R1BQR1K1 b - - 0 13",
    "fen 2rq1rk1/pp1bppbp/3p1np1/4n3/3NP3/1BN1BP2/PPPQ2PP/2KR3R w - - 5 12",
    "fen r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "fen r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/3P1N2/PPP2PPP/RNBQK2R w KQkq - 1 5",
    "fen r1bqk2r/pp2bppp/2n1pn2/2pp4/3P4/2PBPN2/PP1N1PPP/R1BQK2R w KQkq - 0 7",
    "fen rnbqkb1r/pp3ppp/4pn2/2pp4/3P4/4PN2/PPPN1PPP/R1BQKB1R w KQkq - 0 5",
    "fen r2qkbnr/ppp2ppp/2np4/4p3/2B1P1b1/5N2/PPPP1PPP/RNBQ1RK1 w kq - 0 5",
    "fen rnbq1rk1/ppp1bppp/4pn2/3p4/2PP4/5NP1/PP2PPBP/RNBQ1RK1 b - - 4 6",
    "fen r1bq1rk1/ppp2ppp/2np1n2/2b1p3/2B1P3/2NP1N2/PPP2PPP/R1BQ1RK1 w - - 2 7",
    "fen 2r2rk1/pp1q1ppp/2n1pn2/3p4/3P4/P1NBPN2/1P3PPP/R2Q1RK1 w - - 1 14",
    "fen r4rk1/ppq2ppp/2p1bn2/4p3/4P3/2N1BQ2/PPP2PPP/R4RK1 w - - 4 13",
    "fen r1b2rk1/pp1nqppp/2p1pn2/3p4/2PP4/2NBPN2/PPQ2PPP/R3K2R w KQ - 4 10",
    "fen rnbqr1k1/ppp2ppp/3b1n2/3p4/3P4/2NBPN2/PP3PPP/R1BQK2R w KQ - 2 8",
    // Castled on opposite wings.
    "fen 2kr3r/pbpq1ppp/1p2pn2/3p4/3P4/2PBPN2/PP1Q1PPP/R3K2R w KQ - 2 11",
    // Sharp positions: checks available, pieces hanging.
    "fen r1bqkb1r/pppp1Qpp/2n2n2/4p3/2B1P3/8/PPPP1PPP/RNB1K1NR b KQkq - 0 4",
    "fen rnbqk1nr/pppp1ppp/8/4p3/1b1PP3/8/PPP2PPP/RNBQKBNR w KQkq - 1 3",
    "fen 2r3k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1",
    "fen r1b1kb1r/pp3ppp/2n1pn2/q1pp4/2PP4/2N1PN2/PP1B1PPP/R2QKB1R w KQkq - 2 7",
    "fen 2kr3r/ppp2ppp/2n5/2b1q3/4P3/2N5/PPP1QPPP/R1B2RK1 w - - 0 13",
    // Promotions.
    "fen 8/P7/8/8/8/8/6k1/K7 w - - 0 1",
    "fen 3r4/2P3k1/8/8/8/8/5K2/8 w - - 0 1",
    "fen n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
    // Endgames.
    "fen 8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "fen 8/8/4k3/8/2pP4/8/4K3/8 b - d3 0 1",
    "fen 8/5pk1/6p1/8/8/6P1/5PK1/8 w - - 0 1",
    "fen 8/8/8/3k4/8/3K4/3P4/8 w - - 0 1",
    "fen 6k1/5p2/6p1/8/7P/6P1/r4PK1/1R6 b - - 0 40",
    "fen 8/4kp2/4p3/3pP3/3P4/4K3/8/8 w - - 0 50",
    "fen 8/8/1p4k1/p1p5/P1P5/1P4K1/8/8 w - - 0 45",
    "fen 4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1",
    "fen 5rk1/5ppp/8/8/8/8/1B3PPP/6K1 w - - 0 30",
    "fen 8/3k4/8/2n5/8/2B5/3K4/8 w - - 0 60",
    "fen 8/5pk1/6p1/8/8/3Q2P1/1q3PK1/8 w - - 0 50",
    "fen 8/8/3k4/3p4/8/4K3/7R/r7 w - - 0 60",
    "fen 8/8/4k3/8/1n6/8/P5K1/8 w - - 0 1",
    "fen 8/4b3/4k3/1p1p4/1P1P4/4K3/4B3/8 w - - 0 1",
    "fen 8/p7/8/8/8/8/7P/k6K w - - 0 1",
    // Mate to find.
    "fen 6k1/5ppp/8/8/8/8/8/4R1K1 w - - 0 1",
};

