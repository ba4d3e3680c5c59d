#!/bin/sh
# morvex-parallel for real under GNU parallel: its output against morvex
# and morvex-merge run by hand on the parts it must make, the runs it hands
# to morvex unchanged or refuses, -T and -q, failing parts (a message, too
# little memory, a signal, trees left out, a host out of reach), paths that
# GNU parallel would read as code, signals and a closed pipe, parts weighed
# together in a memory control group, and its temporary directory gone
# every time.
#   morvex-parallel_test.sh SOURCE_DIR MORVEX MORVEX_MERGE IN_MEMORY_GROUP [sanitized]
# With "sanitized" the part given too little memory is left out: a program
# under AddressSanitizer cannot start under an address-space limit.
set -u
source_dir=$1
morvex=$2
merge=$3
in_memory_group=$4
sanitized=${5:-}
runner=$(dirname "$morvex")/morvex-parallel

# shellcheck source-path=SCRIPTDIR source=../../support/suite.sh
. "$source_dir/tests/support/suite.sh"
# shellcheck source-path=SCRIPTDIR source=../../support/runner-runs.sh
. "$source_dir/tests/support/runner-runs.sh"
runner_suite morvex-parallel-test "$morvex" "$merge"
# No core files from the signals that dump one (dash and bash both know -c).
# shellcheck disable=SC3045
ulimit -c 0

# -j 1 is morvex itself, byte for byte, for both kinds and both modes.
for args in "p -N200 -r300 -s4" "b -N150 -r200 -s-6" "p -N100 -r250 -s5 -h" "b -N40 -r99 -s2147483647 -h"; do
  # shellcheck disable=SC2086
  "$morvex" $args >"$work/expected"
  # shellcheck disable=SC2086
  run "-p 1 -- $args" 0 -p 1 -- $args
  same_as "$work/expected" "-p 1 -- $args"
  quiet "-p 1 -- $args"
done

# Several parts: seeds s, s+1, ... and R / J trees, the first R mod J one more.
"$morvex" p -N60 -r4 -s7 -h -T >"$work/p0"
"$morvex" p -N60 -r4 -s8 -h -T >"$work/p1"
"$morvex" p -N60 -r3 -s9 -h -T >"$work/p2"
"$morvex" p -N60 -r3 -s10 -h -T >"$work/p3"
"$merge" "$work/p0" "$work/p1" "$work/p2" "$work/p3" >"$work/expected"
cat "$work/p0" "$work/p1" "$work/p2" "$work/p3" >"$work/expected-tallies"
run "four parts of kind p with tables" 0 -p 4 -j 4 -- p -N60 -r14 -s7 -h
same_as "$work/expected" "four parts of kind p with tables"
# The same parts through GNU parallel's ssh login of this machine, ":".
run "four parts through -S :" 0 -p 4 -j 4 -S : -- p -N60 -r14 -s7 -h
same_as "$work/expected" "four parts through -S :"
# The arguments are read as morvex reads them: kind by its first letter,
# values glued, the last one winning, drawing settings playing no part.
run "morvex's own reading of the arguments" 0 -p 4 -j 4 -- pst -N5 "-N 60" -r9 -r+14x -s7 -s7 -h -c -n%d -lx
same_as "$work/expected" "morvex's own reading of the arguments"

# -T: the parts' own tallies, one record after the other, which merge into
# the results; with one part, morvex's own tallies.
run "-T: the parts' tallies" 0 -p 4 -j 4 -- p -N60 -r14 -s7 -h -T
same_as "$work/expected-tallies" "-T: the parts' tallies"
"$merge" "$work/out" >"$work/merged" 2>&1 || record_failure "-T: the tallies do not merge: $(cat "$work/merged")"
cmp -s "$work/merged" "$work/expected" || record_failure "-T: merged, not the results"
run "-T with its letter only, as morvex reads it" 0 -p 4 -j 4 -- p -N60 -r14 -s7 -Tx -h
same_as "$work/expected-tallies" "-T with its letter only"
"$morvex" b -N30 -r5 -s2 -T >"$work/expected"
run "-p 1 -T is morvex -T" 0 -p 1 -- b -N30 -r5 -s2 -T
same_as "$work/expected" "-p 1 -T is morvex -T"

