#!/bin/sh
# morvex-theory's target runs, each timed REPEATS times with its peak
# resident memory and the machine's load beside it, against its target:
#   morvex-theory p -N1000000    at most 10 s, under 2 GB
#   morvex-theory b -N100000     at most 30 s, under 2 GB
# Each run must print its header and its lines of exact heights.
#   morvex-theory_bench.sh MORVEX_THEORY [REPEATS]
# Needs GNU time (/usr/bin/time) and date with nanoseconds (%N).
set -eu
theory=$1
repeats=${2:-3}
out=$(mktemp "${TMPDIR:-/tmp}/morvex-theory-bench.XXXXXX")
peak=$(mktemp "${TMPDIR:-/tmp}/morvex-theory-peak.XXXXXX")
trap 'rm -f "$out" "$peak"' EXIT

# One run: "SECONDS MEGABYTES", after checking its heights are exact.
run_once() {
  start=$(date +%s%N)
  /usr/bin/time -f %M -o "$peak" "$theory" "$@" >"$out"
  end=$(date +%s%N)
  grep -q '	height	.*	exact$' "$out" || { echo "no exact height from $*" >&2; cat "$out" >&2; exit 1; }
  echo "$start $end $(cat "$peak")" | awk '{ printf "%.2f %.0f", ($2 - $1) / 1e9, $3 / 1024 }'
}

bench() {
  target=$1
  shift
  echo "morvex-theory $*: target at most $target s and 2048 MB"
  i=1
  while [ "$i" -le "$repeats" ]; do
    load=$(cut -d' ' -f1-3 /proc/loadavg)
    result=$(run_once "$@")
    echo "$result" | awk -v load="$load" -v target="$target" '{
      printf "  %7.2f s  %6.0f MB   (%s of the target time, load %s)\n", $1, $2,
        sprintf("%.2f", $1 / target), load }'
    i=$((i + 1))
  done
}

bench 10 p -N1000000
bench 30 b -N100000
