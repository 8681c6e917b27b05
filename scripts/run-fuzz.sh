#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time.
set -euo pipefail
dir=$1; seconds=$2
[ -d tests/fuzz ] || exit 0
CXX=clang++ cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DBRANTOCK_TESTS=OFF -DBRANTOCK_FUZZ=ON \
  -DBRANTOCK_SANITIZE=ON >/dev/null
cmake --build "$dir" -j "$(nproc)"
for target in tests/fuzz/*_fuzz.cpp; do
  name=$(basename "$target" .cpp)
  corpus=tests/fuzz/corpus/${name%_fuzz}
  work=$(mktemp -d)
  [ -d "$corpus" ] && cp -r "$corpus"/. "$work"/
  echo "== $name for ${seconds}s"
  (cd "$dir" && ./"$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 "$work") 2>&1 | tail -n 20
  rm -rf "$work"
done