# The split is the arguments' alone: by default 64 parts (R / 64 trees,
# the first R mod 64 one more, seeds s to s + 63), and the same bytes on
# one core, on seven, with -j 3 and through -S :, results and tallies
# alike; fewer parts at once change only how soon the run ends.
i=0
while [ "$i" -lt 64 ]; do
  "$morvex" p -N20 "-r$((130 / 64 + (i < 130 % 64 ? 1 : 0)))" "-s$((5 + i))" -h -T
  i=$((i + 1))
done >"$work/expected-tallies-64"
"$merge" "$work/expected-tallies-64" >"$work/expected-64"
taskset_note=""
command -v taskset >/dev/null 2>&1 || taskset_note="taskset missing: the runs on one and seven cores skipped"
for cores in "" "taskset -c 0" "taskset -c 0-6"; do
  [ -z "$cores" ] || [ -z "$taskset_note" ] || continue
  for options in "" "-j 3" "-S :"; do
    for tallies in "" -T; do
      what="${cores:-all cores}, options '$options', '$tallies'"
      # shellcheck disable=SC2086
      $cores sh "$runner" $options -- p -N20 -r130 -s5 -h $tallies >"$work/out" 2>"$work/err" ||
        record_failure "$what: status $?: $(cat "$work/err")"
      same_as "$work/expected${tallies:+-tallies}-64" "$what"
      quiet "$what"
    done
  done
done
[ -z "$taskset_note" ] || echo "$taskset_note"
run "-p 64 is the default split" 0 -p 64 -j 2 -- p -N20 -r130 -s5 -h
same_as "$work/expected-64" "-p 64 is the default split"

