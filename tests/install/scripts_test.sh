#!/bin/sh
# The scripts in a bin/ folder beside the programs, in the build tree as
# once installed: each one there, executable and the same as its source,
# and morvex-parallel and morvex-plot finding the programs they run
# (morvex, morvex-uniform, morvex-merge) beside themselves when run from
# another working directory with a PATH that lacks them; a script alone in
# a folder says what it did not find.
#   scripts_test.sh build|installed BUILD_DIR SOURCE_DIR SCRIPT_SOURCE...
# "build" checks BUILD_DIR/bin; "installed" first installs BUILD_DIR into a
# scratch prefix and checks its bin/.
set -u
tree=$1
build=$2
source_dir=$3
shift 3

# shellcheck source-path=SCRIPTDIR source=../support/suite.sh
. "$source_dir/tests/support/suite.sh"
scratch_dir scripts-test

case "$tree" in
  build) bin=$build/bin ;;
  installed)
    if ! cmake --install "$build" --prefix "$work/prefix" >"$work/install.log" 2>&1; then
      cat "$work/install.log"
      echo "FAILED: cmake --install"
      exit 1
    fi
    bin=$work/prefix/bin
    ;;
  *)
    echo "usage: scripts_test.sh build|installed BUILD_DIR SOURCE_DIR SCRIPT_SOURCE..." >&2
    exit 2
    ;;
esac

for script in "$@"; do
  name=${script##*/}
  if [ ! -x "$bin/$name" ]; then
    record_failure "$tree tree: no executable bin/$name"
  elif ! cmp -s "$bin/$name" "$script"; then
    record_failure "$tree tree: bin/$name is not its source $script"
  fi
done

# A PATH with the system's commands and none of the toolkit's.
bare_path=/usr/bin:/bin
if PATH=$bare_path command -v morvex >/dev/null 2>&1; then
  echo "morvex is on $bare_path itself: finding it beside the scripts is not tested"
  [ "$failures" = 0 ] || exit 1
  exit 77
fi
mkdir "$work/elsewhere"

# runs WHAT DIRECTORY EXPECTED_FILE COMMAND...: the command, run in
# DIRECTORY on the bare PATH, prints EXPECTED_FILE's bytes and nothing on
# standard error.
runs() {
  what=$1 directory=$2 expected=$3
  shift 3
  (cd "$directory" && PATH=$bare_path "$@") >"$work/out" 2>"$work/err"
  status=$?
  [ "$status" = 0 ] || record_failure "$what: status $status: $(cat "$work/err")"
  cmp -s "$work/out" "$expected" || record_failure "$what: printed $(head -c 300 "$work/out")"
  [ ! -s "$work/err" ] || record_failure "$what: wrote on standard error: $(cat "$work/err")"
}

# refuses WHAT MESSAGE COMMAND...: status 1, MESSAGE on standard error,
# nothing on standard output, run elsewhere on the bare PATH.
refuses() {
  what=$1 message=$2
  shift 2
  (cd "$work/elsewhere" && PATH=$bare_path "$@") >"$work/out" 2>"$work/err"
  status=$?
  [ "$status" = 1 ] || record_failure "$what: status $status, not 1"
  [ ! -s "$work/out" ] || record_failure "$what: printed $(cat "$work/out")"
  [ "$(cat "$work/err")" = "$message" ] || record_failure "$what: said '$(cat "$work/err")'"
}

# Copies of the scripts alone in a folder, with nothing beside them but
# the helper they source.
mkdir "$work/alone"
cp "$bin/morvex-parallel" "$bin/morvex-plot" "$bin/morvex-common.sh" "$work/alone/"

if command -v parallel >/dev/null 2>&1; then
  # Two parts of 15 trees, seeds 5 and 6, merged: what the runner must print.
  "$bin/morvex" p -N40 -r15 -s5 -h -T >"$work/part0"
  "$bin/morvex" p -N40 -r15 -s6 -h -T >"$work/part1"
  "$bin/morvex-merge" "$work/part0" "$work/part1" >"$work/expected"
  # By its full path from a folder of its own, and as the README runs it
  # from the source tree: a path relative to the parent of bin/.
  runs "$tree tree: morvex-parallel by its full path from elsewhere" "$work/elsewhere" \
    "$work/expected" "$bin/morvex-parallel" -p 2 -- p -N40 -r30 -s5 -h
  runs "$tree tree: morvex-parallel by a relative path" "$bin/.." "$work/expected" \
    "bin/morvex-parallel" -p 2 -- p -N40 -r30 -s5 -h
  refuses "morvex-parallel alone" "morvex-parallel: morvex not found beside morvex-parallel nor on PATH" \
    "$work/alone/morvex-parallel" -p 2 -- p -N40 -r30 -s5
  # -u: morvex-uniform beside the runner, and the bytes of its one run.
  "$bin/morvex-uniform" p -N40 -r30 -s5 -h >"$work/expected-uniform"
  runs "$tree tree: morvex-parallel -u by its full path from elsewhere" "$work/elsewhere" \
    "$work/expected-uniform" "$bin/morvex-parallel" -u -p 2 -- p -N40 -r30 -s5 -h
  refuses "morvex-parallel -u alone" \
    "morvex-parallel: morvex-uniform not found beside morvex-parallel nor on PATH" \
    "$work/alone/morvex-parallel" -u -p 2 -- p -N40 -r30 -s5
else
  echo "GNU parallel missing (scripts/install-deps installs it): morvex-parallel is not run"
fi

if PATH=$bare_path command -v gnuplot >/dev/null 2>&1; then
  if (cd "$work/elsewhere" && PATH=$bare_path "$bin/morvex-plot" -o tables.png -- p -N20 -r50 -s1) \
    2>"$work/err"; then
    [ -s "$work/elsewhere/tables.png" ] || record_failure "$tree tree: morvex-plot wrote no picture"
  else
    record_failure "$tree tree: morvex-plot: status $?: $(cat "$work/err")"
  fi
  refuses "morvex-plot alone" "morvex-plot: morvex-merge not found beside morvex-plot nor on PATH" \
    "$work/alone/morvex-plot" -o tables.png -- p -N20 -r50 -s1
else
  echo "gnuplot missing (scripts/install-deps docs installs it): morvex-plot is not run"
fi

[ "$failures" = 0 ] && echo "the scripts of the $tree tree run from its bin/"
[ "$failures" = 0 ]
