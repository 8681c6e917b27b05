#!/bin/sh
# The library's structure, checked from its sources and its object files:
# no #include reaches up a layer, and no source file calls a function of
# another that calls back into it, directly or round a longer circle (read
# from the symbol tables with nm: a function defined in one object file and
# used in another is a call between them).
# Usage: source_structure.sh SOURCE_DIR OBJECT_FILE...
set -eu
source_dir=$1
shift
status=0

# The layers, lowest first. A file includes headers of its own folder and of
# lower layers only; hash and eval stand side by side and include neither
# the other.
rank() {
  case $1 in
    platform) echo 0 ;;
    position) echo 1 ;;
    hash | eval) echo 2 ;;
    search) echo 3 ;;
    game) echo 4 ;;
    front) echo 5 ;;
    *) echo 9 ;;
  esac
}
for file in "$source_dir"/src/*/*.h "$source_dir"/src/*/*.cpp; do
  layer=$(basename "$(dirname "$file")")
  own=$(rank "$layer")
  for included in $(sed -n 's|^#include "\([a-z_]*\)/.*"|\1|p' "$file" | sort -u); do
    [ "$included" = "$layer" ] && continue
    if [ "$(rank "$included")" -ge "$own" ]; then
      echo "include upward: ${file#"$source_dir"/} includes a header of $included/"
      status=1
    fi
  done
done

# Calls between files: every global function an object file defines (T),
# and every symbol it leaves to others (U). Inline functions and templates
# are weak definitions in each file that uses them and make no call between
# files.
for object in "$@"; do
  name=${object##*/src/}
  name=${name%.o}
  nm -P --defined-only -g "$object" | awk -v f="$name" '$2 == "T" { print "D", f, $1 }'
  nm -P -u "$object" | awk -v f="$name" '{ print "U", f, $1 }'
done | awk '
  $1 == "D" { home[$3] = $2; next }
  { used[++n] = $2 " " $3 }
  END {
    for (i = 1; i <= n; ++i) {
      split(used[i], u, " ")
      if (!(u[2] in home) || home[u[2]] == u[1]) continue
      edge = u[1] SUBSEP home[u[2]]
      if (!(edge in calls)) { calls[edge] = u[2]; out[u[1]] = out[u[1]] " " home[u[2]] }
    }
    # A depth-first walk from every file; an edge back to a file still on
    # the walk closes a circle.
    for (f in out) if (!(f in state)) walk(f, 0)
    exit found
  }
  function walk(f, depth,    k, m, next_file, targets, i, text) {
    state[f] = 1
    path[depth] = f
    m = split(out[f], targets, " ")
    for (k = 1; k <= m; ++k) {
      next_file = targets[k]
      if ((next_file in state) && state[next_file] == 1) {
        text = ""
        for (i = depth; i >= 0 && path[i] != next_file; --i) ;
        for (; i <= depth; ++i) text = text path[i] " -> "
        print "call circle: " text next_file " (" path[depth] " uses " calls[path[depth] SUBSEP next_file] ")"
        found = 1
      } else if (!(next_file in state)) {
        walk(next_file, depth + 1)
      }
    }
    state[f] = 2
  }
' || status=1
exit $status
