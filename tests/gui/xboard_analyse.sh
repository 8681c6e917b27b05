#!/usr/bin/env bash
# Analyses a set-up position with brantock in the real xboard GUI under a
# virtual X server: xboard starts with its default protocol, loads the
# position from a FEN file and enters analysis mode. Checks xboard's debug
# log (the position reached the engine with setboard, the engine posted
# thinking lines for it and never moved) and keeps a screenshot.
# Usage: xboard_analyse.sh ENGINE OUT_DIR [LINES]
# The screenshot is taken once the engine has posted LINES thinking lines
# (default 16).
set -euo pipefail
engine=$(realpath "$1"); out=$2; want=${3:-16}
mkdir -p "$out"
. "$(dirname "$0")/virtual_display.sh"

# An opening position of the Italian game, White to move.
fen="r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/2N2N2/PPPP1PPP/R1BQK2R w KQkq - 6 5"
echo "$fen" >"$scratch/position.fen"
workdir="$scratch/engine"; mkdir -p "$workdir"
debug="$out/xboard-analyse-debug.log"; shot="$out/analysis.png"; rm -f "$debug" "$shot"

HOME="$scratch" "$xboard" -fcp "$engine -xboard" -fd "$workdir" -lpf "$scratch/position.fen" \
  -mode Analysis -saveSettingsOnExit false -soundProgram /bin/true -debug -nameOfDebugFile "$debug" \
  >"$out/xboard-analyse.out" 2>&1 &
xb_pid=$!

# Thinking lines: iteration, score, centiseconds, nodes, then the line of moves.
thinking='^[0-9]+ <first : [0-9]+ -?[0-9]+ [0-9]+ [0-9]+ ([a-h][1-8][a-h][1-8][qrbn]? )+$'
status=0
wait_for_lines "$debug" "$thinking" "$want" 120 || { echo "FAIL: fewer than $want thinking lines in 120 s"; status=1; }
kill -0 "$xb_pid" 2>/dev/null || { echo "FAIL: xboard ended early"; cat "$out/xboard-analyse.out"; status=1; }
import -window root "png:$shot" 2>/dev/null || { echo "FAIL: no screenshot"; status=1; }
kill "$xb_pid" 2>/dev/null || true
wait "$xb_pid" 2>/dev/null || true
xb_pid=
echo "screenshot: $shot"

grep -qE "^[0-9]+ >first : setboard ${fen%% *} " "$debug" || { echo "FAIL: the position was not set up"; status=1; }
grep -qE '^[0-9]+ >first : analyze$' "$debug" || { echo "FAIL: analysis was not started"; status=1; }
lines=$(grep -cE "$thinking" "$debug" || true)
echo "thinking lines: $lines"
[ "$lines" -gt 0 ] || { echo "FAIL: no thinking lines from the engine"; status=1; }
grep -E '^[0-9]+ <first : [0-9]+ ' "$debug" | tail -n 3 || true
if grep -E '^[0-9]+ <first : (move |Error \(|Illegal|tellusererror)' "$debug" | head; then
  echo "FAIL: the engine moved or objected while analysing"; status=1
fi
exit $status
