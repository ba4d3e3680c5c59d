#!/bin/sh
# morvex-sweep for real, on the build's bin/ (morvex-parallel under GNU
# parallel, morvex-uniform, morvex-theory, gnuplot): the table and the two
# pictures made, each row what its size's commands print by hand, the
# sizes and seeds as the page says, a failing size failing the sweep with
# its message, every terminating signal and a closed pipe ending it
# cleanly, the progress line on a terminal, and every bad argument refused
# with status 1 and a message.  Nothing is ever left in TMPDIR, and no file
# of the prefix is written unless the sweep ends well.
#   morvex-sweep_test.sh SOURCE_DIR BIN_DIR
set -u
source_dir=$1
bin=$2
sweep=$bin/morvex-sweep

# shellcheck source-path=SCRIPTDIR source=../../support/suite.sh
. "$source_dir/tests/support/suite.sh"
# shellcheck source-path=SCRIPTDIR source=../../support/docs_tools.sh
. "$source_dir/tests/support/docs_tools.sh"
scratch_dir morvex-sweep-test
need_tools gnuplot
command -v parallel >/dev/null 2>&1 || {
  echo "GNU parallel missing (scripts/install-deps installs it): skipped"
  exit 77
}
mkdir "$work/tmp" "$work/out"
TMPDIR=$work/tmp
export TMPDIR
# No core files from the signals that dump one.
# shellcheck disable=SC3045
ulimit -c 0

