#!/usr/bin/env bash
# The whole test suite, as `make test` runs it: the optimised build's tests,
# the same tests under AddressSanitizer and UndefinedBehaviorSanitizer, the
# threaded tests under ThreadSanitizer and a bounded fuzzing run, each in a
# build tree of its own. The trees build at once; then the tests that do
# not time anything run in all trees at once; then the tests that time
# something or play on a clock (ctest's label "timing") run one at a time,
# the sanitizer tree's first, beside the fuzzing run.
# Usage: test-all.sh (from the Makefile, which sets the variables below)
#   JOBS          parallel jobs of each build and each ctest
#   TSAN_TESTS    the tests the thread sanitizer's tree runs (a ctest -R regex)
#   FUZZ_SECONDS  seconds of fuzzing per target
# Each stage's output goes to build/logs/STAGE.log; a failing stage's log is
# printed at the end, and the script fails.
set -uo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
jobs=${JOBS:-$(nproc)}
tsan_tests=${TSAN_TESTS:?}
fuzz_seconds=${FUZZ_SECONDS:-35}
logs=build/logs
mkdir -p "$logs"
rm -f "$logs"/*.log
start=$(date +%s)

# The test trees compile in a prefix of their own, so an engine installed on
# this machine never lends its book to tests that expect none.
configure() { local dir=$1; shift
  cmake -S . -B "$dir" -DBRANTOCK_TESTS=ON -DCMAKE_INSTALL_PREFIX="$PWD/$dir/test-prefix" "$@" >/dev/null; }
asan_env=(ASAN_OPTIONS=halt_on_error=1:detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1)
tsan_env=(TSAN_OPTIONS=halt_on_error=1:exitcode=66:second_deadlock_stack=1)
# ctest in a tree with the sanitizers' settings of that tree.
run_ctest() { local dir=$1; shift
  local env=()
  case $dir in build/sanitize) env=("${asan_env[@]}") ;; build/tsan) env=("${tsan_env[@]}") ;; esac
  (cd "$dir" && env ${env[@]+"${env[@]}"} ctest --output-on-failure "$@"); }

# A stage: its commands with their output in its log, its result noted in
# the list of failed stages and in its exit status, so that a failure still
# counts when the list cannot be written.
stage() { local name=$1; shift
  if "$@" >"$logs/$name.log" 2>&1; then
    echo "  $name: passed ($(( $(date +%s) - start )) s from the start)"
  else
    echo "  $name: FAILED (see $logs/$name.log)"
    echo "$name" >>"$logs/failed"
    return 1
  fi; }
any_failed=0
wait_stages() { local pid
  for pid in $(jobs -p); do wait "$pid" || any_failed=1; done; }
: >"$logs/failed"

echo "== building the four trees ($jobs jobs each)"
build_release() { configure build/release -DCMAKE_BUILD_TYPE=Release && cmake --build build/release -j "$jobs"; }
build_sanitize() { configure build/sanitize -DCMAKE_BUILD_TYPE=Debug -DBRANTOCK_SANITIZE=ON &&
  cmake --build build/sanitize -j "$jobs"; }
build_tsan() { configure build/tsan -DCMAKE_BUILD_TYPE=Debug -DBRANTOCK_TSAN=ON &&
  cmake --build build/tsan -j "$jobs" --target brantock brantock_thread_tests; }
build_fuzz() { ./scripts/run-fuzz.sh --build-only build/fuzz; }
stage build-release build_release &
stage build-sanitize build_sanitize &
stage build-tsan build_tsan &
stage build-fuzz build_fuzz &
wait_stages
if [ -s "$logs/failed" ] || [ "$any_failed" = 1 ]; then
  while read -r name; do echo "==== $name"; tail -n 60 "$logs/$name.log"; done <"$logs/failed"
  exit 1
fi

echo "== the tests that time nothing, in every tree at once"
stage release run_ctest build/release -j "$jobs" -LE timing &
stage sanitize run_ctest build/sanitize -j "$jobs" -LE timing &
stage tsan run_ctest build/tsan -j "$jobs" -R "$tsan_tests" &
wait_stages

echo "== the timed tests and judged games one at a time, beside the fuzzing"
timed() { run_ctest build/sanitize -L timing && run_ctest build/release -j "$jobs" -L timing; }
stage timed timed &
# The fuzzers share the cores the timed tests leave.
stage fuzz ./scripts/run-fuzz.sh --parallel "$(( jobs > 4 ? jobs - 3 : 1 ))" build/fuzz "$fuzz_seconds" &
wait_stages

echo "== $(( $(date +%s) - start )) s on $(nproc) cores"
if [ -s "$logs/failed" ] || [ "$any_failed" = 1 ]; then
  while read -r name; do echo "==== $name"; grep -v '^ *[0-9]*/[0-9]* Test *#[0-9]*: .*Passed' "$logs/$name.log"; done \
    <"$logs/failed"
  exit 1
fi
echo "all tests passed"
