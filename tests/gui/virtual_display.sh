# Sourced by the GUI tests: the private virtual X display of the match
# command, plus the screenshot tool the tests keep pictures with.
# After sourcing: $scratch, $DISPLAY, $xboard; set xb_pid to have a running
# xboard killed on exit.
if ! command -v import >/dev/null 2>&1; then echo "missing tool: import"; exit 1; fi
. "$(dirname "${BASH_SOURCE[0]}")/../../scripts/virtual_display.sh"
