#!/bin/sh
# The job-array recipes of morvex-parallel(1) on a real one-node Slurm
# cluster of the test's own (see tests/support/slurm-cluster.sh).  Each
# recipe is copied off the rendered page, only its sizes made small (64
# tasks of 1000 trees of 100 keys for morvex, 16 tasks of 100 uniform trees
# with -j and --cpus-per-task fitted to the node), and run as a user runs
# it.  Its result must be the bytes of the parts run by hand and merged,
# and of morvex-parallel (morvex) or the one run (morvex-uniform).  A task
# that fails, one cancelled with scancel, one short of its trees and trees
# handed to two tasks leave no result.txt, the refusal naming the part's
# file; and the parts of two runs in one folder are refused.  The runs
# that leave no result come first, in the same directory, so the good runs
# show that each job keeps to its own folder.  Skipped (77) without the
# packages or when the daemons cannot start.
#   parallel-slurm_test.sh SOURCE_DIR MORVEX MORVEX_UNIFORM MORVEX_MERGE
set -u
source_dir=$(realpath "$1")
morvex=$(realpath "$2")
uniform=$(realpath "$3")
merge=$(realpath "$4")
page=$source_dir/trees/morvex-parallel.1

# shellcheck source-path=SCRIPTDIR source=../support/suite.sh
. "$source_dir/tests/support/suite.sh"
# shellcheck source-path=SCRIPTDIR source=../support/sshd-server.sh
. "$source_dir/tests/support/sshd-server.sh"
# shellcheck source-path=SCRIPTDIR source=../support/slurm-cluster.sh
. "$source_dir/tests/support/slurm-cluster.sh"
scratch_dir parallel-slurm-test
trap 'stop_cluster; rm -rf "$work"' EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM
command -v man >/dev/null 2>&1 || skip_test "man missing (scripts/install-deps installs man-db)"
command -v parallel >/dev/null 2>&1 || skip_test "GNU parallel missing (scripts/install-deps installs it)"
# The programs as a user has them on PATH, the tasks' wrappers before them
# (each passes the task through unless $MORVEX_FAULT names it).
mkdir "$work/bin" "$work/faults" "$work/runs"
for program in "$morvex" "$uniform" "$merge" "$source_dir/trees/morvex-parallel"; do
  ln -s "$program" "$work/bin/"
done
for name in morvex morvex-uniform; do
  cat >"$work/faults/$name" <<EOF
#!/bin/sh
# A task's program, made to fail (fail), to wait until it is cancelled
# (hang), to draw one tree fewer (short) or to start a tree early (overlap)
# when its seed or first tree is \$MORVEX_FAULT_AT.
real=$work/bin/$name
case " \$* " in *" \${MORVEX_FAULT_AT:-none} "*) ;; *) exec "\$real" "\$@" ;; esac
case \${MORVEX_FAULT:-} in
  fail) echo "$name: made to fail" >&2; exit 3 ;;
  hang) touch "$work/hanging"; exec sleep 300 ;;
