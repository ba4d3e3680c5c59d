#!/bin/sh
# Whole runs of morvex and lumetra side by side with a baseline commit's, in
# one run: the baseline is built from git with the optimisation the programs
# ship with, then the two binaries run alternately RUNS times per case and
# the medians of their wall times are compared with the speed-up each case
# must reach.  Kind b prints the same bytes in both (checked first); the
# other runs are compared by time alone, since the default baseline shuffles
# kind p above 32768 keys and lumetra above n = 16383 with one draw a step
# where this tree takes two.  Last, the peak resident memory of kind b at
# N = 10^4.
#
# It reports, and ends with status 0 whatever the figures: a busy machine
# moves them.  With CHECK=1 it ends with status 1 when a case misses its
# target or its output differs.
#
#   sh bench/against-baseline.sh SOURCE_DIR NEW_BIN_DIR WORK_DIR
#   BASELINE=commit (default 0b46155), RUNS=n (default 5), JOBS=n (default 8),
#   CHECK=1 (default 0)
# Needs git, GNU time (/usr/bin/time) and date with nanoseconds (%N).
set -eu
source_dir=$1
new_bin=$2
work=$3
baseline=${BASELINE:-0b46155}
runs=${RUNS:-5}
jobs=${JOBS:-8}
check=${CHECK:-0}

commit=$(git -C "$source_dir" rev-parse --short "$baseline")
old_bin=$work/$commit/build/bin
if [ ! -x "$old_bin/morvex" ] || [ ! -x "$old_bin/lumetra" ]; then
  echo "building the baseline $commit in $work/$commit"
  rm -rf "${work:?}/$commit"
  mkdir -p "$work/$commit/src"
  git -C "$source_dir" archive "$commit" | tar -x -C "$work/$commit/src"
  cmake -S "$work/$commit/src" -B "$work/$commit/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DALGOKIT_TESTS=OFF >/dev/null
  cmake --build "$work/$commit/build" -j "$jobs" --target morvex lumetra >/dev/null
fi

now_ns() { date +%s%N; }

# One run, output discarded: its wall seconds and peak resident kilobytes
# are appended to $work/$1.times and $work/$1.peaks.
run_once() {
  side=$1
  shift
  start=$(now_ns)
  /usr/bin/time -f %M -o "$work/peak" "$@" >/dev/null 2>&1
  end=$(now_ns)
  echo "$start $end" | awk '{printf "%.4f\n", ($2 - $1) / 1e9}' >>"$work/$side.times"
  cat "$work/peak" >>"$work/$side.peaks"
}

# The baseline's and this tree's build of PROGRAM with ARGS, alternately.
alternate() {
  program=$1
  shift
  for side in old new; do : >"$work/$side.times"; : >"$work/$side.peaks"; done
  i=0
  while [ $i -lt "$runs" ]; do
    run_once old "$old_bin/$program" "$@"
    run_once new "$new_bin/$program" "$@"
    i=$((i + 1))
  done
}

# shellcheck source=bench/bench-common.sh
. "$(dirname "$0")/bench-common.sh"

failures=0
echo "machine load: $(uptime)"
echo "baseline $commit against this tree; medians of $runs alternate runs"
printf '%-30s %10s %10s %9s %8s\n' run baseline "this tree" speed-up target

# compare PROGRAM TARGET ARGS...
compare() {
  program=$1
  target=$2
  shift 2
  if [ "$program" = morvex ] && [ "$1" = b ]; then
    if ! "$old_bin/morvex" "$@" >"$work/old.out" 2>&1 ||
       ! "$new_bin/morvex" "$@" >"$work/new.out" 2>&1 ||
       ! cmp -s "$work/old.out" "$work/new.out"; then
      echo "morvex $*: the output differs from the baseline's"
      failures=$((failures + 1))
    fi
  fi
  alternate "$program" "$@"
  old=$(median "$work/old.times")
  new=$(median "$work/new.times")
  verdict=$(echo "$old $new $target" | awk '{r = $1 / $2; printf "%.2fx %s", r, (r >= $3 ? "" : "BELOW")}')
  case $verdict in *BELOW) failures=$((failures + 1)) ;; esac
  printf '%-30s %9.3fs %9.3fs %9s %7sx %s\n' "$program $*" "$old" "$new" \
    "${verdict% *}" "$target" "${verdict#* }"
}

compare morvex 1.8 b -N1000 -r20000 -s1
compare morvex 1.75 b -N10000 -r100 -s1
compare morvex 1.4 p -N1000 -r20000 -s1
compare morvex 1.15 p -N1000000 -r3 -s1
compare lumetra 1.45 49999

# Peak resident memory: the split tables dominate it.
alternate morvex b -N10000 -r10 -s1
old=$(median "$work/old.peaks")
new=$(median "$work/new.peaks")
verdict=$(echo "$old $new" | awk '{r = $2 / $1; printf "%.2f %s", r, (r <= 0.3 ? "" : "ABOVE")}')
case $verdict in *ABOVE) failures=$((failures + 1)) ;; esac
printf '%-30s %8d KB %8d KB  peak RSS %s of the baseline (at most 0.30) %s\n' \
  "morvex b -N10000 -r10 -s1" "$old" "$new" "${verdict% *}" "${verdict#* }"

end_with_verdicts
