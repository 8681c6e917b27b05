# Sourced by the scripts that run xboard: a private virtual X display (no
# window ever shows) and a scratch folder, both removed when the sourcing
# shell exits, plus xboard's path.
# After sourcing: $scratch, $DISPLAY, $xboard; set xb_pid (one or more ids) to have running
# xboards stopped on exit.
xboard=$(command -v xboard || echo /usr/games/xboard)
for tool in "$xboard" "$(command -v Xvfb || echo Xvfb)"; do
  if [ ! -x "$tool" ]; then echo "missing tool: $tool (scripts/install-deps.sh test installs it)"; exit 1; fi
done

scratch=$(mktemp -d)
cleanup() {
  # shellcheck disable=SC2086 # one or more process ids
  [ -n "${xb_pid:-}" ] && kill $xb_pid 2>/dev/null || true
  [ -n "${x_pid:-}" ] && kill "$x_pid" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT
# An interrupted run still ends its X server and xboard.
trap "exit 130" INT TERM

# Xvfb picks a free display number and writes it to fd 3.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$scratch/display" 2>"$scratch/xvfb.log" &
x_pid=$!
for _ in $(seq 100); do [ -s "$scratch/display" ] && break; sleep 0.1; done
[ -s "$scratch/display" ] || { echo "Xvfb did not start"; cat "$scratch/xvfb.log"; exit 1; }
export DISPLAY=":$(head -n1 "$scratch/display")"
