#!/bin/sh
# Ctrl-C (SIGINT) and SIGTERM in the middle of a long run on two threads:
# the program ends by that signal, soon, with nothing on standard output.
# And the same signals once the trees are counted, while the program waits
# to write its tables into a pipe nobody reads yet: it ends by the signal
# as any program does, never with a write broken off and reported as a
# failed write.
#   morvex-uniform_signals_test.sh PROGRAM
set -u
program=$1
if ! command -v timeout >/dev/null 2>&1; then
  echo "timeout (coreutils) missing"
  exit 77
fi
failures=0
for signal in INT TERM; do
  out=$(timeout --preserve-status -k 10 -s $signal 1 "$program" b -N100000000000 -r1 -s1 -j2)
  status=$?
  case $signal in INT) expected=130 ;; TERM) expected=143 ;; esac
  if [ "$status" != "$expected" ]; then
    echo "SIG$signal: status $status, not $expected"
    failures=$((failures + 1))
  fi
  if [ -n "$out" ]; then
    echo "SIG$signal: standard output holds '$out'"
    failures=$((failures + 1))
  fi
done

if command -v mkfifo >/dev/null 2>&1 && command -v perl >/dev/null 2>&1; then
  work=$(mktemp -d "${TMPDIR:-/tmp}/morvex-uniform-signals.XXXXXX") || exit 1
  trap 'rm -rf "$work"' EXIT
  mkfifo "$work/pipe"
  for signal in INT TERM; do
    # Some 300 KB of tables, written once the 30000 trees are counted; the
    # signals at their defaults, as a terminal's foreground job has them.
    # shellcheck disable=SC2016 # the $ are perl's
    perl -e '$SIG{$_} = "DEFAULT" for keys %SIG; exec @ARGV' \
      "$program" b -h -N2000 -r30000 -s1 -j2 >"$work/pipe" 2>"$work/err" &
    pid=$!
    exec 3<"$work/pipe"
    # The first byte read: the results are being written, and the pipe
    # fills again behind it.
    head -c 1 <&3 >/dev/null
    sleep 0.5
    kill -s "$signal" "$pid"
    cat <&3 >/dev/null
    exec 3<&-
    wait "$pid"
    status=$?
    case $signal in INT) expected=130 ;; TERM) expected=143 ;; esac
    if [ "$status" != "$expected" ]; then
      echo "SIG$signal while writing: status $status, not $expected: $(cat "$work/err")"
      failures=$((failures + 1))
    fi
  done
fi
[ $failures = 0 ] && echo "both signals end the run cleanly"
exit $((failures != 0))
