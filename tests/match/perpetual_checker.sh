#!/usr/bin/env bash
# A stand-in White for the game-end test: from the position
# "4Q1k1/6p1/8/8/8/8/8/K7 b - - 96", Black to move, it answers Black's forced
# king moves with check after check, Qh5+ and Qe8+ in turn. Its second move
# is the hundredth half-move without a capture or a pawn move: it then claims
# the draw a moment later, as an engine does, while Black is already thinking.
# It moves after "go" and after Black's moves unless in force mode.
next=e8h5; forced=0; moved=0
while read -r line; do
  case $line in
    protover*) echo "feature setboard=1 usermove=0 sigint=0 sigterm=0 done=1" ;;
    new) next=e8h5; forced=0; moved=0 ;;
    force|result*) forced=1 ;;
    go|[a-h][1-8][a-h][1-8]*)
      [ "$line" = go ] && forced=0
      [ $forced = 1 ] && continue
      echo "move $next"
      moved=$((moved + 1))
      if [ $next = h5e8 ]; then next=e8h5; else next=h5e8; fi
      if [ $moved = 2 ]; then sleep 0.3; echo "1/2-1/2 {50 move rule}"; forced=1; fi ;;
    quit) exit 0 ;;
  esac
done
