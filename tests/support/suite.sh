# Sourced by the shell suites of the tests: a scratch directory removed when
# the suite exits, and failures counted instead of stopping at the first one.
# A suite ends with [ "$failures" = 0 ].

failures=0

# record_failure TEXT...: prints the failure and counts it.
record_failure() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

# scratch_dir NAME: sets $work to a new directory of its own, removed when
# the suite exits.
scratch_dir() {
  work=$(mktemp -d "${TMPDIR:-/tmp}/$1.XXXXXX") || exit 1
  trap 'rm -rf "$work"' EXIT
}
