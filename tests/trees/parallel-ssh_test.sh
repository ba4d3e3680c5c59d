#!/bin/sh
# morvex-parallel -S over a real sshd on 127.0.0.1, the suite's own (see
# tests/support/sshd-server.sh): for morvex and for -u, the host strings
# the page gives (an alias of a private ssh config file, a count of parts
# at once before it, a mix with ':' for this machine) print the bytes of
# the local split; a port that refuses gives ssh's message, the runner's
# line naming the host and status 1; and SIGINT to the runner or to its
# group (Ctrl-C) leaves no part running on the far side.  Skipped (77)
# without GNU parallel or OpenSSH, or when sshd cannot start.
#   parallel-ssh_test.sh SOURCE_DIR MORVEX MORVEX_UNIFORM MORVEX_MERGE
set -u
# The far side finds the programs at the same paths: absolute ones.
source_dir=$(realpath "$1")
morvex=$(realpath "$2")
uniform=$(realpath "$3")
merge=$(realpath "$4")
runner=$source_dir/trees/morvex-parallel

# shellcheck source-path=SCRIPTDIR source=../support/suite.sh
. "$source_dir/tests/support/suite.sh"
# shellcheck source-path=SCRIPTDIR source=../support/runner-runs.sh
. "$source_dir/tests/support/runner-runs.sh"
# shellcheck source-path=SCRIPTDIR source=../support/sshd-server.sh
. "$source_dir/tests/support/sshd-server.sh"
runner_suite parallel-ssh-test "$morvex" "$merge"
PATH=$(dirname "$uniform"):$PATH
trap 'stop_sshd; rm -rf "$work"' EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM
started=$(date +%s)
start_sshd
echo "sshd up in $(($(date +%s) - started)) s"
# The login of the page's own form: ssh itself, told the config file.
login="ssh -F $ssh_config algokit-sshd"

# Each case: its name, the local split's options, the run's arguments and
# the pattern of the parts' names in the runner's lines.
while IFS='|' read -r mode split args part; do
  started=$(date +%s)
  # shellcheck disable=SC2086 # the words of a case
  sh "$runner" $split $args >"$work/local" 2>"$work/err" ||
    record_failure "$mode, local split: status $?: $(cat "$work/err")"
  for logins in "$login" "3/$login" ":|2/$login"; do
    what="$mode -S '$logins'"
    set --
    old_ifs=$IFS IFS='|'
    for one in $logins; do set -- "$@" -S "$one"; done
    IFS=$old_ifs
    # shellcheck disable=SC2086
    run "$what" 0 "$@" $split $args
    same_as "$work/local" "$what"
    quiet "$what"
  done
  # A port where no sshd listens: the parts fail there with ssh's 255.
  what="$mode, a refused port"
  # shellcheck disable=SC2086
  expect_refusal "$what" "ssh: connect to host 127.0.0.1 port $refused_port: Connection refused" \
    -S "ssh -F $ssh_config algokit-refused" $split $args
  grep -F " on ssh -F $ssh_config algokit-refused failed with status 255" "$work/err" |
    grep -Eq "^morvex-parallel: part [0-3] of 4 \\($part\\) on " ||
    record_failure "$what: no line of a part failing on the host in: $(cat "$work/err")"
  echo "$mode: the local split, three runs over ssh and the refused port in $(($(date +%s) - started)) s"
done <<'EOF'
morvex|-p 4 --|p -N100 -r1001 -s5 -h|-r25[01] -s[5-8]
-u|-u -p 4 --|b -N100 -r1001 -s5 -h -j2|-r25[01] -s5 -o(0|251|501|751)
EOF

# parts_running PROGRAM PATTERN: how many processes run PROGRAM with
# PATTERN among its arguments (not ssh or a shell that names them).
parts_running() {
  ps -eo args= | awk -v program="$1 " -v pattern="$2" 'index($0, program) == 1 && index($0, pattern)' | wc -l
}
# holding PATTERN: the command lines that hold PATTERN, one a line.
holding() {
  # shellcheck disable=SC2009 # pgrep -f would read PATTERN as a regular expression
  ps -eo args= | grep -F -- "$1" | grep -v grep
}
# await_parts COUNT PROGRAM PATTERN: waits, a minute at most, until COUNT
# parts run.
await_parts() {
  waited=0
  while [ "$(parts_running "$2" "$3")" -lt "$1" ] && [ $waited -lt 600 ]; do
    sleep 0.1
    waited=$((waited + 1))
  done
  [ $waited -lt 600 ] || record_failure "$what: the parts never started on the host"
}
# SIGINT while two long parts run on the host, to the runner's process
# group (Ctrl-C) or to the runner alone: the runner ends by it, printing
# nothing, and within half a minute no part is left there (GNU parallel's
# wrapper on the far side kills its job when the login goes).
for mode in morvex -u; do
  case $mode in
    morvex)
      program=$morvex pattern="-N2000000 -T -r50000 -s42424"
      set -- -p 2 -S "$login" -- p -N2000000 -r100000 -s424242
      ;;
    -u)
      program=$uniform pattern="-N2000000000 -T -r50000 -s424242"
      set -- -u -p 2 -S "$login" -- b -N2000000000 -r100000 -s424242 -j1
      ;;
  esac
  for target in group runner; do
    what="$mode: SIGINT to the $target while the parts run on the host"
    started=$(date +%s)
    in_background "$work/out" "$work/err" setsid sh "$runner" "$@"
    await_parts 2 "$program" "$pattern"
    case $target in
      group) kill -INT "-$pid" ;;
      runner) kill -INT "$pid" ;;
    esac
    wait "$pid" 2>/dev/null
    status=$?
    [ "$status" = 130 ] || record_failure "$what: status $status, not 130: $(cat "$work/err")"
    [ ! -s "$work/out" ] || record_failure "$what: printed $(cat "$work/out")"
    # The parts, and ssh and GNU parallel's wrappers that name them.
    waited=0
    while [ -n "$(holding "$pattern")" ] && [ $waited -lt 300 ]; do
      sleep 0.1
      waited=$((waited + 1))
    done
    [ -z "$(holding "$pattern")" ] || record_failure "$what: left running: $(holding "$pattern" | cut -c 1-200)"
    no_process_left "$pattern" "$what"
    [ -z "$(ls -A "$work/tmp")" ] || { record_failure "$what: left $(ls "$work/tmp")"; rm -rf "$work/tmp"/*; }
    echo "$what: $(($(date +%s) - started)) s"
  done
done

[ "$failures" = 0 ]
