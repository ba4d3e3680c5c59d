# Sourced by the tests of morvex-typeset and morvex-plot, after $source is
# set to the source tree.  need_tools CMD... makes sure every command is
# there, else it ends the test as skipped (77), naming what is missing:
# the tests install nothing (scripts/install-deps docs does, as the README
# and .ci/run call it).

missing_tools() {
  missing=""
  for tool in "$@"; do
    command -v "$tool" >/dev/null 2>&1 || missing="$missing $tool"
  done
  [ -n "$missing" ]
}

need_tools() {
  missing_tools "$@" || return 0
  echo "SKIPPED: missing$missing (sh scripts/install-deps docs installs it)"
  exit 77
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
