# morvex-common.sh: what the morvex scripts share, sourced by each of them
# from beside itself (bin/, in the build tree as once installed), after it
# has set $program to its name and $here to its own folder.  It gives them
# one way to read their options and check their values, to fail (a message
# on standard error, status 1), to read their input, to find the programs
# they run, to run a step that a signal interrupts at once and name it when
# it fails, one private scratch folder, one set of traps, and one way to
# put the outputs in place, none of them over the input: each output is written beside its final name and renamed into
# place only once all are complete, so that a failure leaves the earlier
# files untouched, and a signal while they are being renamed removes those
# this run placed.  On every way out the step under way is stopped, and the
# scratch folder and every unfinished output are removed; a terminating
# signal then ends the script by that same signal (128 + its number).
#
# A standard error that is closed is reopened on /dev/null, so that no
# program run here finds its descriptor 2 taken by another file, and what
# the script must tell there (say, fail) ends it with status 1 instead.
# Nothing here costs more than a few commands, but for the copies of the
# outputs.
# shellcheck shell=sh disable=SC2154 # $program and $here are the script's

stderr_open=yes
if ! true >&2; then
  stderr_open=no
  exec 2>/dev/null
fi

# The script's function, if any, that clears its own marks on standard
# error (a progress line) before anything is told there.
tell_hook=""

# say TEXT...: "$program: TEXT" on standard error; a standard error that
# cannot take it ends the script with status 1.
say() {
  [ "$stderr_open" = yes ] || exit 1
  [ -z "$tell_hook" ] || "$tell_hook"
  printf '%s\n' "$program: $*" >&2 || exit 1
}

# fail TEXT...: says TEXT and ends the script with status 1.
fail() {
  say "$@"
  exit 1
}

# tell_file FILE: FILE's bytes on standard error, the messages of a step,
# as for say.
tell_file() {
  [ -s "$1" ] || return 0
  [ "$stderr_open" = yes ] || exit 1
  [ -z "$tell_hook" ] || "$tell_hook"
  cat -- "$1" >&2 || exit 1
}

# usage_error: the usage on standard error, status 1.  The script defines
# usage.
usage_error() {
  [ "$stderr_open" = yes ] || exit 1
  usage >&2 || exit 1
  exit 1
}

# in_range VALUE LOW HIGH: VALUE is a decimal whole number from LOW to HIGH
# (0 <= LOW <= HIGH < 10^18, so the shell's arithmetic holds them), with no
# sign and no more digits than HIGH has once leading zeros are dropped.
in_range() {
  case "$1" in
    '' | *[!0-9]*) return 1 ;;
  esac
  set -- "$1" "$2" "$3" "${1#"${1%%[!0]*}"}"
  [ -n "$4" ] || set -- "$1" "$2" "$3" 0
  [ ${#4} -le ${#3} ] && [ "$4" -ge "$2" ] && [ "$4" -le "$3" ]
}

# read_options TABLE ARGUMENT...: the options at the head of the ARGUMENTs,
# read by TABLE, one line an option: "NAME VARIABLE" for a flag (VARIABLE
# set to yes), "NAME VARIABLE WHAT" for one with a value (the next argument;
# as the last one it fails with "NAME needs WHAT"; a VARIABLE written
# "FUNCTION()" is not set but FUNCTION called with the value, for an option
# that may be repeated), and "--" or "--
# VARIABLE" to take -- as the end of the options (VARIABLE set to yes).  It stops at the
# first operand (- alone is one) and after that --, and sets $options_read
# to the number of arguments read, for the caller to shift.  -help and
# --help print the usage and end the script with status 0; any other
# argument that begins with - is a usage error.  With options_joined=yes a
# one-letter option's value may be joined to it (-N10).
options_joined=no
read_options() {
  option_table=$1
  shift
  options_read=0
  while [ $# -gt 0 ]; do
    case "$1" in
      -help | --help) usage; exit 0 ;;
      '' | - | [!-]*) return 0 ;;
    esac
    step=0
    while read -r name variable what; do
      if [ "$1" = "$name" ] && [ -z "$what" ]; then
        eval "${variable:-options_ended}=yes" && step=1
      elif [ "$1" = "$name" ]; then
        [ $# -ge 2 ] || fail "$name needs $what"
        take_value "$variable" "$2" && step=2
      elif [ -n "$what" ] && [ "$options_joined" = yes ] && [ ${#name} = 2 ] && [ "${1#"$name"}" != "$1" ]; then
        take_value "$variable" "${1#"$name"}" && step=1
      fi
      [ "$step" = 0 ] || break
    done <<EOF
$option_table
EOF
    [ "$step" != 0 ] || usage_error
    shift "$step"
    options_read=$((options_read + step))
    [ "$name" != -- ] || return 0
  done
}

# take_value VARIABLE VALUE: an option's VALUE into VARIABLE, or to the
# function FUNCTION for a VARIABLE written "FUNCTION()".
take_value() {
  case "$1" in
    *'()') "${1%'()'}" "$2" ;;
    *) eval "$1=\$2" ;;
  esac
}

# is_number VALUE LOW HIGH: VALUE is a whole number from LOW to HIGH as
# morvex writes it: no sign, no leading zero (in_range's bounds).
is_number() {
  case "$1" in
    0?*) return 1 ;;
  esac
  in_range "$@"
}

