# morvex-parallel-monitor.sh: the monitor of one morvex-parallel run, a
# shell of its own that the runner starts beside GNU parallel as
#   sh morvex-parallel-monitor.sh WORK PARTS PARALLEL_PID SHOW 4>&2 2>/dev/null &
# and stops with SIGTERM once GNU parallel has ended.
#
# With SHOW (standard error is a terminal) it writes "\r<done>/<parts>
# parts" on descriptor 4, standard error, like morvex's own progress line:
# after a second, four times a second, erased when it is stopped.  Once its
# parent is another (the runner is gone, by SIGKILL say, which no trap
# sees) it stops GNU parallel as the runner's traps would, with SIGINT,
# waits a minute at most for it to end, and removes WORK, the runner's
# private directory.  Its parent is read from /proc; GNU parallel is the
# process PARALLEL_PID running in WORK (one gone, or another of its number,
# is not).  It waits for its ticks in the background, so that SIGTERM
# stops it at once (the tick under way with it), and ignores SIGHUP, which
# a closing terminal sends it as its runner dies.  Its own standard error is /dev/null: a signal to the
# whole group can end a command of its own before it, and the shell would
# tell of that ("Terminated").
# shellcheck shell=sh
work=$1 parts=$2 parallel_pid=$3 show=$4 parent=$PPID width=0 ticks=0 tick_pid=""
trap '[ -z "$tick_pid" ] || { kill "$tick_pid"; wait "$tick_pid"; } 2>/dev/null
  [ "$width" = 0 ] || printf "\r%*s\r" "$width" "" >&4; exit 0' TERM
trap "" HUP
while :; do
  sleep 0.25 &
  tick_pid=$!
  wait "$tick_pid" || :
  read -r _ _ _ now _ <"/proc/$$/stat" || now=0
  if [ "$now" != "$parent" ]; then
    if [ "$(readlink "/proc/$parallel_pid/cwd")" = "$work" ]; then
      kill -INT "$parallel_pid" 2>/dev/null
      timeout 60 tail -s 0.25 --pid="$parallel_pid" -f /dev/null
    fi
    rm -rf "$work"
    exit 0
  fi
  ticks=$((ticks + 1))
  if [ -z "$show" ] || [ "$ticks" -lt 4 ]; then continue; fi
  finished=$(($(wc -l <"$work/joblog" 2>/dev/null || echo 1) - 1))
  [ "$finished" -ge 0 ] || finished=0
  line="$finished/$parts parts"
  printf "\r%s" "$line" >&4
  [ ${#line} -le "$width" ] || width=${#line}
done
