#!/bin/sh
# morvex-plot on real table runs' tallies, with real gnuplot: the picture
# must be a PNG of the size asked for, the title must carry the kind, N and
# R, the records of several parts must add up, the exact distributions of
# morvex-theory must lie over the bars as the counts R trees expect, and
# input that is not the tallies of a table run, or exact distributions not
# of its N, must be refused with status 1 and no picture left behind.
#   plot_test.sh SOURCE_DIR MORVEX
# morvex-merge, morvex-uniform and morvex-theory are taken from beside
# MORVEX, on PATH, as the script finds them there when it is not installed
# beside them.
set -u
source=$1
morvex=$2
bin=$(dirname "$morvex")
PATH="$bin:$PATH"
export PATH
plot="$bin/morvex-plot"
. "$source/tests/install/docs_tools.sh"
need_tools gnuplot

# shellcheck source=tests/support/suite.sh
. "$(dirname "$0")/../support/suite.sh"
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

# block_total SCRIPT NAME: the counts of the datablock NAME added up.
block_total() {
  awk -v name="$2" '$0 == "$" name " << EOD" { on = 1; next } /^EOD/ { on = 0 } on { t += $2 } END { print t + 0 }' "$1"
}

# A saved run, read from a file, labelled by options.
"$morvex" p -h -T -N100 -r1000 -s1 >"$work/run-p" || record_failure "morvex p -h -T failed"
if sh "$plot" -o "$work/p.png" -gp "$work/p.gp" -k p -N 100 -r 1000 "$work/run-p" 2>"$work/err"; then
  is_png "saved run" "$work/p.png" 800 900
  title_has "saved run" "$work/p.gp" "morvex p (random binary search trees): N = 100, R = 1000"
  # Every row of the height table reaches gnuplot, as it is.
  rows=$(awk '/^heights$/ { on = 1; next } /^ipls$/ { on = 0 } on' "$work/run-p" | wc -l)
  kept=$(awk '/^\$heights << EOD/ { on = 1; next } /^EOD/ { on = 0 } on' "$work/p.gp" | wc -l)
  [ "$rows" = "$kept" ] || record_failure "saved run: $rows height rows, $kept plotted"
  # The IPL bins add up to R.
  total=$(block_total "$work/p.gp" ipls)
  [ "$total" = 1000 ] || record_failure "saved run: the IPL bars add up to $total, not 1000"
  # The kept script runs on its own.
  (cd "$work" && gnuplot p.gp) && is_png "kept script" "$work/morvex-tables.png" 800 900
else
  record_failure "saved run: status $?"
  cat "$work/err"
fi

# From standard input, no labels: the title is the record's.
"$morvex" b -h -T -N30 -r400 -s2 >"$work/run-b"
if sh "$plot" -o "$work/b.png" -gp "$work/b.gp" -size 640x480 <"$work/run-b" 2>"$work/err"; then
  is_png "standard input" "$work/b.png" 640 480
  title_has "standard input" "$work/b.gp" "morvex b (random tree shapes): N = 30, R = 400"
else
  record_failure "standard input: status $?"
  cat "$work/err"
fi

# The records of three parts of one run: their tables add up, value by
# value, to 900 trees, and the heights are those of the parts together.
for seed in 1 2 3; do
  "$morvex" p -h -T -N12 -r300 -s"$seed"
