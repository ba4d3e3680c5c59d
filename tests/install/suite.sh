# Sourced by every suite of this folder: a scratch directory removed when the
# suite exits, and failures counted instead of stopping at the first one.

failures=0

record_failure() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

# scratch_dir NAME: sets $work to a new directory of its own.
scratch_dir() {
  work=$(mktemp -d "${TMPDIR:-/tmp}/$1.XXXXXX") || exit 1
  trap 'rm -rf "$work"' EXIT
}
