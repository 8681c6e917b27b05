#!/usr/bin/env bash
# Installs what building, playing or testing Brantock needs, and nothing that
# is already there.  Usage: install-deps.sh build|check|test|web|wasm|match
set -euo pipefail
what=${1:-build}

need=()
have_cmd() { command -v "$1" >/dev/null 2>&1; }
have_pkg() { dpkg -s "$1" >/dev/null 2>&1; }

have_cmd g++ || need+=(g++)
have_cmd cmake || need+=(cmake)
have_cmd make || need+=(make)
# The browser page's server runs on Node; its tests drive Debian's Chromium.
if [ "$what" = test ] || [ "$what" = web ]; then
  have_cmd node || need+=(nodejs)
  have_cmd npm || need+=(npm)
fi
if [ "$what" = test ]; then
  have_cmd chromium || need+=(chromium)
fi
# The engine in WebAssembly, for the static board page and its tests.
if [ "$what" = test ] || [ "$what" = wasm ]; then
  have_cmd emcc || need+=(emscripten)
  have_cmd node || need+=(nodejs)
fi
# The test programs (make check builds those alone).
if [ "$what" = test ] || [ "$what" = check ]; then
  have_pkg libgtest-dev || need+=(libgtest-dev)
fi
if [ "$what" = test ]; then
  have_cmd clang++ || need+=(clang)
  # libFuzzer's runtime ships in clang's runtime package.
  ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1 \
    || need+=(libclang-rt-dev)
  have_cmd import || need+=(imagemagick)
  # The man page is rendered with warnings on.
  have_cmd man || need+=(man-db)
  have_cmd groff || need+=(groff-base)
  # The UCI adapter that runs the engine's -uci front end under xboard.
  [ -x /usr/games/polyglot ] || need+=(polyglot)
  # The install test quits xboard through its keyboard shortcut.
  have_cmd xdotool || need+=(xdotool)
  # The test that every line goes out in one write watches the writes.
  have_cmd strace || need+=(strace)
fi
if [ "$what" = test ] || [ "$what" = match ]; then
  # The match command and the judged games: xboard, without a window, and
  # fairymax as the usual opponent.
  have_cmd xboard || [ -x /usr/games/xboard ] || need+=(xboard)
  have_cmd Xvfb || need+=(xvfb)
  [ -x /usr/games/fairymax ] || need+=(fairymax)
  # UCI engines (the engine's -uci front end, UCI opponents) under xboard.
  [ -x /usr/games/polyglot ] || need+=(polyglot)
fi

if [ ${#need[@]} -eq 0 ]; then
  exit 0
fi
echo "Installing: ${need[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo=sudo; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${need[@]}"
