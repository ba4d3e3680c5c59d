#!/bin/sh
# morvex-parallel for real under GNU parallel: its output against morvex
# and morvex-merge run by hand on the parts it must make, the runs it hands
# to morvex unchanged or refuses, failing parts (a message, too little
# memory, a signal), Ctrl-C, and its temporary directory gone every time.
#   morvex-parallel_test.sh SOURCE_DIR MORVEX MORVEX_MERGE [sanitized]
# With "sanitized" the part given too little memory is left out: a program
# under AddressSanitizer cannot start under an address-space limit.
set -u
source_dir=$1
morvex=$2
merge=$3
sanitized=${4:-}
runner=$source_dir/trees/morvex-parallel

. "$source_dir/tests/install/suite.sh"
scratch_dir morvex-parallel-test
command -v parallel >/dev/null 2>&1 || {
  echo "GNU parallel missing (scripts/install-deps installs it): skipped"
  exit 77
}
PATH=$(dirname "$morvex"):$(dirname "$merge"):$PATH
export PATH
mkdir "$work/tmp"
TMPDIR=$work/tmp
export TMPDIR

# run WHAT EXPECTED_STATUS ARGS...: the runner's output in $out and $err.
run() {
  what=$1 expected_status=$2
  shift 2
  sh "$runner" "$@" >"$work/out" 2>"$work/err"
  status=$?
  [ "$status" = "$expected_status" ] || record_failure "$what: status $status, not $expected_status: $(cat "$work/err")"
  [ -z "$(ls -A "$work/tmp")" ] || { record_failure "$what: left $(ls "$work/tmp")"; rm -rf "$work/tmp"/*; }
}
same_as() {
  cmp -s "$work/out" "$1" || record_failure "$2: output differs from $1: $(head -c 300 "$work/out")"
}

# -j 1 is morvex itself, byte for byte, for both kinds and both modes.
for args in "p -N200 -r300 -s4" "b -N150 -r200 -s-6" "p -N100 -r250 -s5 -h" "b -N40 -r99 -s2147483647 -h"; do
  # shellcheck disable=SC2086
  "$morvex" $args >"$work/expected"
  # shellcheck disable=SC2086
  run "-j 1 -- $args" 0 -j 1 -- $args
  same_as "$work/expected" "-j 1 -- $args"
  [ ! -s "$work/err" ] || record_failure "-j 1 -- $args: wrote on standard error: $(cat "$work/err")"
done

# Several parts: seeds s, s+1, ... and R / J trees, the first R mod J one more.
"$morvex" p -N60 -r4 -s7 -h -T >"$work/p0"
"$morvex" p -N60 -r4 -s8 -h -T >"$work/p1"
"$morvex" p -N60 -r3 -s9 -h -T >"$work/p2"
"$morvex" p -N60 -r3 -s10 -h -T >"$work/p3"
"$merge" "$work/p0" "$work/p1" "$work/p2" "$work/p3" >"$work/expected"
run "four parts of kind p with tables" 0 -j 4 -- p -N60 -r14 -s7 -h
same_as "$work/expected" "four parts of kind p with tables"
# The same parts through GNU parallel's ssh login of this machine, ":".
run "four parts through -S :" 0 -j 4 -S : -- p -N60 -r14 -s7 -h
same_as "$work/expected" "four parts through -S :"
# The arguments are read as morvex reads them: kind by its first letter,
# values glued, the last one winning, drawing settings playing no part.
run "morvex's own reading of the arguments" 0 -j4 -- pst -N5 "-N 60" -r9 -r+14x -s7 -s7 -h -c -n%d -lx
same_as "$work/expected" "morvex's own reading of the arguments"

# Seeds wrap within the int range; averages mode at an N tables could not hold.
"$morvex" b -N3000 -r2 -s2147483646 -T >"$work/p0"
"$morvex" b -N3000 -r1 -s2147483647 -T >"$work/p1"
"$morvex" b -N3000 -r1 -s-2147483648 -T >"$work/p2"
"$merge" "$work/p0" "$work/p1" "$work/p2" >"$work/expected"
run "seeds past INT_MAX wrap" 0 -j 3 -- b -N3000 -r4 -s2147483646
same_as "$work/expected" "seeds past INT_MAX wrap"

# Fewer trees than parts: only R parts, one tree each.
"$morvex" p -N30 -r1 -s3 -T -h >"$work/p0"
"$morvex" p -N30 -r1 -s4 -T -h >"$work/p1"
"$merge" "$work/p0" "$work/p1" >"$work/expected"
run "two trees over eight parts" 0 -j 8 -- p -N30 -r2 -s3 -h
same_as "$work/expected" "two trees over eight parts"
[ "$(wc -l <"$work/out")" -le 9 ] || record_failure "two trees over eight parts: $(cat "$work/out")"

# R of 0 or less: morvex once, unchanged.
for args in "p -N9 -r0" "b -N9 -r-5 -h" "p -r-2147483648 -s1"; do
  # shellcheck disable=SC2086
  "$morvex" $args >"$work/expected"
  # shellcheck disable=SC2086
  run "$args" 0 -j 4 -- $args
  same_as "$work/expected" "$args"
done

# Without -s the clock gives the seed, said on standard error; it repeats the run.
run "seed from the clock" 0 -j 3 -- p -N20 -r10 -h
seed=$(sed -n 's/^morvex-parallel: seed \(-*[0-9]*\) (repeat with -s\1)$/\1/p' "$work/err")
[ -n "$seed" ] || record_failure "seed from the clock: no seed on standard error: $(cat "$work/err")"
cp "$work/out" "$work/expected"
run "the said seed repeats the run" 0 -j 3 -- p -N20 -r10 -h "-s$seed"
same_as "$work/expected" "the said seed repeats the run"

# Refusals: no merged output, status 1, a clear message.
expect_refusal() {
  what=$1 message=$2
  shift 2
  run "$what" 1 "$@"
  [ ! -s "$work/out" ] || record_failure "$what: printed $(cat "$work/out")"
  grep -qF -- "$message" "$work/err" || record_failure "$what: no '$message' in: $(cat "$work/err")"
}
expect_refusal "-d" "-d draws one tree, which cannot be split" -j 4 -- p -d -N5
expect_refusal "-d after -h" "-d draws one tree" -- b -h -dfoo
expect_refusal "morvex's usage" "Uso: morvex {bp}" -j 2 -- p -x5
expect_refusal "no arguments for morvex" "morvex's arguments are missing" -j 2 --
expect_refusal "zero parts" "-j wants a number of parts" -j 0 -- p
expect_refusal "parts that are no number" "-j wants a number of parts" -j x -- p
# Every part fails to prepare its module: the part's own message comes through.
expect_refusal "tables that cannot be had" "dulo bin-tree" -j 3 -- b -N2147483647 -r6 -s1
expect_refusal "the failing part is named" "of 3 (-r2 -s" \
  -j 3 -- b -N2147483647 -r6 -s1

# One part with too little memory, one killed by a signal: a morvex that
# limits or kills itself for one seed (each run has one such part only, so
# which part fails first is never a race).
cat >"$work/limited-morvex" <<EOS
#!/bin/sh
case " \$* " in
  *" -T "*" -s12 ") ulimit -v 20000 ;;
  *" -T "*" -s13 ") kill -KILL \$\$ ;;
esac
exec "$morvex" "\$@"
EOS
chmod +x "$work/limited-morvex"
if [ "$sanitized" != sanitized ]; then
  MORVEX=$work/limited-morvex expect_refusal "a part with too little memory" \
    "dulo vestrel" -j 2 -- p -N1000000 -r2 -s11
  MORVEX=$work/limited-morvex expect_refusal "a part with too little memory is named" \
    "part 1 of 2 (-r1 -s12) failed with status 1" -j 2 -- p -N1000000 -r2 -s11
fi
MORVEX=$work/limited-morvex expect_refusal "a part killed by a signal" \
  "part 0 of 2 (-r1 -s13) was killed by signal 9" -j 2 -- p -N10 -r2 -s13

# On a terminal: "done/parts parts" after the first second, erased before
# the results.  The parts last two seconds each, so the line must show.
cat >"$work/slow2-morvex" <<EOS
#!/bin/sh
case " \$* " in *" -T "*) sleep 2 ;; esac
exec "$morvex" "\$@"
EOS
chmod +x "$work/slow2-morvex"
if command -v script >/dev/null 2>&1; then
  MORVEX=$work/slow2-morvex script -qec "sh '$runner' -j 2 -- p -N10 -r4 -s1" /dev/null \
    >"$work/terminal" 2>&1 </dev/null
  LC_ALL=C tr '\r' '\n' <"$work/terminal" >"$work/terminal.lines"
  grep -Eq '^[0-2]/2 parts$' "$work/terminal.lines" ||
    record_failure "progress on a terminal: no 'done/2 parts' line in $(od -c "$work/terminal" | head -5)"
  LC_ALL=C grep -B1 '^Altura' "$work/terminal.lines" | head -n 1 | grep -Eq '^ +$' ||
    record_failure "progress on a terminal: not erased before the results"
  [ -z "$(ls -A "$work/tmp")" ] || record_failure "progress on a terminal: left $(ls "$work/tmp")"
fi

# Ctrl-C: the whole process group gets SIGINT while the parts run; the runner
# ends with 130, its parts end, and its directory goes.  perl starts it with
# SIGINT at its default, as a terminal's foreground job has it (a background
# job of this script would inherit it ignored).
cat >"$work/slow-morvex" <<EOS
#!/bin/sh
case " \$* " in *" -T "*) touch "$work/started.\$\$"; sleep 300 ;; esac
exec "$morvex" "\$@"
EOS
chmod +x "$work/slow-morvex"
if command -v setsid >/dev/null 2>&1; then
  MORVEX=$work/slow-morvex setsid perl -e '$SIG{INT} = "DEFAULT"; exec @ARGV' sh "$runner" -j 2 -- p -N10 -r4 -s1 >"$work/out" 2>"$work/err" &
  pid=$!
  waited=0
  while [ "$(ls "$work" | grep -c '^started\.')" -lt 2 ] && [ $waited -lt 600 ]; do
    sleep 0.1
    waited=$((waited + 1))
  done
  [ $waited -lt 600 ] || record_failure "Ctrl-C: the parts never started"
  kill -INT "-$pid"
  wait "$pid"
  status=$?
  [ "$status" = 130 ] || record_failure "Ctrl-C: status $status, not 130"
  [ -z "$(ls -A "$work/tmp")" ] || record_failure "Ctrl-C: left $(ls "$work/tmp")"
  [ ! -s "$work/out" ] || record_failure "Ctrl-C: printed $(cat "$work/out")"
  # No part outlives the run.
  left=$(ps -eo pid=,args= | grep -F "$work/slow-morvex" | grep -v grep | awk '{ print $1 }')
  if [ -n "$left" ]; then
    record_failure "Ctrl-C: parts still running"
    # shellcheck disable=SC2086
    kill -KILL $left
  fi
fi

[ $failures = 0 ] && echo "morvex-parallel checked under GNU parallel"
[ $failures = 0 ]
