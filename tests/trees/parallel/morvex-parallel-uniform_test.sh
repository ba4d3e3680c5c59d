#!/bin/sh
# morvex-parallel -u for real under GNU parallel: one morvex-uniform run
# split into parts over consecutive trees of its seed, whose merge must be
# the very bytes of that run alone (results, tables, tallies) for every
# number of parts; the runs it hands to morvex-uniform unchanged or
# refuses; the threads it gives the parts; failing parts and parts that
# leave trees out; paths that GNU parallel would read as code; a signal
# and a closed pipe; and its temporary directory gone every time.
#   morvex-parallel-uniform_test.sh SOURCE_DIR MORVEX_UNIFORM MORVEX_MERGE
set -u
source_dir=$1
uniform=$2
merge=$3
runner=$(dirname "$uniform")/morvex-parallel

# shellcheck source-path=SCRIPTDIR source=../../support/suite.sh
. "$source_dir/tests/support/suite.sh"
# shellcheck source-path=SCRIPTDIR source=../../support/runner-runs.sh
. "$source_dir/tests/support/runner-runs.sh"
runner_suite morvex-parallel-uniform-test "$uniform" "$merge"

# expect_alone_run WHAT RUNNER_OPTIONS ARGS: the runner prints what
# morvex-uniform ARGS prints alone, and nothing on standard error.
expect_alone_run() {
  what=$1
  # shellcheck disable=SC2086
  "$uniform" $3 >"$work/expected"
  # shellcheck disable=SC2086
  run "$what" 0 $2 -u -- $3
  same_as "$work/expected" "$what"
  quiet "$what"
}

# Any number of parts, fewer or more than the trees: the bytes of the run
# alone, averages and tables, results and tallies, any first tree and
# seed, and the threads asked of morvex-uniform (-j) changing nothing.
for args in "b -N1000 -r20 -s3" "p -N500 -r13 -s-4 -h" "b -N300 -r7 -s2147483647 -h -o1000" \
  "p -N50 -r2 -s1 -h -j3" "p -N200 -r11 -s5 -h -T" "b -N100 -r9 -s-2147483648 -T -o99999999999999990" \
  "b -N2000 -r5 -s8 -j1 -h"; do
  for parts in 1 2 3 7; do
    expect_alone_run "-p $parts -j $parts -- $args" "-p $parts -j $parts" "$args"
  done
done
# A run may start at the last first tree -o takes, where parts after the
# first could not: it runs as one part.
expect_alone_run "parts past the last first tree" "-p 2 -j 2" "b -N10 -r4 -s1 -o100000000000000000"
# morvex-uniform's own reading of the arguments: kind by its first letter,
# values glued, the last one winning, flags by their letter.
expect_alone_run "morvex-uniform's own reading" "-p 3 -j 3" "bx -N5 -N+400x -r9 -o -r12 -s2 -hh -Tx -j"
# The parts on two hosts, through an ssh of the test's own that runs the
# command here.
write_ssh_here "$work/ssh-here"
PARALLEL_SSH=$work/ssh-here expect_alone_run "parts on two hosts" "-p 4 -j 4 -S 2/alpha -S 2/beta" \
  "p -N300 -r10 -s6 -h -o7"

# The merged tallies are one run's record, so they merge further with
# those of the trees after them, as a job array's parts do.
run "-T, trees 0 to 9" 0 -p 3 -j 3 -u -- b -N80 -r10 -s4 -T -h
cp "$work/out" "$work/first-ten"
"$uniform" b -N80 -r6 -s4 -T -h -o10 >"$work/next-six"
"$uniform" b -N80 -r16 -s4 -h >"$work/expected"
"$merge" "$work/first-ten" "$work/next-six" >"$work/out" 2>"$work/err" ||
  record_failure "-T then the trees after them: the merge failed: $(cat "$work/err")"
same_as "$work/expected" "-T then the trees after them"