# One sweep, whose points run through the runner: the same table on one
# core, on seven and with -j 3.
sweep=$(dirname "$morvex")/morvex-sweep
if [ -x "$sweep" ] && [ -z "$taskset_note" ] && command -v gnuplot >/dev/null 2>&1; then
  for cores in "taskset -c 0|" "taskset -c 0-6|" "|-j 3"; do
    wrapper=${cores%%|*} options=${cores#*|}
    # shellcheck disable=SC2086
    $wrapper sh "$sweep" p -N 10:100:2 -r 200 -s 9 $options -o "$work/sweep" >/dev/null 2>"$work/err" ||
      record_failure "a sweep, '$cores': status $?: $(cat "$work/err")"
    if [ -e "$work/sweep-first.tsv" ]; then
      cmp -s "$work/sweep.tsv" "$work/sweep-first.tsv" ||
        record_failure "a sweep, '$cores': another table: $(diff "$work/sweep-first.tsv" "$work/sweep.tsv")"
    else
      mv "$work/sweep.tsv" "$work/sweep-first.tsv"
    fi
  done
else
  echo "morvex-sweep, taskset or gnuplot missing: the sweep on one and seven cores skipped"
fi

# -q: the settings, as morvex prints them, in every case; only the memory
# at hand may differ from one run to the next.
for args in "p -N60 -r14 -s7 -h -q" "b -N1 -r-3 -s2 -q" "p -d -q -s1" "b -qx -T -r5 -s1"; do
  # shellcheck disable=SC2086
  "$morvex" $args | sed 's/ memory-at-hand .*//' >"$work/expected"
  # shellcheck disable=SC2086
  run "$args" 0 -p 3 -j 3 -- $args
  sed 's/ memory-at-hand .*//' "$work/out" >"$work/settings"
  cmp -s "$work/settings" "$work/expected" || record_failure "$args: printed $(cat "$work/out")"
  quiet "$args"
done

# A run that ends leaves nothing of its own running in its process group:
# not GNU parallel, not its reader or monitor, not the monitor's tick.
cat >"$work/group-run" <<'EOS'
#!/bin/sh
sh "$1" -p 4 -j 4 -- p -N200 -r40 -s1 >/dev/null
ps -eo pgid=,pid=,stat=,args= | awk -v group="$$" -v me="$$" '$1 == group && $2 != me && $3 !~ /^Z/ && $4 != "ps" && $4 != "awk"'
EOS
if command -v setsid >/dev/null 2>&1; then
  left=$(setsid sh "$work/group-run" "$runner")
  [ -z "$left" ] || record_failure "a run that ended left in its group: $left"
fi

# Seeds wrap within the int range; averages mode at an N tables could not hold.
"$morvex" b -N3000 -r2 -s2147483646 -T >"$work/p0"
"$morvex" b -N3000 -r1 -s2147483647 -T >"$work/p1"
"$morvex" b -N3000 -r1 -s-2147483648 -T >"$work/p2"
"$merge" "$work/p0" "$work/p1" "$work/p2" >"$work/expected"
run "seeds past INT_MAX wrap" 0 -p 3 -j 3 -- b -N3000 -r4 -s2147483646
same_as "$work/expected" "seeds past INT_MAX wrap"

# Fewer trees than parts: only R parts, one tree each.
"$morvex" p -N30 -r1 -s3 -T -h >"$work/p0"
"$morvex" p -N30 -r1 -s4 -T -h >"$work/p1"
"$merge" "$work/p0" "$work/p1" >"$work/expected"
run "two trees over eight parts" 0 -p 8 -j 8 -- p -N30 -r2 -s3 -h
same_as "$work/expected" "two trees over eight parts"
[ "$(wc -l <"$work/out")" -le 9 ] || record_failure "two trees over eight parts: $(cat "$work/out")"

# R of 0 or less: morvex once, unchanged.
for args in "p -N9 -r0" "b -N9 -r-5 -h" "p -r-2147483648 -s1" "b -N9 -r0 -s1 -T"; do
  # shellcheck disable=SC2086
  "$morvex" $args >"$work/expected"
  # shellcheck disable=SC2086
  run "$args" 0 -p 4 -j 4 -- $args
  same_as "$work/expected" "$args"
done

# Without -s the clock gives the seed, said on standard error; it repeats the run.
run "seed from the clock" 0 -p 3 -j 3 -- p -N20 -r10 -h
seed=$(sed -n 's/^morvex-parallel: seed \(-*[0-9]*\) (repeat with -s\1)$/\1/p' "$work/err")
[ -n "$seed" ] || record_failure "seed from the clock: no seed on standard error: $(cat "$work/err")"
cp "$work/out" "$work/expected"
run "the said seed repeats the run" 0 -p 3 -j 3 -- p -N20 -r10 -h "-s$seed"
same_as "$work/expected" "the said seed repeats the run"

# Refusals: no merged output, status 1, a clear message.
expect_refusal "-d" "-d draws one tree, which cannot be split" -p 4 -j 4 -- p -d -N5
expect_refusal "-d after -h" "-d draws one tree" -- b -h -dfoo
expect_refusal "morvex's usage" "Uso: morvex {bp}" -p 2 -j 2 -- p -x5
expect_refusal "morvex's usage before -q" "Uso: morvex {bp}" -p 2 -j 2 -- p -x5 -q
expect_refusal "no arguments for morvex" "morvex's arguments are missing" -p 2 -j 2 --
for case in "-p 0|-p wants a number of parts from 1 to 999999, not '0'" \
  "-px|-p wants a number of parts from 1 to 999999, not 'x'" \
  "-p 1000000|-p wants a number of parts from 1 to 999999, not '1000000'" \
  "-j 0|-j wants a number of parts at once from 1 to 999999, not '0'" \
  "-j x|-j wants a number of parts at once from 1 to 999999, not 'x'"; do
  options=${case%%|*} message=${case#*|}
  # shellcheck disable=SC2086
  expect_refusal "$options" "$message" $options -- p -N10 -r4 -s1
done
expect_refusal "an unknown option" "Usage: morvex-parallel [-u] [-p PARTS]" -x -- p -N10 -r4 -s1
expect_refusal "-p last" "-p needs a number of parts" -p
expect_refusal "-j last" "-j needs a number of parts at once" -j
expect_refusal "an empty number of parts" "-p wants a number of parts from 1 to 999999, not ''" \
  -p '' -- p -N10 -r4 -s1
# A program whose plan (-P) is not morvex's, down to one field that is no
# number, or a part whose name is a path out of the private directory:
# refused in the runner's own words alone, before any part runs.
for case in "a seed of x|1s/ seed [^ ]* / seed x /" "a part's name a path|3s|^part|../part|" \
  "a part's trees no number|2s/\t2\t/\tx\t/"; do
  what=${case%%|*} edit=${case#*|}
  cat >"$work/odd-plan-morvex" <<EOS
#!/bin/sh
case " \$* " in *" -P"*) "$morvex" "\$@" | sed '$edit'; exit ;; esac
touch "$work/odd-plan-part-ran"
exec "$morvex" "\$@"
EOS
  chmod +x "$work/odd-plan-morvex"
  MORVEX=$work/odd-plan-morvex expect_refusal "a plan with $what" \
    "does not tell its plan (-P) as this runner reads it: is it morvex" -p 2 -j 2 -- p -N10 -r4 -s1
  [ "$(wc -l <"$work/err")" = 1 ] || record_failure "a plan with $what: said $(cat "$work/err")"
  [ ! -e "$work/odd-plan-part-ran" ] || record_failure "a plan with $what: a part ran"
  rm -f "$work/odd-plan-part-ran"
done
expect_refusal "an empty ssh login" "-S wants one ssh login" -S '' -- p -N10 -r4 -s1
expect_refusal "two ssh logins in one" "-S wants one ssh login" -S ':
:' -- p -N10 -r4 -s1
# Every part fails to prepare its module: the part's own message comes through.
expect_refusal "a pool refused for its N" "dulo vestrel" -p 3 -j 3 -- p -N0 -r6 -s1
expect_refusal "the failing part is named" "of 3 (-r2 -s" -p 3 -j 3 -- p -N0 -r6 -s1
# Tables that no memory at hand holds: morvex's own refusal, before any
# part runs, and nothing else.
"$morvex" b -N2147483647 -r6 -s1 2>"$work/expected" >/dev/null
run "tables that cannot be had" 1 -p 3 -j 3 -- b -N2147483647 -r6 -s1
[ ! -s "$work/out" ] || record_failure "tables that cannot be had: printed $(cat "$work/out")"
cmp -s "$work/err" "$work/expected" ||
  record_failure "tables that cannot be had: not morvex's own message: $(cat "$work/err")"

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
    "dulo vestrel" -p 2 -j 2 -- p -N1000000 -r2 -s11
  MORVEX=$work/limited-morvex expect_refusal "a part with too little memory is named" \
    "part 1 of 2 (-r1 -s12) failed with status 1" -p 2 -j 2 -- p -N1000000 -r2 -s11
fi
MORVEX=$work/limited-morvex expect_refusal "a part killed by a signal" \
  "part 0 of 2 (-r1 -s13) was killed by signal 9" -p 2 -j 2 -- p -N10 -r2 -s13

# Parts that end well but leave their trees out (through the MORVEX hook):
# the merged tallies would hold fewer than R trees, so the run fails and
# names the part.
cat >"$work/lacking-morvex" <<EOS
#!/bin/sh
case " \$* " in
  *" -T "*" -s22 ") exit 0 ;;
  *" -r2 -s32 ") exec "$morvex" "\$@" -r1 ;;
