#!/bin/sh
# lumetra beside its literal build (lumetra-literal.cpp) at n = 49999 and
# n = 10000: the two run alternately RUNS times (default 5) per n, and the
# medians of their wall times are compared with the share of the literal
# build's time lumetra must stay within (0.30).  First the lines: at 10000,
# one draw an exchange, lumetra prints the literal build's own line; at
# 49999 it draws two an exchange and prints its own, which is fixed.
#
# It reports, and ends with status 0 whatever the figures: a busy machine
# moves them.  With CHECK=1 it ends with status 1 when a case misses its
# target or a line differs.
#
#   sh bench/sampler/lumetra_bench.sh LITERAL LUMETRA
#   RUNS=n (default 5), CHECK=1 (default 0)
# Needs date with nanoseconds (%N).
set -eu
literal=$1
lumetra=$2
runs=${RUNS:-5}
check=${CHECK:-0}
work=$(mktemp -d "${TMPDIR:-/tmp}/lumetra-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0

# expect_line WHAT EXPECTED PROGRAM N
expect_line() {
  got=$("$3" "$4")
  if [ "$got" != "$2" ]; then
    echo "$1 $4 printed '$got', not '$2'"
    failures=$((failures + 1))
  fi
}
expect_line "the literal build" 1739308.476000 "$literal" 10000
expect_line lumetra 1739308.476000 "$lumetra" 10000
expect_line lumetra 19815159.286000 "$lumetra" 49999

# One run, output discarded: its wall seconds appended to $work/$1.times.
run_once() {
  side=$1
  shift
  start=$(date +%s%N)
  "$@" >/dev/null
  end=$(date +%s%N)
  echo "$start $end" | awk '{printf "%.4f\n", ($2 - $1) / 1e9}' >>"$work/$side.times"
}

# shellcheck source=bench/bench-common.sh
. "$(dirname "$0")/../bench-common.sh"

echo "machine load: $(uptime)"
grep -m1 'model name' /proc/cpuinfo 2>/dev/null | sed 's/.*: //' || true
echo "medians of $runs alternate runs"
printf '%-16s %12s %10s %8s %8s\n' run literal lumetra share target
for n in 49999 10000; do
  : >"$work/literal.times"
  : >"$work/lumetra.times"
  i=0
  while [ $i -lt "$runs" ]; do
    run_once literal "$literal" "$n"
    run_once lumetra "$lumetra" "$n"
    i=$((i + 1))
  done
  old=$(median "$work/literal.times")
  new=$(median "$work/lumetra.times")
  verdict=$(echo "$old $new" | awk '{r = $2 / $1; printf "%.3f %s", r, (r <= 0.30 ? "" : "ABOVE")}')
  case $verdict in *ABOVE) failures=$((failures + 1)) ;; esac
  printf '%-16s %11.3fs %9.3fs %8s %8s %s\n' "lumetra $n" "$old" "$new" "${verdict% *}" 0.30 \
    "${verdict#* }"
done
end_with_verdicts
