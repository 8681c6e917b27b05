#!/usr/bin/env bash
# A stand-in engine that breaks the rules on purpose, to show that the match
# command's referee catches it. Playing White, it opens with e2e4; its second
# move is as MODE says:
#   illegal  e2e4 again, at once: not a legal move
#   late     d2d4 after 4 seconds: past a 2-second clock
#   crash    none: the program ends with status 3
# MODE "reply" is its opponent, Black, which answers every move at once with
# the first of its replies still legal (e7e5, then d7d6): the game turns on
# the rule-breaker alone, as no opponent thinks on a clock that a loaded
# machine could make it overrun.
mode=$1; moves=0
while read -r line; do
  case $line in
    protover*) echo "feature done=1" ;;
    go|[a-h][1-8][a-h][1-8]*)
      moves=$((moves + 1))
      if [ "$mode" = reply ]; then
        [ "$line" = go ] || { [ $moves -eq 1 ] && echo "move e7e5" || echo "move d7d6"; }
        continue
      fi
      if [ $moves -eq 1 ]; then echo "move e2e4"; continue; fi
      case $mode in
        illegal) echo "move e2e4" ;;
        late) sleep 4; echo "move d2d4" ;;
        crash) exit 3 ;;
      esac ;;
    quit) exit 0 ;;
  esac
done