esac
exec "$morvex" "\$@"
EOS
chmod +x "$work/lacking-morvex"
MORVEX=$work/lacking-morvex expect_refusal "a part with no tallies" \
  "morvex-merge: part 1 of 3 (-r2 -s22): empty" \
  -p 3 -j 3 -- p -N10 -r6 -s21
MORVEX=$work/lacking-morvex expect_refusal "a part with fewer trees" \
  "morvex-merge: part 2 of 3 (-r2 -s33):1: the parts of seeds 31 to 33 hold 5 of the run's 6 trees" \
  -p 3 -j 3 -- p -N10 -r6 -s31 -T

# A part that ends well with its record cut short after the lines the
# runner checks: the merge refuses it, naming the part, not a scratch file.
cat >"$work/cut-morvex" <<EOS
#!/bin/sh
case " \$* " in *" -T "*" -s42 ") "$morvex" "\$@" | head -n 7; exit ;; esac
exec "$morvex" "\$@"
EOS
chmod +x "$work/cut-morvex"
MORVEX=$work/cut-morvex expect_refusal "a part with a cut record" \
  "morvex-merge: part 1 of 3 (-r2 -s42):" -p 3 -j 3 -- p -N10 -r6 -s41
! grep -q "morvex-parallel\.\|$work" "$work/err" ||
  record_failure "a part with a cut record: a scratch file named: $(cat "$work/err")"

