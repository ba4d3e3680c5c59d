#!/bin/sh
# How morvex-sweep, morvex-plot and morvex-typeset put their outputs in
# place, on a tiny tmpfs of the suite's own: a first run's outputs are kept
# byte for byte when a later run finds the disk full, or one of its output
# names a FIFO (refused at once, never written into), and a Ctrl-C while
# the outputs are being renamed into place ends the run by SIGINT with
# those it had placed removed, the earlier ones it had not reached kept,
# and no partial copy left anywhere.  Mounting needs root: elsewhere the
# suite is skipped (77).
#   outputs_test.sh SOURCE_DIR BIN_DIR
set -u
source=$1
bin=$2

# shellcheck source-path=SCRIPTDIR source=../support/suite.sh
. "$source/tests/support/suite.sh"
# shellcheck source-path=SCRIPTDIR source=docs_tools.sh
. "$source/tests/install/docs_tools.sh"
need_tools gnuplot latex dvips ps2pdf pdftoppm
scratch_dir outputs-test
disk=$work/disk
mkdir "$disk" "$work/tmp" "$work/kept"
if ! mount -t tmpfs -o size=2m,mode=0755 algokit-outputs-test "$disk" 2>"$work/mount.err"; then
  echo "SKIPPED: cannot mount a tmpfs on $disk (root only): $(cat "$work/mount.err")"
  exit 77
fi
trap 'umount "$disk"; rm -rf "$work"' EXIT
TMPDIR=$work/tmp
export TMPDIR
"$bin/morvex" p -d -N12 -c -n%d -s1 >"$work/tree.pst" 2>/dev/null
"$bin/morvex" p -d -N40 -c -n%d -s2 >"$work/other-tree.pst" 2>/dev/null
"$bin/morvex" p -h -T -N50 -r200 -s1 >"$work/tallies" 2>/dev/null

# suffixes_of PROGRAM: its outputs' suffixes, in the order it places them
# (each output is $disk/x.SUFFIX).
suffixes_of() {
  case "$1" in
    sweep) echo tsv png pdf ;;
    plot) echo png gp ;;
    typeset) echo pdf png ;;
  esac
}

# run PROGRAM [later|signal]: the program's first run, a later one that
# writes other bytes, or the one a signal interrupts, in the foreground
# but the last; $status its status.
run() {
  mode=$2
  case "$1$2" in
    sweep) set -- "$bin/morvex-sweep" p -u -N 10:30:1 -r 20 -s 1 -o "$disk/x" ;;
    sweeplater) set -- "$bin/morvex-sweep" p -u -N 10:1000:3 -r 20 -s 2 -o "$disk/x" ;;
    plot) set -- "$bin/morvex-plot" -o "$disk/x.png" -gp "$disk/x.gp" "$work/tallies" ;;
    plotlater) set -- "$bin/morvex-plot" -o "$disk/x.png" -gp "$disk/x.gp" -size 900x700 "$work/tallies" ;;
    typeset) set -- "$bin/morvex-typeset" -png -o "$disk/x" "$work/tree.pst" ;;
    typesetlater) set -- "$bin/morvex-typeset" -png -o "$disk/x" "$work/other-tree.pst" ;;
    sweepsignal) set -- "$bin/morvex-sweep" p -u -N 10:100:1 -r 20 -s 3 -o "$disk/x" ;;
    plotsignal) set -- "$bin/morvex-plot" -size 700x700 -o "$disk/x.png" -gp "$disk/x.gp" "$work/tallies" ;;
    typesetsignal) set -- "$bin/morvex-typeset" -png -o "$disk/x" "$work/other-tree.pst" ;;
  esac
  if [ "$mode" = signal ]; then
    in_background "$work/stdout" "$work/stderr" setsid env "PATH=$work/blocking:$PATH" "$@"
    return
  fi
  timeout 300 "$@" >"$work/stdout" 2>"$work/stderr"
  status=$?
}

