#!/bin/sh
# The README's examples, run: every fenced block whose first line begins
# with "$ " is a short session, its "$ " lines the commands and the lines
# after each the output it shows.  Each command runs in a scratch folder
# with the build's bin/ first on PATH, as the README has it after
# `export PATH=$PWD/build/bin:$PATH`, and its standard output, turned from
# Latin-1 into UTF-8 as a UTF-8 terminal shows morvex's texts, must be the
# block's text byte for byte.  A block's commands share the folder, so one
# may read what an earlier one wrote.
#   sh readme_examples_test.sh README BIN_DIR
set -u
readme=$1
bin=$(cd "$2" && pwd) || exit 1
# shellcheck source=tests/support/suite.sh
. "$(dirname "$0")/../support/suite.sh"
scratch_dir readme-examples

if ! command -v parallel >/dev/null 2>&1; then
  echo "GNU parallel missing: the README's morvex-parallel examples cannot run (scripts/install-deps installs it); skipped"
  exit 77
fi

# Splits the README into $work/block.N/commands (one command a line) and
# $work/block.N/expected, for each session block.
awk -v dir="$work" '
  /^```/ {
    if (inside || skipping) { inside = 0; skipping = 0 } else { inside = 1; first = 1 }
    next
  }
  skipping { next }
  inside && first {
    first = 0
    if ($0 !~ /^\$ /) { inside = 0; skipping = 1; next }
    blocks++
    base = dir "/block." blocks
    system("mkdir -p \"" base "\"")
  }
  inside && /^\$ / { print substr($0, 3) > (base "/commands"); next }
  inside { print > (base "/expected") }
' "$readme"

blocks=$(find "$work" -maxdepth 1 -name 'block.*' | wc -l)
[ "$blocks" -gt 0 ] || record_failure "no session block found in $readme"

for block in "$work"/block.*; do
  [ -d "$block" ] || continue
  : >"$block/expected.txt"
  [ -f "$block/expected" ] && cp "$block/expected" "$block/expected.txt"
  (
    cd "$block" || exit 1
    PATH=$bin:$PATH
    export PATH
    while IFS= read -r command; do
      sh -c "$command" </dev/null
    done <commands
  ) 2>"$block/errors" | iconv -f ISO-8859-1 -t UTF-8 >"$block/output"
  if ! cmp -s "$block/expected.txt" "$block/output"; then
    record_failure "README example differs: $(head -n 1 "$block/commands")"
    diff -u "$block/expected.txt" "$block/output"
    cat "$block/errors"
  fi
done

echo "$blocks README sessions run"
[ "$failures" = 0 ]
