#!/bin/sh
# Ctrl-C (SIGINT) and SIGTERM in the middle of a long run on two threads:
# the program ends by that signal, soon, with nothing on standard output.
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
[ $failures = 0 ] && echo "both signals end the run cleanly"
exit $((failures != 0))
