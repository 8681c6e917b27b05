#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (the library with coverage
# instrumentation, AddressSanitizer and UndefinedBehaviorSanitizer), replays
# every past finding, then runs each target for a bounded time from its seeds
# with its dictionary. Usage: run-fuzz.sh BUILD_DIR SECONDS_PER_TARGET [NAME...]
# A finding stops the script; its input is left in BUILD_DIR/findings/NAME.
set -euo pipefail
dir=$1; seconds=$2; shift 2
# BUILD_DIR is taken from where the script is called, absolute or relative;
# the rest runs from the repository.
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
cd "$(dirname "${BASH_SOURCE[0]}")/.."
[ -d tests/fuzz ] || exit 0
CXX=clang++ cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DBRANTOCK_TESTS=OFF -DBRANTOCK_FUZZ=ON >/dev/null
cmake --build "$dir" --target fuzz_targets -j "$(nproc)"
root=$(pwd)
if [ $# -gt 0 ]; then names=("$@"); else
  names=(); for target in tests/fuzz/*_fuzz.cpp; do names+=("$(basename "$target" _fuzz.cpp)"); done
fi
for name in "${names[@]}"; do
  bin=$dir/${name}_fuzz
  findings=$dir/findings/$name
  mkdir -p "$findings"
  regression=$root/tests/fuzz/regression/$name
  if [ -d "$regression" ] && [ -n "$(ls -A "$regression")" ]; then
    echo "== ${name}_fuzz: replaying $(ls "$regression" | wc -l) past findings"
    if ! "$bin" "$regression"/* >"$findings/replay.txt" 2>&1; then
      tail -n 40 "$findings/replay.txt"
      echo "${name}_fuzz fails on a past finding again"
      exit 1
    fi
  fi
  work=$(mktemp -d)
  for seeds in "$root/tests/fuzz/corpus/$name" "$regression"; do
    [ -d "$seeds" ] && cp -r "$seeds"/. "$work"/
  done
  dict=()
  [ -f "$root/tests/fuzz/dict/$name.dict" ] && dict=(-dict="$root/tests/fuzz/dict/$name.dict")
  echo "== ${name}_fuzz for ${seconds}s"
  status=0
  (cd "$findings" && "$bin" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
     -print_final_stats=1 -artifact_prefix="$findings/" "${dict[@]}" "$work") >"$findings/log.txt" 2>&1 || status=$?
  grep -E "INITED|DONE" "$findings/log.txt" | sed 's/^/   /'
  grep -E "stat::number_of_executed_units" "$findings/log.txt" | sed 's/^/   /'
  rm -rf "$work"
  if [ "$status" -ne 0 ]; then
    tail -n 40 "$findings/log.txt"
    echo "${name}_fuzz found a fault; its input is in $findings (fix it, then add the input to $regression)"
    exit 1
  fi
done