# A temporary directory with room for the list of parts but not for their
# tallies (a tmpfs of 12 KiB, in a mount namespace of the run's own): GNU
# parallel's own words of the full disk come through, then the runner's.
mkdir "$work/small"
# shellcheck disable=SC2016 # the $ are the inner shell's
if unshare -rm sh -c 'mount -t tmpfs -o size=12k tmpfs "$1"' sh "$work/small" 2>/dev/null; then
  # shellcheck disable=SC2016 # the $ are the inner shell's
  unshare -rm sh -c 'mount -t tmpfs -o size=12k tmpfs "$1" && shift && TMPDIR=$0 exec sh "$@"' \
    "$work/small" "$work/small" "$runner" -p 4 -j 4 -- p -N10 -r40 -s1 >"$work/out" 2>"$work/err"
  status=$?
  [ "$status" = 1 ] || record_failure "a full TMPDIR: status $status, not 1: $(cat "$work/err")"
  [ ! -s "$work/out" ] || record_failure "a full TMPDIR: printed $(cat "$work/out")"
  { grep -q '^parallel: ' "$work/err" &&
    grep -qF "morvex-parallel: GNU parallel failed (status 255)" "$work/err"; } ||
    record_failure "a full TMPDIR: not GNU parallel's own words, then the runner's: $(cat "$work/err")"
else
  echo "no tmpfs in a mount namespace of its own here (unshare -rm): the full TMPDIR skipped"
fi

# The parts run in the caller's directory, as morvex run there would.
cat >"$work/where-morvex" <<EOS
#!/bin/sh
pwd >>"$work/where"
exec "$morvex" "\$@"
EOS
chmod +x "$work/where-morvex"
mkdir "$work/caller"
(cd "$work/caller" && MORVEX=$work/where-morvex sh "$runner" -p 3 -j 3 -- p -N10 -r6 -s1 >/dev/null) ||
  record_failure "parts in the caller's directory: status $?"
[ "$(sort -u "$work/where")" = "$work/caller" ] ||
  record_failure "parts in the caller's directory: ran in $(sort -u "$work/where")"

# Other hosts through an ssh of the test's own: one that runs the command
# here, and one that cannot reach its host, as ssh reports it (status 255).
write_ssh_here "$work/ssh-here"
cat >"$work/ssh-unreachable" <<'EOS'
#!/bin/sh
echo "ssh: connect to host alpha port 22: Connection refused" >&2
exit 255
EOS
chmod +x "$work/ssh-unreachable"
PARALLEL_SSH=$work/ssh-here run "parts on two hosts" 0 -p 4 -j 4 -S 2/alpha -S 2/beta -- p -N60 -r14 -s7 -h
"$merge" "$work/expected-tallies" >"$work/expected"
same_as "$work/expected" "parts on two hosts"
# Logins given as one comma list, as GNU parallel takes them, -j counting
# for those with no number of their own, this machine's among them.
for hosts in "-S 2/alpha,2/beta" "-j 2 -S alpha,:" "-S :,2/beta"; do
  # shellcheck disable=SC2086
  PARALLEL_SSH=$work/ssh-here run "logins $hosts" 0 -p 4 $hosts -- p -N60 -r14 -s7 -h
  same_as "$work/expected" "logins $hosts"
done
# One part at a time there, so the first to fail is part 0.
PARALLEL_SSH=$work/ssh-unreachable expect_refusal "a host out of reach is named" \
  "part 0 of 2 (-r2 -s1) on alpha failed with status 255" -p 2 -j 2 -S 1/alpha -- p -N10 -r4 -s1
grep -qF "ssh: connect to host alpha" "$work/err" ||
  record_failure "a host out of reach: ssh's message missing: $(cat "$work/err")"
# A host list on which no part can run: GNU parallel itself fails, and
# the runner says so after its words.
PARALLEL_SSH=$work/ssh-here expect_refusal "no host that takes a part" \
  "morvex-parallel: GNU parallel failed (status 255)" -p 2 -j 2 -S 0/alpha -- p -N10 -r4 -s1

# Paths that GNU parallel would read as code or as its replacement strings:
# the same bytes as a plain run.
run "a plain run" 0 -p 3 -j 3 -- p -N20 -r7 -s1 -h
cp "$work/out" "$work/plain"
paths_as_data "$morvex" "$(printf 'part 0 of 3 (-r3 -s1)\t3\t1
part 1 of 3 (-r2 -s2)\t2\t2
part 2 of 3 (-r2 -s3)\t2\t3')" -p 3 -j 3 -- p -N20 -r7 -s1 -h

