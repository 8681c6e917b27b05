#!/usr/bin/env bash
# Plays a match of an engine against another (fairymax by default) in xboard,
# the GUI being the referee: it keeps both clocks and flags a side whose clock
# runs out, checks every move and every claim against the rules, ends games at
# mate, stalemate, repetition, fifty moves and too little material. No window
# shows: xboard runs without its board on a private virtual X display.
#
# Usage: scripts/match.sh [OPTION...] ENGINE [ARG...]
#   ENGINE ARG...       the engine's command, e.g. build/release/brantock -xboard
#   --games N           games to play, colours alternating (default 2)
#   --tc CONTROL        BASE+INC, whole seconds and seconds per move (10+0.1),
#                       or MOVES/SECONDS, a clock of whole seconds refilled
#                       every MOVES moves (40/20); default 10+0.1
#   --opponent CMD      the other engine's command (default /usr/games/fairymax);
#                       e.g. "build/release/brantock -xboard" for self-play
#   --openings          start the games from the named lines of
#                       tests/data/openings.tsv, each line played twice with
#                       the colours swapped, spread over the whole file
#   --first-opening K   with --openings, begin with the K-th line (1-based)
#   --engine-black      the engine has Black in the first game
#   --protocol 1|2      the engine's xboard protocol version (default 2,
#                       xboard's own)
#   --book-dir DIR      each engine runs in a folder of its own holding a copy
#                       of DIR/book.opn (default: this repository)
#   --max-moves N       a game still going after N moves is a draw (default
#                       200; 0: never)
#   --out DIR           where match.pgn, xboard-debug.log and summary.txt go
#                       (default build/match)
# The summary gives the engine's score (wins, draws, losses, percentage and the
# Elo difference with its 95% margin), then for each side the games lost on
# time, by an illegal move, a false claim or a crash, and the mean and longest
# think time per searched move and the least time left on its clock.
# Exit status: 1 when a game has no result or the engine lost one on time, by
# an illegal move, a false claim or a crash; 2 on a usage error; 0 otherwise.
# The opponent's forfeits are counted in the summary but do not fail the match.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

usage() { sed -n '/^# Usage:/,/^set -euo/p' "${BASH_SOURCE[0]}" | grep '^#' | sed 's/^# \{0,1\}//'; exit "$1"; }
games=2; tc=10+0.1; opponent=/usr/games/fairymax; openings=0; first_opening=0
engine_black=0; protocol=2; book_dir=$root; max_moves=200; out=build/match
while [ $# -gt 0 ]; do
  case $1 in --games|--tc|--opponent|--first-opening|--protocol|--book-dir|--max-moves|--out)
    [ $# -ge 2 ] || { echo "$1 takes a value" >&2; exit 2; } ;; esac
  case $1 in
    --games) games=$2; shift 2 ;;
    --tc) tc=$2; shift 2 ;;
    --opponent) opponent=$2; shift 2 ;;
    --openings) openings=1; shift ;;
    --first-opening) first_opening=$2; shift 2 ;;
    --engine-black) engine_black=1; shift ;;
    --protocol) protocol=$2; shift 2 ;;
    --book-dir) book_dir=$2; shift 2 ;;
    --max-moves) max_moves=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    -h|--help) usage 0 ;;
    --) shift; break ;;
    -*) echo "unknown option: $1" >&2; usage 2 >&2 ;;
    *) break ;;
  esac