# The parts keep the seed and take the trees one after the other; here
# those at once share the threads asked (or one a processor), each the
# same share rounded up, and on other hosts each takes them all.
cat >"$work/logging-uniform" <<EOS
#!/bin/sh
case " \$* " in *" -T "*) echo "\$*" >>"$work/parts-run" ;; esac
exec "$uniform" "\$@"
EOS
chmod +x "$work/logging-uniform"
for case in "-p 4 -j 4|p -N60 -r14 -s7 -o5 -j6 -h|-r4 -s7 -o5 -j2,-r4 -s7 -o9 -j2,-r3 -s7 -o13 -j2,-r3 -s7 -o16 -j2" \
  "-p 3 -j 3|b -N60 -r3 -s1 -j2|-r1 -s1 -o0 -j1,-r1 -s1 -o1 -j1,-r1 -s1 -o2 -j1" \
  "-p 2 -j 2 -S 2/alpha|p -N60 -r5 -s2 -j5 -o3|-r3 -s2 -o3 -j5,-r2 -s2 -o6 -j5"; do
  options=${case%%|*} rest=${case#*|}
  args=${rest%%|*} expected=${rest#*|}
  rm -f "$work/parts-run"
  # shellcheck disable=SC2086
  PARALLEL_SSH=$work/ssh-here MORVEX_UNIFORM=$work/logging-uniform sh "$runner" $options -u -- $args \
    >/dev/null 2>"$work/err" || record_failure "parts of $args: status $?: $(cat "$work/err")"
  ran=$(sed 's/^.* -T //' "$work/parts-run" 2>/dev/null | sort | paste -sd, -)
  sorted=$(echo "$expected" | tr , '\n' | sort | paste -sd, -)
  [ "$ran" = "$sorted" ] || record_failure "parts of $options -- $args: ran $ran, not $sorted"
done

# -q: morvex-uniform's settings, whatever the other arguments; R of 0 or
# less: morvex-uniform once, unchanged.
for args in "p -N60 -r14 -s7 -h -q" "b -qx -T -r5 -s1 -o3 -j2" "p -N9 -r0 -s1" "b -r-5 -h -s1" \
  "p -N9 -r0 -s1 -T -h"; do
  expect_alone_run "$args" "-p 3 -j 3" "$args"
done

# Without -s the clock gives the seed, said on standard error, and the
# result is the run alone with that seed.
run "seed from the clock" 0 -p 3 -j 3 -u -- p -N20 -r10 -h
seed=$(sed -n 's/^morvex-parallel: seed \(-*[0-9]*\) (repeat with -s\1)$/\1/p' "$work/err")
[ -n "$seed" ] || record_failure "seed from the clock: no seed on standard error: $(cat "$work/err")"
"$uniform" p -N20 -r10 -h "-s$seed" >"$work/expected"
same_as "$work/expected" "seed from the clock"

# Refusals: no merged output, status 1, a clear message.
expect_refusal "morvex-uniform's usage" "Uso: morvex-uniform {bp}" -p 2 -j 2 -u -- p -x5
expect_refusal "morvex-uniform's usage before -q" "Uso: morvex-uniform {bp}" -p 2 -j 2 -u -- p -d -q
expect_refusal "morvex-uniform's range of N" "(-N) vai de 1 a" -p 2 -j 2 -u -- b -N0 -r4 -s1
expect_refusal "no arguments for morvex-uniform" "morvex-uniform's arguments are missing" -p 2 -j 2 -u --
MORVEX_UNIFORM=$(dirname "$uniform")/morvex expect_refusal "morvex named as morvex-uniform" \
  "does not tell its plan (-P) as this runner reads it: is it morvex-uniform" -p 2 -j 2 -u -- p -N10 -r4 -s1

# Parts that fail, are killed, end well without their tallies, or with
# tallies of other trees or of another seed, which would merge without a
# word (through the MORVEX_UNIFORM hook): the run fails and names the part.  Each run has one such part only, so which part
# fails first is never a race.
cat >"$work/faulty-uniform" <<EOS
#!/bin/sh
case " \$* " in
  *" -T "*" -s11 -o2 "*) echo "a part's own message" >&2; exit 1 ;;
  *" -T "*" -s12 -o0 "*) kill -KILL \$\$ ;;
  *" -T "*" -s13 -o4 "*) exit 0 ;;
  *" -T "*" -s14 -o2 "*) exec "$uniform" "\$@" -r1 ;;
  *" -T "*" -s15 -o2 "*) exec "$uniform" "\$@" -o3 ;;
  *" -T "*" -s16 -o2 "*) exec "$uniform" "\$@" -s17 ;;
