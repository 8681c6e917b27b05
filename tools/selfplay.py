#!/usr/bin/env python3
"""Plays brantock against itself (or another xboard engine) over the xboard
protocol, version 1, keeping both clocks the way a GUI does, and reports the
time used per move and whether a clock ran out.

Usage:
  tools/selfplay.py ENGINE [--level "40 5 0"] [--games 1] [--book DIR]
                    [--opponent CMD] [--ponder] [--max-moves 150] [--log FILE]

ENGINE is the brantock executable; both sides run it with -xboard unless
--opponent names another engine command (for example /usr/games/fairymax).
The engines run in a scratch directory; --book copies DIR/book.opn there.
Exit status: 0 when no clock ran out and no engine misbehaved, 1 otherwise.
"""
import argparse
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
        self.proc.stdin.write(text + "\n")
        self.proc.stdin.flush()

    def wait_reply(self, deadline):
        """Returns ("move", text), ("result", line), ("eof", None) or ("timeout", None)."""
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                return "timeout", None
            try:
                line = self.lines.get(timeout=left)
            except queue.Empty:
                return "timeout", None
            if line is None:
                return "eof", None
            if line.startswith("move "):
                return "move", line[5:].strip()
            if line.startswith(("1-0", "0-1", "1/2-1/2")):
                return "result", line
            if line.startswith("Illegal move"):
                return "illegal", line

    def drain_result(self, seconds):
        """A result line that follows a move at once (mate or draw)."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            try:
                line = self.lines.get(timeout=max(0.0, deadline - time.monotonic()))
            except queue.Empty:
                return None
            if line is None:
                return None
            if line.startswith(("1-0", "0-1", "1/2-1/2")):
                return line
        return None

    def quit(self):
        try:
            self.send("quit")
            self.proc.wait(timeout=10)
        except Exception:
            self.proc.kill()


def play_game(args, workdir, game_number, log):
    moves_per_period, minutes, increment = args.level.split()
    moves_per_period = int(moves_per_period)
    base = float(minutes) * 60.0
    increment = float(increment)
    commands = [[args.engine, "-xboard"],
                shlex.split(args.opponent) if args.opponent else [args.engine, "-xboard"]]
    # Alternate colours between games when an opponent is given.
    if args.opponent and game_number % 2 == 1:
        commands.reverse()
    names = ["white", "black"]
    engines = [Engine(commands[i], workdir, names[i]) for i in range(2)]
    clock = [base, base]
    moves_made = [0, 0]
    used = [[], []]
    flagged = [False, False]
    result = None
    problems = []
    for e in engines:
        e.send("xboard")
        e.send("new")
        e.send(f"level {args.level}")
        e.send("post")
        e.send("hard" if args.ponder else "easy")
    last_move = None
    side = 0
    while result is None:
        me, other = engines[side], engines[1 - side]
        me.send(f"time {int(round(clock[side] * 100))}")
        me.send(f"otim {int(round(clock[1 - side] * 100))}")
        if last_move is None:
            me.send("go")
        else:
            me.send(last_move)
        start = time.monotonic()
        # A GUI would flag the engine at zero; waiting a little longer shows by how much.
        kind, value = me.wait_reply(start + max(clock[side], 0.0) + 60.0)
        spent = time.monotonic() - start
        if kind == "move":
            clock[side] -= spent
            if clock[side] < 0 and not flagged[side]:
                flagged[side] = True
                problems.append(f"{names[side]} ran out of time at its move {moves_made[side] + 1} "
                                f"({clock[side]:.2f} s)")
            clock[side] += increment
            moves_made[side] += 1
            if moves_per_period > 0 and moves_made[side] % moves_per_period == 0:
                clock[side] += base
            used[side].append(spent)
            log.write(f"game {game_number} {names[side]} move {moves_made[side]:3d} {value:6s} "
                      f"used {spent:6.2f} s clock {clock[side]:7.2f} s\n")
            log.flush()
            last_move = value
            follow = me.drain_result(0.2)
            if follow:
                result = follow
        elif kind == "result":
            result = value
        elif kind == "illegal":
            problems.append(f"{names[1 - side]}'s move was refused: {value}")
            result = "*"
        else:
            problems.append(f"{names[side]} gave no move ({kind})")
            result = "*"
        if moves_made[0] >= args.max_moves and moves_made[1] >= args.max_moves:
            result = "1/2-1/2 {move limit of the harness}"
        side = 1 - side
    for e in engines:
        e.quit()
    return result, used, clock, flagged, problems, moves_made


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("engine")
    parser.add_argument("--level", default="40 5 0")
    parser.add_argument("--games", type=int, default=1)
    parser.add_argument("--book", default=None)
    parser.add_argument("--opponent", default=None)
    parser.add_argument("--ponder", action="store_true")
    parser.add_argument("--max-moves", type=int, default=150)
    parser.add_argument("--log", default=None)
    args = parser.parse_args()
    args.engine = os.path.abspath(args.engine)
    workdir = tempfile.mkdtemp(prefix="brantock-selfplay-")
    if args.book:
        shutil.copy(os.path.join(args.book, "book.opn"), workdir)
    log = open(args.log, "a") if args.log else sys.stdout
    failed = False
    try:
        for g in range(args.games):
            result, used, clock, flagged, problems, moves = play_game(args, workdir, g, log)
            print(f"game {g}: level {args.level}: {result}; moves white {moves[0]}, black {moves[1]}")
            for i, name in enumerate(["white", "black"]):
                if used[i]:
                    print(f"  {name}: mean {statistics.mean(used[i]):.2f} s, "
                          f"median {statistics.median(used[i]):.2f} s, max {max(used[i]):.2f} s, "
                          f"total {sum(used[i]):.1f} s, clock at the end {clock[i]:.1f} s, "
                          f"ran out: {'yes' if flagged[i] else 'no'}")
            for p in problems:
                print(f"  problem: {p}")
            failed = failed or bool(problems)
            sys.stdout.flush()
    finally:
        shutil.rmtree(workdir, ignore_errors=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
