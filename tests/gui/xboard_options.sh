#!/usr/bin/env bash
# The engine's options in the real xboard GUI under a virtual X server: xboard
# (default protocol) lists them from the engine's features, sets MultiPV to 3
# at start-up and analyses a set-up position. Checks xboard's debug log (the
# option was sent, each iteration posted three lines with distinct first
# moves, the engine never moved or objected) and keeps a screenshot; with
# xdotool at hand the screenshot also shows the engine's settings dialog,
# opened from the Engine menu.
# Usage: xboard_options.sh ENGINE OUT_DIR [LINES]
# The settings dialog is opened once the engine has posted LINES thinking
# lines (default 24: eight reports of three).
set -euo pipefail
engine=$(realpath "$1"); out=$2; want=${3:-24}
mkdir -p "$out"
. "$(dirname "$0")/virtual_display.sh"

fen="r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/2N2N2/PPPP1PPP/R1BQK2R w KQkq - 6 5"
echo "$fen" >"$scratch/position.fen"
workdir="$scratch/engine"; mkdir -p "$workdir"
debug="$out/xboard-options-debug.log"; shot="$out/options.png"; rm -f "$debug" "$shot"

HOME="$scratch" "$xboard" -fcp "$engine -xboard" -fd "$workdir" -lpf "$scratch/position.fen" \
  -mode Analysis -firstOptions "MultiPV=3" -saveSettingsOnExit false -soundProgram /bin/true \
  -debug -nameOfDebugFile "$debug" >"$out/xboard-options.out" 2>&1 &
xb_pid=$!

thinking='^[0-9]+ <first : [0-9]+ -?[0-9]+ [0-9]+ [0-9]+ ([a-h][1-8][a-h][1-8][qrbn]? )+$'
status=0
wait_for_lines "$debug" "$thinking" "$want" 120 || { echo "FAIL: fewer than $want thinking lines in 120 s"; status=1; }
kill -0 "$xb_pid" 2>/dev/null || { echo "FAIL: xboard ended early"; cat "$out/xboard-options.out"; status=1; }
if command -v xdotool >/dev/null; then
  # The engine output window opens over the board's menu bar: move it aside,
  # then Engine > Engine #1 Settings... at their places in xboard's default
  # layout. The pauses give the windows time to draw: they shape the
  # screenshot only, which no check reads.
  for w in $(xdotool search --name "Engine output"); do xdotool windowmove "$w" 500 0; done
  sleep 0.5
  xdotool mousemove 272 14 click 1; sleep 0.7
  xdotool mousemove 340 117 click 1; sleep 1
fi
import -window root "png:$shot" 2>/dev/null || { echo "FAIL: no screenshot"; status=1; }
kill "$xb_pid" 2>/dev/null || true
wait "$xb_pid" 2>/dev/null || true
xb_pid=
echo "screenshot: $shot"

for feature in 'exclude=1' 'option="MultiPV -spin 1 1 256"' 'option="OwnBook -check 1"' 'option="Clear Hash -button"'; do
  grep -qF "<first : feature $feature" "$debug" || { echo "FAIL: no feature $feature"; status=1; }
done
grep -qE '^[0-9]+ >first : option MultiPV=3$' "$debug" || { echo "FAIL: MultiPV was not set"; status=1; }
# Thinking lines by iteration and node count (one report): three first moves each.
reports=$(grep -E "$thinking" "$debug" |
  awk '{ key = $4 " " $7; first[key] = first[key] " " $8; n[key]++ }
       END { for (k in n) { split(first[k], m, " "); d = 0; delete seen
             for (i in m) if (!(m[i] in seen)) { seen[m[i]] = 1; d++ }
             if (n[k] == 3 && d == 3) good++; else bad++ }
             printf "%d %d\n", good, bad }')
echo "reports with three distinct lines, others: $reports"
[ "${reports%% *}" -gt 0 ] && [ "${reports##* }" -eq 0 ] || { echo "FAIL: not three lines a report"; status=1; }
if grep -E '^[0-9]+ <first : (move |Error \(|Illegal|tellusererror)' "$debug" | head; then
  echo "FAIL: the engine moved or objected while analysing"; status=1
fi
exit $status