esac
for arg; do
  shift
  case \$MORVEX_FAULT.\$arg in
    short.-r*) arg=-r\$((\${arg#-r} - 1)) ;;
    overlap.-o*) arg=-o\$((\${arg#-o} - 1)) ;;
  esac
  set -- "\$@" "\$arg"
done
exec "\$real" "\$@"
EOF
  chmod +x "$work/faults/$name"
done
PATH=$work/faults:$work/bin:$PATH
export PATH

# recipe FIRST_LINE SUBSTITUTIONS: the block of the rendered page that
# begins with FIRST_LINE, to its blank line, with its indentation taken
# off and each "from=>to" of SUBSTITUTIONS (one a line, Perl patterns)
# made; a pattern that matches nothing fails the test, so the page and
# the test cannot drift apart.
recipe() {
  MANWIDTH=200 LC_ALL=C man -l "$page" 2>/dev/null | awk -v first="$1" '
    !on && index($0, first) { on = 1; indent = index($0, first) - 1 }
    on && /^ *$/ { exit }
    on { print substr($0, indent + 1) }' >"$work/recipe.page"
  [ -s "$work/recipe.page" ] || { record_failure "no recipe '$1' in the page"; exit 1; }
  SUBSTITUTIONS=$2 perl -e '
    local $/; my $text = <STDIN>;
    for (split /\n/, $ENV{SUBSTITUTIONS}) {
      my ($from, $to) = split /=>/, $_, 2;
      $text =~ s/$from/$to/g or die "the recipe has no \"$from\" to make small\n";
    }
    print $text' <"$work/recipe.page" || exit 1
}

# submit RECIPE: RECIPE run in $work/runs as a user runs it, with the
# fault of $MORVEX_FAULT, if any; $job is the array, $merge_job the merge,
# $run the job's folder.
submit() {
  # shellcheck disable=SC2016 # $job is the recipe's
  { cat "$1" && echo 'echo "array $job"'; } | (cd "$work/runs" && sh -eu) >"$work/submitted" 2>"$work/submit.err" ||
    { record_failure "$what: the recipe failed: $(cat "$work/submit.err")"; exit 1; }
  job=$(sed -n 's/^array //p' "$work/submitted")
  merge_job=$(sed -n 's/^Submitted batch job //p' "$work/submitted")
  run=$work/runs/run-$job
}

# job_state ID: the state of a job, or of each task of an array, one a line.
job_state() {
  timeout 20 scontrol -o show job "$1" 2>/dev/null | sed -n 's/.*JobState=\([A-Z_]*\).*/\1/p'
}

# await_end ID WHAT: waits, three minutes at most, until job ID and every
# task of it have ended.
await_end() {
  waited=0
  while job_state "$1" | grep -Eqv '^(COMPLETED|FAILED|CANCELLED|TIMEOUT|OUT_OF_MEMORY|NODE_FAIL)$' ||
    [ -z "$(job_state "$1")" ]; do
    waited=$((waited + 1))
    [ $waited -lt 900 ] || { record_failure "$2: job $1 still $(job_state "$1" | sort -u | tr '\n' ' ')"; return; }
    sleep 0.2
  done
}

# expect_merge STATE: the merge job ended in STATE.
expect_merge() {
  await_end "$job" "$what"
  await_end "$merge_job" "$what"
  state=$(job_state "$merge_job")
  [ "$state" = "$1" ] || record_failure "$what: the merge ended $state, not $1: $(cat "$run/merge.err" 2>/dev/null)"
}

# expect_no_result MESSAGE: no result.txt, and MESSAGE among the merge's
# words, if one is given.
expect_no_result() {
  [ ! -e "$run/result.txt" ] || record_failure "$what: a result.txt was made"
  [ -z "$1" ] || grep -qF -- "$1" "$run/merge.err" 2>/dev/null ||
    record_failure "$what: no '$1' in the merge's message: $(cat "$run/merge.err" 2>/dev/null)"
}

# expect_result EXPECTED WHAT: the run's result.txt holds EXPECTED's bytes,
# and the merge said nothing.
expect_result() {
  cmp -s "$run/result.txt" "$1" || record_failure "$2: result.txt differs from $1: $(head -c 300 "$run/result.txt")"
  [ ! -s "$run/merge.err" ] || record_failure "$2: the merge said $(cat "$run/merge.err")"
}

# The split by hand that the recipes follow, its two command lines off the
# page: the bytes of morvex-parallel's four parts.
what="the split by hand"
MANWIDTH=200 LC_ALL=C man -l "$page" 2>/dev/null | sed -n 's/^ *\$ \(.*\)$/\1/p' |
  sed -n '/^for i in 0 1 2 3; do morvex /,/^morvex-merge /p' >"$work/by-hand"
[ "$(wc -l <"$work/by-hand")" = 2 ] || record_failure "$what: not two lines in the page: $(cat "$work/by-hand")"
(cd "$work/runs" && sh -eu "$work/by-hand") >"$work/out" 2>"$work/err" ||
  record_failure "$what: status $?: $(cat "$work/err")"
sh "$work/bin/morvex-parallel" -p 4 -- p -N1000 -r1000 -s100 >"$work/split" 2>"$work/err" ||
  record_failure "$what: morvex-parallel -p 4: $(cat "$work/err")"
cmp -s "$work/out" "$work/split" || record_failure "$what: not the bytes of morvex-parallel -p 4: $(head -c 300 "$work/out")"
rm -f "$work"/runs/part?

started=$(date +%s)
start_cluster
echo "cluster up in $(($(date +%s) - started)) s, $node_cpus CPUs"

# morvex's recipe: 64 tasks of 1000 trees of 100 keys, seeds 1000 to 1063.
recipe "cat >part.sh <<'EOF'" '-N1000000(?![0-9])=>-N100
(?<![0-9])100000(?![0-9])=>1000' >"$work/morvex-recipe"

# The same parts by hand, merged, and morvex-parallel's split of the run.
mkdir "$work/hand"
i=0
while [ $i -lt 64 ]; do
  "$morvex" p -N100 -r$((1000 / 64 + (i < 1000 % 64 ? 1 : 0))) -s$((1000 + i)) -T >"$work/hand/part-$i"
  i=$((i + 1))
done
"$merge" "$work"/hand/part-* >"$work/expected" || record_failure "the parts by hand do not merge"
sh "$work/bin/morvex-parallel" -p 64 -- p -N100 -r1000 -s1000 >"$work/split" 2>"$work/err" ||
  record_failure "morvex-parallel -p 64: $(cat "$work/err")"
cmp -s "$work/expected" "$work/split" || record_failure "the parts by hand and morvex-parallel -p 64 differ"

# Each case: what it is, the fault, the seed or first tree it hits, the
# merge's end and a text of its message ({run} for the job's folder).
while IFS='|' read -r what fault at state message; do
  started=$(date +%s)
  MORVEX_FAULT=$fault MORVEX_FAULT_AT=$at
  export MORVEX_FAULT MORVEX_FAULT_AT
  submit "$work/morvex-recipe"
  if [ "$fault" = hang ]; then
    waited=0
    until [ -e "$work/hanging" ] || [ $waited -ge 600 ]; do
      sleep 0.1
      waited=$((waited + 1))
    done
    [ -e "$work/hanging" ] || record_failure "$what: the task never started"
    timeout 20 scancel "${job}_7"
    rm -f "$work/hanging"
  fi
  expect_merge "$state"
  expect_no_result "$(printf '%s' "$message" | sed "s|{run}|run-$job|g")"
  echo "$what: $(($(date +%s) - started)) s $(cat "$run/merge.err" 2>/dev/null)"
done <<'EOF'
morvex's recipe, task 5 fails|fail|-s1005|CANCELLED|
morvex's recipe, task 7 cancelled|hang|-s1007|CANCELLED|
morvex's recipe, task 9 short of a tree|short|-s1009|FAILED|{run}/part-
EOF
grep -qF "morvex: made to fail" "$work/runs"/run-*/part-5.err ||
  record_failure "the failing task's message is not beside its part"
unset MORVEX_FAULT MORVEX_FAULT_AT

what="morvex's recipe"
started=$(date +%s)
submit "$work/morvex-recipe"
expect_merge COMPLETED
expect_result "$work/expected" "$what"
echo "$what: $(($(date +%s) - started)) s"
good_morvex_run=$run

# A run of 8 parts in the folder of the 64: its parts replace part-0 to
# part-7 and the rest are left over, as in one folder made by mkdir -p.
what="the parts of two runs merged"
mkdir "$work/mixed"
cp "$good_morvex_run"/part-*.tallies "$work/mixed/"
i=0
while [ $i -lt 8 ]; do
  "$morvex" p -N100 -r125 -s$((1000 + i)) -T >"$work/mixed/part-$i.tallies"
  i=$((i + 1))
done
"$merge" -r 1000 -s 1000 "$work/mixed"/*.tallies >"$work/out" 2>"$work/err" &&
  record_failure "$what: merged, status 0"
grep -qF "morvex-merge: $work/mixed/part-" "$work/err" || record_failure "$what: the message names no part: $(cat "$work/err")"
[ ! -s "$work/out" ] || record_failure "$what: printed $(cat "$work/out")"
echo "$what: $(cat "$work/err")"

# morvex-uniform's recipe: 16 tasks of 100 trees of 1000 nodes, seed 1,
# each task on 2 of the node's CPUs (1 on a node of 1).
task_cpus=$((node_cpus > 1 ? 2 : 1))
recipe "cat >uniform-part.sh <<'EOF'" "--array=0-63=>--array=0-15
/ 64=>/ 16
% 64=>% 16
--cpus-per-task=16=>--cpus-per-task=$task_cpus
(?<![0-9])1000(?![0-9])=>100
-N1000000000=>-N1000" >"$work/uniform-recipe"

mkdir "$work/uniform-hand"
i=0
while [ $i -lt 16 ]; do
  "$uniform" b -N1000 -r$((100 / 16 + (i < 100 % 16 ? 1 : 0))) -o$((i * (100 / 16) + (i < 100 % 16 ? i : 100 % 16))) \
    -s1 -T >"$work/uniform-hand/part-$i"
  i=$((i + 1))
done
"$merge" "$work"/uniform-hand/part-* >"$work/uniform-expected" || record_failure "the uniform parts by hand do not merge"
"$uniform" b -N1000 -r100 -s1 >"$work/uniform-one-run"
cmp -s "$work/uniform-expected" "$work/uniform-one-run" || record_failure "the uniform parts by hand and the one run differ"

while IFS='|' read -r what fault at state message; do
  started=$(date +%s)
  MORVEX_FAULT=$fault MORVEX_FAULT_AT=$at
  export MORVEX_FAULT MORVEX_FAULT_AT
  submit "$work/uniform-recipe"
  expect_merge "$state"
  expect_no_result "$(printf '%s' "$message" | sed "s|{run}|run-$job|g")"
  echo "$what: $(($(date +%s) - started)) s $(cat "$run/merge.err" 2>/dev/null)"
done <<'EOF'
morvex-uniform's recipe, task 3 short of a tree|short|-o21|FAILED|{run}/part-
morvex-uniform's recipe, tree 33 handed to tasks 4 and 5|overlap|-o34|FAILED|{run}/part-
EOF
unset MORVEX_FAULT MORVEX_FAULT_AT

what="morvex-uniform's recipe"
started=$(date +%s)
submit "$work/uniform-recipe"
expect_merge COMPLETED
expect_result "$work/uniform-expected" "$what"
echo "$what: $(($(date +%s) - started)) s"

[ "$failures" = 0 ]
