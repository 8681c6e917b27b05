# Sourced by the GUI tests: the private virtual X display of the match
# command, plus the screenshot tool the tests keep pictures with.
# After sourcing: $scratch, $DISPLAY, $xboard; set xb_pid to have a running
# xboard killed on exit; wait_for_lines to wait for xboard's log.
if ! command -v import >/dev/null 2>&1; then echo "missing tool: import"; exit 1; fi
. "$(dirname "${BASH_SOURCE[0]}")/../../scripts/virtual_display.sh"

# wait_for_lines FILE REGEX COUNT SECONDS: waits until FILE holds COUNT lines
# matching REGEX (grep -E), or fails after SECONDS. A GUI's start and an
# engine's first lines take longer on a loaded machine: the tests wait for
# what they check rather than for a fixed time.
wait_for_lines() { local file=$1 regex=$2 count=$3 deadline=$(( $(date +%s) + $4 ))
  until [ "$(grep -cE "$regex" "$file" 2>/dev/null)" -ge "$count" ]; do
    [ "$(date +%s)" -lt "$deadline" ] || return 1
    sleep 0.2
  done; }