# first_run PROGRAM: the disk emptied, the program's first run, and its
# outputs copied to $work/kept.
first_run() {
  rm -rf "${disk:?}"/* "$disk"/.[!.]* "$work/kept"/*
  run "$1" ""
  [ "$status" = 0 ] || record_failure "$1, first run: status $status: $(cat "$work/stderr")"
  for suffix in $(suffixes_of "$1"); do
    cp "$disk/x.$suffix" "$work/kept/"
  done
}

# kept WHAT SUFFIX...: the first run's outputs of those suffixes are there,
# byte for byte, and no copy of this run is left beside them.
kept() {
  what=$1
  shift
  for suffix; do
    cmp -s "$disk/x.$suffix" "$work/kept/x.$suffix" || record_failure "$what: x.$suffix not kept"
  done
  left=$(find "$disk" -name '.*.part')
  [ -z "$left" ] || record_failure "$what: left $left"
  [ -z "$(ls -A "$work/tmp")" ] || { record_failure "$what: left $(ls "$work/tmp")"; rm -rf "$work/tmp"/*; }
}

# refused WHAT MESSAGE: the run failed with status 1 and said MESSAGE.
refused() {
  [ "$status" = 1 ] || record_failure "$1: status $status, not 1: $(cat "$work/stderr")"
  grep -qF -- "$2" "$work/stderr" || record_failure "$1: no '$2' in: $(cat "$work/stderr")"
}

# A mv on PATH that blocks in its rename to a name ending in $block, once
# it has left the mark $work/started.mv, and otherwise renames.  The mark
# is made by the process that then sleeps, so that a signal sent once it
# is there reaches the sleep (a shell would hold it until its command ends).
mkdir "$work/blocking"
cat >"$work/blocking/mv" <<EOS
#!/bin/sh
for last; do :; done
case "\$last" in
  *"\$block") exec perl -e 'open(MARK, ">", \$ARGV[0]) or die; close MARK; sleep 300' "$work/started.mv" ;;
esac
exec /bin/mv "\$@"
EOS
chmod +x "$work/blocking/mv"

for program in sweep plot typeset; do
  # shellcheck disable=SC2046 # the suffixes are words
  set -- $(suffixes_of "$program")
  first=$1 second=$2
  shift 2
  rest=$*

  # The disk full: the later run fails naming an output, and the first
  # run's are untouched.
  what="$program on a full disk"
  first_run "$program"
  dd if=/dev/zero of="$disk/filler" bs=16k 2>/dev/null
  run "$program" later
  refused "$what" "cannot write '$disk/x."
  # shellcheck disable=SC2086 # the suffixes are words
  kept "$what" "$first" "$second" $rest
  rm -f "$disk/filler"

  # An output that names a FIFO: refused before the work, never opened.
  what="$program with x.$first a FIFO"
  first_run "$program"
  rm "$disk/x.$first"
  mkfifo "$disk/x.$first"
  run "$program" later
  refused "$what" "cannot write '$disk/x.$first': it is not a regular file"
  [ -p "$disk/x.$first" ] || record_failure "$what: the FIFO is gone"
  # shellcheck disable=SC2086 # the suffixes are words
  kept "$what" "$second" $rest

  # Ctrl-C while the second output is renamed into place: the first,
  # placed by this run, is removed; the later ones keep the first run's.
  what="Ctrl-C while $program places its outputs"
  first_run "$program"
  rm -f "$work/started.mv"
  block=.$second
  export block
  run "$program" signal
  waited=0
  while [ ! -e "$work/started.mv" ] && [ $waited -lt 600 ]; do
    sleep 0.1
    waited=$((waited + 1))
  done
  if [ -e "$work/started.mv" ]; then
    kill -INT "-$pid"
  else
    record_failure "$what: never placed its outputs: $(cat "$work/stderr")"
    kill -KILL "-$pid"
  fi
  wait "$pid" 2>/dev/null
  status=$?
  [ "$status" = 130 ] || record_failure "$what: status $status, not 130: $(cat "$work/stderr")"
  [ ! -s "$work/stderr" ] || record_failure "$what: said $(cat "$work/stderr")"
  [ ! -e "$disk/x.$first" ] || record_failure "$what: x.$first, placed by the run, was left"
  # shellcheck disable=SC2086 # the suffixes are words
  kept "$what" "$second" $rest
  no_process_left "$work/started.mv" "$what"
done

[ "$failures" = 0 ]
