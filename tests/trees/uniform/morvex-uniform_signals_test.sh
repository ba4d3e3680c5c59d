#!/bin/sh
# Ctrl-C (SIGINT) and SIGTERM in the middle of a long run on two threads:
# the program ends by that signal, with nothing on either stream, nothing
# left in its temporary directory, and no process of it outliving the run.
# And the same signals once the trees are counted, while the program waits
# to write its tables into a pipe nobody reads yet: it ends by the signal
# as any program does, never with a write broken off and reported as a
# failed write.  The runs are far longer than any machine needs for the
# signal to reach them mid-run (10^11 nodes), or wait on the pipe until it
# is read, so no case depends on speed.
#   morvex-uniform_signals_test.sh SOURCE_DIR PROGRAM
set -u
source_dir=$1
program=$2

# shellcheck source-path=SCRIPTDIR source=../../support/suite.sh
. "$source_dir/tests/support/suite.sh"
for tool in perl mkfifo; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "$tool missing: the signals cannot be sent to a run with them at their defaults"
    exit 77
  fi
done
scratch_dir morvex-uniform-signals
mkdir "$work/tmp"
TMPDIR=$work/tmp
export TMPDIR
# The runs' seed, this shell's number: "$marker -j2" is on the command
# line of these runs and of no other process.
marker="-s$$"

for signal in INT TERM; do
  what="SIG$signal mid-run"
  in_background "$work/out" "$work/err" "$program" b -N100000000000 -r1 "$marker" -j2
  sleep 1
  kill -s "$signal" "$pid"
  ended_by_signal "$signal" "$work/out" "$work/err" "$marker -j2"
done

mkfifo "$work/pipe"
for signal in INT TERM; do
  what="SIG$signal while writing"
  # Some 300 KB of tables, written once the 30000 trees are counted.
  in_background "$work/pipe" "$work/err" "$program" b -h -N2000 -r30000 "$marker" -j2
  exec 3<"$work/pipe"
  # The first byte read: the results are being written, and the pipe
  # fills again behind it.
  head -c 1 <&3 >/dev/null
  sleep 0.5
  kill -s "$signal" "$pid"
  cat <&3 >/dev/null
  exec 3<&-
  ended_by_signal "$signal" "$work/pipe" "$work/err" "$marker -j2"
done

[ "$failures" = 0 ] && echo "both signals end the run cleanly"
[ "$failures" = 0 ]
