#!/usr/bin/env bash
# Installs a build into temporary prefixes and checks the installed engine:
# the files of an installation, the book found from any folder in its search
# order, --help and --version, and the man page rendering without warnings.
# Usage: install_test.sh BUILD_DIR CONFIGURED_PREFIX
# CONFIGURED_PREFIX is the build's CMAKE_INSTALL_PREFIX, whose book path the
# engine has compiled in.
set -euo pipefail
build=$1; configured=$2
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
scratch=$(mktemp -d)
own_prefix=""  # set while this test has installed at the compiled-in prefix
trap 'rm -rf "$scratch" ${own_prefix:+"$own_prefix"}' EXIT
# An installation at a compiled-in prefix inside the build tree exists only
# while this test runs; one found now was left by a run that was killed.
case $configured in
  "$(cd "$build" && pwd)"/*) rm -rf "$configured" ;;
esac
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

prefix="$scratch/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
program="$prefix/games/brantock"

for file in games/brantock games/brantock-bench share/games/brantock/book.opn \
            share/games/plugins/xboard/brantock.eng share/man/man6/brantock.6; do
  [ -f "$prefix/$file" ] || fail "not installed: $file"
done
[ -x "$program" ] && [ -x "$prefix/games/brantock-bench" ] || fail "programs not executable"
cmp -s "$source_dir/book.opn" "$prefix/share/games/brantock/book.opn" || fail "installed book differs"

# The xboard registration names the installed program and its argument bare,
# as xboard puts the line in quotes itself (it is started from xboard below).
eng_command=$(sed -n 2p "$prefix/share/games/plugins/xboard/brantock.eng")
[ "$eng_command" = "$configured/games/brantock -xboard" ] || fail "brantock.eng command line: $eng_command"
# xboard lists an engine only under its own header line: the one every other
# engine registered on this machine starts with, when there is one.
for other in /usr/share/games/plugins/xboard/*.eng; do
  [ -f "$other" ] && [ "$(basename "$other")" != brantock.eng ] || continue
  [ "$(head -n 1 "$prefix/share/games/plugins/xboard/brantock.eng")" = "$(head -n 1 "$other")" ] \
    || fail "brantock.eng header differs from $other"
  break
done

# The engine's reply as Black to a2a3 under the protocol, run from folder $2.
# Prints the whole conversation; the caller picks the move line.
converse() {
  (cd "$2" && printf 'new\nforce\na2a3\ngo\nquit\n' | timeout 30 "$1" -xboard)
}
reply_of() { converse "$1" "$2" | sed -n 's/^move //p'; }

# Book places, most particular first. The installed book answers a2a3 with
# a7a5 or e7e5; the test books with moves it never plays.
elsewhere="$scratch/elsewhere"; own="$scratch/own"
mkdir -p "$elsewhere" "$own"
printf 'a2a3h7h6\n' >"$own/book.opn"
conversation=$(converse "$program" "$elsewhere")
grep -q '^0 0 0 0 (Book Move)$' <<<"$conversation" || fail "no book move from elsewhere: $conversation"
grep -q 'Error opening book file' <<<"$conversation" && fail "installed book not found"
case $(reply_of "$program" "$elsewhere") in
  a7a5|e7e5) ;;
  *) fail "installed book: reply $(reply_of "$program" "$elsewhere")" ;;
esac
[ "$(reply_of "$program" "$own")" = h7h6 ] || fail "the working directory's book does not come first"
# Under UCI from another folder, as a tournament runner's compliance check
# starts it: the installed book's moves come as searched lines with a depth
# and a score, like every other answer.
uci_run=$(cd "$elsewhere" && printf 'uci\nisready\nucinewgame\nposition startpos\ngo wtime 100 btime 100\nposition startpos moves e2e4 e7e5\ngo wtime 100 btime 100\nquit\n' |
          timeout 30 "$program" -uci)
grep -q '^info string Book move$' <<<"$uci_run" || fail "no book move under UCI from elsewhere: $uci_run"
[ "$(grep -c '^bestmove ' <<<"$uci_run")" = 2 ] || fail "UCI answers: $uci_run"
grep ' pv ' <<<"$uci_run" | grep -qv ' score ' && fail "an info line with a line but no score: $uci_run"
grep -q '^info depth 0 ' <<<"$uci_run" && fail "a line of depth 0: $uci_run"
printf 'a2a3g7g6\n' >"$prefix/games/book.opn"
[ "$(reply_of "$program" "$elsewhere")" = g7g6 ] || fail "the book beside the program does not come before the installed one"
[ "$(reply_of "$program" "$own")" = h7h6 ] || fail "the working directory's book does not come before the one beside the program"
rm "$prefix/games/book.opn"

# A copy of the program alone finds no book, unless one is installed at the
# compiled-in prefix. When that prefix lies in the build tree (as the make
# targets configure it), install there too for a moment and look for its book;
# ctest runs this test alone, as engines of other tests must find no book.
mkdir -p "$scratch/alone"
cp "$program" "$scratch/alone/"
no_book_run() { (cd "$elsewhere" && printf 'quit\n' | timeout 30 "$scratch/alone/brantock" -xboard); }
if [ ! -e "$configured/share/games/brantock/book.opn" ]; then
  first_lines=$(no_book_run)
  grep -qx 'Error opening book file, book.opn' <<<"$first_lines" || fail "no book, no message: $first_lines"
  case $configured in
    "$(cd "$build" && pwd)"/*)
      own_prefix=$configured
      cmake --install "$build" >/dev/null
      conversation=$(converse "$scratch/alone/brantock" "$elsewhere")
      rm -rf "$configured"
      own_prefix=""
      grep -q '^0 0 0 0 (Book Move)$' <<<"$conversation" || fail "no book move from the compiled-in prefix: $conversation"
      ;;
  esac
else
  echo "skipped the no-book case: a book is installed at $configured"
fi

# xboard starts the engine from the installed registration and sees it move.
# The registration names the program at the compiled-in prefix, so this needs
# an installation there: made for a moment when that prefix lies in the build
# tree (the make targets configure it so).
case $configured in
  "$(cd "$build" && pwd)"/*)
    own_prefix=$configured
    cmake --install "$build" >/dev/null
    registration_status=0
    "$source_dir/tests/install/xboard_registration.sh" "$configured/share/games/plugins" \
      "$configured/games/brantock" "$build/xboard-registration" || registration_status=$?
    rm -rf "$configured"
    own_prefix=""
    case $registration_status in
      0|77) ;;
      *) fail "xboard did not play the engine from its installed registration" ;;
    esac
    ;;
  *) echo "skipped the xboard registration check: the compiled-in prefix $configured is outside the build tree" ;;
esac

# A staged installation (DESTDIR) lands under the stage and finds its own book.
DESTDIR="$scratch/stage" cmake --install "$build" >/dev/null
staged="$scratch/stage$configured/games/brantock"
[ -x "$staged" ] || fail "DESTDIR not honoured: no $staged"
[ -f "$scratch/stage$configured/share/games/brantock/book.opn" ] || fail "DESTDIR: no book"
conversation=$(converse "$staged" "$elsewhere")
grep -q '^0 0 0 0 (Book Move)$' <<<"$conversation" || fail "the staged engine makes no book move: $conversation"

# --help and --version: their text, status 0, nothing started.
version=$(cd "$elsewhere" && "$program" --version) || fail "--version status $?"
[ "$version" = "Brantock 1.0" ] || fail "--version printed: $version"
help=$(cd "$elsewhere" && "$program" --help) || fail "--help status $?"
for needle in "brantock -xboard" "N from 500 to 1840" "  book.opn in the working directory" "  $prefix/games/book.opn" \
              "  $prefix/share/games/brantock/book.opn" "  $configured/share/games/brantock/book.opn"; do
  grep -qF -- "$needle" <<<"$help" || fail "--help lacks '$needle': $help"
done
grep -q 'Setting hash size' <<<"$help$version" && fail "--help or --version started the engine"

# The man page renders without a warning.
man_errors=$(MANWIDTH=80 man -l --warnings "$prefix/share/man/man6/brantock.6" 2>&1 >"$scratch/man.txt") || fail "man failed"
[ -z "$man_errors" ] || fail "man page warnings: $man_errors"
for section in "OPENING BOOK" "CONSOLE GAME" "XBOARD PROTOCOL" "FILES"; do
  grep -q "^$section" "$scratch/man.txt" || fail "man page lacks $section"
done

[ "$failures" -eq 0 ] && echo "install test passed"
exit "$failures"
