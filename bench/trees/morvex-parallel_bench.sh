#!/bin/sh
# morvex-parallel against morvex alone on one run of kind p, side by side:
# `morvex-parallel -- ARGS` (its default split, J of the parts at once, J
# the number of cores) and `morvex ARGS`, each timed REPEATS times in turn,
# with the machine's load and uptime, since other work on a shared machine
# moves both figures.  The target is a wall time of at most 2.5 / J + 0.05
# of morvex's.  Both runs print the same bytes only for -p 1; here each
# output is checked to be three averages lines.  The runner is the build's,
# beside MORVEX and its helper morvex-common.sh (SOURCE_DIR is not read).
#   morvex-parallel_bench.sh SOURCE_DIR MORVEX MORVEX_MERGE [REPEATS [ARGS...]]
set -eu
morvex=$2
merge=$3
repeats=${4:-3}
if [ $# -gt 4 ]; then shift 4; else set -- p -N100000 -r1600 -s1; fi
PATH=$(dirname "$morvex"):$(dirname "$merge"):$PATH
export PATH
runner=$(dirname "$morvex")/morvex-parallel
cores=$(nproc)
out=$(mktemp "${TMPDIR:-/tmp}/morvex-parallel-bench.XXXXXX")
trap 'rm -f "$out"' EXIT

seconds() {
  start=$(date +%s.%N)
  "$@" >"$out"
  end=$(date +%s.%N)
  [ "$(wc -l <"$out")" = 3 ] || { echo "not three lines from $*" >&2; exit 1; }
  echo "$start $end" | awk '{ printf "%.3f", $2 - $1 }'
}

echo "morvex $* against morvex-parallel -j $cores -- $*"
echo "target: at most 2.5/$cores + 0.05 = $(awk -v j="$cores" 'BEGIN { printf "%.4f", 2.5 / j + 0.05 }') of morvex's time"
i=1
while [ "$i" -le "$repeats" ]; do
  echo "run $i: $(uptime)"
  alone=$(seconds "$morvex" "$@")
  split=$(seconds sh "$runner" -j "$cores" -- "$@")
  echo "$alone $split" | awk '{ printf "  morvex %8.3f s   morvex-parallel %7.3f s   ratio %.4f\n", $1, $2, $2 / $1 }'
  i=$((i + 1))
done