# run WHAT EXPECTED_STATUS ARGS...: the sweep's output in $work/stdout and
# $work/stderr; TMPDIR must be empty afterwards.
run() {
  what=$1 expected_status=$2
  shift 2
  "$sweep" "$@" >"$work/stdout" 2>"$work/stderr"
  status=$?
  [ "$status" = "$expected_status" ] ||
    record_failure "$what: status $status, not $expected_status: $(cat "$work/stderr")"
  [ -z "$(ls -A "$work/tmp")" ] || { record_failure "$what: left $(ls "$work/tmp")"; rm -rf "$work/tmp"/*; }
}
# no_files WHAT PREFIX: none of the three files was written.
no_files() {
  for suffix in tsv png pdf; do
    [ ! -e "$2.$suffix" ] || record_failure "$1: wrote $2.$suffix"
  done
}
# column NAME FILE: the values of the named column, one a line.
column() {
  awk -F '\t' -v name="$1" 'NR == 1 { for (i = 1; i <= NF; i++) if ($i == name) c = i; next }
    { print c ? $c : "no column " name }' "$2"
}

# A sweep of search trees, 10 to 1000 keys a decade apart, 3 parts each.
run "a sweep of kind p" 0 p -N 10:1000:1 -r 300 -s 5 -j 3 -o "$work/out/p"
[ ! -s "$work/stderr" ] || record_failure "kind p: wrote on standard error: $(cat "$work/stderr")"
cmp -s "$work/stdout" "$work/out/p.tsv" || record_failure "kind p: standard output is not p.tsv"
expected_header='N	trees	height	height-se	ipl	ipl-se	uniform-permutations-height	uniform-permutations-height-z	uniform-permutations-height-method	uniform-permutations-ipl	uniform-permutations-ipl-z	uniform-permutations-ipl-method'
[ "$(head -n 1 "$work/out/p.tsv")" = "$expected_header" ] ||
  record_failure "kind p: header $(head -n 1 "$work/out/p.tsv")"
[ "$(column N "$work/out/p.tsv" | tr '\n' ' ')" = "10 100 1000 " ] ||
  record_failure "kind p: sizes $(column N "$work/out/p.tsv" | tr '\n' ' ')"
size=$(png_size "$work/out/p.png") || size="not a PNG"
[ "$size" = "900 900" ] || record_failure "kind p: p.png is $size"
[ "$(head -c 5 "$work/out/p.pdf")" = "%PDF-" ] || record_failure "kind p: p.pdf is not a PDF"
# Each row's cells against their sources: size k measured by hand with
# the seed 5 + 10^6 k, its mean height the tallies' sum of heights over
# their trees, and the theory's mean height that of morvex-theory alone.
k=0
for n in 10 100 1000; do
  "$bin/morvex-parallel" -j 3 -- p "-N$n" -r300 "-s$((5 + 1000000 * k))" -T >"$work/by-hand"
  mean=$(awk '$1 == "trees" { trees += $2 } $1 == "height-sum" { sum += $2 }
    END { printf "%.9f", sum / trees }' "$work/by-hand")
  cell=$(column height "$work/out/p.tsv" | sed -n "$((k + 1))p")
  awk -v a="$mean" -v b="$cell" 'BEGIN { exit !(a - b < 1e-9 && b - a < 1e-9) }' ||
    record_failure "kind p, N = $n: mean height $cell, the tallies' $mean"
  exact=$("$bin/morvex-theory" p -N "$n" | awk -F '\t' '$2 == "height" { print $3 }')
  [ "$(column uniform-permutations-height "$work/out/p.tsv" | sed -n "$((k + 1))p")" = "$exact" ] ||
    record_failure "kind p, N = $n: the theory's mean height is not morvex-theory's $exact"
  k=$((k + 1))
done
# Kind p is the ideal's within noise from 100 keys on.
column uniform-permutations-ipl-z "$work/out/p.tsv" | sed 1d |
  awk '{ if ($1 > 5 || $1 < -5) bad = bad " " $1 } END { if (bad) { print bad; exit 1 } }' ||
  record_failure "kind p: IPL z-scores beyond 5: $(column uniform-permutations-ipl-z "$work/out/p.tsv")"

# The exact samplers of uniform shapes: both models of kind b, and the
# z-scores that tell them apart (kind b's own model is off the ideal by
# 2.7 % of the IPL at 10 nodes, some 40 standard errors of 20000 trees).
run "a sweep of -u b" 0 b -u -N 10:10 -r 20000 -s 1 -o "$work/out/ub"
for name in b-model-height b-model-ipl-z uniform-shapes-height uniform-shapes-ipl-z; do
  [ "$(column "$name" "$work/out/ub.tsv" | grep -c .)" = 1 ] ||
    record_failure "-u b: no column $name: $(head -n 1 "$work/out/ub.tsv")"
done
column uniform-shapes-ipl-z "$work/out/ub.tsv" | awk '{ exit !($1 < 5 && $1 > -5) }' ||
  record_failure "-u b: uniform shapes against their own theory: z $(column uniform-shapes-ipl-z "$work/out/ub.tsv")"
column b-model-ipl-z "$work/out/ub.tsv" | awk '{ exit !($1 > 10) }' ||
  record_failure "-u b: uniform shapes not told from kind b's model: z $(column b-model-ipl-z "$work/out/ub.tsv")"
uniform_height() {
  "$bin/morvex-uniform" "$1" "-N$2" "-r$3" "-s$4" -T | "$bin/morvex-theory" -c - |
    awk -F '\t' 'NR > 1 && $2 == "height" { print $6; exit }'
}

# The sizes: log-spaced, rounded, repeats dropped, TO added when missed.
for case in "1:10:10|1 2 3 4 5 6 8 10" "10:1000|10 22 46 100 215 464 1000" "7:7|7" \
  "10:50:1|10 50" "100:102:1000|100 101 102"; do
  range=${case%|*} sizes=${case#*|}
  run "-N $range" 0 p -u -N "$range" -r 2 -s 1 -o "$work/out/sizes"
  [ "$(column N "$work/out/sizes.tsv" | tr '\n' ' ')" = "$sizes " ] ||
    record_failure "-N $range: sizes $(column N "$work/out/sizes.tsv" | tr '\n' ' '), not $sizes"
done
# The seeds s + 10^6 k wrap within the int range: the second size of seed
# 2147483000 is measured with seed -2146484296.
run "seeds past INT_MAX" 0 p -u -N 20:30:1 -r 50 -s 2147483000 -o "$work/out/wrap"
[ "$(column height "$work/out/wrap.tsv" | sed -n 2p)" = "$(uniform_height p 30 50 -2146484296)" ] ||
  record_failure "seeds past INT_MAX: the second size is not that of seed -2146484296"
# Without -s the clock's seed is said, and repeats the sweep.
run "seed from the clock" 0 p -u -N 10:100:1 -r 20 -o "$work/out/clock"
seed=$(sed -n 's/^morvex-sweep: seed \([0-9]*\) (repeat with -s \1)$/\1/p' "$work/stderr")
if [ -z "$seed" ]; then
  record_failure "seed from the clock: not said: $(cat "$work/stderr")"
else
  cp "$work/stdout" "$work/clock.expected"
  run "the said seed" 0 p -u -N 10:100:1 -r 20 -s "$seed" -o "$work/out/clock"
  cmp -s "$work/stdout" "$work/clock.expected" || record_failure "the said seed: another table"
fi

# A size that fails fails the sweep with its program's message, after the
# rows of the sizes before it; no file is written.
cat >"$work/failing-morvex" <<EOS
#!/bin/sh
case " \$* " in
  *" -P"*) ;;
  *" -N100 "*) echo "failing-morvex: no trees of 100 keys today" >&2; exit 1 ;;
esac
exec "$bin/morvex" "\$@"
EOS
chmod +x "$work/failing-morvex"
MORVEX=$work/failing-morvex
export MORVEX
run "a failing size" 1 p -N 10:1000:1 -r 10 -s 1 -j 2 -o "$work/out/failing"
unset MORVEX
no_files "a failing size" "$work/out/failing"
grep -qF "failing-morvex: no trees of 100 keys today" "$work/stderr" ||
  record_failure "a failing size: the size's message is missing: $(cat "$work/stderr")"
grep -qF "morvex-sweep: point 2/3 (N = 100): morvex-parallel failed with status 1" "$work/stderr" ||
  record_failure "a failing size: not named: $(cat "$work/stderr")"
[ "$(column N "$work/stdout" | tr '\n' ' ')" = "10 " ] ||
  record_failure "a failing size: printed $(cat "$work/stdout")"
# Files that cannot all be put in place: a name that is a directory, which
# cp would copy into, and a last file that cannot be written, after the
# first two were.  The sweep fails and leaves none of the three.
mkdir "$work/out/dir.png"
run "a picture's name that is a directory" 1 p -u -N 10:20:1 -r 4 -s 1 -o "$work/out/dir"
grep -qF "cannot write '$work/out/dir.png': it is a directory" "$work/stderr" ||
  record_failure "a picture's name that is a directory: said $(cat "$work/stderr")"
if [ -e "$work/out/dir.tsv" ] || [ -n "$(ls -A "$work/out/dir.png")" ] || [ -e "$work/out/dir.pdf" ]; then
  record_failure "a picture's name that is a directory: wrote $(ls "$work/out")"
fi
rmdir "$work/out/dir.png"
ln -s "$work/out/none/x.pdf" "$work/out/dangling.pdf"
run "a last file that cannot be written" 1 p -u -N 10:20:1 -r 4 -s 1 -o "$work/out/dangling"
grep -qF "cannot write '$work/out/dangling.pdf'" "$work/stderr" ||
  record_failure "a last file that cannot be written: said $(cat "$work/stderr")"
if [ -e "$work/out/dangling.tsv" ] || [ -e "$work/out/dangling.png" ]; then
  record_failure "a last file that cannot be written: left $(ls "$work/out")"
fi
rm -f "$work/out/dangling.pdf"
# A size the memory at hand cannot hold: morvex's own refusal (the split
# tables of kind b at 10^6 nodes take 4 TB).
run "split tables beyond the memory at hand" 1 b -N 1000000:1000000 -r 2 -s 1 -o "$work/out/big"
no_files "split tables beyond the memory at hand" "$work/out/big"
LC_ALL=C grep -q "Erro ao inicializar m.dulo bin-tree" "$work/stderr" ||
  record_failure "split tables beyond the memory at hand: no morvex message: $(cat "$work/stderr")"
# The theory failing: a morvex-theory beside a copy of the sweep.
mkdir "$work/theory-fails"
cp "$sweep" "$bin/morvex-common.sh" "$work/theory-fails/"
ln -s "$bin/morvex-uniform" "$work/theory-fails/morvex-uniform"
printf '#!/bin/sh\necho "morvex-theory: out of theory" >&2\nexit 1\n' >"$work/theory-fails/morvex-theory"
chmod +x "$work/theory-fails/morvex-theory"
"$work/theory-fails/morvex-sweep" p -u -N 10:10 -r 5 -s 1 -o "$work/out/theory" \
  >"$work/stdout" 2>"$work/stderr"
status=$?
[ "$status" = 1 ] || record_failure "a failing theory: status $status"
no_files "a failing theory" "$work/out/theory"
if ! grep -qF "morvex-theory: out of theory" "$work/stderr" ||
  ! grep -qF "point 1/1 (N = 10): morvex-theory -c failed with status 1" "$work/stderr"; then
  record_failure "a failing theory: said $(cat "$work/stderr")"
fi

# A closed standard error: a sweep with nothing to tell there runs as ever;
# one that must tell its seed cannot, and fails with status 1 before any
# point runs.
"$sweep" p -u -N 10:20:1 -r 4 -s 1 -o "$work/out/closed" >"$work/stdout" 2>&-
status=$?
[ "$status" = 0 ] || record_failure "a closed standard error: status $status"
[ -s "$work/out/closed.pdf" ] || record_failure "a closed standard error: no PDF"
"$sweep" p -u -N 10:20:1 -r 4 -o "$work/out/untold" >"$work/stdout" 2>&-
status=$?
[ "$status" = 1 ] || record_failure "a seed that cannot be told: status $status, not 1"
[ ! -s "$work/stdout" ] || record_failure "a seed that cannot be told: printed $(cat "$work/stdout")"
no_files "a seed that cannot be told" "$work/out/untold"

# A reader that is gone: the sweep ends by SIGPIPE, with no message and no file.
perl -e '$SIG{PIPE} = "DEFAULT"; pipe(R, W) or die; close R; open(STDOUT, ">&", \*W) or die;
  close W; exec @ARGV' "$sweep" p -u -N 10:100:1 -r 5 -s 1 -o "$work/out/pipe" 2>"$work/stderr"
status=$?
[ "$status" = 141 ] || record_failure "closed pipe: status $status, not 141: $(cat "$work/stderr")"
[ ! -s "$work/stderr" ] || record_failure "closed pipe: said $(cat "$work/stderr")"
no_files "closed pipe" "$work/out/pipe"
[ -z "$(ls -A "$work/tmp")" ] || { record_failure "closed pipe: left $(ls "$work/tmp")"; rm -rf "$work/tmp"/*; }

# On a terminal: the progress line of each size, erased before each row.
if command -v script >/dev/null 2>&1; then
  script -qec "'$sweep' p -u -N 10:100:1 -r 5 -s 1 -o '$work/out/terminal'" /dev/null \
    >"$work/terminal" 2>&1 </dev/null
  LC_ALL=C tr '\r' '\n' <"$work/terminal" >"$work/terminal.lines"
  for line in "point 1/2: N = 10, measuring 5 trees" "point 2/2: N = 100, theory"; do
    grep -qF "$line" "$work/terminal.lines" ||
      record_failure "progress on a terminal: no '$line' in $(od -c "$work/terminal" | head -8)"
  done
  grep -B1 '^100	5	' "$work/terminal.lines" | head -n 1 | grep -Eq '^ *$' ||
    record_failure "progress on a terminal: not erased before the row"
fi

# Signals while a size is measured: the sweep stops it (its parts too),
# removes its directory and ends by the same signal.  The parts announce
# themselves, then wait; morvex-parallel's question for the plan (-P) is answered.
cat >"$work/slow-morvex" <<EOS
#!/bin/sh
case " \$* " in
  *" -P"*) ;;
  *" -T "*) touch "$work/started.\$\$"; sleep 300 ;;
esac
exec "$bin/morvex" "\$@"
EOS
chmod +x "$work/slow-morvex"
# start_slow_sweep [setsid]: the sweep in the background, $pid
# (in_background); once both parts of its first size have started.
start_slow_sweep() {
  rm -f "$work"/started.*
  in_background "$work/stdout" "$work/stderr" ${1:+"$1"} env "MORVEX=$work/slow-morvex" \
    "$sweep" p -N 10:100:1 -r 4 -s 1 -j 2 -o "$work/out/slow"
  await_started 2 "$what"
}
# expect_ended_by SIGNAL: the sweep $pid ended by it, leaving nothing.
expect_ended_by() {
  ended_by_signal "$1" "$work/stdout" "$work/stderr" "$work/slow-morvex"
  no_files "$what" "$work/out/slow"
}
for signal in HUP INT QUIT ABRT USR1 USR2 PIPE ALRM TERM XCPU XFSZ VTALRM PROF; do
  what="SIG$signal to the sweep"
  start_slow_sweep
  kill -s "$signal" "$pid"
  expect_ended_by "$signal"
done
if command -v setsid >/dev/null 2>&1; then
  what="Ctrl-C"
  start_slow_sweep setsid
  kill -INT "-$pid"
  expect_ended_by INT
fi

# Bad arguments: status 1, a message, nothing on standard output, no file.
# Each case: what it exercises%the message (a part of it)%the arguments.
prefix=$work/out/bad
while IFS='%' read -r what message arguments; do
  # shellcheck disable=SC2086 # the arguments are words
  run "$what" 1 $arguments
  [ ! -s "$work/stdout" ] || record_failure "$what: printed $(cat "$work/stdout")"
  grep -qF -- "$message" "$work/stderr" || record_failure "$what: no '$message' in: $(cat "$work/stderr")"
  # A refusal is the sweep's own words alone: its one line, or its usage.
  case "$(head -n 1 "$work/stderr")" in
    "Usage: morvex-sweep "*) ;;
    "morvex-sweep: "*)
      [ "$(wc -l <"$work/stderr")" = 1 ] ||
        record_failure "$what: more than its one line: $(cat "$work/stderr")" ;;
    *) record_failure "$what: not in its own words: $(cat "$work/stderr")" ;;
  esac
  no_files "$what" "$prefix"
done <<EOF
no arguments%Usage: morvex-sweep {b|p}%
an unknown option%Usage: morvex-sweep {b|p}%p -N 10:100 -r 5 -x -o $prefix
a kind that is not b or p%the kind is b or p, not 'x'%x -N 10:100 -r 5 -o $prefix
two kinds%one kind only, b or p: 'p', then 'b'%p b -N 10:100 -r 5 -o $prefix
no sizes%-N FROM:TO[:PER-DECADE] is missing%p -r 5 -o $prefix
no trees%-r TREES is missing%p -N 10:100 -o $prefix
no prefix%-o PREFIX is missing%p -N 10:100 -r 5
an option without its value%-o needs a prefix%p -N 10:100 -r 5 -o
one size alone%-N wants whole sizes FROM:TO, such as 10:1000000, not '10'%p -N 10 -r 5 -o $prefix
a size that is no number%-N wants whole sizes FROM:TO, such as 10:1000000, not '10:1e6'%p -N 10:1e6 -r 5 -o $prefix
a size with a leading zero%-N wants whole sizes%p -N 010:100 -r 5 -o $prefix
four fields%-N wants FROM:TO[:PER-DECADE], not '10:100:3:4'%p -N 10:100:3:4 -r 5 -o $prefix
no tree of 0 nodes%-N: morvex p draws trees of at least 1 nodes, not 0%p -N 0:100 -r 5 -o $prefix
kind b needs two nodes%-N: morvex b draws trees of at least 2 nodes, not 1%b -N 1:100 -r 5 -o $prefix
sizes the wrong way round%-N: TO (10) is below FROM (100)%p -N 100:10 -r 5 -o $prefix
sizes beyond an int%-N: morvex and morvex-theory stop at 2147483647 nodes, not 2147483648%p -u -N 10:2147483648 -r 5 -o $prefix
no sizes a decade%PER-DECADE is a whole number from 1 to 9999, not '0'%p -N 10:100:0 -r 5 -o $prefix
one tree%-r wants from 2 to 2147483647 trees (a standard error needs two), not '1'%p -N 10:100 -r 1 -o $prefix
trees beyond an int%-r wants from 2 to 2147483647 trees%p -N 10:100 -r 2147483648 -o $prefix
trees that are no number%-r wants from 2 to 2147483647 trees%p -N 10:100 -r many -o $prefix
a seed beyond an int%-s wants an int seed, from -2147483648 to 2147483647, not '2147483648'%p -N 10:100 -r 5 -s 2147483648 -o $prefix
a seed below an int%-s wants an int seed%p -N 10:100 -r 5 -s -2147483649 -o $prefix
a seed that is no number%-s wants an int seed, from -2147483648 to 2147483647, not 'x'%p -N 10:100 -r 5 -s x -o $prefix
a seed of a minus sign alone%-s wants an int seed%p -N 10:100 -r 5 -s - -o $prefix
a seed of minus zero%-s wants an int seed%p -N 10:100 -r 5 -s -0 -o $prefix
no parts%-j wants a number from 1 to 999999, not '0'%p -N 10:100 -r 5 -j 0 -o $prefix
too many threads%-j: morvex-uniform runs at most 1024 threads, not 2000%p -u -N 10:100 -r 5 -j 2000 -o $prefix
a prefix in no directory%cannot write '$work/out/none/p.tsv': cannot write into the folder '$work/out/none'%p -N 10:100 -r 5 -o $work/out/none/p
a directory for a prefix%-o wants a prefix for file names, not the directory '$work/out/'%p -N 10:100 -r 5 -o $work/out/
EOF

# Alone in a folder with a PATH that lacks the toolkit: it says what it
# did not find, before any tree is drawn.
mkdir "$work/alone"
cp "$sweep" "$bin/morvex-common.sh" "$work/alone/"
(cd "$work/alone" && PATH=/usr/bin:/bin ./morvex-sweep p -N 10:100 -r 5 -s 1 -o p) \
  >"$work/stdout" 2>"$work/stderr"
status=$?
[ "$status" = 1 ] || record_failure "alone: status $status"
[ "$(cat "$work/stderr")" = "morvex-sweep: morvex-theory not found beside morvex-sweep nor on PATH" ] ||
  record_failure "alone: said $(cat "$work/stderr")"

[ "$failures" = 0 ]
