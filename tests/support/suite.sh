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

# in_background OUT ERR COMMAND...: COMMAND started in the background as
# $pid, its output in OUT and ERR, with every signal at its default, as a
# terminal's foreground job has them (a background job of a script would
# have SIGINT and SIGQUIT ignored).  Put setsid first in COMMAND to give it
# a process group of its own, for a Ctrl-C sent to the group.
in_background() {
  background_out=$1 background_err=$2
  shift 2
  # shellcheck disable=SC2016 # the $ are perl's
  perl -e '$SIG{$_} = "DEFAULT" for keys %SIG; exec @ARGV' "$@" \
    >"$background_out" 2>"$background_err" &
  # shellcheck disable=SC2034 # the suite's to wait for and to signal
  pid=$!
}

# await_started COUNT WHAT: waits, a minute at most, until COUNT files
# $work/started.* exist, the marks that the parts of a run leave as they
# start.
await_started() {
  waited=0
  while [ "$(find "$work" -maxdepth 1 -name 'started.*' | wc -l)" -lt "$1" ] &&
    [ $waited -lt 600 ]; do
    sleep 0.1
    waited=$((waited + 1))
  done
  [ $waited -lt 600 ] || record_failure "$2: the parts never started"
}

# no_process_left PATTERN WHAT: no process whose command line holds
# PATTERN outlives a run; one that does is a failure, and is killed.
no_process_left() {
  # shellcheck disable=SC2009 # pgrep -f would read PATTERN as a regular expression
  left=$(ps -eo pid=,args= | grep -F -- "$1" | grep -v grep | awk '{ print $1 }')
  if [ -n "$left" ]; then
    record_failure "$2: parts still running"
    # shellcheck disable=SC2086 # the process ids are words
    kill -KILL $left
  fi
}

# ended_by_signal SIGNAL OUT ERR PATTERN: the run $pid (in_background, its
# output in OUT and ERR) ended by SIGNAL, wrote nothing, left nothing in
# $work/tmp, and no process whose command line holds PATTERN outlives it;
# $what names the case.
# shellcheck disable=SC2154 # $what is the suite's
ended_by_signal() {
  # The shell's own word of a job ended by a signal is of no use here.
  wait "$pid" 2>/dev/null
  status=$?
  if [ "$status" -le 128 ] || [ "$(kill -l "$status")" != "$1" ]; then
    record_failure "$what: status $status, not that of SIG$1: $(cat "$3")"
  fi
  [ -z "$(ls -A "$work/tmp")" ] || { record_failure "$what: left $(ls "$work/tmp")"; rm -rf "$work/tmp"/*; }
  [ ! -s "$2" ] || record_failure "$what: printed $(cat "$2")"
  [ ! -s "$3" ] || record_failure "$what: said $(cat "$3")"
  no_process_left "$4" "$what"
}

# stop_with_suite PID...: a watch in the background that stops the
# processes PID... (SIGTERM, then SIGKILL 30 seconds on) once this suite's
# shell is gone: a suite ended by SIGKILL runs no trap, and daemons started
# in sessions of their own would outlive it.  The watch ignores the
# signals a suite's process group gets; end_watch ends it when the suite
# stops them itself.  Sets $watch_pid.
stop_with_suite() {
  suite_pid=$$
  (
    trap '' HUP INT QUIT TERM
    while kill -0 "$suite_pid" 2>/dev/null; do sleep 0.2; done
    kill -TERM "$@" 2>/dev/null
    sleep 30
    kill -KILL "$@" 2>/dev/null
  ) </dev/null >/dev/null 2>&1 &
  # shellcheck disable=SC2034 # the caller keeps it for end_watch
  watch_pid=$!
}

# end_watch PID: ends the watch PID of stop_with_suite, if any.
end_watch() {
  [ -n "$1" ] || return 0
  kill -KILL "$1" 2>/dev/null
  wait "$1" 2>/dev/null
}
