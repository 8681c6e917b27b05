#!/usr/bin/env bash
# The match command's referee at work: a stand-in engine that moves
# illegally, overruns its clock or crashes loses its game by forfeit, the
# summary names the forfeit and the command fails. Its opponent is a
# stand-in too, which answers at once: with fairymax, which counts its
# thinking time on the processor, a loaded machine could stretch its reply
# past the 2-second clock, and the game was then the opponent's loss before
# the rule-breaker's turn came.
# Usage: match_judges_test.sh SOURCE_DIR OUT_DIR
set -euo pipefail
src=$1; out=$2
mkdir -p "$out"
status=0
# mode, and the summary's line about the engine
cases=(
  "illegal|forfeits: 0 on time, 1 illegal move, 0 false claim, 0 crash"
  "late|forfeits: 1 on time, 0 illegal move, 0 false claim, 0 crash"
  "crash|forfeits: 0 on time, 0 illegal move, 0 false claim, 1 crash"
)
for case in "${cases[@]}"; do
  mode=${case%%|*}; expected=${case#*|}
  result=0
  "$src/scripts/match.sh" --games 1 --tc 2+0 --out "$out/$mode" \
    --opponent "$src/tests/match/scripted_engine.sh reply" \
    "$src/tests/match/scripted_engine.sh" "$mode" >"$out/$mode.txt" 2>&1 || result=$?
  echo "== $mode (exit status $result)"; cat "$out/$mode.txt"
  [ "$result" -eq 1 ] || { echo "FAIL: $mode: the match command did not fail"; status=1; }
  grep -q "^engine .*$expected" "$out/$mode.txt" || { echo "FAIL: $mode: no '$expected' in the summary"; status=1; }
  grep -q "^opponent .*forfeits: 0 on time, 0 illegal move, 0 false claim, 0 crash" "$out/$mode.txt" ||
    { echo "FAIL: $mode: the summary blames the opponent"; status=1; }
done
exit $status
