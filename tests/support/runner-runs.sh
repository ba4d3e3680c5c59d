# What the two suites of morvex-parallel share: their setting up, and what
# they check of one run of the runner (sourced after suite.sh, with $runner
# the script under test).
# shellcheck shell=sh disable=SC2154

# runner_suite NAME PROGRAM MERGE: a scratch folder $work, its $work/tmp the
# TMPDIR that the runner must leave empty, PROGRAM's and MERGE's folders
# first on PATH; skipped (77) without GNU parallel. SHELL is unset, as a CI
# job or a cron job runs: GNU parallel must still run every part, here and
# on the hosts of -S.
runner_suite() {
  scratch_dir "$1"
  command -v parallel >/dev/null 2>&1 || {
    echo "GNU parallel missing (scripts/install-deps installs it): skipped"
    exit 77
  }
  PATH=$(dirname "$2"):$(dirname "$3"):$PATH
  export PATH
  mkdir "$work/tmp"
  TMPDIR=$work/tmp
  export TMPDIR
  unset SHELL
}

# run WHAT EXPECTED_STATUS ARGS...: the runner's output in $out and $err.
run() {
  what=$1 expected_status=$2
  shift 2
  sh "$runner" "$@" >"$work/out" 2>"$work/err"
  status=$?
  [ "$status" = "$expected_status" ] || record_failure "$what: status $status, not $expected_status: $(cat "$work/err")"
  [ -z "$(ls -A "$work/tmp")" ] || { record_failure "$what: left $(ls "$work/tmp")"; rm -rf "$work/tmp"/*; }
}
same_as() {
  cmp -s "$work/out" "$1" || record_failure "$2: output differs from $1: $(head -c 300 "$work/out")"
}
quiet() {
  [ ! -s "$work/err" ] || record_failure "$1: wrote on standard error: $(cat "$work/err")"
}
# expect_refusal WHAT MESSAGE ARGS...: the runner refuses ARGS with status
# 1, MESSAGE among its words and nothing on standard output.
expect_refusal() {
  what=$1 message=$2
  shift 2
  run "$what" 1 "$@"
  [ ! -s "$work/out" ] || record_failure "$what: printed $(cat "$work/out")"
  grep -qF -- "$message" "$work/err" || record_failure "$what: no '$message' in: $(cat "$work/err")"
}
# write_ssh_here FILE: an ssh of the tests' own that runs the command on
# this machine, as sshd runs it: through the login shell, with SHELL set to
# it. GNU parallel's worker on the far side starts each job with $SHELL,
# and a caller's environment may have none (a CI job's often has not).
write_ssh_here() {
  cat >"$1" <<'EOS'
#!/bin/sh
while [ $# -gt 0 ]; do
  case "$1" in
    -l | -p | -o | -S | -F | -i) shift 2 ;;
    -*) shift ;;
    *) break ;;
  esac
done
shift
[ "${1:-}" != -- ] || shift
SHELL=/bin/sh
export SHELL
exec /bin/sh -c "$*"
EOS
  chmod +x "$1"
}

# paths_as_data PROGRAM PART_LINES RUNNER_ARGS...: the runner given TMPDIRs
# and an install folder (itself, PROGRAM and the merge copied there, run
# here and through write_ssh_here's $work/ssh-here) whose names GNU parallel
# would read as code or as its replacement strings, with quotes, spaces and
# symlinks. Each run prints $work/plain, no marker is made, and nothing is
# written outside the private directory. PART_LINES, one a line, are the
# lines of the runner's part list, where a template 'd/{}/...' would put
# the parts.
paths_as_data() {
  program=$1 part_lines=$2
  shift 2
  marker=$work/marker
  mkdir "$work/outside" "$work/real"
  for name in 'x{=system("touch","'"$marker"'")=}' 'd/{}' "it's \"quoted\" {#} {1} {%} {.} {4}" \
    'linked {}'; do
    tmp=$work/tmp-dirs/$name
    mkdir -p "$tmp"
    case "$name" in
      d/*) printf '%s\n' "$part_lines" | while IFS= read -r line; do
        ln -s "$work/outside" "$work/tmp-dirs/d/$line"
      done ;;
      linked*) rmdir "$tmp" && ln -s "$work/real" "$tmp" ;;
    esac
    TMPDIR=$tmp sh "$runner" "$@" >"$work/out" 2>"$work/err" ||
      record_failure "TMPDIR '$name': status $?: $(cat "$work/err")"
    same_as "$work/plain" "TMPDIR '$name'"
    [ -z "$(find "$work/tmp-dirs" "$tmp/" ! -type d ! -type l)" ] ||
      record_failure "TMPDIR '$name': left $(find "$work/tmp-dirs" "$tmp/" ! -type d ! -type l)"
    rm -rf "$work/tmp-dirs"
  done
  install_dir=$work/'bin {=system("touch","'"$marker"'")=} {} it'"'"'s'
  mkdir -p "$install_dir"
  cp "$runner" "$(dirname "$runner")/morvex-common.sh" "$(dirname "$runner")/morvex-parallel-monitor.sh" "$program" "$merge" "$install_dir/"
  for hosts in "" "-S 2/alpha"; do
    # shellcheck disable=SC2086
    PARALLEL_SSH=$work/ssh-here sh "$install_dir/morvex-parallel" $hosts "$@" \
      >"$work/out" 2>"$work/err" || record_failure "installed in '$install_dir' $hosts: status $?: $(cat "$work/err")"
    same_as "$work/plain" "installed in '$install_dir' $hosts"
  done
  [ ! -e "$marker" ] || record_failure "a path ran as code: $marker made"
  [ -z "$(ls -A "$work/outside")" ] || record_failure "parts written outside: $(ls -A "$work/outside")"
  [ -z "$(ls -A "$work/real")" ] || record_failure "left in a linked TMPDIR: $(ls -A "$work/real")"
}

# closed_pipe ARGS: the runner, its standard output a pipe whose reading end
# perl has already closed, ends as its program does, by SIGPIPE (status
# 141), without a message and with its directory removed.
closed_pipe() {
  # shellcheck disable=SC2086
  perl -e '$SIG{PIPE} = "DEFAULT"; pipe(R, W) or die; close R; open(STDOUT, ">&", \*W) or die;
    close W; exec @ARGV' sh "$runner" $1 2>"$work/err"
  status=$?
  [ "$status" = 141 ] || record_failure "closed pipe, $1: status $status, not 141"
  quiet "closed pipe, $1"
  [ -z "$(ls -A "$work/tmp")" ] || { record_failure "closed pipe, $1: left $(ls "$work/tmp")"; rm -rf "$work/tmp"/*; }
}
