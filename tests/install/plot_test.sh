#!/bin/sh
# morvex-plot on real table runs of morvex, with real gnuplot: the picture
# must be a PNG of the size asked for, the title must carry the kind, N and
# R, and text that is not a table run must be refused with status 1 and no
# picture left behind.
#   plot_test.sh SOURCE_DIR MORVEX
set -u
source=$1
morvex=$2
plot="$source/trees/morvex-plot"
. "$source/tests/install/docs_tools.sh"
need_tools gnuplot

. "$(dirname "$0")/suite.sh"
scratch_dir plot-test

# is_png WHAT FILE WIDTH HEIGHT
is_png() {
  size=$(png_size "$2") || { record_failure "$1: not a PNG"; return; }
  [ "$size" = "$3 $4" ] || record_failure "$1: $size pixels, not $3 $4"
}

# title_has WHAT SCRIPT TEXT: the kept gnuplot script's title holds TEXT.
title_has() {
  grep '^set multiplot' "$2" | grep -qF -- "$3" || {
    record_failure "$1: no '$3' in the title"
    grep '^set multiplot' "$2"
  }
}

# A saved run, read from a file, labelled by options.
"$morvex" p -h -N100 -r1000 -s1 >"$work/run-p" || record_failure "morvex p -h failed"
if sh "$plot" -o "$work/p.png" -gp "$work/p.gp" -k p -N 100 -r 1000 "$work/run-p" 2>"$work/err"; then
  is_png "saved run" "$work/p.png" 800 900
  title_has "saved run" "$work/p.gp" "morvex p (random binary search trees): N = 100, R = 1000"
  # Every row of both tables reaches gnuplot: the heights as they are.
  rows=$(LC_ALL=C awk '/^Tabela de alturas/ { on = 1; next } /^Tabela de IPLs/ { on = 0 } on' "$work/run-p" | wc -l)
  kept=$(awk '/^\$heights << EOD/ { on = 1; next } /^EOD/ { on = 0 } on' "$work/p.gp" | wc -l)
  [ "$rows" = "$kept" ] || record_failure "saved run: $rows height rows, $kept plotted"
  # The IPL bins add up to R.
  total=$(awk '/^\$ipls << EOD/ { on = 1; next } /^EOD/ { on = 0 } on { t += $2 } END { print t }' "$work/p.gp")
  [ "$total" = 1000 ] || record_failure "saved run: the IPL bars add up to $total, not 1000"
  # The kept script runs on its own.
  (cd "$work" && gnuplot p.gp) && is_png "kept script" "$work/morvex-tables.png" 800 900
else
  record_failure "saved run: status $?"
  cat "$work/err"
fi

# From standard input, no labels: R is the number of trees counted.
"$morvex" b -h -N30 -r400 -s2 >"$work/run-b"
if sh "$plot" -o "$work/b.png" -gp "$work/b.gp" -size 640x480 <"$work/run-b" 2>"$work/err"; then
  is_png "standard input" "$work/b.png" 640 480
  title_has "standard input" "$work/b.gp" "R = 400"
else
  record_failure "standard input: status $?"
  cat "$work/err"
fi

# Running morvex itself, with morvex's own arguments after --: the script
# takes morvex from beside itself or, as here, from PATH.
if PATH="$(dirname "$morvex"):$PATH" sh "$plot" -o "$work/run.png" -gp "$work/run.gp" \
  -- b -N40 -r300 -s3 2>"$work/err"; then
  is_png "running morvex" "$work/run.png" 800 900
  title_has "running morvex" "$work/run.gp" "morvex b (random tree shapes): N = 40, R = 300"
else
  record_failure "running morvex: status $?"
  cat "$work/err"
fi

# One height, one IPL: a single bar each still plots.
"$morvex" p -h -N1 -r7 >"$work/run-1"
sh "$plot" -o "$work/one.png" "$work/run-1" 2>"$work/err" || { record_failure "one tree size: status $?"; cat "$work/err"; }

# refuses WHAT EXPECTED_TEXT [ARGUMENTS...] < input
refuses() {
  what=$1 expected=$2
  shift 2
  rm -f "$work/refused.png"
  sh "$plot" -o "$work/refused.png" "$@" >"$work/out" 2>"$work/err"
  status=$?
  [ $status = 1 ] || record_failure "$what: status $status, not 1"
  grep -qF -- "$expected" "$work/err" || { record_failure "$what: no '$expected' in the message"; cat "$work/err"; }
  [ -e "$work/refused.png" ] && record_failure "$what: a picture was left behind"
}
"$morvex" b -h -r0 >"$work/run-0"
refuses "empty tables" "the tables are empty" "$work/run-0"
"$morvex" p -N10 -r5 >"$work/averages"
refuses "averages only" "no height and IPL tables" "$work/averages"
printf 'Tabela de alturas\n3 x\n' >"$work/garbage"
refuses "bad row" "line 2 is not part of the output of morvex -h" "$work/garbage"
refuses "bad kind" "the kind is b or p" -k q "$work/run-p"
refuses "bad N" "-N wants a whole number" -N '1;2' "$work/run-p"
refuses "bad size" "-size wants WIDTHxHEIGHT" -size 800 "$work/run-p"
PATH="$(dirname "$morvex"):$PATH" refuses "morvex fails" "morvex failed" -- p -N0

# No temporary directory is left behind, even when the reader of the
# messages has gone away.
TMPDIR="$work/tmp"
export TMPDIR
mkdir "$TMPDIR"
sh "$plot" -o "$work/x.png" "$work/garbage" 2>&1 | true
sh "$plot" -o "$work/y.png" "$work/run-p" 2>&1 | true
[ -z "$(ls -A "$TMPDIR")" ] || record_failure "temporary files left in TMPDIR"

[ $failures = 0 ] && echo "all plot cases passed"
[ $failures = 0 ]