# A reader that is gone before the output: the runner ends as morvex does,
# by SIGPIPE (status 141), without a message, its directory removed.
# perl hands it a pipe whose reading end is already closed.
for args in "-p 2 -j 2 -- p -N10 -r4 -s1" "-p 2 -j 2 -- p -N10 -r4 -s1 -T -h" "-p 2 -j 2 -- p -q" "-p 2 -j 2 -- p -r0"; do
  closed_pipe "$args"
done

# On a terminal: "done/parts parts" after the first second, erased before
# the results.  The parts last two seconds each, so the line must show.
cat >"$work/slow2-morvex" <<EOS
#!/bin/sh
case " \$* " in *" -T "*) sleep 2 ;; esac
exec "$morvex" "\$@"
EOS
chmod +x "$work/slow2-morvex"
if command -v script >/dev/null 2>&1; then
  MORVEX=$work/slow2-morvex script -qec "sh '$runner' -p 2 -j 2 -- p -N10 -r4 -s1" /dev/null \
    >"$work/terminal" 2>&1 </dev/null
  LC_ALL=C tr '\r' '\n' <"$work/terminal" >"$work/terminal.lines"
  grep -Eq '^[0-2]/2 parts$' "$work/terminal.lines" ||
    record_failure "progress on a terminal: no 'done/2 parts' line in $(od -c "$work/terminal" | head -5)"
  LC_ALL=C grep -B1 '^Altura' "$work/terminal.lines" | head -n 1 | grep -Eq '^ +$' ||
    record_failure "progress on a terminal: not erased before the results"
  [ -z "$(ls -A "$work/tmp")" ] || record_failure "progress on a terminal: left $(ls "$work/tmp")"
fi

# Signals while the parts run: the runner stops them, removes its directory
# and ends by the same signal.  Each part says it started, then waits.
cat >"$work/slow-morvex" <<EOS
#!/bin/sh
case " \$* " in *" -T "*) touch "$work/started.\$\$"; sleep 300 ;; esac
exec "$morvex" "\$@"
EOS
chmod +x "$work/slow-morvex"
# start_slow_run [setsid]: the runner of two waiting parts in the
# background, $pid (in_background); once both parts have started.
start_slow_run() {
  rm -f "$work"/started.*
  in_background "$work/out" "$work/err" ${1:+"$1"} env "MORVEX=$work/slow-morvex" \
    sh "$runner" -p 2 -j 2 -- p -N10 -r4 -s1
  await_started 2 "$what"
}
# expect_ended_by SIGNAL: the runner $pid ended by it, leaving nothing.
expect_ended_by() {
  ended_by_signal "$1" "$work/out" "$work/err" "$work/slow-morvex"
}
for signal in HUP INT QUIT ABRT USR1 USR2 PIPE ALRM TERM XCPU XFSZ VTALRM PROF; do
  what="SIG$signal to the runner"
  start_slow_run
  kill -s "$signal" "$pid"
  expect_ended_by "$signal"
done
# A signal to the whole process group, GNU parallel and the runner alike:
# Ctrl-C (SIGINT), a terminal's hangup (SIGHUP), a batch scheduler's
# SIGTERM.  GNU parallel's own words as it stops are not shown.
if command -v setsid >/dev/null 2>&1; then
  for signal in INT HUP TERM; do
    what="SIG$signal to the process group"
    start_slow_run setsid
    kill -s "$signal" -- "-$pid"
    expect_ended_by "$signal"
  done
fi