# is_int VALUE: VALUE is an int as morvex reads a seed: an optional minus
# sign, no leading zero, no -0, from -2147483648 to 2147483647.
is_int() {
  case "$1" in
    -0) return 1 ;;
    -*) is_number "${1#-}" 0 2147483648 ;;
    *) is_number "$1" 0 2147483647 ;;
  esac
}

# matches VALUE ERE: VALUE is one line that the extended regular
# expression ERE matches whole (grep alone would take a value of several
# lines when one of them matches); for values that go into a helper's
# script, which must hold nothing else.
matches() {
  case "$1" in
    *'
'*) return 1 ;;
  esac
  printf '%s\n' "$1" | grep -Eq "^($2)\$"
}

# read_input INPUT COPY: the input, the file INPUT or standard input when
# INPUT is empty or -, copied to COPY; a file that cannot be read fails.
read_input() {
  if [ -n "$1" ] && [ "$1" != - ]; then
    { [ -f "$1" ] && [ -r "$1" ]; } || fail "cannot read '$1'"
    cat -- "$1" >"$2"
  else
    cat >"$2"
  fi
}

# find_program NAME: the path of a program of the toolkit, beside the
# script, else on PATH; fails naming it when it is neither.
find_program() {
  if [ -x "$here/$1" ] && [ ! -d "$here/$1" ]; then
    echo "$here/$1"
  elif command -v "$1" >/dev/null 2>&1; then
    command -v "$1"
  else
    fail "$1 not found beside $program nor on PATH"
  fi
}

# need_command NAME HINT: NAME, a command of the system, is on PATH, else the
# script fails saying HINT (how to install it).
need_command() {
  command -v "$1" >/dev/null 2>&1 || fail "'$1' not found; $2"
}

# gnuplot_png_terminal WIDTH HEIGHT FONT: the PNG terminal of gnuplot for
# that size, pngcairo when gnuplot has it, else its plain png.
gnuplot_png_terminal() {
  if gnuplot -e 'set terminal pngcairo' >/dev/null 2>&1; then
    echo "pngcairo size $1,$2 font '$3'"
  else
    echo "png size $1,$2"
  fi
}

