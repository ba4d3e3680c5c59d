#!/bin/sh
# filmaro against its peer (libdivsufsort's suffix array and Kasai's
# common prefixes, one thread): whole runs on the same input, alternately,
# RUNS times each (default 5), the medians of the wall times and their
# ratio beside the target, on every processor and on two (taskset -c 0,1
# for both).  Inputs, made in a scratch folder: 100 MB of this machine's
# shared libraries, 40 MB of one letter, 30 MB of a text of period 13 and
# 30 MB of random acgt (a fixed seed).  Both programs must print the same
# bytes; filmaro's peak resident memory is checked against 9 bytes a byte of
# input plus 64 MB.  Last, filmaro's time on the libraries with 1, 2, 4, 8
# and every processor, for its scaling (one processor runs the suffix array).
#
# It reports, and ends with status 0 whatever the figures: a busy machine
# moves them.  With CHECK=1 it ends with status 1 when a case misses its
# target or an output differs.
#   filmaro-peer_bench.sh FILMARO PEER
#   RUNS=n (default 5), CHECK=1 (default 0), LIBRARIES=dir (default
#   /usr/lib/x86_64-linux-gnu, else /usr/lib)
# Needs GNU time (/usr/bin/time), taskset, and date with nanoseconds (%N).
set -eu
filmaro=$1
peer=$2
runs=${RUNS:-5}
check=${CHECK:-0}
libraries=${LIBRARIES:-/usr/lib/x86_64-linux-gnu}
[ -d "$libraries" ] || libraries=/usr/lib
work=$(mktemp -d "${TMPDIR:-/tmp}/filmaro-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

make_inputs() {
  # Regular files only, in a fixed order; a stream cut short by head ends
  # find's pipeline early, which is expected.
  find "$libraries" -maxdepth 1 -type f -name '*.so*' | LC_ALL=C sort |
    xargs cat 2>/dev/null | head -c 100000000 >"$work/libraries" || true
  head -c 40000000 /dev/zero | tr '\000' a >"$work/one-letter"
  yes abcdefghijklm | tr -d '\n' | head -c 30000000 >"$work/period-13"
  awk 'BEGIN { srand(13); for (i = 0; i < 30000; i++) { line = "";
         for (j = 0; j < 1000; j++) line = line substr("acgt", int(rand() * 4) + 1, 1);
         printf "%s", line } }' >"$work/random-acgt"
}

# One run of a command on $work/$input into $work/$name.times (seconds) and
# $work/$name.peaks (KB); its output in $work/$name.out.
run_once() {
  name=$1
  shift
  start=$(date +%s%N)
  /usr/bin/time -f %M -o "$work/peak" "$@" <"$work/$input" >"$work/$name.out" 2>/dev/null
  end=$(date +%s%N)
  echo "$start $end" | awk '{printf "%.4f\n", ($2 - $1) / 1e9}' >>"$work/$name.times"
  cat "$work/peak" >>"$work/$name.peaks"
}

# shellcheck source=bench/bench-common.sh
. "$(dirname "$0")/../../bench-common.sh"

failures=0

# compare INPUT TARGET [PIN]: filmaro and the peer alternately.
compare() {
  input=$1
  target=$2
  pin=${3:-}
  for side in filmaro peer; do : >"$work/$side.times"; : >"$work/$side.peaks"; done
  i=0
  while [ "$i" -lt "$runs" ]; do
    if [ -n "$pin" ]; then
      run_once filmaro taskset -c "$pin" "$filmaro"
      run_once peer taskset -c "$pin" "$peer"
    else
      run_once filmaro "$filmaro"
      run_once peer "$peer"
    fi
    i=$((i + 1))
  done
  if ! cmp -s "$work/filmaro.out" "$work/peer.out"; then
    echo "$input: filmaro and the peer print different repeats"
    failures=$((failures + 1))
  fi
  f=$(median "$work/filmaro.times")
  p=$(median "$work/peer.times")
  kb=$(median "$work/filmaro.peaks")
  bytes=$(wc -c <"$work/$input")
  line=$(echo "$f $p $target $kb $bytes" | awk '{
    r = $1 / $2; limit = (9 * $5 + 64e6) / 1024
    printf "%8.3fs %8.3fs %6.2f %6.2f %s %8d KB %s", $1, $2, r, $3, (r <= $3 ? "ok    " : "MISSED"),
      $4, ($4 <= limit ? "" : "(above 9n + 64 MB)")}')
  case $line in *MISSED* | *above*) failures=$((failures + 1)) ;; esac
  printf '%-24s %s\n' "$input${pin:+ on $pin}" "$line"
}

make_inputs
echo "machine load before: $(uptime)"
echo "$(nproc) processors; medians of $runs alternate runs"
printf '%-24s %9s %9s %6s %6s %-6s %11s\n' input filmaro peer ratio target "" "filmaro peak"
compare libraries 0.25
compare libraries 0.6 0,1
compare one-letter 0.5
compare period-13 0.5
compare random-acgt 0.5

echo "filmaro on the libraries by processors (median of $runs):"
last=$(($(nproc) - 1))
for count in 1 2 4 8 $((last + 1)); do
  [ "$count" -le $((last + 1)) ] || continue
  : >"$work/scale.times"
  : >"$work/scale.peaks"
  input=libraries
  i=0
  while [ "$i" -lt "$runs" ]; do
    run_once scale taskset -c "0-$((count - 1))" "$filmaro"
    i=$((i + 1))
  done
  printf '  %2d: %8.3fs\n' "$count" "$(median "$work/scale.times")"
done
end_with_verdicts
