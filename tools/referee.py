#!/usr/bin/env python3
"""Referee: plays an engine against an opponent (fairymax by default, or the
engine itself) over the xboard protocol, version 1, the way a GUI does. It
keeps both clocks from wall time, sends "level", "time" and "otim", checks
every move against the rules, ends the game itself at mate, stalemate,
threefold repetition, fifty moves or too little material, and scores a late
move, an illegal move or a silent engine as a lost game.

Usage:
  tools/referee.py ENGINE [--level "40 0:20 0"] [--games 2] [--first-game 0] [--book DIR]
                   [--opponent CMD] [--ponder] [--jobs 1] [--max-moves 200]
                   [--log FILE]

The level is "MOVES BASE INCREMENT" as xboard sends it: BASE in minutes or
min:sec, INCREMENT in seconds. ENGINE runs with -xboard in a scratch directory
holding a copy of DIR/book.opn (when --book is given); colours alternate from
game to game. The report gives, per side, the score, the mean and longest
thinking time per searched move (the engine's book moves, announced by its
"(Book Move)" line, are left out) and the least time any move left on its
clock. Exit status: 1 when the engine lost on time, played an illegal move,
made a false claim or fell silent in any game (against itself: when either
side did), 0 otherwise.
"""
import argparse
import concurrent.futures
import os
import queue
import shlex
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from chess_rules import Position  # noqa: E402

RESULT_PREFIXES = ("1-0", "0-1", "1/2-1/2")
# A GUI flags an engine whose clock reached zero; waiting a little longer for
# the reply still shows by how much it was late.
LATE_GRACE = 10.0


def parse_level(level):
    """(moves per period, base seconds, increment seconds) of a level text."""
    moves, base, increment = level.split()
    if ":" in base:
        minutes, seconds = base.split(":")
        base_seconds = int(minutes) * 60 + int(seconds)
    else:
        base_seconds = float(base) * 60
    return int(moves), float(base_seconds), float(increment)


class Engine:
    """One engine process with a thread that queues its output lines."""

    def __init__(self, command, workdir, name):
        self.name = name
        self.proc = subprocess.Popen(command, cwd=workdir, stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                     text=True, bufsize=1)
        self.lines = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.proc.stdout:
            self.lines.put(line.rstrip("\n"))
        self.lines.put(None)

    def send(self, text):
        try:
            self.proc.stdin.write(text + "\n")
            self.proc.stdin.flush()
        except (BrokenPipeError, OSError):
            pass

    def wait_reply(self, deadline):
        """The engine's answer: ("move", text), ("result", line), ("resign", None),
        ("refused", line), ("eof", None) or ("timeout", None); book is True when a "(Book Move)"
        line came first, depth the last thinking line's depth (0 for none)."""
        book, depth = False, 0
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                return "timeout", None, book, depth
            try:
                line = self.lines.get(timeout=left)
            except queue.Empty:
                return "timeout", None, book, depth
            if line is None:
                return "eof", None, book, depth
            words = line.split()
            if line.startswith("move "):
                return "move", line[5:].strip(), book, depth
            if line.startswith(RESULT_PREFIXES):
                return "result", line, book, depth
            if line.startswith("resign"):
                return "resign", None, book, depth
            if line.startswith("Illegal move"):
                return "refused", line, book, depth
            if "(Book Move)" in line:
                book = True
            elif len(words) >= 4 and all(w.lstrip("-").isdigit() for w in words[:4]):
                depth = int(words[0])

    def following_result(self, seconds):
        """A result line sent right after a move (mate or draw claimed)."""
        deadline = time.monotonic() + seconds
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                return None
            try:
                line = self.lines.get(timeout=left)
            except queue.Empty:
                return None
            if line is None:
                return None
            if line.startswith(RESULT_PREFIXES):
                return line

    def quit(self):
        self.send("quit")
        try:
            self.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()