# png_size FILE: "WIDTH HEIGHT" from a PNG's header; fails when FILE does
# not begin with the PNG signature and an IHDR chunk.
png_size() {
  # shellcheck disable=SC2046 # one positional parameter per byte
  set -- $(od -An -v -tx1 -N24 -- "$1")
  [ $# = 24 ] || return 1
  [ "$1$2$3$4$5$6$7$8" = 89504e470d0a1a0a ] || return 1
  [ "${13}${14}${15}${16}" = 49484452 ] || return 1
  echo "$((0x${17}${18}${19}${20})) $((0x${21}${22}${23}${24}))"
}

# The scratch folder and the step under way.
work=""
child_pid=""
cleanup_hook=""

# scratch_folder: makes $work, a private folder under TMPDIR (made absolute,
# as the steps run in other folders), removed on every way out.
scratch_folder() {
  base=${TMPDIR:-/tmp}
  case "$base" in
    /*) ;;
    *) base=$PWD/$base ;;
  esac
  work=$(mktemp -d "$base/$program.XXXXXX") || fail "cannot make a temporary directory in '$base'"
}

# run_step COMMAND...: runs COMMAND in the background and waits for it, so
# that a signal to the script interrupts the wait at once and the traps stop
# COMMAND; sets $status to its exit status.  COMMAND's standard input is
# the script's only when redirected explicitly (<&0 is not enough in every
# shell: the caller gives it a file).
# shellcheck disable=SC2034 # $status is the caller's to read
run_step() {
  "$@" &
  child_pid=$!
  status=0
  wait "$child_pid" || status=$?
  child_pid=""
}

# step_status WHAT: when the step run_step ran failed, the script fails
# saying "WHAT failed with status S" (or "was killed by signal N").
step_status() {
  [ "$status" -le 128 ] || fail "$1 was killed by signal $((status - 128))"
  [ "$status" = 0 ] || fail "$1 failed with status $status"
}

# run_or_fail WHAT OUTPUT COMMAND...: run_step COMMAND, its output into
# OUTPUT, its messages shown once it ends, and its failure told by
# step_status.
run_or_fail() {
  what=$1 into=$2
  shift 2
  run_step "$@" >"$into" 2>"$work/step.err" </dev/null
  tell_file "$work/step.err"
  step_status "$what"
}

# run_gnuplot SCRIPT: gnuplot runs SCRIPT (a file of the scratch folder)
# there; its words are shown only when it fails, as "gnuplot failed".
run_gnuplot() {
  run_step in_work gnuplot "$1" >"$work/gnuplot.out" 2>&1 </dev/null
  [ "$status" = 0 ] || { tell_file "$work/gnuplot.out"; fail "gnuplot failed"; }
}

# in_work COMMAND...: COMMAND run in the scratch folder, as the process
# itself (exec), so that the traps stop it: run_step in_work COMMAND...
in_work() {
  cd "$work" && exec "$@"
}

# The outputs: output_count pairs of output_source_I (in $work) and
# output_final_I (the name the user gave), output_part_I once the copy
# beside the final name exists, and output_placed_I once it is renamed.
output_count=0
outputs_placing=no

# output SOURCE FINAL: FINAL is one of this run's outputs, made as SOURCE.
# FINAL is checked at once (output_check), before the work begins.
output() {
  output_check "$2"
  output_count=$((output_count + 1))
  eval "output_source_$output_count=\$1 output_final_$output_count=\$2"
  eval "output_part_$output_count='' output_placed_$output_count=''"
}

# output_target FINAL: the file FINAL names, a symbolic link followed to the
# file it names, so that the link stays and names the new file.
output_target() {
  if [ -L "$1" ]; then
    readlink -f -- "$1" || return 1
  else
    printf '%s\n' "$1"
  fi
}

# output_check FINAL: FINAL can be written: no directory, nothing but a
# regular file when it exists, in a folder that exists and can be written.
output_check() {
  target=$(output_target "$1") || fail "cannot write '$1': no folder for the file it links to"
  if [ -d "$target" ]; then
    fail "cannot write '$1': it is a directory"
  elif [ -e "$target" ] && [ ! -f "$target" ]; then
    fail "cannot write '$1': it is not a regular file"
  fi
  case "$target" in
    */*) folder=${target%/*} ;;
    *) folder=. ;;
  esac
  [ -n "$folder" ] || folder=/
  { [ -d "$folder" ] && [ -w "$folder" ]; } || fail "cannot write '$1': cannot write into the folder '$folder'"
}

# same_file A B: both paths name one existing file, by name, link or hard
# link (what test's -ef tells outside POSIX): the same inode (ls -L follows
# links) on the same mount (df -P).
same_file() {
  [ -e "$1" ] && [ -e "$2" ] || return 1
  # shellcheck disable=SC2012 # the inode comes first, whatever the name
  [ "$(ls -Lid -- "$1" | awk '{ print $1 }') $(df -P -- "$1" | awk 'NR == 2 { print $NF }')" = \
    "$(ls -Lid -- "$2" | awk '{ print $1 }') $(df -P -- "$2" | awk 'NR == 2 { print $NF }')" ]
}

# outputs_spare INPUT: no output is the file INPUT (when it is one), which
# the run would replace.
outputs_spare() {
  [ -n "$1" ] && [ "$1" != - ] || return 0
  i=1
  while [ "$i" -le "$output_count" ]; do
    eval "final=\$output_final_$i"
    ! same_file "$final" "$1" || fail "'$final' would overwrite the input: choose another -o"
    i=$((i + 1))
  done
}

# outputs_place: every output copied beside its final name, then, once all
# copies are complete, renamed into place; a copy that fails removes the
# copies and leaves every earlier file as it was.
outputs_place() {
  i=1
  while [ "$i" -le "$output_count" ]; do
    eval "source=\$output_source_$i final=\$output_final_$i"
    # shellcheck disable=SC2154 # set by the eval
    output_check "$final"
    target=$(output_target "$final") || fail "cannot write '$final'"
    case "$target" in
      */*) part="${target%/*}/.${target##*/}.$$.part" ;;
      *) part=".$target.$$.part" ;;
    esac
    eval "output_part_$i=\$part output_target_$i=\$target"
    # shellcheck disable=SC2154 # set by the eval
    (set -C && cat -- "$source" >"$part") 2>/dev/null || fail "cannot write '$final'"
    i=$((i + 1))
  done
  outputs_placing=yes
  i=1
  while [ "$i" -le "$output_count" ]; do
    eval "part=\$output_part_$i target=\$output_target_$i final=\$output_final_$i"
    mv -fT -- "$part" "$target" 2>/dev/null || fail "cannot write '$final'"
    eval "output_part_$i='' output_placed_$i=\$target"
    i=$((i + 1))
  done
  outputs_placing=no
  output_count=0
}

