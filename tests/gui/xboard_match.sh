#!/usr/bin/env bash
# Plays a short match of brantock against fairymax in the real xboard GUI,
# under a virtual X server, and checks the saved games and xboard's debug log.
# Usage: xboard_match.sh ENGINE BOOK_DIR OUT_DIR [GAMES] [TIME_CONTROL] [INCREMENT] [PROTOCOL]
# TIME_CONTROL is xboard's -tc (default 0:20) with 40 moves per session, or,
# when INCREMENT (seconds per move) is given, the base of an incremental clock.
# PROTOCOL is xboard (default: the engine speaks the xboard protocol itself) or
# uci (the engine runs with -uci behind polyglot, the UCI adapter for xboard).
set -euo pipefail
engine=$1; book_dir=$2; out=$3; games=${4:-2}; tc=${5:-0:20}; inc=${6:-}; protocol=${7:-xboard}
xboard=$(command -v xboard || echo /usr/games/xboard)
fairymax=/usr/games/fairymax
polyglot=/usr/games/polyglot
tools=("$xboard" "$fairymax" "$(command -v Xvfb)" "$(command -v import)")
[ "$protocol" = uci ] && tools+=("$polyglot")
for tool in "${tools[@]}"; do
  if [ ! -x "$tool" ]; then echo "missing tool: $tool"; exit 1; fi
done

mkdir -p "$out"
scratch=$(mktemp -d)
cleanup() {
  [ -n "${xb_pid:-}" ] && kill "$xb_pid" 2>/dev/null || true
  [ -n "${x_pid:-}" ] && kill "$x_pid" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

# A private X display; Xvfb picks a free number and writes it to fd 3.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$scratch/display" 2>"$scratch/xvfb.log" &
x_pid=$!
for _ in $(seq 100); do [ -s "$scratch/display" ] && break; sleep 0.1; done
[ -s "$scratch/display" ] || { echo "Xvfb did not start"; cat "$scratch/xvfb.log"; exit 1; }
export DISPLAY=":$(head -n1 "$scratch/display")"

# The engine runs with the book directory as its working directory.
workdir="$scratch/engine"; mkdir -p "$workdir"
cp "$book_dir/book.opn" "$workdir/"
pgn="$out/match.pgn"; debug="$out/xboard-debug.log"; rm -f "$pgn" "$debug"

if [ "$protocol" = uci ]; then
  first=(-fcp "$polyglot -noini -log true -lf $out/polyglot.log -ec '$engine -uci' -ed $workdir" -fd "$workdir")
else
  first=(-fcp "$engine -xboard" -fd "$workdir" -firstProtocolVersion 1)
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
if grep -iE '(illegal|forfeit|on time|crash|disconnect|exited unexpectedly)' "$pgn"; then
  echo "FAIL: illegal move, time forfeit or crash in the PGN"; status=1
fi
if grep -iE 'illegal move|engine.*(crash|exited)|time forfeit|falls? on time' "$debug" | grep -v '^>' | head; then
  echo "FAIL: problem reported in xboard's debug log"; status=1
fi
exit $status