class Side:
    """What the referee records for one player in one game."""

    def __init__(self, name, base):
        self.name = name
        self.clock = base
        self.moves = 0
        self.searched = []   # seconds per searched move
        self.depths = []     # deepest thinking line per searched move
        self.book = 0
        self.least_left = float("inf")


def loser_result(white_lost):
    return "0-1" if white_lost else "1-0"


def play_game(args, game_number, log, log_lock):
    moves_per_period, base, increment = parse_level(args.level)
    workdir = tempfile.mkdtemp(prefix="brantock-referee-")
    if args.book:
        shutil.copy(os.path.join(args.book, "book.opn"), workdir)
    engine_first = game_number % 2 == 0
    players = [("engine", [args.engine, "-xboard"]),
               ("opponent", shlex.split(args.opponent) if args.opponent else [args.engine, "-xboard"])]
    if not engine_first:
        players.reverse()
    engines = [Engine(cmd, workdir, name) for name, cmd in players]
    sides = [Side(name, base) for name, _ in players]  # index 0 plays White
    pos = Position()
    problems = []  # (side name, text)

    def problem(side, text):
        problems.append((side.name, text))
    result = reason = None

    def note(text):
        with log_lock:
            log.write(f"game {game_number}: {text}\n")
            log.flush()

    try:
        for e in engines:
            e.send("xboard")
            e.send("new")
            e.send(f"level {args.level}")
            e.send("post")
            e.send("hard" if args.ponder else "easy")
        last_move = None
        turn = 0
        while result is None:
            me, side, other = engines[turn], sides[turn], sides[1 - turn]
            me.send(f"time {max(0, int(round(side.clock * 100)))}")
            me.send(f"otim {max(0, int(round(other.clock * 100)))}")
            me.send("go" if last_move is None else last_move)
            start = time.monotonic()
            kind, value, book, depth = me.wait_reply(start + max(side.clock, 0.0) + LATE_GRACE)
            spent = time.monotonic() - start
            white_to_move = turn == 0
            if kind == "move":
                side.clock -= spent
                side.least_left = min(side.least_left, side.clock)
                if side.clock < 0:
                    result, reason = loser_result(white_to_move), f"{side.name} lost on time"
                    problem(side, f"{side.name} was {-side.clock:.2f} s late at its move {side.moves + 1}")
                    break
                if not pos.play(value):
                    result, reason = loser_result(white_to_move), f"{side.name} played an illegal move"
                    problem(side, f"{side.name} played the illegal move {value!r}")
                    break
                side.clock += increment
                side.moves += 1
                if moves_per_period > 0 and side.moves % moves_per_period == 0:
                    side.clock += base
                if book:
                    side.book += 1
                else:
                    side.searched.append(spent)
                    side.depths.append(depth)
                note(f"{side.name:8s} move {side.moves:3d} {value:6s} {spent:6.2f} s "
                     f"{'book' if book else f'depth {depth:2d}'} clock {side.clock:7.2f} s")
                last_move = value
                ending = pos.outcome()
                claim = me.following_result(0.05)
                if ending:
                    result, reason = ending
                elif claim:
                    result, reason = "1/2-1/2", f"{side.name} claimed {claim!r}"
                    problem(side, f"{side.name} claimed {claim!r} in a game that goes on")
                elif side.moves >= args.max_moves and other.moves >= args.max_moves:
                    result, reason = "1/2-1/2", "move limit of the referee"
            elif kind == "resign":
                result, reason = loser_result(white_to_move), f"{side.name} resigned"
            elif kind == "result":
                ending = pos.outcome()
                # A player may resign with a result line against itself.
                if value.startswith(loser_result(white_to_move)):
                    result, reason = loser_result(white_to_move), f"{side.name} gave up: {value}"
                else:
                    result, reason = loser_result(white_to_move), f"{side.name} claimed {value!r}"
                    problem(side, f"{side.name} claimed {value!r} instead of moving "
                                    f"(the referee sees {ending})")
            elif kind == "refused":
                result, reason = "*", f"{side.name} refused a legal move"
                problem(side, f"{side.name} refused the legal move {last_move!r}: {value}")
            else:
                side.clock -= spent
                result, reason = loser_result(white_to_move), f"{side.name} gave no move ({kind})"
                problem(side, f"{side.name} gave no move ({kind}) with {side.clock + spent:.2f} s left")
            turn = 1 - turn
    finally:
        for e in engines:
            e.quit()
        shutil.rmtree(workdir, ignore_errors=True)
    note(f"{result} ({reason})")
    for s in sides:
        if s.searched:
            note(f"{s.name}: {len(s.searched)} searched moves, mean {statistics.mean(s.searched):.2f} s, "
                 f"longest {max(s.searched):.2f} s, least time left {s.least_left:.2f} s")
    engine_index = 0 if engine_first else 1
    points = {"1-0": (1.0, 0.0), "0-1": (0.0, 1.0)}.get(result, (0.5, 0.5))
    return {
        "game": game_number,
        "result": result,
        "reason": reason,
        "engine_white": engine_first,
        "engine_points": points[engine_index],
        "sides": {s.name: s for s in sides},
        "problems": problems,
    }