done >"$work/parts"
if sh "$plot" -o "$work/parts.png" -gp "$work/parts.gp" "$work/parts" 2>"$work/err"; then
  title_has "three parts" "$work/parts.gp" "N = 12, R = 900"
  for block in heights ipls; do
    total=$(block_total "$work/parts.gp" $block)
    [ "$total" = 900 ] || record_failure "three parts: the $block add up to $total, not 900"
  done
  expected=$(awk '/^heights$/ { on = 1; next } /^ipls$/ { on = 0 } on { n[$1] += $2 }
    END { for (v in n) print v, n[v] }' "$work/parts" | sort -n)
  plotted=$(awk '/^\$heights << EOD/ { on = 1; next } /^EOD/ { on = 0 } on' "$work/parts.gp")
  [ "$expected" = "$plotted" ] || record_failure "three parts: heights '$plotted', not '$expected'"
else
  record_failure "three parts: status $?"
  cat "$work/err"
fi

# The tallies of morvex-uniform, titled by their model.
"$bin/morvex-uniform" b -h -T -N500 -r200 -s1 >"$work/run-u"
if sh "$plot" -o "$work/u.png" -gp "$work/u.gp" "$work/run-u" 2>"$work/err"; then
  title_has "morvex-uniform" "$work/u.gp" "morvex-uniform b (uniform shapes): N = 500, R = 200"
else
  record_failure "morvex-uniform: status $?"
  cat "$work/err"
fi

# Running morvex itself, with morvex's own arguments after --: the script
# takes morvex from beside itself or, as here, from PATH.
if sh "$plot" -o "$work/run.png" -gp "$work/run.gp" -- b -N40 -r300 -s3 2>"$work/err"; then
  is_png "running morvex" "$work/run.png" 800 900
  title_has "running morvex" "$work/run.gp" "morvex b (random tree shapes): N = 40, R = 300"
else
  record_failure "running morvex: status $?"
  cat "$work/err"
fi

# IPLs past 2^31 - 1: one tree of three million nodes, a single bar at its
# exact IPL, which awk must not write in six digits.
"$bin/morvex-uniform" b -h -T -N3000000 -r1 -s1 -j2 >"$work/run-large"
large_ipl=$(awk 'previous == "ipls" { print $1; exit } { previous = $1 }' "$work/run-large")
if sh "$plot" -o "$work/large.png" -gp "$work/large.gp" "$work/run-large" 2>"$work/err"; then
  grep -q "^$large_ipl 1\$" "$work/large.gp" ||
    record_failure "IPLs past 2^31 - 1: no bar at $large_ipl in $(grep -A2 ipls "$work/large.gp")"
else
  record_failure "IPLs past 2^31 - 1: status $?"
  cat "$work/err"
fi

# One height, one IPL: a single bar each still plots.
"$morvex" p -h -T -N1 -r7 >"$work/run-1"
sh "$plot" -o "$work/one.png" "$work/run-1" 2>"$work/err" || { record_failure "one tree size: status $?"; cat "$work/err"; }

# The exact distributions over the bars, as the counts of the R trees
# counted: from -theory for the run's kind and N, or from a file of
# morvex-theory -h -T.  The heights are each probability times R; the IPLs
# add up to R, binned from the first bar's start in steps of the bars' bin.
# exact_block SCRIPT NAME: the rows of the datablock NAME.
exact_block() {
  awk -v name="$2" '$0 == "$" name " << EOD" { on = 1; next } /^EOD/ { on = 0 } on' "$1"
}
"$bin/morvex-theory" b -N40 -h -T >"$work/exact-b40"
if sh "$plot" -o "$work/exact.png" -gp "$work/exact.gp" -theory -- b -N40 -r3000 -s2 \
  2>"$work/err"; then
  expected=$(awk -F '\t' 'NR > 1 && $3 == "height" { printf "%s %.6f\n", $4, $5 * 3000 }' \
    "$work/exact-b40")
  [ "$(exact_block "$work/exact.gp" exact_heights)" = "$expected" ] ||
    record_failure "-theory: the exact heights are not the probabilities times R"
  total=$(block_total "$work/exact.gp" exact_ipls)
  awk -v t="$total" 'BEGIN { exit !(t > 2999.99 && t < 3000.01) }' ||
    record_failure "-theory: the exact IPLs add up to $total, not 3000"
  first=$(exact_block "$work/exact.gp" ipls | head -n 1 | cut -d ' ' -f 1)
  bar_bin=$(grep -o 'in bins of [0-9]*' "$work/exact.gp" | grep -o '[0-9]*$')
  exact_block "$work/exact.gp" exact_ipls | awk -v first="$first" -v bin="${bar_bin:-1}" \
    '{ d = $1 - first; if (d % bin != 0) { print; exit 1 } }' >/dev/null ||
    record_failure "-theory: exact IPL bins off the bars' (first $first, bin $bar_bin)"
  grep -qF "title 'exact: b-model'" "$work/exact.gp" || record_failure "-theory: no b-model in the key"
else
  record_failure "-theory: status $?"
  cat "$work/err"
fi
# morvex-uniform's shapes: -theory takes uniform shapes, as -exact of its file does.
"$bin/morvex-uniform" b -h -T -N30 -r2000 -s1 >"$work/run-u30"
"$bin/morvex-theory" b -N30 -m uniform-shapes -h -T >"$work/exact-u30"
if sh "$plot" -o "$work/u30.png" -gp "$work/u30-file.gp" -exact "$work/exact-u30" "$work/run-u30" \
  2>"$work/err" &&
  sh "$plot" -o "$work/u30.png" -gp "$work/u30-theory.gp" -theory "$work/run-u30" 2>>"$work/err"; then
  grep -qF "title 'exact: uniform-shapes'" "$work/u30-theory.gp" ||
    record_failure "-theory of morvex-uniform b: not uniform shapes"
  for block in exact_heights exact_ipls; do
    [ "$(exact_block "$work/u30-file.gp" $block)" = "$(exact_block "$work/u30-theory.gp" $block)" ] ||
      record_failure "-exact and -theory: the $block differ"
  done
else
  record_failure "-exact: status $?"
  cat "$work/err"
fi
# Past the exact IPL distributions' 100 nodes: the heights alone, as the key says.
if sh "$plot" -o "$work/p300.png" -gp "$work/p300.gp" -theory -model uniform-permutations \
  -- p -N300 -r500 -s1 2>"$work/err"; then
  [ -n "$(exact_block "$work/p300.gp" exact_heights)" ] || record_failure "300 keys: no exact heights"
  grep -qF 'no exact IPL distribution at this N' "$work/p300.gp" ||
    record_failure "300 keys: the key does not say there are no exact IPLs"
else
  record_failure "300 keys: status $?"
  cat "$work/err"
fi
"$bin/morvex-theory" b -N31 -m uniform-shapes -h -T >"$work/exact-u31"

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
"$morvex" b -h -T -r0 >"$work/run-0"
refuses "empty tables" "the tables are empty" "$work/run-0"
"$morvex" p -T -N10 -r5 >"$work/averages"
refuses "averages only" "no height and IPL tables" "$work/averages"
"$morvex" p -h -N10 -r5 >"$work/text"
refuses "the texts for people" "$work/text:1: expected 'morvex-tallies 1' or 'morvex-tallies 2'" "$work/text"
printf 'morvex-tallies 2\nkind p\nnodes x\n' >"$work/garbage"
refuses "a bad record" "$work/garbage:3: 'nodes' wants a whole number" "$work/garbage"
refuses "bad kind" "the kind is b or p" -k q "$work/run-p"
refuses "bad N" "-N wants a whole number" -N '1;2' "$work/run-p"
refuses "bad size" "-size wants WIDTHxHEIGHT" -size 800 "$work/run-p"
# A size of several lines, one of them a good one, the others gnuplot's:
# refused, and gnuplot never runs them.
refuses "a size with gnuplot commands on further lines" "-size wants WIDTHxHEIGHT" \
  -size "$(printf '800,900\nsystem "touch %s"\n# \\\n800x900' "$work/marker")" "$work/run-p"
[ ! -e "$work/marker" ] || record_failure "a size with gnuplot commands: they ran"
refuses "morvex fails" "morvex failed" -- p -N0
# A script that cannot be put beside the picture: a name that is a
# directory, which cp would copy into, or one that cannot be written; no
# picture is left either.
mkdir "$work/gp-dir"
refuses "a script's name that is a directory" "it is a directory" -gp "$work/gp-dir" "$work/run-p"
[ -z "$(ls -A "$work/gp-dir")" ] || record_failure "a script's name that is a directory: wrote into it"
ln -s "$work/none/x.gp" "$work/dangling.gp"
refuses "a script that cannot be written" "cannot write '$work/dangling.gp'" -gp "$work/dangling.gp" "$work/run-p"
refuses "a drawing" "-d draws one tree" -- p -d -N5
refuses "exact distributions of another N" \
  "the exact distributions are of N = 31, the run of N = 30" -exact "$work/exact-u31" "$work/run-u30"
refuses "tallies as exact distributions" "line 1 is not the header of morvex-theory -h -T" \
  -exact "$work/run-u30" "$work/run-u30"
refuses "an exact file not there" "cannot read '$work/none'" -exact "$work/none" "$work/run-u30"
refuses "both -exact and -theory" "-exact and -theory both name" -theory -exact "$work/exact-u30" \
  "$work/run-u30"
refuses "-model without -theory" "-model goes with -theory" -model b-model "$work/run-u30"
refuses "an unknown model" "-model wants b-model, uniform-shapes or uniform-permutations, not 'x'" \
  -theory -model x "$work/run-u30"
refuses "exact heights the theory has not" "the exact height distribution of b-model is computed up to" \
  -theory -- b -N4000 -r2 -s1

# A closed standard error: a picture made says nothing and succeeds; a
# refusal cannot be told and ends with status 1 (mawk, with its standard
# error closed, aborted).
rm -f "$work/closed.png"
sh "$plot" -o "$work/closed.png" "$work/run-p" 2>&-
status=$?
[ "$status" = 0 ] || record_failure "a closed standard error: status $status"
[ -s "$work/closed.png" ] || record_failure "a closed standard error: no picture"
sh "$plot" -o "$work/closed-refused.png" "$work/garbage" 2>&-
status=$?
[ "$status" = 1 ] || record_failure "a refusal with standard error closed: status $status, not 1"
[ ! -e "$work/closed-refused.png" ] || record_failure "a refusal with standard error closed: a picture"
refuses "an unknown option" "Usage: morvex-plot" -x "$work/run-p"

# No temporary directory is left behind, even when the reader of the
# messages has gone away.
TMPDIR="$work/tmp"
export TMPDIR
mkdir "$TMPDIR"
sh "$plot" -o "$work/x.png" "$work/garbage" 2>&1 | true
sh "$plot" -o "$work/y.png" "$work/run-p" 2>&1 | true
[ -z "$(ls -A "$TMPDIR")" ] || record_failure "temporary files left in TMPDIR"

[ "$failures" = 0 ] && echo "all plot cases passed"
[ "$failures" = 0 ]
