#!/bin/sh
# morvex-uniform's targets, each case timed RUNS times (default 3) with its
# peak resident memory, and in the same rounds lumetra 100000 (10^8 nodes
# of uniform shapes through the cycle lemma) for scale: the medians side by
# side, with the machine's load before and after, since other work on a
# shared machine moves every figure.  Each case's output is checked to be
# the three averages lines.
#   morvex-uniform_bench.sh MORVEX_UNIFORM LUMETRA
#   RUNS=n (default 3)
# Needs GNU time (/usr/bin/time) and date with nanoseconds (%N).
set -eu
uniform=$1
lumetra=$2
runs=${RUNS:-3}
work=$(mktemp -d "${TMPDIR:-/tmp}/morvex-uniform-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

# One run into $work/NAME.times (wall seconds) and $work/NAME.peaks (KB).
run_once() {
  name=$1
  shift
  start=$(date +%s%N)
  /usr/bin/time -f %M -o "$work/peak" "$@" >"$work/out" 2>/dev/null
  end=$(date +%s%N)
  echo "$start $end" | awk '{printf "%.3f\n", ($2 - $1) / 1e9}' >>"$work/$name.times"
  cat "$work/peak" >>"$work/$name.peaks"
}

# shellcheck source=bench/bench-common.sh
. "$(dirname "$0")/../../bench-common.sh"

# name|target seconds|target MB (0: none)|arguments
cases='p1e9|2|64|p -N1000000000 -r1 -s1
b1e9|3|64|b -N1000000000 -r1 -s1
p1e6x1000|2|0|p -N1000000 -r1000 -s1
b1e6x1000|3|0|b -N1000000 -r1000 -s1
p1e6x100j1|2.5|0|p -N1000000 -r100 -s1 -j1
b1e6x100j1|4|0|b -N1000000 -r100 -s1 -j1'

echo "machine load before: $(uptime)"
echo "$(nproc) processors; medians of $runs rounds"
round=1
while [ $round -le "$runs" ]; do
  run_once lumetra "$lumetra" 100000
  echo "$cases" | while IFS='|' read -r name seconds megabytes args; do
    # shellcheck disable=SC2086
    run_once "$name" "$uniform" $args
    [ "$(wc -l <"$work/out")" = 3 ] || { echo "morvex-uniform $args: not three lines"; exit 1; }
  done
  round=$((round + 1))
done

scale=$(median "$work/lumetra.times")
failures=0
printf '%-42s %9s %9s %12s %9s %9s %s\n' run seconds target nodes/s "peak MB" target "lumetra 100000"
echo "$cases" | {
  while IFS='|' read -r name seconds megabytes args; do
    t=$(median "$work/$name.times")
    kb=$(median "$work/$name.peaks")
    nodes=$(echo "$args" | awk '{n = substr($2, 3); r = substr($3, 3); print n * r}')
    verdict=$(awk -v t="$t" -v s="$seconds" -v kb="$kb" -v mb="$megabytes" \
      'BEGIN {print (t <= s && (mb == 0 || kb <= mb * 1024)) ? "" : "MISSED"}')
    [ -z "$verdict" ] || failures=$((failures + 1))
    printf '%-42s %8.3fs %8ss %12.3g %9.1f %9s %8.3fs %s\n' "morvex-uniform $args" "$t" \
      "$seconds" "$(awk -v n="$nodes" -v t="$t" 'BEGIN {print n / t}')" \
      "$(awk -v kb="$kb" 'BEGIN {print kb / 1024}')" \
      "$([ "$megabytes" = 0 ] && echo - || echo "$megabytes")" "$scale" "$verdict"
  done
  printf '%-42s %8.3fs %9s %12.3g %9.1f\n' "lumetra 100000 (scale)" "$scale" - \
    "$(awk -v t="$scale" 'BEGIN {print 1e8 / t}')" \
    "$(awk -v kb="$(median "$work/lumetra.peaks")" 'BEGIN {print kb / 1024}')"
  echo "machine load after: $(uptime)"
  if [ $failures -ne 0 ]; then
    echo "$failures case(s) short of their target"
    exit 1
  fi
}
