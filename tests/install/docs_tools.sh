# Sourced by the tests of morvex-typeset and morvex-plot, after $source is
# set to the source tree.  need_tools CMD... makes sure every command is
# there: as root it installs the docs package set once (an flock keeps the
# suites running in parallel from installing at the same time); as another
# user it ends the test as skipped (77), since nothing can be installed.

missing_tools() {
  missing=""
  for tool in "$@"; do
    command -v "$tool" >/dev/null 2>&1 || missing="$missing $tool"
  done
  [ -n "$missing" ]
}

# $source is set by the suite that sources this file.
# shellcheck disable=SC2154
need_tools() {
  missing_tools "$@" || return 0
  if [ "$(id -u)" != 0 ] || ! command -v apt-get >/dev/null 2>&1; then
    echo "SKIPPED: missing$missing; as root: sh scripts/install-deps docs"
    exit 77
  fi
  echo "installing the docs package set for$missing"
  if command -v flock >/dev/null 2>&1; then
    flock /tmp/algokit-install-deps-docs.lock sh "$source/scripts/install-deps" docs
  else
    sh "$source/scripts/install-deps" docs
  fi || { echo "FAILED: scripts/install-deps docs"; exit 1; }
  if missing_tools "$@"; then
    echo "FAILED: still missing$missing after installing the docs set"
    exit 1
  fi
}

# PNG_SIZE FILE: prints "WIDTH HEIGHT" from the PNG header, or fails when
# FILE does not begin with the PNG signature and an IHDR chunk.
png_size() {
  # shellcheck disable=SC2046 # one positional parameter per byte
  set -- $(od -An -v -tx1 -N24 "$1")
  [ "$1$2$3$4$5$6$7$8" = 89504e470d0a1a0a ] || return 1
  [ "${13}${14}${15}${16}" = 49484452 ] || return 1
  echo "$((0x${17}${18}${19}${20})) $((0x${21}${22}${23}${24}))"
}
