# Sourced by the whole-run benchmarks: what each one reports in the same
# words.  $check (CHECK=1) and $failures are the benchmark's own.

# median FILE: the median of the numbers in FILE, one a line (the lower
# middle one for an even count).
median() { sort -n "$1" | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

# end_with_verdicts: the machine's load, and how many cases missed their
# target or differed; with CHECK=1 those fail the benchmark, else it only
# reports them and ends with status 0.
# shellcheck disable=SC2154 # $check and $failures are the benchmark's
end_with_verdicts() {
  echo "machine load: $(uptime)"
  if [ "$failures" -ne 0 ]; then
    echo "$failures case(s) short of their target or differing"
    [ "$check" = 1 ] && exit 1
    echo "(reported only; CHECK=1 makes them fail)"
  fi
  exit 0
}
