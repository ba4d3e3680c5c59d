# An sshd of the suite's own, on 127.0.0.1 and a free port, for the tests
# that log in to a real host (sourced after suite.sh, which gives $work).
# Everything it uses is in $work/sshd: its config, its host key, the one
# client key it takes, the client's config and known hosts; nothing of the
# user's ~/.ssh is read or written, and only that key logs in (no password,
# no keyboard prompt).  It takes as many logins at once as GNU parallel
# opens to a host of many cores.  It is stopped by the pid it was started
# with, and by a watch of it should the suite end by SIGKILL
# (stop_with_suite of suite.sh).
# shellcheck shell=sh disable=SC2154

# free_port: prints a TCP port of 127.0.0.1 that no one listens on now.
free_port() {
  perl -MIO::Socket::INET -e 'my $s = IO::Socket::INET->new(LocalAddr => "127.0.0.1",
    LocalPort => 0, Proto => "tcp", Listen => 1) or die "no free port: $!\n"; print $s->sockport, "\n"'
}

# skip_test REASON: the test cannot run here; says why and exits 77.
skip_test() {
  echo "$*: skipped"
  exit 77
}

# start_sshd: sshd listening on 127.0.0.1:$sshd_port, its pid $sshd_pid,
# stopped by stop_sshd (call it from the suite's exit trap).  $ssh_config is
# a client config in which the host alias 'algokit-sshd' logs in there and
# 'algokit-refused' is a port of 127.0.0.1 that refuses.  Skips (77) when
# OpenSSH is missing or sshd does not take logins within 20 seconds.
start_sshd() {
  sshd=$(command -v sshd || echo /usr/sbin/sshd)
  if [ ! -x "$sshd" ] || ! command -v ssh >/dev/null 2>&1 || ! command -v ssh-keygen >/dev/null 2>&1; then
    skip_test "OpenSSH missing (scripts/install-deps engines installs it)"
  fi
  dir=$work/sshd
  mkdir "$dir" && chmod 700 "$dir" || exit 1
  ssh-keygen -q -t ed25519 -N '' -C algokit-host -f "$dir/host_key" || exit 1
  ssh-keygen -q -t ed25519 -N '' -C algokit-client -f "$dir/client_key" || exit 1
  cp "$dir/client_key.pub" "$dir/authorized_keys"
  # sshd's privilege separation needs its empty directory; a machine that
  # never ran sshd has none.  It is left in place: another sshd may use it.
  [ "$(id -u)" != 0 ] || [ -d /run/sshd ] || mkdir -m 755 /run/sshd
  sshd_port=$(free_port) || skip_test "no free port on 127.0.0.1"
  refused_port=$(free_port) || skip_test "no free port on 127.0.0.1"
  cat >"$dir/sshd_config" <<EOF
ListenAddress 127.0.0.1
Port $sshd_port
HostKey $dir/host_key
PidFile $dir/sshd.pid
AuthorizedKeysFile $dir/authorized_keys
PubkeyAuthentication yes
PasswordAuthentication no
KbdInteractiveAuthentication no
PermitRootLogin prohibit-password
UsePAM no
StrictModes no
AllowUsers $(id -un)
MaxStartups 200
MaxSessions 200
EOF
  printf '[127.0.0.1]:%s %s\n' "$sshd_port" "$(cut -d' ' -f1,2 "$dir/host_key.pub")" >"$dir/known_hosts"
  ssh_config=$dir/ssh_config
  cat >"$ssh_config" <<EOF
Host algokit-sshd algokit-refused
  HostName 127.0.0.1
  User $(id -un)
  IdentityFile $dir/client_key
  IdentitiesOnly yes
  IdentityAgent none
  BatchMode yes
  UserKnownHostsFile $dir/known_hosts
  GlobalKnownHostsFile /dev/null
  StrictHostKeyChecking yes
  ConnectTimeout 20
Host algokit-sshd
  Port $sshd_port
Host algokit-refused
  Port $refused_port
EOF
  "$sshd" -D -e -f "$dir/sshd_config" 2>"$dir/sshd.log" </dev/null &
  sshd_pid=$!
  stop_with_suite "$sshd_pid"
  sshd_watch=$watch_pid
  waited=0
  until ssh -F "$ssh_config" algokit-sshd true 2>"$dir/login.err"; do
    waited=$((waited + 1))
    if ! kill -0 "$sshd_pid" 2>/dev/null || [ $waited -ge 40 ]; then
      stop_sshd
      skip_test "sshd did not take a login on 127.0.0.1:$sshd_port ($(tail -n 3 "$dir/sshd.log" "$dir/login.err" | tr '\n' ' '))"
    fi
    sleep 0.5
  done
}

# stop_sshd: stops the sshd of start_sshd, if one runs, and waits for it.
stop_sshd() {
  [ -n "${sshd_pid:-}" ] || return 0
  end_watch "${sshd_watch:-}"
  sshd_watch=
  kill -TERM "$sshd_pid" 2>/dev/null
  wait "$sshd_pid" 2>/dev/null
  sshd_pid=
}
