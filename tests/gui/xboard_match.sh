#!/usr/bin/env bash
# Plays a short match of brantock against fairymax in the real xboard GUI,
# under a virtual X server, and checks the saved games and xboard's debug log.
# Usage: xboard_match.sh ENGINE BOOK_DIR OUT_DIR [GAMES] [TIME_CONTROL] [INCREMENT] [PROTOCOL]
# TIME_CONTROL is xboard's -tc (default 0:20) with 40 moves per session, or,
# when INCREMENT (seconds per move; empty for none) is given, the base of an
# incremental clock.
# PROTOCOL 1 (the default) registers the engine as a version-1 engine;
# "default" leaves xboard's own default (version 2, with its feature
# handshake); "uci" runs the engine with -uci behind polyglot, the UCI adapter
# for xboard.
set -euo pipefail
engine=$(realpath "$1"); book_dir=$2; out=$3; games=${4:-2}; tc=${5:-0:20}; inc=${6:-}; protocol=${7:-1}
fairymax=/usr/games/fairymax
polyglot=/usr/games/polyglot
[ -x "$fairymax" ] || { echo "missing tool: $fairymax"; exit 1; }
if [ "$protocol" = uci ] && [ ! -x "$polyglot" ]; then echo "missing tool: $polyglot"; exit 1; fi
mkdir -p "$out"
. "$(dirname "$0")/virtual_display.sh"

# The engine runs with the book directory as its working directory.
workdir="$scratch/engine"; mkdir -p "$workdir"
cp "$book_dir/book.opn" "$workdir/"
pgn="$out/match.pgn"; debug="$out/xboard-debug.log"; rm -f "$pgn" "$debug"

if [ "$protocol" = uci ]; then
  first=(-fcp "$polyglot -noini -log true -lf $out/polyglot.log -ec '$engine -uci' -ed $workdir" -fd "$workdir")
elif [ "$protocol" = default ]; then
  first=(-fcp "$engine -xboard" -fd "$workdir")
else
  first=(-fcp "$engine -xboard" -fd "$workdir" -firstProtocolVersion "$protocol")
fi
if [ -n "$inc" ]; then clock=(-tc "$tc" -inc "$inc"); else clock=(-tc "$tc" -mps 40 -inc 0); fi
HOME="$scratch" "$xboard" "${first[@]}" \
  -scp "$fairymax" -sd "$scratch" -mg "$games" "${clock[@]}" -sgf "$pgn" -xexit -xponder \
  -saveSettingsOnExit false -soundProgram /bin/true -debug -nameOfDebugFile "$debug" \
  >"$out/xboard.out" 2>&1 &
xb_pid=$!

# Keep a screenshot of the board while the match runs; bounded in time.
minutes=${tc%%:*}; [ "$minutes" -ge 1 ] 2>/dev/null || minutes=1
deadline=$(( $(date +%s) + (130 * minutes + 30) * games + 60 ))
while kill -0 "$xb_pid" 2>/dev/null; do
  if [ "$(date +%s)" -gt "$deadline" ]; then echo "match did not finish in time"; exit 1; fi
  import -window root "png:$out/board.png.tmp" 2>/dev/null && mv "$out/board.png.tmp" "$out/board.png"
  sleep 3
done
wait "$xb_pid" || true
xb_pid=

echo "screenshot: $out/board.png"
[ -f "$pgn" ] || { echo "no PGN written"; exit 1; }
results=$(grep -c '^\[Result "\(1-0\|0-1\|1/2-1/2\)"\]' "$pgn" || true)
echo "games with a result: $results of $games"
grep -E '^\[(White|Black|Result|Termination)|\{' "$pgn" | grep -vE '^\{[^}]*\}$' | head -n 40 || true
status=0
[ "$results" -eq "$games" ] || { echo "FAIL: not every game finished with a result"; status=1; }
# A game lost by a forfeit (illegal move, time, crash) fails the test when
# the engine lost it. fairymax may lose one on time on a loaded machine (it
# counts its thinking time on the processor, not on the clock): that is
# shown, and the game still has to have its result.
forfeits=$(awk '
  /^\[White "/ { white = $0 } /^\[Black "/ { black = $0 }
  /^\[Result "/ { result = $0 }
  !/^\[/ && tolower($0) ~ /illegal|forfeit|on time|crash|disconnect|exited unexpectedly/ {
    loser = result ~ /"1-0"/ ? black : result ~ /"0-1"/ ? white : white " " black
    print (loser ~ /Fairy-Max/ ? "opponent: " : "engine: ") $0
  }' "$pgn")
[ -z "$forfeits" ] || echo "$forfeits"
if grep -q '^engine: ' <<<"$forfeits"; then
  echo "FAIL: the engine lost a game by an illegal move, on time or by a crash"; status=1
fi
if grep -iE 'illegal move|engine.*(crash|exited)|time forfeit|falls? on time' "$debug" | grep -v '^>' | head; then
  echo "FAIL: problem reported in xboard's debug log"; status=1
fi
if grep -E '^[0-9]+ <first : Error' "$debug" | head; then
  echo "FAIL: the engine did not understand a command"; status=1
fi
if [ "$protocol" = default ]; then
  # The engine answered "protover" with its features at once, so xboard went
  # on well before its two-second wait for engines that send none.
  grep -qE '^[0-9]+ <first : feature .*done=1' "$debug" || { echo "FAIL: no done=1 feature"; status=1; }
  started=$(sed -n 's/^\([0-9]*\) >first : xboard$/\1/p' "$debug" | head -n1)
  first_new=$(sed -n 's/^\([0-9]*\) >first : new$/\1/p' "$debug" | head -n1)
  echo "first 'new' ${started:+$((first_new - started))} ms after 'xboard'"
  if [ -z "$started" ] || [ -z "$first_new" ] || [ $((first_new - started)) -ge 1500 ]; then
    echo "FAIL: xboard waited for the engine's features"; status=1
  fi
fi
exit $status
