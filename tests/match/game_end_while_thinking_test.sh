#!/usr/bin/env bash
# Games in xboard that end on the opponent's move while the engine is
# thinking: xboard sends the move, the engine starts its search, then the
# opponent claims the draw and xboard sends "result", "force", "new" and the
# next game. The interrupted search must print no move for the old game: a
# stray move would be taken back by xboard with an "undo" that lands in the
# new game, and a later move would be refused.
# The draw is the fifty-move rule: the engine itself answers a threefold
# repetition at once with its own claim, so a repetition ends no search; the
# fifty-move rule it leaves to be claimed, and searches on.
# Two games from the same position with the same colours: both must end
# drawn with the engine searching, with no move refused and no take-back.
# Usage: game_end_while_thinking_test.sh ENGINE SOURCE_DIR OUT_DIR PROTOCOL
set -euo pipefail
engine=$(realpath "$1"); src=$(realpath "$2"); out=$3; protocol=$4
mkdir -p "$out"
. "$src/scripts/virtual_display.sh"
pgn=$out/match.pgn; debug=$out/xboard-debug.log; rm -f "$pgn" "$debug"
echo '4Q1k1/6p1/8/8/8/8/8/K7 b - - 96 60' >"$scratch/checks.fen"
mkdir -p "$scratch/engine"; cp "$src/book.opn" "$scratch/engine/"
# The engine (Black) thinks about three seconds a move (one at a minute for
# the game); the draw is the checker's claim 0.3 s after its second move, so
# a loaded machine may delay the claim by two seconds and it still comes
# while the engine thinks.
HOME="$scratch" "$xboard" -noGUI \
  -fcp "$src/tests/match/perpetual_checker.sh" -fd "$scratch" -fn checker \
  -scp "$engine -xboard" -sd "$scratch/engine" -sn brantock -secondProtocolVersion "$protocol" \
  -mg 2 -sameColorGames 2 -lpf "$scratch/checks.fen" -tc 1:30 -inc 0 -mps 0 \
  -testLegality true -testClaims true -xponder -matchPause 500 -sgf "$pgn" \
  -xexit -popupExitMessage false -saveSettingsOnExit false -soundProgram /bin/true \
  -debug -nameOfDebugFile "$debug" >"$out/xboard.out" 2>&1 &
xb_pid=$!
deadline=$(( $(date +%s) + 120 ))
while kill -0 "$xb_pid" 2>/dev/null; do
  if [ "$(date +%s)" -gt "$deadline" ]; then echo "FAIL: the games did not end in time"; exit 1; fi
  if grep -q "Failed to start" "$out/xboard.out"; then echo "FAIL:"; cat "$out/xboard.out"; exit 1; fi
  sleep 1
done
wait "$xb_pid" || true
xb_pid=

status=0
grep -E '^\[Result' "$pgn" || true
draws=$(grep -c '^\[Result "1/2-1/2"\]' "$pgn" || true)
[ "$draws" -eq 2 ] || { echo "FAIL: $draws of 2 games drawn"; status=1; }
# Each game ended with the engine searching: the checker's last move reached
# it without a "force" before it, then the result.
searching=$(awk '/>second: (e8h5|h5e8)$/ { last = $0; forced = 0 } />second: force$/ { forced = 1 }
  />second: result/ { if (last != "" && !forced) n++; last = "" } END { print n + 0 }' "$debug")
[ "$searching" -eq 2 ] || { echo "FAIL: $searching of 2 games ended while the engine searched"; status=1; }
if grep -E 'Undoing extra move|Ignoring extra move|Illegal move|>second: (undo|remove)' "$debug" | head; then
  echo "FAIL: a move for the old game reached the new one"; status=1
fi
exit $status
