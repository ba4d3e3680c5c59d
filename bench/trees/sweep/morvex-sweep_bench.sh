#!/bin/sh
# morvex-sweep's target: `morvex-sweep p -N 10:1000000 -r 1000` (16 sizes,
# 1000 search trees each, on every core, judged by morvex-theory -c) in at
# most 60 s, timed RUNS times (default 3) with the machine's load before
# and after, since other work on a shared machine moves the figure.  The
# time of each stage of the last run is shown too: the measurements (all
# sizes' morvex-parallel runs) and the theory, from a run of the same
# sweep's commands by hand.  Each run's table is checked: a header and 16
# rows of 1000 trees.
#   morvex-sweep_bench.sh BIN_DIR   (morvex-sweep and its programs in it)
#   RUNS=n (default 3)
set -eu
bin=$1
runs=${RUNS:-3}
target=60
work=$(mktemp -d "${TMPDIR:-/tmp}/morvex-sweep-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

now() { date +%s.%N; }
elapsed() { echo "$1 $2" | awk '{ printf "%.2f\n", $2 - $1 }'; }

echo "machine load before: $(uptime)"
echo "$(nproc) processors; morvex-sweep p -N 10:1000000 -r 1000 -s 1, target $target s"
i=1
while [ "$i" -le "$runs" ]; do
  start=$(now)
  "$bin/morvex-sweep" p -N 10:1000000 -r 1000 -s 1 -o "$work/p" >/dev/null
  end=$(now)
  rows=$(awk -F '\t' 'NR > 1 && $2 == 1000' "$work/p.tsv" | wc -l)
  [ "$rows" = 16 ] || { echo "run $i: $rows rows of 1000 trees, not 16" >&2; exit 1; }
  elapsed "$start" "$end" >>"$work/times"
  echo "run $i: $(elapsed "$start" "$end") s"
  i=$((i + 1))
done
median=$(sort -n "$work/times" | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')

# The two stages, by hand, on the sizes of the table.
measuring=0
judging=0
point=0
awk -F '\t' 'NR > 1 { print $1 }' "$work/p.tsv" >"$work/sizes"
while read -r n; do
  start=$(now)
  "$bin/morvex-parallel" -- p "-N$n" -r1000 "-s$((1 + 1000000 * point))" -T >"$work/tallies"
  middle=$(now)
  "$bin/morvex-theory" -c "$work/tallies" >/dev/null
  end=$(now)
  measuring=$(echo "$measuring $start $middle" | awk '{ print $1 + $3 - $2 }')
  judging=$(echo "$judging $middle $end" | awk '{ print $1 + $3 - $2 }')
  point=$((point + 1))
done <"$work/sizes"
echo "machine load after: $(uptime)"
printf 'median %.2f s (target %d s): measuring %.2f s, theory %.2f s\n' "$median" "$target" \
  "$measuring" "$judging"
awk -v t="$median" -v target="$target" 'BEGIN { exit !(t <= target) }' || {
  echo "MISSED the target"
  exit 1
}
