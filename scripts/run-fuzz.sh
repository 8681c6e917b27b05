#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (the library with coverage
# instrumentation, AddressSanitizer and UndefinedBehaviorSanitizer), replays
# every past finding, then runs each target for a bounded time from its seeds
# with its dictionary.
# Usage: run-fuzz.sh [--parallel N] BUILD_DIR SECONDS_PER_TARGET [NAME...]
#        run-fuzz.sh --build-only BUILD_DIR
# --parallel N runs N targets at a time (default 1), each for its full time.
# A finding fails the script; its input is left in BUILD_DIR/findings/NAME.
set -euo pipefail
parallel=1; build_only=0
while [ $# -gt 0 ]; do
  case $1 in
    --parallel) parallel=$2; shift 2 ;;
    --build-only) build_only=1; shift ;;
    *) break ;;
  esac
done
dir=$1
if [ "$build_only" = 1 ]; then seconds=0; shift; else seconds=$2; shift 2; fi
# BUILD_DIR is taken from where the script is called, absolute or relative;
# the rest runs from the repository.
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
cd "$(dirname "${BASH_SOURCE[0]}")/.."
[ -d tests/fuzz ] || exit 0
CXX=clang++ cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DBRANTOCK_TESTS=OFF -DBRANTOCK_FUZZ=ON >/dev/null
cmake --build "$dir" --target fuzz_targets -j "$(nproc)"
[ "$build_only" = 0 ] || exit 0
root=$(pwd)
if [ $# -gt 0 ]; then names=("$@"); else
  names=(); for target in tests/fuzz/*_fuzz.cpp; do names+=("$(basename "$target" _fuzz.cpp)"); done
fi
# One target: its past findings replayed, then its run; the outcome is the
# exit status, the report in its findings folder.
fuzz_one() { local name=$1
  local bin=$dir/${name}_fuzz findings=$dir/findings/$name regression=$root/tests/fuzz/regression/$name
  mkdir -p "$findings"
  : >"$findings/report.txt"
  if [ -d "$regression" ] && [ -n "$(ls -A "$regression")" ]; then
    echo "== ${name}_fuzz: replaying $(ls "$regression" | wc -l) past findings" >>"$findings/report.txt"
    if ! "$bin" "$regression"/* >"$findings/replay.txt" 2>&1; then
      tail -n 40 "$findings/replay.txt" >>"$findings/report.txt"
      echo "${name}_fuzz fails on a past finding again" >>"$findings/report.txt"
      return 1
    fi
  fi
  local work; work=$(mktemp -d)
  for seeds in "$root/tests/fuzz/corpus/$name" "$regression"; do
    [ -d "$seeds" ] && cp -r "$seeds"/. "$work"/
  done
  local dict=()
  [ -f "$root/tests/fuzz/dict/$name.dict" ] && dict=(-dict="$root/tests/fuzz/dict/$name.dict")
  echo "== ${name}_fuzz for ${seconds}s" >>"$findings/report.txt"
  local status=0
  (cd "$findings" && "$bin" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
     -print_final_stats=1 -artifact_prefix="$findings/" ${dict[@]+"${dict[@]}"} "$work") >"$findings/log.txt" 2>&1 || status=$?
  grep -E "INITED|DONE" "$findings/log.txt" | sed 's/^/   /' >>"$findings/report.txt"
  grep -E "stat::number_of_executed_units" "$findings/log.txt" | sed 's/^/   /' >>"$findings/report.txt"
  rm -rf "$work"
  if [ "$status" -ne 0 ]; then
    tail -n 40 "$findings/log.txt" >>"$findings/report.txt"
    echo "${name}_fuzz found a fault; its input is in $findings (fix it, then add the input to $regression)" \
      >>"$findings/report.txt"
    return 1
  fi
}
# The targets, at most `parallel` at a time; the reports in the targets' order.
pids=(); status=0
for i in "${!names[@]}"; do
  if [ "${#pids[@]}" -ge "$parallel" ]; then
    wait "${pids[$((i - parallel))]}" || status=1
  fi
  fuzz_one "${names[i]}" &
  pids+=($!)
done
for ((i = ${#pids[@]} > parallel ? ${#pids[@]} - parallel : 0; i < ${#pids[@]}; i++)); do
  wait "${pids[i]}" || status=1
done
for name in "${names[@]}"; do cat "$dir/findings/$name/report.txt"; done
exit $status
