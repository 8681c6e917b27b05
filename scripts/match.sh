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
#   --opponent-uci CMD  the other engine is a UCI engine, e.g. stockfish, run
#                       through polyglot
#   --opponent-option NAME=VALUE
#                       a UCI option for a UCI opponent (again for more), e.g.
#                       UCI_LimitStrength=true and UCI_Elo=1500
#   --engine-option NAME=VALUE
#                       a UCI option for the engine under --protocol uci
#   --concurrency N     N games at once, each in its own xboard with its own
#                       engine folders (default 1)
#   --openings          start the games from the named lines of
#                       tests/data/openings.tsv, each line played twice with
#                       the colours swapped, spread over the whole file
#   --first-opening K   with --openings, begin with the K-th line (1-based)
#   --engine-black      the engine has Black in the first game
#   --protocol 1|2|uci  the engine's xboard protocol version (default 2,
#                       xboard's own), or UCI through polyglot (give the
#                       engine's UCI command, e.g. brantock -uci)
#   --book-dir DIR      each engine runs in a folder of its own holding a copy
#                       of DIR/book.opn (default: this repository)
#   --max-moves N       a game still going after N moves is a draw (default
#                       200; 0: never)
#   --out DIR           where match.pgn, xboard-debug.log, periods.txt and
#                       summary.txt go (default build/match)
# The summary gives the engine's score (wins, draws, losses, percentage and the
# Elo difference with its 95% margin), then for each side the games lost on
# time, by an illegal move, a false claim or a crash, and the mean and longest
# think time per searched move and the least time left on its clock; with a
# move count (MOVES/SECONDS), for each side the periods played to their
# control, the largest move over its period's mean think time and the time
# left at the controls (each period in periods.txt).
# Exit status: 1 when a game has no result or the engine lost one on time, by
# an illegal move, a false claim or a crash; 2 on a usage error; 0 otherwise.
# The opponent's forfeits are counted in the summary but do not fail the match.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

usage() { sed -n '/^# Usage:/,/^set -euo/p' "${BASH_SOURCE[0]}" | grep '^#' | sed 's/^# \{0,1\}//'; exit "$1"; }
games=2; tc=10+0.1; opponent=/usr/games/fairymax; openings=0; first_opening=0
engine_black=0; protocol=2; book_dir=$root; max_moves=200; out=build/match
opponent_uci=0; opponent_options=(); engine_options=(); concurrency=1
while [ $# -gt 0 ]; do
  case $1 in --games|--tc|--opponent|--opponent-uci|--opponent-option|--engine-option|--concurrency|\
              --first-opening|--protocol|--book-dir|--max-moves|--out)
    [ $# -ge 2 ] || { echo "$1 takes a value" >&2; exit 2; } ;; esac
  case $1 in
    --games) games=$2; shift 2 ;;
    --tc) tc=$2; shift 2 ;;
    --opponent) opponent=$2; opponent_uci=0; shift 2 ;;
    --opponent-uci) opponent=$2; opponent_uci=1; shift 2 ;;
    --opponent-option) opponent_options+=("$2"); shift 2 ;;
    --engine-option) engine_options+=("$2"); shift 2 ;;
    --concurrency) concurrency=$2; shift 2 ;;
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
is_count "$concurrency" && [ "$concurrency" -ge 1 ] || { echo "--concurrency takes a count of 1 or more" >&2; exit 2; }
[ "$protocol" = 1 ] || [ "$protocol" = 2 ] || [ "$protocol" = uci ] || { echo "--protocol is 1, 2 or uci" >&2; exit 2; }
for option in ${opponent_options[@]+"${opponent_options[@]}"} ${engine_options[@]+"${engine_options[@]}"}; do
  [[ $option == ?*=* ]] || { echo "a UCI option is NAME=VALUE: $option" >&2; exit 2; }
