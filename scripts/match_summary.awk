# The summary of a match played by match.sh, read from xboard's saved games
# (the first file), its debug log (the second) and the engines' failing ends
# (the third).
# Variables: engine and opponent, the players' names in the games; engine_prefix,
# "first" or "second", the engine's name in the debug log; games, the games
# asked for; period_moves and period_seconds, the control's move count and
# seconds (0 without a move count); periods_file, where each period played to
# its control is listed. Exit status 1 when a game has no result or the
# engine forfeited one.
#
# The games give each result and what ended it. The log gives the times: an
# engine thinks from the last line xboard sent it to its "move" line, and the
# clock it had is the last "time" xboard sent it (in centiseconds). Book
# moves, which the engine marks with "(Book Move)", are left out of the think
# times.
#
# With a move count, a period ends at its control, where the clock xboard
# sends jumps up by the period's time: its largest think over its mean think
# (searched moves only) and the time left on the clock after its last move
# are the clock's figures. A period still running when its game ends does not
# count.

# One finished game: its result from the engine's side, and the forfeit if the
# text that ended it names one.
function finish_game(   ending, loser, kind) {
    if (white == "") return
    played++
    if (result == "1-0" || result == "0-1" || result == "1/2-1/2") {
        if (result == "1/2-1/2") draws++
        else if ((result == "1-0") == (white == engine)) wins++
        else losses++
    } else {
        unfinished++
    }
    # The last comment is the reason the game ended (move comments are a
    # score and a depth, or hold nothing else).
    ending = text
    if (match(ending, /\{[^{}]*\}[^{}]*$/)) ending = substr(ending, RSTART + 1, RLENGTH - 1)
    else ending = ""
    sub(/\}.*/, "", ending)
    kind = ""
    e = tolower(ending)
    if (e ~ /on time|flag fell/) kind = "time"
    else if (e ~ /illegal|invalid move/) kind = "illegal"
    else if (e ~ /false .*claim/) kind = "claim"
    else if (e ~ /exited|crash|disconnect|died/) kind = "crash"
    if (kind != "") {
        loser = result == "1-0" ? black : result == "0-1" ? white : ""
        if (loser == "") loser = "both"
        forfeit[loser == engine ? "engine" : loser == opponent ? "opponent" : "both", kind]++
        printf "game %d: %s - %s %s {%s}\n", played, white, black, result, ending
    }
    white = black = result = text = ""
}

# A pair of values from the engine's side and the opponent's.
function side(prefix) { return prefix == engine_prefix ? "engine" : "opponent" }

FNR == 1 { file++ }