def describe(name, records):
    sides = [r["sides"][name] for r in records]
    searched = [t for s in sides for t in s.searched]
    depths = [d for s in sides for d in s.depths]
    least = min(s.least_left for s in sides)
    if not searched:
        return f"  {name}: no searched move"
    posted = [d for d in depths if d > 0]
    depth_text = f"mean depth {statistics.mean(posted):.1f}" if posted else "no depth"
    return (f"  {name}: {len(searched)} searched moves (+{sum(s.book for s in sides)} book), "
            f"mean {statistics.mean(searched):.2f} s, longest {max(searched):.2f} s, "
            f"least time left {least:.2f} s; {depth_text} over the moves with a thinking line, "
            f"{len(depths) - len(posted)} without one")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("engine")
    parser.add_argument("--level", default="40 0:20 0")
    parser.add_argument("--games", type=int, default=2)
    parser.add_argument("--first-game", type=int, default=0,
                        help="number of the first game; the engine has White in even games")
    parser.add_argument("--book", default=None)
    parser.add_argument("--opponent", default="/usr/games/fairymax",
                        help="opponent command; 'self' plays the engine against itself")
    parser.add_argument("--ponder", action="store_true")
    parser.add_argument("--jobs", type=int, default=1, help="games played at once")
    parser.add_argument("--max-moves", type=int, default=200, help="moves a side; then a draw")
    parser.add_argument("--log", default=None, help="file for the move-by-move log")
    args = parser.parse_args()
    args.engine = os.path.abspath(args.engine)
    if args.opponent == "self":
        args.opponent = None
    parse_level(args.level)
    log = open(args.log, "a") if args.log else sys.stdout
    log_lock = threading.Lock()
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        numbers = range(args.first_game, args.first_game + args.games)
        records = list(pool.map(lambda g: play_game(args, g, log, log_lock), numbers))

    points = sum(r["engine_points"] for r in records)
    wins = sum(r["engine_points"] == 1 for r in records)
    draws = sum(r["engine_points"] == 0.5 for r in records)
    losses = len(records) - wins - draws
    print(f"level {args.level}: {len(records)} games, engine +{wins} ={draws} -{losses}, "
          f"score {points:g} of {len(records)}")
    for r in records:
        colour = "white" if r["engine_white"] else "black"
        print(f"  game {r['game']} (engine {colour}): {r['result']} {r['reason']}")
    print(describe("engine", records))
    print(describe("opponent", records))
    # Against another program only the engine's own faults fail the run; the
    # opponent's are reported.
    failed = False
    for r in records:
        for who, text in r["problems"]:
            print(f"  problem: game {r['game']}: {text}")
            failed = failed or who == "engine" or args.opponent is None
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