done
[ ${#opponent_options[@]} -eq 0 ] || [ "$opponent_uci" = 1 ] ||
  { echo "--opponent-option needs --opponent-uci" >&2; exit 2; }
[ ${#engine_options[@]} -eq 0 ] || [ "$protocol" = uci ] ||
  { echo "--engine-option needs --protocol uci" >&2; exit 2; }
polyglot=$(command -v polyglot || echo /usr/games/polyglot)
if [ "$opponent_uci" = 1 ] || [ "$protocol" = uci ]; then
  [ -x "$polyglot" ] || { echo "missing tool: polyglot (apt-get install polyglot)"; exit 1; }
fi
[ "$games" -ge "$concurrency" ] || concurrency=$games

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

# A UCI engine runs through polyglot, which speaks protocol 2 to xboard, in
# the engine's folder, with its options.
through_polyglot() { local command=$1 dir=$2; shift 2
  local line; line="$(printf '%q ' "$polyglot" -noini -ec "$command" -ed "$dir")"
  for option in "$@"; do line+="$(printf '%q ' -uci "$option")"; done
  echo "$line"; }

mkdir -p "$out"
out=$(cd "$out" && pwd)
. "$root/scripts/virtual_display.sh"
pgn=$out/match.pgn; debug=$out/xboard-debug.log; summary=$out/summary.txt; exits=$out/exits.txt
rm -rf "$pgn" "$debug" "$summary" "$out/periods.txt" "$out"/game-set-*
: >"$exits"

# Openings: the chosen lines, each loaded for two games in a row, as PGN.
# Pair P of games (line P) goes to game set P mod N, so that every set plays
# whole pairs and the lines stay spread over the file.
openings_pgn() { local set=$1 sets=$2 lines=$3
  awk -F'\t' -v want="$lines" -v from="$first_opening" -v set="$set" -v sets="$sets" '
    NR > 1 { name[++n] = $2; moves[n] = $3 }
    END {
      for (g = 0; g < want; g++) {
        if (g % sets != set) continue
        i = from > 0 ? (from - 1 + g) % n + 1 : int(g * n / want) % n + 1
        printf "[Event \"%s\"]\n[Site \"?\"]\n[Date \"?\"]\n[Round \"%d\"]\n", name[i], g + 1
        printf "[White \"?\"]\n[Black \"?\"]\n[Result \"*\"]\n\n"
        k = split(moves[i], m, " ")
        for (j = 1; j <= k; j++) printf "%s%s ", (j % 2 ? int((j + 1) / 2) ". " : ""), m[j]
        printf "*\n\n"
      }
    }' "$root/tests/data/openings.tsv"; }

# The games of each set. From openings, whole pairs are dealt out in turn
# (the odd last game to the set whose turn it is), and each set starts with
# the engine's first colour; otherwise single games, and set K starts with the
# colour of the match's game K, so that the colours stay balanced.
pairs=$(( (games + 1) / 2 ))
set_games=(); set_black=()
for ((k = 0; k < concurrency; k++)); do set_games[k]=0; set_black[k]=$engine_black; done
if [ "$openings" = 1 ]; then
  for ((p = 0; p < pairs; p++)); do
    k=$((p % concurrency))
    if [ $((2 * p + 1)) -eq "$games" ]; then set_games[k]=$((set_games[k] + 1)); else set_games[k]=$((set_games[k] + 2)); fi
  done
else
  for ((g = 0; g < games; g++)); do set_games[g % concurrency]=$((set_games[g % concurrency] + 1)); done
  for ((k = 1; k < concurrency; k += 2)); do set_black[k]=$((1 - engine_black)); done
fi

draw_rule=()
[ "$max_moves" -gt 0 ] && draw_rule=(-adjudicateDrawMoves "$max_moves")
if [ "$protocol" = uci ]; then engine_protocol=2; else engine_protocol=$protocol; fi
echo "match: $engine_name vs $opponent_name, $games games at $tc$([ "$openings" = 1 ] && echo ", from openings")$( \
  [ "$concurrency" -gt 1 ] && echo ", $concurrency at a time")"

# One set of games: its own engine folders (each with a copy of the book), its
# own xboard, its files in game-set-K. Each engine runs through a small
# script that notes a failing end (a crash, a sanitizer's report) for the
# summary: xboard itself only sees the silence. It outlives the interrupt
# xboard may send a protocol-1 engine, so that the engine's end is still noted.
xb_pids=()
start_set() { local k=$1 set_out=$out/game-set-$1 folders=$scratch/set-$1
  mkdir -p "$set_out"
  for side in engine opponent; do
    mkdir -p "$folders/$side"
    if [ -f "$book_dir/book.opn" ]; then cp "$book_dir/book.opn" "$folders/$side/"; fi
    local command
    if [ $side = engine ]; then
      command=$engine_cmd
      [ "$protocol" = uci ] && command=$(through_polyglot "$engine_cmd" "$folders/$side" ${engine_options[@]+"${engine_options[@]}"})
    else
      command=$opponent
      [ "$opponent_uci" = 1 ] && command=$(through_polyglot "$opponent" "$folders/$side" ${opponent_options[@]+"${opponent_options[@]}"})
    fi
    printf '#!/bin/sh\ntrap : INT\n%s\nstatus=$?\n[ $status -eq 0 ] || echo "%s $status" >>"%s"\nexit $status\n' \
      "$command" "$side" "$exits" >"$folders/$side.sh"
    chmod +x "$folders/$side.sh"
  done

  # The engine is xboard's first engine, or its second when it starts as Black.
  local engine_side=(-fcp "$folders/engine.sh" -fd "$folders/engine" -fn "$engine_name")
  local opponent_side=(-fcp "$folders/opponent.sh" -fd "$folders/opponent" -fn "$opponent_name")
  local players
  if [ "${set_black[k]}" = 1 ]; then
    players=("${opponent_side[@]}" "${engine_side[@]}")
    players[6]=-scp; players[8]=-sd; players[10]=-sn
    players+=(-secondProtocolVersion "$engine_protocol")
  else
    players=("${engine_side[@]}" "${opponent_side[@]}")
    players[6]=-scp; players[8]=-sd; players[10]=-sn
    players+=(-firstProtocolVersion "$engine_protocol")
  fi
  if [ "$opponent_uci" = 1 ]; then
    if [ "${set_black[k]}" = 1 ]; then players+=(-firstProtocolVersion 2); else players+=(-secondProtocolVersion 2); fi
  fi

  local start=()
  if [ "$openings" = 1 ]; then
    openings_pgn "$k" "$concurrency" "$pairs" >"$set_out/openings.pgn"
    start=(-lgf "$set_out/openings.pgn" -lgi -2)
  fi
  HOME="$folders" "$xboard" -noGUI "${players[@]}" -mg "${set_games[k]}" "${clock[@]}" ${start[@]+"${start[@]}"} \
    ${draw_rule[@]+"${draw_rule[@]}"} \
    -testLegality true -testClaims true -checkMates true -materialDraws true -autoCallFlag true \
    -xponder -matchPause 1000 -sgf "$set_out/match.pgn" -pgnExtendedInfo true -pgnTimeLeft true \
    -xexit -popupExitMessage false -saveSettingsOnExit false -soundProgram /bin/true \
    -debug -nameOfDebugFile "$set_out/xboard-debug.log" >"$set_out/xboard.out" 2>&1 &
  xb_pids+=($!)
}
for ((k = 0; k < concurrency; k++)); do [ "${set_games[k]}" -gt 0 ] && start_set "$k"; done
# The display's clean-up stops the sets' xboards too.
xb_pid="${xb_pids[*]}"

deadline=$(( $(date +%s) + game_bound * ((games + concurrency - 1) / concurrency) ))
running=1
while [ $running = 1 ]; do
  running=0
  for pid in "${xb_pids[@]}"; do kill -0 "$pid" 2>/dev/null && running=1; done
  [ $running = 1 ] || break
  if [ "$(date +%s)" -gt "$deadline" ]; then echo "FAIL: the match did not end in time"; exit 1; fi
  for f in "$out"/game-set-*/xboard.out; do
    if grep -q "Failed to start" "$f"; then echo "FAIL:"; cat "$f"; exit 1; fi
  done
  sleep 1
done
k=0
for pid in "${xb_pids[@]}"; do
  xb_status=0; wait "$pid" || xb_status=$?
  [ "$xb_status" -eq 0 ] || { echo "xboard ended with status $xb_status:"; tail -n 5 "$out/game-set-$k/xboard.out"; }
  k=$((k + 1))
done
xb_pid=
: >"$pgn"; : >"$debug"
for ((k = 0; k < concurrency; k++)); do
  [ -f "$out/game-set-$k/match.pgn" ] && cat "$out/game-set-$k/match.pgn" >>"$pgn"
  # In the match's log the engine is always xboard's first engine.
  if [ -f "$out/game-set-$k/xboard-debug.log" ]; then
    if [ "${set_black[k]}" = 1 ]; then
      sed -e 's/^\([0-9]* [<>]\)first :/\1ENGINE:/' -e 's/^\([0-9]* [<>]\)second:/\1first :/' \
          -e 's/^\([0-9]* [<>]\)ENGINE:/\1second:/' "$out/game-set-$k/xboard-debug.log" >>"$debug"
    else
      cat "$out/game-set-$k/xboard-debug.log" >>"$debug"
    fi
  fi
done
[ -s "$pgn" ] || { echo "FAIL: no games saved"; tail -n 20 "$out"/game-set-*/xboard.out; exit 1; }

status=0
awk -v engine="$engine_name" -v opponent="$opponent_name" -v engine_prefix=first \
    -v games="$games" -v period_moves="${mps:-0}" -v period_seconds="${secs:-0}" \
    -v periods_file="$out/periods.txt" \
    -f "$root/scripts/match_summary.awk" "$pgn" "$debug" "$exits" >"$summary" || status=$?
cat "$summary"
echo "games: $pgn"
exit $status
