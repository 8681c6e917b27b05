#!/usr/bin/env bash
# Starts xboard from an installed registration, as a new user's xboard does:
# its auto-install finds brantock.eng in the plugin folder and lists the
# engine; the entry it listed then plays a game against fairymax until the
# engine has made a few moves.
# Usage: xboard_registration.sh PLUGINS_DIR PROGRAM OUT_DIR
#   PLUGINS_DIR: the installation's share/games/plugins folder;
#   PROGRAM: the program its brantock.eng names (installed there).
# Exit status 0 passed, 1 failed, 77 skipped (no xboard, Xvfb, xdotool or
# fairymax, or no private mount to show xboard the plugin folder).
set -euo pipefail
plugins=$(cd "$1" && pwd); program=$2; out=$3
mkdir -p "$out"
skip() { echo "skipped the xboard registration check: $*"; exit 77; }
xboard_program=$(command -v xboard || echo /usr/games/xboard)
[ -x "$xboard_program" ] || skip "no xboard"
command -v Xvfb >/dev/null || skip "no Xvfb"
command -v xdotool >/dev/null || skip "no xdotool"
[ -x /usr/games/fairymax ] || skip "no fairymax"
# xboard looks for plugins only in the system's folders: it sees this
# installation's in a private mount namespace, where the installation's
# folder stands in for the system's.
[ -d /usr/share/games/plugins ] || skip "no /usr/share/games/plugins folder to stand in for"
unshare --mount --map-root-user true 2>/dev/null || skip "no private mount namespace (unshare)"
. "$(dirname "$0")/../../scripts/virtual_display.sh"
settings="$scratch/xboardrc"; debug="$out/xboard-registration-debug.log"; rm -f "$debug"
moves_wanted=3

# First start: xboard finds the new engine and lists it; quitting (Ctrl+Q)
# saves the list. The opponent starts meanwhile only to have a first engine.
export xboard_program settings plugins
unshare --mount --map-root-user bash -c '
  mount --bind "$plugins" /usr/share/games/plugins || exit 1
  "$xboard_program" -settingsFile "$settings" -saveSettingsFile "$settings" -saveSettingsOnExit true \
    -autoInstall chess -fcp /usr/games/fairymax -soundProgram /bin/true >/dev/null 2>&1 &
  pid=$!
  # Ctrl+Q, again each second while xboard runs (a loaded machine may show
  # the window before xboard takes keys); its end is awaited, for 120 s.
  ( while :; do
      for w in $(xdotool search --pid $pid 2>/dev/null); do xdotool key --window "$w" ctrl+q 2>/dev/null || true; done
      sleep 1
    done ) >/dev/null 2>&1 &
  keys=$!
  ( sleep 120; kill $pid ) >/dev/null 2>&1 &
  watchdog=$!
  wait $pid; status=$?
  kill $keys $watchdog 2>/dev/null
  exit $status
' || { echo "FAIL: xboard did not start and quit with the plugin folder"; exit 1; }

# The entry xboard listed for the engine, as it keeps it in its settings.
entry=$(sed -n '/^-firstChessProgramNames {/,/^}/p' "$settings" | grep -F "$program" || true)
[ -n "$entry" ] || { echo "FAIL: xboard did not list the engine:"; sed -n '/^-firstChessProgramNames {/,/^}/p' "$settings"; exit 1; }
echo "xboard listed: $entry"

# Second start: xboard loads a listed engine by putting -fcp before its
# entry; the engine plays White against fairymax.
eval "set -- $entry"
"$xboard_program" -settingsFile "$settings" -saveSettingsOnExit false -fcp "$@" \
  -scp /usr/games/fairymax -sd "$scratch" -mg 1 -tc 0:30 -mps 40 -inc 0 -soundProgram /bin/true \
  -debug -nameOfDebugFile "$debug" >"$out/xboard-registration.out" 2>&1 &
xb_pid=$!
moves=0
deadline=$(( $(date +%s) + 120 ))
while [ "$(date +%s)" -lt "$deadline" ]; do
  moves=$(grep -c '<first : move ' "$debug" 2>/dev/null || true)
  [ "${moves:-0}" -ge "$moves_wanted" ] && break
  kill -0 "$xb_pid" 2>/dev/null || break
  sleep 0.1
done
# xboard ends its engines before it exits, which a loaded machine may make
# slow: its end is awaited for ten seconds, then it is killed.
kill "$xb_pid" 2>/dev/null || true
( sleep 10; kill -9 "$xb_pid" ) >/dev/null 2>&1 &
watchdog=$!
wait "$xb_pid" 2>/dev/null || true
kill "$watchdog" 2>/dev/null || true
xb_pid=
grep -E '(StartChildProcess|first : (move|Error|Illegal|tellusererror))' "$debug" | head -n 8 || true
status=0
[ "${moves:-0}" -ge "$moves_wanted" ] || { echo "FAIL: $moves engine moves seen in xboard, $moves_wanted wanted"; cat "$out/xboard-registration.out"; status=1; }
if grep -E '<first : (Error|Illegal|tellusererror)' "$debug" | head; then echo "FAIL: the engine objected"; status=1; fi
exit $status