done
[ $# -ge 1 ] || { echo "no engine command" >&2; usage 2 >&2; }
is_count() { [[ $1 =~ ^[0-9]+$ ]]; }
is_count "$games" && [ "$games" -ge 1 ] || { echo "--games takes a count of 1 or more" >&2; exit 2; }
is_count "$max_moves" || { echo "--max-moves takes a count" >&2; exit 2; }
is_count "$first_opening" || { echo "--first-opening takes a line number" >&2; exit 2; }
[ "$protocol" = 1 ] || [ "$protocol" = 2 ] || { echo "--protocol is 1 or 2" >&2; exit 2; }

# The control as xboard's options, and a bound on a game's length in seconds
# (both clocks spent over 250 moves each, plus a minute) for the watchdog.
# xboard keeps clocks of whole seconds; the increment may be a fraction.
minutes_seconds() { printf '%d:%02d' $(($1 / 60)) $(($1 % 60)); }
if [[ $tc =~ ^([0-9]+)\+([0-9]+(\.[0-9]+)?)$ ]] && [ "${BASH_REMATCH[1]}" -ge 1 ]; then
  base=$((10#${BASH_REMATCH[1]})); inc=${BASH_REMATCH[2]}
  clock=(-tc "$(minutes_seconds "$base")" -inc "$inc" -mps 0)
  game_bound=$(awk -v b="$base" -v i="$inc" 'BEGIN { printf "%d", 2 * (b + 250 * i) + 60 }')
elif [[ $tc =~ ^([0-9]+)/([0-9]+)$ ]] && [ "${BASH_REMATCH[1]}" -ge 1 ] && [ "${BASH_REMATCH[2]}" -ge 1 ]; then
  mps=$((10#${BASH_REMATCH[1]})); secs=$((10#${BASH_REMATCH[2]}))
  clock=(-tc "$(minutes_seconds "$secs")" -mps "$mps" -inc -1)
  game_bound=$(( 2 * secs * (250 / mps + 1) + 60 ))
else
  echo "--tc is BASE+INC (e.g. 10+0.1) or MOVES/SECONDS (e.g. 40/20): whole seconds of 1 or more, 1 move or more" >&2
  exit 2
fi

# The engines run in folders of their own: a program named by a relative path
# is found from here.
absolute() { local first=${1%% *}; local rest=${1#"$first"}
  if [[ $first == */* ]] && [ -e "$first" ]; then first=$(realpath "$first"); fi; echo "$first$rest"; }
# The engines' names in the PGN: their commands, the program without its folder.
name_of() { local first=${1%% *}; local rest=${1#"$first"}; echo "$(basename "$first")$rest"; }
engine_cmd=$(absolute "$*")
opponent_given=$opponent
opponent=$(absolute "$opponent")
engine_name=$(name_of "$*")
opponent_name=$(name_of "$opponent_given")
[ "$opponent_name" != "$engine_name" ] || opponent_name="$opponent_name (opponent)"

mkdir -p "$out"
out=$(cd "$out" && pwd)
. "$root/scripts/virtual_display.sh"
pgn=$out/match.pgn; debug=$out/xboard-debug.log; summary=$out/summary.txt
rm -f "$pgn" "$debug" "$summary"
# Each engine runs through a small script that notes a failing end (a crash, a
# sanitizer's report) for the summary: xboard itself only sees the silence.
# It outlives the interrupt xboard may send a protocol-1 engine, so that the
# engine's end is still noted.
exits=$out/exits.txt; : >"$exits"
for side in engine opponent; do
  mkdir -p "$scratch/$side"
  if [ -f "$book_dir/book.opn" ]; then cp "$book_dir/book.opn" "$scratch/$side/"; fi
  if [ $side = engine ]; then command=$engine_cmd; else command=$opponent; fi
  printf '#!/bin/sh\ntrap : INT\n%s\nstatus=$?\n[ $status -eq 0 ] || echo "%s $status" >>"%s"\nexit $status\n' \
    "$command" "$side" "$exits" >"$scratch/$side.sh"
  chmod +x "$scratch/$side.sh"
done

# The engine is xboard's first engine, or its second when it starts as Black.
engine_side=(-fcp "$scratch/engine.sh" -fd "$scratch/engine" -fn "$engine_name")
opponent_side=(-fcp "$scratch/opponent.sh" -fd "$scratch/opponent" -fn "$opponent_name")
if [ "$engine_black" = 1 ]; then
  players=("${opponent_side[@]}" "${engine_side[@]}"); engine_prefix=second
  players[6]=-scp; players[8]=-sd; players[10]=-sn
  players+=(-secondProtocolVersion "$protocol")
else
  players=("${engine_side[@]}" "${opponent_side[@]}"); engine_prefix=first
  players[6]=-scp; players[8]=-sd; players[10]=-sn
  players+=(-firstProtocolVersion "$protocol")
fi

# Openings: a PGN of the chosen lines, each loaded for two games in a row.
start=()
if [ "$openings" = 1 ]; then
  lines=$(( (games + 1) / 2 ))
  awk -F'\t' -v want="$lines" -v from="$first_opening" '
    NR > 1 { name[++n] = $2; moves[n] = $3 }
    END {
      for (g = 0; g < want; g++) {
        i = from > 0 ? (from - 1 + g) % n + 1 : int(g * n / want) % n + 1
        printf "[Event \"%s\"]\n[Site \"?\"]\n[Date \"?\"]\n[Round \"%d\"]\n", name[i], g + 1
        printf "[White \"?\"]\n[Black \"?\"]\n[Result \"*\"]\n\n"
        k = split(moves[i], m, " ")
        for (j = 1; j <= k; j++) printf "%s%s ", (j % 2 ? int((j + 1) / 2) ". " : ""), m[j]
        printf "*\n\n"
      }
    }' "$root/tests/data/openings.tsv" >"$out/openings.pgn"
  start=(-lgf "$out/openings.pgn" -lgi -2)
fi

draw_rule=()
[ "$max_moves" -gt 0 ] && draw_rule=(-adjudicateDrawMoves "$max_moves")
echo "match: $engine_name vs $opponent_name, $games games at $tc${start:+, from openings}"
HOME="$scratch" "$xboard" -noGUI "${players[@]}" -mg "$games" "${clock[@]}" "${start[@]}" "${draw_rule[@]}" \
  -testLegality true -testClaims true -checkMates true -materialDraws true -autoCallFlag true \
  -xponder -matchPause 1000 -sgf "$pgn" -pgnExtendedInfo true -pgnTimeLeft true \
  -xexit -popupExitMessage false -saveSettingsOnExit false -soundProgram /bin/true \
  -debug -nameOfDebugFile "$debug" >"$out/xboard.out" 2>&1 &
xb_pid=$!

deadline=$(( $(date +%s) + game_bound * games ))
while kill -0 "$xb_pid" 2>/dev/null; do
  if [ "$(date +%s)" -gt "$deadline" ]; then echo "FAIL: the match did not end in time"; exit 1; fi
  if grep -q "Failed to start" "$out/xboard.out"; then echo "FAIL:"; cat "$out/xboard.out"; exit 1; fi
  sleep 1
done
xb_status=0; wait "$xb_pid" || xb_status=$?
xb_pid=
[ "$xb_status" -eq 0 ] || { echo "xboard ended with status $xb_status:"; tail -n 5 "$out/xboard.out"; }
[ -f "$pgn" ] || { echo "FAIL: no games saved"; tail -n 20 "$out/xboard.out"; exit 1; }

status=0
awk -v engine="$engine_name" -v opponent="$opponent_name" -v engine_prefix="$engine_prefix" \
    -v games="$games" -f "$root/scripts/match_summary.awk" "$pgn" "$debug" "$exits" >"$summary" || status=$?
cat "$summary"
echo "games: $pgn"
exit $status