esac
exec "$uniform" "\$@"
EOS
chmod +x "$work/faulty-uniform"
for case in "a failing part|11|a part's own message" \
  "a failing part is named|11|part 1 of 3 (-r2 -s11 -o2) failed with status 1" \
  "a part killed by a signal|12|part 0 of 3 (-r2 -s12 -o0) was killed by signal 9" \
  "a part with no tallies|13|morvex-merge: part 2 of 3 (-r2 -s13 -o4): empty" \
  "a part with fewer trees|14|missing between part 1 of 3 (-r2 -s14 -o2):1 and part 2 of 3 (-r2 -s14 -o4):1" \
  "a part with other trees|15|morvex-merge: part 2 of 3 (-r2 -s15 -o4):1: trees of part 1 of 3 (-r2 -s15 -o2):1 again" \
  "a part of another seed|16|morvex-merge: part 1 of 3 (-r2 -s16 -o2):1: trees of seed 17"; do
  what=${case%%|*} rest=${case#*|}
  seed=${rest%%|*} message=${rest#*|}
  for output in "" -T; do
    MORVEX_UNIFORM=$work/faulty-uniform expect_refusal "$what $output" "$message" \
      -p 3 -j 3 -u -- p -N10 -r6 "-s$seed" -h $output
  done
done

# Paths that GNU parallel would read as code or as its replacement strings:
# the bytes of the run alone.
"$uniform" p -N20 -r7 -s1 -h -o3 >"$work/plain"
paths_as_data "$uniform" "$(printf 'part 0 of 3 (-r3 -s1 -o3)\t3\t1\t3
part 1 of 3 (-r2 -s1 -o6)\t2\t1\t6
part 2 of 3 (-r2 -s1 -o8)\t2\t1\t8')" -p 3 -j 3 -u -- p -N20 -r7 -s1 -h -o3 -j15

# A reader that is gone before the output: the runner ends as
# morvex-uniform does, by SIGPIPE (status 141), without a message.
for args in "-p 2 -j 2 -u -- p -N10 -r4 -s1" "-p 2 -j 2 -u -- p -N10 -r4 -s1 -T -h" "-p 2 -j 2 -u -- p -q"; do
  closed_pipe "$args"
done

# SIGTERM while two parts of real morvex-uniform runs walk trees that take
# an hour each: the runner stops them, removes its directory and ends by SIGTERM.
# Each part says it started before it runs.
cat >"$work/started-uniform" <<EOS
#!/bin/sh
case " \$* " in *" -T "*) touch "$work/started.\$\$" ;; esac
exec "$uniform" "\$@"
EOS
chmod +x "$work/started-uniform"
in_background "$work/out" "$work/err" env "MORVEX_UNIFORM=$work/started-uniform" \
  sh "$runner" -p 2 -j 2 -u -- b -N100000000000 -r2 -s1 -j1
what=SIGTERM
await_started 2 "$what"
kill -s TERM "$pid"
ended_by_signal TERM "$work/out" "$work/err" "-N100000000000 -T -r1 -s1"

[ "$failures" = 0 ] && echo "morvex-parallel -u checked under GNU parallel"
[ "$failures" = 0 ]