# outputs_remove: the copies not yet renamed, and, while the outputs are
# being renamed, those already in place.
outputs_remove() {
  i=1
  while [ "$i" -le "$output_count" ]; do
    eval "part=\$output_part_$i placed=\$output_placed_$i"
    [ -z "$part" ] || rm -f -- "$part"
    [ "$outputs_placing" = no ] || [ -z "$placed" ] || rm -f -- "$placed"
    i=$((i + 1))
  done
  output_count=0
}

# cleanup: on every way out, the step under way stopped (SIGTERM, which
# morvex-parallel passes on to its parts), the unfinished outputs and the
# scratch folder removed, and the script's own hook run.
cleanup() {
  if [ -n "$child_pid" ]; then
    kill -TERM "$child_pid" 2>/dev/null || :
    wait "$child_pid" 2>/dev/null || :
    child_pid=""
  fi
  outputs_remove
  [ -z "$cleanup_hook" ] || "$cleanup_hook"
  if [ -n "$work" ]; then
    rm -rf -- "$work"
    work=""
  fi
}

# end_by_signal NAME: cleans up, then ends the script by signal NAME, as if
# it had not been caught.
end_by_signal() {
  cleanup
  trap - EXIT "$1"
  kill -s "$1" $$
  exit 1
}

trap cleanup EXIT
# The signals whose default ends a process, but for KILL, those a fault of
# the shell raises, and the real-time ones.
for signal in HUP INT QUIT ABRT USR1 USR2 PIPE ALRM TERM XCPU XFSZ VTALRM PROF; do
  # shellcheck disable=SC2064 # the signal's name goes into the trap now
  trap "end_by_signal $signal" "$signal"
done
