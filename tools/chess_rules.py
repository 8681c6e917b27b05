#!/usr/bin/env python3
"""The rules of chess for the referee: legal moves in coordinate notation
(e2e4, e1g1 for castling, e7e8q for a promotion) and the end of a game
(mate, stalemate, fifty moves, threefold repetition, too little material).

Written independently of the engine so that the referee can judge it.
Run as a script it checks its move counts against well-known perft figures.
"""
import sys

START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"

KNIGHT_STEPS = [(1, 2), (2, 1), (2, -1), (1, -2), (-1, -2), (-2, -1), (-2, 1), (-1, 2)]
KING_STEPS = [(1, 0), (1, 1), (0, 1), (-1, 1), (-1, 0), (-1, -1), (0, -1), (1, -1)]
ROOK_RAYS = [(1, 0), (-1, 0), (0, 1), (0, -1)]
BISHOP_RAYS = [(1, 1), (1, -1), (-1, 1), (-1, -1)]


def square(name):
    return (ord(name[1]) - ord("1")) * 8 + ord(name[0]) - ord("a")


def square_name(sq):
    return "abcdefgh"[sq % 8] + "12345678"[sq // 8]


def step(sq, df, dr):
    """The square df files and dr ranks away, or None off the board."""
    f, r = sq % 8 + df, sq // 8 + dr
    return r * 8 + f if 0 <= f < 8 and 0 <= r < 8 else None


def white(piece):
    return piece.isupper()


class Position:
    """A position: board[0] is a1, board[63] h8; '.' is an empty square."""

    def __init__(self, fen=START_FEN):
        fields = fen.split()
        self.board = []
        for row in reversed(fields[0].split("/")):
            for ch in row:
                self.board.extend("." * int(ch) if ch.isdigit() else ch)
        self.white_to_move = fields[1] == "w"
        self.castling = set(fields[2]) - {"-"}
        self.ep = None if fields[3] == "-" else square(fields[3])
        self.halfmoves = int(fields[4]) if len(fields) > 4 else 0
        self.history = [self.key()]

    def copy(self):
        other = Position.__new__(Position)
        other.board = self.board[:]
        other.white_to_move = self.white_to_move
        other.castling = set(self.castling)
        other.ep = self.ep
        other.halfmoves = self.halfmoves
        other.history = self.history[:]
        return other

    def king(self, is_white):
        return self.board.index("K" if is_white else "k")

    def attacked(self, sq, by_white):
        b = self.board
        pawn, knight, king = ("P", "N", "K") if by_white else ("p", "n", "k")
        for df in (-1, 1):
            s = step(sq, df, -1 if by_white else 1)
            if s is not None and b[s] == pawn:
                return True
        for df, dr in KNIGHT_STEPS:
            s = step(sq, df, dr)
            if s is not None and b[s] == knight:
                return True
        for df, dr in KING_STEPS:
            s = step(sq, df, dr)
            if s is not None and b[s] == king:
                return True
        for rays, sliders in ((ROOK_RAYS, "RQ"), (BISHOP_RAYS, "BQ")):
            if not by_white:
                sliders = sliders.lower()
            for df, dr in rays:
                s = step(sq, df, dr)
                while s is not None:
                    if b[s] != ".":
                        if b[s] in sliders:
                            return True
                        break
                    s = step(s, df, dr)
        return False

    def in_check(self):
        return self.attacked(self.king(self.white_to_move), not self.white_to_move)

    def _pseudo_moves(self):
        b, us = self.board, self.white_to_move
        for sq, piece in enumerate(b):
            if piece == "." or white(piece) != us:
                continue
            kind = piece.upper()
            if kind == "P":
                yield from self._pawn_moves(sq)
                continue
            if kind in "NK":
                for df, dr in KNIGHT_STEPS if kind == "N" else KING_STEPS:
                    t = step(sq, df, dr)
                    if t is not None and (b[t] == "." or white(b[t]) != us):
                        yield sq, t, ""
                continue
            rays = {"R": ROOK_RAYS, "B": BISHOP_RAYS, "Q": ROOK_RAYS + BISHOP_RAYS}[kind]
            for df, dr in rays:
                t = step(sq, df, dr)
                while t is not None:
                    if b[t] != ".":
                        if white(b[t]) != us:
                            yield sq, t, ""
                        break
                    yield sq, t, ""
                    t = step(t, df, dr)
        yield from self._castling_moves()

    def _pawn_moves(self, sq):
        b, us = self.board, self.white_to_move
        dr = 1 if us else -1
        last_rank = 7 if us else 0
        targets = []
        t = step(sq, 0, dr)
        if t is not None and b[t] == ".":
            targets.append(t)
            t2 = step(t, 0, dr)
            if sq // 8 == (1 if us else 6) and b[t2] == ".":
                targets.append(t2)
        for df in (-1, 1):
            t = step(sq, df, dr)
            if t is not None and ((b[t] != "." and white(b[t]) != us) or t == self.ep):
                targets.append(t)
        for t in targets:
            if t // 8 == last_rank:
                for promo in "qrbn":
                    yield sq, t, promo
            else:
                yield sq, t, ""

    def _castling_moves(self):
        us = self.white_to_move
        rank = 0 if us else 56
        rights = ("K", "Q") if us else ("k", "q")
        rook = "R" if us else "r"
        b = self.board
        if b[rank + 4] != ("K" if us else "k") or self.attacked(rank + 4, not us):
            return
        # Kingside: f and g empty and not attacked; queenside: b, c, d empty,
        # c and d not attacked.
        if rights[0] in self.castling and b[rank + 7] == rook and \
                all(b[rank + f] == "." and not self.attacked(rank + f, not us) for f in (5, 6)):
            yield rank + 4, rank + 6, ""
        if rights[1] in self.castling and b[rank] == rook and b[rank + 1] == "." and \
                all(b[rank + f] == "." and not self.attacked(rank + f, not us) for f in (2, 3)):
            yield rank + 4, rank + 2, ""

    def legal_moves(self):
        """The legal moves as coordinate texts."""
        moves = []
        for f, t, promo in self._pseudo_moves():
            after = self.copy()
            after._make(f, t, promo)
            if not after.attacked(after.king(self.white_to_move), after.white_to_move):
                moves.append(square_name(f) + square_name(t) + promo)
        return moves

    def _make(self, f, t, promo):
        b = self.board
        piece = b[f]
        kind = piece.upper()
        capture = b[t] != "."
        if kind == "P" and t == self.ep:
            b[t + (-8 if self.white_to_move else 8)] = "."
            capture = True
        if kind == "K" and abs(t - f) == 2:
            rook_from, rook_to = (f + 3, f + 1) if t > f else (f - 4, f - 1)
            b[rook_to], b[rook_from] = b[rook_from], "."
        b[t], b[f] = piece, "."
        if promo:
            b[t] = promo.upper() if self.white_to_move else promo.lower()
        # A right is lost when the king or that rook leaves, or the rook is taken.
        for corner, right in ((0, "Q"), (7, "K"), (56, "q"), (63, "k")):
            if f == corner or t == corner:
                self.castling.discard(right)
        if kind == "K":
            self.castling -= {"K", "Q"} if self.white_to_move else {"k", "q"}
        self.ep = (f + t) // 2 if kind == "P" and abs(t - f) == 16 else None
        self.halfmoves = 0 if kind == "P" or capture else self.halfmoves + 1
        self.white_to_move = not self.white_to_move

    def play(self, text):
        """Plays a coordinate move; returns False (and changes nothing) when it
        is not legal here."""
        text = text.strip().lower()
        if text not in self.legal_moves():
            return False
        self._make(square(text[0:2]), square(text[2:4]), text[4:])
        self.history.append(self.key())
        return True

    def key(self):
        """What makes two positions the same for repetition: the board, the
        side to move, the castling rights and an en-passant capture that can
        really be made."""
        ep = None
        if self.ep is not None:
            pawn = "P" if self.white_to_move else "p"
            behind = -8 if self.white_to_move else 8
            if any(s is not None and self.board[s] == pawn
                   for s in (step(self.ep + behind, -1, 0), step(self.ep + behind, 1, 0))):
                ep = self.ep
        return "".join(self.board), self.white_to_move, frozenset(self.castling), ep

    def insufficient_material(self):
        others = [(p, sq) for sq, p in enumerate(self.board) if p not in ".Kk"]
        if not others:
            return True
        if len(others) == 1 and others[0][0] in "NBnb":
            return True
        # Bishops only, all on squares of one colour.
        if all(p in "Bb" for p, _ in others):
            return len({(sq % 8 + sq // 8) % 2 for _, sq in others}) == 1
        return False

    def outcome(self):
        """None while the game goes on, else (result, reason) with result
        "1-0", "0-1" or "1/2-1/2"."""
        if not self.legal_moves():
            if self.in_check():
                return ("0-1" if self.white_to_move else "1-0"), "checkmate"
            return "1/2-1/2", "stalemate"
        if self.insufficient_material():
            return "1/2-1/2", "insufficient material"
        if self.halfmoves >= 100:
            return "1/2-1/2", "fifty-move rule"
        if self.history.count(self.history[-1]) >= 3:
            return "1/2-1/2", "threefold repetition"
        return None


def perft(pos, depth):
    if depth == 0:
        return 1
    moves = pos.legal_moves()
    if depth == 1:
        return len(moves)
    total = 0
    for m in moves:
        child = pos.copy()
        child._make(square(m[0:2]), square(m[2:4]), m[4:])
        total += perft(child, depth - 1)
    return total


# Published move-path counts for positions that exercise castling, en passant,
# promotions and pins.
PERFT_CASES = [
    (START_FEN, 3, 8902),
    ("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 2, 2039),
    ("8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 3, 2812),
    ("r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 2, 264),
    ("rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 2, 1486),
]


def self_check():
    ok = True
    for fen, depth, expected in PERFT_CASES:
        got = perft(Position(fen), depth)
        if got != expected:
            print(f"perft {depth} of {fen}: {got}, expected {expected}")
            ok = False
    # Game ends: mate, stalemate, repetition, material.
    fools_mate = Position()
    for m in ("f2f3", "e7e5", "g2g4", "d8h4"):
        ok = fools_mate.play(m) and ok
    ends = [
        (fools_mate, ("0-1", "checkmate")),
        (Position("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1"), ("1/2-1/2", "stalemate")),
        (Position("8/8/4k3/8/8/3KB3/8/8 w - - 0 1"), ("1/2-1/2", "insufficient material")),
        (Position("8/8/4k3/8/8/3KR3/8/8 w - - 99 1"), None),
        (Position("8/8/4k3/8/8/3KR3/8/8 w - - 100 1"), ("1/2-1/2", "fifty-move rule")),
    ]
    knights = Position()
    for m in ("g1f3", "g8f6", "f3g1", "f6g8") * 2:
        knights.play(m)
    ends.append((knights, ("1/2-1/2", "threefold repetition")))
    for pos, expected in ends:
        if pos.outcome() != expected:
            print(f"outcome {pos.outcome()}, expected {expected}")
            ok = False
    if Position().play("e2e5") or Position().play("e1g1"):
        print("an illegal move was accepted")
        ok = False
    print("rules self-check:", "passed" if ok else "FAILED")
    return ok


if __name__ == "__main__":
    sys.exit(0 if self_check() else 1)