# SIGKILL of the runner, which no trap sees, on a terminal and off one: its
# monitor ends the progress line's loop, stops GNU parallel and its parts
# and removes the private directory.  Each case waits ten seconds at most.
# expect_all_gone WHAT: nothing of the run is left.
expect_all_gone() {
  waited=0
  # shellcheck disable=SC2009 # pgrep -f would read the path as a regular expression
  while { ps -eo args= | grep -F -e "$work/tmp/" -e "$work/slow-morvex" | grep -qv grep ||
    [ -n "$(ls -A "$work/tmp")" ]; } && [ $waited -lt 100 ]; do
    sleep 0.1
    waited=$((waited + 1))
  done
  no_process_left "$work/tmp/" "$1 (the monitor)"
  no_process_left "$work/slow-morvex" "$1"
  [ -z "$(ls -A "$work/tmp")" ] || { record_failure "$1: left $(ls "$work/tmp")"; rm -rf "$work/tmp"/*; }
}
what="SIGKILL"
start_slow_run
kill -KILL "$pid"
wait "$pid" 2>/dev/null
expect_all_gone "$what"
if command -v script >/dev/null 2>&1; then
  what="SIGKILL on a terminal"
  rm -f "$work"/started.* "$work/runner.pid"
  MORVEX=$work/slow-morvex script -qec \
    "echo \$\$ >'$work/runner.pid'; exec sh '$runner' -p 2 -j 2 -- p -N10 -r4 -s1" /dev/null \
    >/dev/null 2>&1 </dev/null &
  script_pid=$!
  await_started 2 "$what"
  kill -KILL "$(cat "$work/runner.pid")"
  wait "$script_pid"
  expect_all_gone "$what"
fi

# In a memory control group of 300 MiB, where four parts of split tables
# of 105 MB would not fit at once: the runner runs as many at once as fit,
# says so, and prints what the four parts print; where not even one fits,
# morvex's own refusal, as morvex alone gives it in such a group.
group_limit=$((300 * 1048576))
"$in_memory_group" "$group_limit" true 2>"$work/err"
case $? in
  0)
    for part in "-r2 -s1" "-r2 -s2" "-r2 -s3" "-r2 -s4"; do
      # shellcheck disable=SC2086
      "$morvex" b -N10000 $part -T
    done >"$work/tallies"
    "$merge" "$work/tallies" >"$work/expected"
    what="four parts of 105 MB in 300 MiB"
    "$in_memory_group" "$group_limit" sh "$runner" -p 4 -j 4 -- b -N10000 -r8 -s1 \
      >"$work/out" 2>"$work/err" || record_failure "$what: status $?: $(cat "$work/err")"
    same_as "$work/expected" "$what"
    grep -Eq '^morvex-parallel: the memory at hand holds at most [1-3] of these parts at once \(105 MB each\): running the 4 parts [1-3] at a time$' \
      "$work/err" || record_failure "$what: no word of fewer parts at once: $(cat "$work/err")"
    # This machine among the hosts of -S, with more at once than it holds.
    for hosts in "-S 8/: -j 8" "-S :"; do
      what="four parts of 105 MB in 300 MiB, $hosts"
      # shellcheck disable=SC2086
      "$in_memory_group" "$group_limit" sh "$runner" -p 4 $hosts -- \
        b -N10000 -r8 -s1 >"$work/out" 2>"$work/err" || record_failure "$what: status $?: $(cat "$work/err")"
      same_as "$work/expected" "$what"
      grep -Eq '^morvex-parallel: the memory at hand holds at most [1-3] of these parts at once \(105 MB each\): running at most [1-3] at a time on this machine$' \
        "$work/err" || record_failure "$what: no word of fewer parts at once: $(cat "$work/err")"
    done
    what="not even one part of 400 MB in 300 MiB"
    "$in_memory_group" "$group_limit" "$morvex" b -N20000 -r8 -s1 >/dev/null 2>"$work/expected"
    for hosts in "" "-S :"; do
      # shellcheck disable=SC2086
      "$in_memory_group" "$group_limit" sh "$runner" -p 4 $hosts -- b -N20000 -r8 -s1 \
        >"$work/out" 2>"$work/err"
      status=$?
      [ "$status" = 1 ] || record_failure "$what $hosts: status $status, not 1"
      [ ! -s "$work/out" ] || record_failure "$what $hosts: printed $(cat "$work/out")"
      cmp -s "$work/err" "$work/expected" ||
        record_failure "$what $hosts: not morvex's own message: $(cat "$work/err")"
      [ -z "$(ls -A "$work/tmp")" ] || record_failure "$what $hosts: left $(ls "$work/tmp")"
    done
    ;;
  77) echo "memory control group cases skipped: $(cat "$work/err")" ;;
  *) record_failure "in_memory_group: $(cat "$work/err")" ;;
esac

[ "$failures" = 0 ] && echo "morvex-parallel checked under GNU parallel"
[ "$failures" = 0 ]
