# A one-node Slurm cluster of the suite's own on this machine, for the
# tests of the job-array recipes (sourced after suite.sh and
# sshd-server.sh, which give $work, free_port and skip_test).  munged,
# slurmctld and slurmd run in the foreground under setsid, on 127.0.0.1
# and free ports, with a munge key, a slurm.conf and all their state, logs
# and pids in $work/slurm; nothing of the machine's own /etc/slurm or munge
# key is used, and no accounting runs.  They are stopped by the pids they
# were started with, and by a watch of them should the suite end by
# SIGKILL (stop_with_suite of suite.sh).  The node has fewer CPUs than the machine (one too
# many drains it), at most 4, as $node_cpus.
# shellcheck shell=sh disable=SC2154

# start_cluster: the three daemons started and the node idle, SLURM_CONF
# exported for sbatch, squeue, scontrol and scancel; stopped by
# stop_cluster (call it from the suite's exit trap).  Skips (77) when the
# packages are missing or the node is not idle within 60 seconds.
start_cluster() {
  for program in munged slurmctld slurmd sbatch squeue scontrol scancel; do
    command -v "$program" >/dev/null 2>&1 || [ -x "/usr/sbin/$program" ] ||
      skip_test "$program missing (scripts/install-deps engines installs slurm-wlm and munge)"
  done
  PATH=$PATH:/usr/sbin
  cluster=$work/slurm
  mkdir -p "$cluster/state" "$cluster/spool" "$cluster/munge" && chmod 700 "$cluster" || exit 1
  dd if=/dev/urandom of="$cluster/munge/key" bs=1024 count=1 2>/dev/null && chmod 600 "$cluster/munge/key" ||
    exit 1
  cpus=$(nproc)
  node_cpus=$((cpus > 1 ? cpus - 1 : 1))
  [ "$node_cpus" -le 4 ] || node_cpus=4
  controller_port=$(free_port) || skip_test "no free port on 127.0.0.1"
  node_port=$(free_port) || skip_test "no free port on 127.0.0.1"
  write_slurm_conf >"$cluster/slurm.conf"
  SLURM_CONF=$cluster/slurm.conf
  export SLURM_CONF

  setsid munged -F -f --key-file="$cluster/munge/key" --socket="$cluster/munge/socket" \
    --pid-file="$cluster/munge/pid" --log-file="$cluster/munge/log" --seed-file="$cluster/munge/seed" \
    </dev/null >"$cluster/munged.out" 2>&1 &
  munged_pid=$!
  waited=0
  until [ -S "$cluster/munge/socket" ]; do
    waited=$((waited + 1))
    if ! running "$munged_pid" || [ $waited -ge 100 ]; then
      cluster_failed "munged did not start: $(tail -n 2 "$cluster/munged.out")"
    fi
    sleep 0.1
  done
  setsid slurmctld -D -c -f "$SLURM_CONF" </dev/null >"$cluster/slurmctld.out" 2>&1 &
  slurmctld_pid=$!
  setsid slurmd -D -N algokit-node -f "$SLURM_CONF" </dev/null >"$cluster/slurmd.out" 2>&1 &
  slurmd_pid=$!
  stop_with_suite "$munged_pid" "$slurmctld_pid" "$slurmd_pid"
  cluster_watch=$watch_pid
  waited=0
  until [ "$(timeout 10 sinfo -h -n algokit-node -o %T 2>/dev/null)" = idle ]; do
    waited=$((waited + 1))
    running "$slurmctld_pid" || cluster_failed "slurmctld ended: $(last_words slurmctld)"
    running "$slurmd_pid" || cluster_failed "slurmd ended: $(last_words slurmd)"
    [ $waited -lt 300 ] ||
      cluster_failed "the node is not idle after a minute: $(timeout 10 sinfo -h -o '%T %E' 2>&1 | tr '\n' ' ')"
    sleep 0.2
  done
}

# last_words DAEMON: the last lines DAEMON wrote, as one line.
last_words() {
  tail -n 3 "$cluster/$1.out" | tr '\n' ' '
}

# write_slurm_conf: the cluster's slurm.conf.  Tasks end as they do on a
# cluster of many users: linuxproc tracks their processes, no task plugin
# binds them, jobs stay known to scontrol for 10 minutes after they end
# (no accounting keeps them), and the scheduler starts them at once.
# Up to 8 tasks share a CPU: a task of the tests lasts a few milliseconds
# and Slurm about a second around it, so on a machine of two cores a node
# of one CPU runs a 64-task array in seconds, not a minute; a task that
# asks more CPUs than the node has still fits nowhere.
write_slurm_conf() {
  user=$(id -un)
  cat <<EOF
ClusterName=algokit
SlurmctldHost=$(hostname -s)(127.0.0.1)
SlurmctldPort=$controller_port
SlurmdPort=$node_port
SlurmUser=$user
SlurmdUser=$user
AuthType=auth/munge
AuthInfo=socket=$cluster/munge/socket
CredType=cred/munge
StateSaveLocation=$cluster/state
SlurmdSpoolDir=$cluster/spool
SlurmctldPidFile=$cluster/slurmctld.pid
SlurmdPidFile=$cluster/slurmd.pid
SlurmctldLogFile=$cluster/slurmctld.log
SlurmdLogFile=$cluster/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
SchedulerParameters=batch_sched_delay=0
MinJobAge=600
MpiDefault=none
MailProg=/bin/true
ReturnToService=2
NodeName=algokit-node NodeAddr=127.0.0.1 NodeHostname=algokit-node CPUs=$node_cpus State=UNKNOWN
PartitionName=algokit Nodes=algokit-node Default=YES MaxTime=INFINITE State=UP OverSubscribe=FORCE:8
EOF
}

# cluster_failed REASON: the daemons that started are stopped, the test skipped.
cluster_failed() {
  stop_cluster
  skip_test "no Slurm cluster: $*"
}

# running PID: the process PID runs (an ended child not yet waited for
# does not).
running() {
  case $(ps -o stat= -p "$1" 2>/dev/null) in '' | Z*) return 1 ;; esac
}

# stop_cluster: cancels the jobs left, so that no task outlives the
# cluster, then stops the daemons of start_cluster that run, slurmd and
# slurmctld first (slurmctld takes about 5 seconds), munged last; each is
# killed after 30 seconds.
stop_cluster() {
  end_watch "${cluster_watch:-}"
  cluster_watch=
  if [ -n "${slurmctld_pid:-}" ] && running "$slurmctld_pid"; then
    timeout 20 scancel --user="$(id -un)" 2>/dev/null
    waited=0
    while [ -n "$(timeout 10 squeue -h -o %i 2>/dev/null)" ] && [ $waited -lt 150 ]; do
      sleep 0.2
      waited=$((waited + 1))
    done
  fi
  for daemon in slurmd_pid slurmctld_pid munged_pid; do
    eval "daemon_pid=\${$daemon:-}"
    [ -n "$daemon_pid" ] || continue
    kill -TERM "$daemon_pid" 2>/dev/null
    waited=0
    while running "$daemon_pid" && [ $waited -lt 300 ]; do
      sleep 0.1
      waited=$((waited + 1))
    done
    kill -KILL "$daemon_pid" 2>/dev/null
    wait "$daemon_pid" 2>/dev/null
    eval "$daemon="
  done
}