file == 1 && /^\[Event / { finish_game() }
file == 1 && /^\[White "/ { white = $0; sub(/^\[White "/, "", white); sub(/"\]$/, "", white) }
file == 1 && /^\[Black "/ { black = $0; sub(/^\[Black "/, "", black); sub(/"\]$/, "", black) }
file == 1 && /^\[Result "/ { result = $0; sub(/^\[Result "/, "", result); sub(/"\]$/, "", result) }
file == 1 && !/^\[/ { text = text " " $0 }

# xboard writes "first : " and "second: ".
file == 2 && /^[0-9]+ [<>](first |second): / {
    t = $1 + 0
    who = side(substr($2, 2, 1) == "f" ? "first" : "second")
    line = $0; sub(/^[0-9]+ [<>](first |second): /, "", line)
    if (substr($2, 1, 1) == ">") {
        sent[who] = t; book[who] = 0
        if (line == "new") { start_period(who); delete clock[who] }
        if (line ~ /^time [0-9]+/) {
            split(line, f, " ")
            if (period_moves > 0 && (who in after) && f[2] * 10 > after[who] + period_seconds * 500)
                end_period(who)
            clock[who] = f[2] * 10
        }
    } else if (line ~ /\(Book Move\)/) {
        book[who] = 1
    } else if (line ~ /^move / && who in sent) {
        period_made[who]++
        if (book[who]) { book_moves[who]++; next }
        think = t - sent[who]
        moves[who]++; think_sum[who] += think
        if (think > think_max[who]) think_max[who] = think
        period_searched[who]++; period_sum[who] += think
        if (think > period_max[who]) period_max[who] = think
        if (who in clock) {
            left = clock[who] - think
            after[who] = left
            if (!(who in least) || left < least[who]) least[who] = left
        }
    }
}
function start_period(who) {
    period_made[who] = period_searched[who] = period_sum[who] = period_max[who] = 0
    delete after[who]
}
# The period that just reached its control: its figures, kept per side.
function end_period(who,   mean, ratio) {
    if (period_searched[who] > 0) {
        mean = period_sum[who] / period_searched[who]
        ratio = mean > 0 ? period_max[who] / mean : 0
        n = ++periods[who]
        ratios[who, n] = ratio; lefts[who, n] = after[who]
        if (periods_file != "")
            printf "%s period %d: %d moves (%d searched), mean %.3f s, largest %.3f s (%.2f x mean), left at the control %.3f s\n",
                   who, n, period_made[who], period_searched[who], mean / 1000, period_max[who] / 1000,
                   ratio, after[who] / 1000 >>periods_file
    }
    start_period(who)
}
# The k-th smallest of values[who, 1..n] (sorted by insertion, n is small).
function kth(values, who, n, k,   i, j, v, sorted) {
    for (i = 1; i <= n; i++) {
        v = values[who, i]
        for (j = i - 1; j >= 1 && sorted[j] > v; j--) sorted[j + 1] = sorted[j]
        sorted[j + 1] = v
    }
    return sorted[k]
}

# The engines' failing ends, one line each: the side and the exit status.
file == 3 { crashed[$1]++ }

# Never "-0": an even score is "+0".
function elo(p,   e) { e = -400 * log(1 / p - 1) / log(10); return e == 0 ? 0 : e }

END {
    finish_game()
    n = wins + draws + losses
    # xboard may save a game twice when a flag falls as a move arrives:
    # more games than asked for are never missing ones.
    missing = games > played ? games - played : 0
    printf "games: %d of %d played, %d without a result\n", played, games, unfinished + missing
    if (n > 0) {
        p = (wins + draws / 2) / n
        printf "%s vs %s: +%d =%d -%d, %.1f%%", engine, opponent, wins, draws, losses, 100 * p
        # The margin: 1.96 standard errors of the mean score, from the spread
        # of the single results, turned into Elo at both ends.
        sd = sqrt((wins * (1 - p) ^ 2 + draws * (0.5 - p) ^ 2 + losses * p ^ 2) / n / n)
        lo = p - 1.96 * sd; hi = p + 1.96 * sd
        if (p <= 0 || p >= 1) printf ", Elo %s\n", p <= 0 ? "-inf" : "+inf"
        else if (lo <= 0 || hi >= 1) printf ", Elo %+.0f, margin unbounded\n", elo(p)
        else printf ", Elo %+.0f +/- %.0f (95%%)\n", elo(p), (elo(hi) - elo(lo)) / 2
    }
    split("engine opponent", sides, " ")
    # xboard sees a crashed engine only as a silent one whose clock runs out:
    # a program that ended abnormally lost those games by its crash.
    for (s = 1; s <= 2; s++) {
        w = sides[s]
        n = crashed[w] < forfeit[w, "time"] ? crashed[w] : forfeit[w, "time"]
        forfeit[w, "time"] -= n
        forfeit[w, "crash"] += crashed[w]
    }
    for (s = 1; s <= 2; s++) {
        w = sides[s]
        printf "%s %s: forfeits: %d on time, %d illegal move, %d false claim, %d crash", w,
               w == "engine" ? engine : opponent,
               forfeit[w, "time"], forfeit[w, "illegal"], forfeit[w, "claim"], forfeit[w, "crash"]
        if (moves[w] > 0)
            printf "; think per move: mean %.3f s, longest %.3f s over %d moves (%d book moves)",
                   think_sum[w] / moves[w] / 1000, think_max[w] / 1000, moves[w], book_moves[w]
        if (w in least) printf "; least time left %.3f s", least[w] / 1000
        printf "\n"
    }
    for (s = 1; s <= 2; s++) {
        w = sides[s]
        if (period_moves <= 0 || !(w in periods)) continue
        n = periods[w]
        printf "%s clock: %d periods to the control; largest move over its period's mean: worst %.2f, median %.2f;",
               w, n, kth(ratios, w, n, n), kth(ratios, w, n, int((n + 1) / 2))
        printf " left at the control: least %.3f s, median %.3f s, most %.3f s (%.0f%% of the period's %d s)\n",
               kth(lefts, w, n, 1) / 1000, kth(lefts, w, n, int((n + 1) / 2)) / 1000, kth(lefts, w, n, n) / 1000,
               100 * kth(lefts, w, n, n) / 1000 / period_seconds, period_seconds
    }
    both = forfeit["both", "time"] + forfeit["both", "illegal"] + forfeit["both", "claim"] + forfeit["both", "crash"]
    if (both > 0) printf "games forfeited with no winner: %d\n", both
    bad = unfinished + missing + forfeit["engine", "time"] + forfeit["engine", "illegal"] \
          + forfeit["engine", "claim"] + forfeit["engine", "crash"] + both
    if (bad > 0) { print "FAIL: the engine forfeited a game, or a game has no result"; exit 1 }
}
