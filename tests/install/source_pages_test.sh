#!/bin/sh
# Every manual page of the source tree reads where it lies, as the README
# says: `man -l` on it from another directory, a link page (korvane.1, a
# symbolic link to tessam.1) included, with no warning and a NAME section.
#   source_pages_test.sh SOURCE_DIR
set -u
source_dir=$1

# shellcheck source-path=SCRIPTDIR source=../support/suite.sh
. "$source_dir/tests/support/suite.sh"
scratch_dir source-pages-test
command -v man >/dev/null 2>&1 || {
  echo "SKIPPED: man missing (scripts/install-deps installs man-db)"
  exit 77
}

git -C "$source_dir" ls-files '*.[13]' >"$work/pages" 2>/dev/null ||
  find "$source_dir" -name '*.[13]' ! -path '*/build*' | sed "s|^$source_dir/||" >"$work/pages"
while read -r page; do
  warnings=$(cd "$work" && MANWIDTH=80 man --warnings -l "$source_dir/$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || record_failure "man -l $page: $warnings"
  (cd "$work" && MANWIDTH=80 man -l "$source_dir/$page" 2>/dev/null) | grep -q '^NAME' ||
    record_failure "man -l $page: no NAME section"
done <"$work/pages"

[ "$failures" = 0 ]
