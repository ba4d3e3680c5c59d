// see run_program.h.  Only this file holds the child's set-up (streams,
// signals, limits, control group) and the parent's poll loop that feeds
// standard input, collects both outputs and applies the stop conditions
// until the child's ends close or its time runs out.
#include "run_program.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

// The monotonic clock keeps the deadline unaffected when the system time is set.
double now_seconds() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec + ts.tv_nsec / 1e9;
}

// The parent's ends of the child's three streams, and the child's.  Every
// descriptor is close-on-exec: the child keeps only what it moves to 0, 1
// and 2, so no copy of a pipe's end outlives the streams in a grandchild.
struct streams {
  int in_write = -1, out_read = -1, err_read = -1;
  int in_read = -1, out_write = -1, err_write = -1;
};

void close_if_open(int &fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

void close_all(streams &s) {
  for (int *fd :
       {&s.in_write, &s.out_read, &s.err_read, &s.in_read, &s.out_write, &s.err_write})
    close_if_open(*fd);
}

// A pipe, or a pseudo-terminal's master and slave, both close-on-exec.
bool open_channel(bool terminal, int ends[2]) {
  if (!terminal) return pipe2(ends, O_CLOEXEC) == 0;
  if (openpty(&ends[0], &ends[1], nullptr, nullptr, nullptr) != 0) return false;
  fcntl(ends[0], F_SETFD, FD_CLOEXEC);
  fcntl(ends[1], F_SETFD, FD_CLOEXEC);
  return true;
}

bool open_streams(const run_limits &limits, streams &s) {
  int in[2], out[2], err[2];
  if (pipe2(in, O_CLOEXEC) != 0) return false;
  s.in_read = in[0];
  s.in_write = in[1];
  if (!open_channel(limits.stdout_on_terminal, out)) return false;
  s.out_read = out[0];  // a pipe's reading end, or a terminal's master
  s.out_write = out[1];
  if (limits.close_stdout_after_bytes != 0 && !limits.stdout_on_terminal)
    fcntl(s.out_read, F_SETPIPE_SZ, (int)sysconf(_SC_PAGESIZE));
  if (!open_channel(limits.stderr_on_terminal, err)) return false;
  s.err_read = err[0];
  s.err_write = err[1];
  fcntl(s.in_write, F_SETFL, O_NONBLOCK);
  return true;
}

// Moves the calling process into the control group at `directory`, so that
// the program starts there and everything it takes is counted.
bool join_cgroup(const std::string &directory) {
  const std::string procs = directory + "/cgroup.procs";
  const int fd = open(procs.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char pid[32];
  const int length = snprintf(pid, sizeof pid, "%d\n", (int)getpid());
  const bool joined = write(fd, pid, (size_t)length) == length;
  close(fd);
  return joined;
}

// Every disposition back to SIG_DFL and nothing blocked: ignored signals and
// the mask survive exec, so without this a child would inherit the parent's
// ignored SIGPIPE.  SIGKILL and SIGSTOP refuse the call, and so do the C
// library's own signals below SIGRTMIN, which no program, a shell included,
// can set.
void default_signals() {
  struct sigaction default_action;
  memset(&default_action, 0, sizeof default_action);
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  for (int s = 1; s < NSIG; s++) sigaction(s, &default_action, nullptr);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
}

// In the child, after its standard error is in place.
[[noreturn]] void child_fails(const char *message) {
  const ssize_t ignored = write(2, message, strlen(message));
  (void)ignored;
  _exit(127);
}

[[noreturn]] void exec_child(const std::string &program,
                             const std::vector<std::string> &args, const streams &s,
                             const run_limits &limits) {
  setpgid(0, 0);
  dup2(s.err_write, 2);
  int in = s.in_read, out = s.out_write;
  if (!limits.input_file.empty()) {
    in = open(limits.input_file.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) child_fails("run_program: cannot open the input file\n");
  }
  if (!limits.output_file.empty()) {
    out =
        open(limits.output_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (out < 0) child_fails("run_program: cannot open the output file\n");
  }
  if (!limits.error_file.empty()) {
    const int err =
        open(limits.error_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (err < 0) child_fails("run_program: cannot open the error file\n");
    dup2(err, 2);
  }
  dup2(in, 0);
  dup2(out, 1);
  if (!limits.cgroup.empty() && !join_cgroup(limits.cgroup))
    child_fails("run_program: cannot join the control group\n");
  if (limits.address_space_bytes != 0) {
    rlimit rl{limits.address_space_bytes, limits.address_space_bytes};
    setrlimit(RLIMIT_AS, &rl);
  }
  rlimit no_core{0, 0};
  setrlimit(RLIMIT_CORE, &no_core);
  for (const std::string &variable : limits.environment) {
    const size_t equals = variable.find('=');
    if (equals == std::string::npos ||
        setenv(variable.substr(0, equals).c_str(), variable.c_str() + equals + 1, 1) != 0)
      child_fails("run_program: cannot set the environment\n");
  }
  default_signals();
  std::vector<char *> argv;
  argv.push_back(const_cast<char *>(program.c_str()));
  for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
  argv.push_back(nullptr);
  execv(program.c_str(), argv.data());
  child_fails("run_program: cannot execute the program\n");
}

bool stop_condition_holds(const run_limits &limits, const run_result &result) {
  return (limits.stop_after_stdout_bytes != 0 &&
          result.out.size() >= limits.stop_after_stdout_bytes) ||
         (!limits.stop_when_stderr_has.empty() &&
          result.err.find(limits.stop_when_stderr_has) != std::string::npos);
}

// Reads what is ready on `fd` into `sink`, at most `most` bytes; closes the
// descriptor at its end (a terminal's end reads as EIO).
void read_ready(int &fd, std::string &sink, size_t most) {
  char buffer[65536];
  const ssize_t n = read(fd, buffer, std::min(sizeof buffer, most));
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
  if (n <= 0) {
    close_if_open(fd);
    return;
  }
  sink.append(buffer, (size_t)n);
}

// Writes to standard input, collects standard output and error, and applies
// the limits, until the child's ends close or the deadline passes.
void collect(pid_t pid, const std::string &input, const run_limits &limits,
             double deadline, streams &s, run_result &result) {
  size_t written = 0;
  if (input.empty()) close_if_open(s.in_write);
  const size_t close_after = limits.close_stdout_after_bytes;
  while (s.out_read >= 0 || s.err_read >= 0) {
    const double left = deadline - now_seconds();
    if (left <= 0) {
      result.timed_out = true;
      return;
    }
    pollfd fds[3];
    int count = 0;
    for (int fd : {s.out_read, s.err_read})
      if (fd >= 0) fds[count++] = {fd, POLLIN, 0};
    if (s.in_write >= 0) fds[count++] = {s.in_write, POLLOUT, 0};
    if (poll(fds, count, (int)(left * 1000) + 1) < 0 && errno != EINTR) {
      ADD_FAILURE() << "poll: " << strerror(errno);
      kill(-pid, SIGKILL);
      return;
    }
    for (int i = 0; i < count; i++) {
      if (fds[i].revents == 0) continue;
      if (fds[i].fd == s.in_write) {
        const ssize_t n =
            write(s.in_write, input.data() + written, input.size() - written);
        if (n > 0) written += (size_t)n;
        if ((n < 0 && errno != EAGAIN && errno != EINTR) || written == input.size())
          close_if_open(s.in_write);
      } else if (fds[i].fd == s.out_read) {
        const size_t most = close_after != 0 ? close_after - result.out.size() : SIZE_MAX;
        read_ready(s.out_read, result.out, most);
        if (close_after != 0 && result.out.size() == close_after)
          close_if_open(s.out_read);
      } else {
        read_ready(s.err_read, result.err, SIZE_MAX);
      }
    }
    if (!result.stopped && stop_condition_holds(limits, result)) {
      result.stopped = true;
      if (limits.on_stop) limits.on_stop(pid);
      kill(-pid, limits.stop_signal);
    }
  }
}

// Reaps the child, which has closed its streams and so is ending or ended;
// one that outlives the deadline is killed.
int reap(pid_t pid, double deadline, run_result &result) {
  int wait_status = 0;
  long pause_ns = 1000000;
  while (waitpid(pid, &wait_status, WNOHANG) == 0) {
    if (now_seconds() >= deadline) {
      result.timed_out = true;
      kill(-pid, SIGKILL);
      waitpid(pid, &wait_status, 0);
      break;
    }
    const timespec pause{0, pause_ns};
    nanosleep(&pause, nullptr);
    pause_ns = std::min(pause_ns * 2, 50000000L);
  }
  return wait_status;
}

}  // namespace

run_result run_program(const std::string &program, const std::vector<std::string> &args,
                       const std::string &input, const run_limits &limits) {
  run_result result;
  streams s;
  if (!open_streams(limits, s)) {
    ADD_FAILURE() << "pipe: " << strerror(errno);
    close_all(s);
    return result;
  }
  // A child that closed its standard input early must not end the test when
  // the input is written; restored before returning.
  struct sigaction ignore, previous;
  memset(&ignore, 0, sizeof ignore);
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &previous);
  fflush(nullptr);
  const double start = now_seconds();
  const pid_t pid = fork();
  if (pid == 0) exec_child(program, args, s, limits);
  if (pid < 0) {
    ADD_FAILURE() << "fork: " << strerror(errno);
  } else {
    setpgid(pid, pid);  // as the child does: whichever runs first
    close_if_open(s.in_read);
    close_if_open(s.out_write);
    close_if_open(s.err_write);
    const double deadline = start + limits.timeout_seconds;
    collect(pid, input, limits, deadline, s, result);
    if (result.timed_out) kill(-pid, SIGKILL);
    close_all(s);
    const int wait_status = reap(pid, deadline, result);
    if (WIFEXITED(wait_status)) result.status = WEXITSTATUS(wait_status);
    if (WIFSIGNALED(wait_status)) result.signal = WTERMSIG(wait_status);
  }
  close_all(s);
  result.seconds = now_seconds() - start;
  sigaction(SIGPIPE, &previous, nullptr);
  return result;
}

std::string visible_bytes(const std::string &bytes) {
  std::string shown;
  for (unsigned char c : bytes) {
    // A line feed shows as \n and still breaks the line; a backslash is doubled, so a backslash
    // followed by n stays distinct from a line feed.
    if (c == '\n') {
      shown += "\\n\n";
    } else if (c == '\\') {
      shown += "\\\\";
    } else if (c < 0x20 || c >= 0x7f) {
      char hex[8];
      snprintf(hex, sizeof hex, "\\x%02x", c);
      shown += hex;
    } else {
      shown += (char)c;
    }
  }
  return shown;
}

void expect_golden(const std::string &program, const golden_case &c) {
  SCOPED_TRACE(c.what);
  run_limits limits;
  limits.close_stdout_after_bytes = c.close_stdout_after_bytes;
  const run_result r = run_program(program, c.args, c.input, limits);
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.signal, c.status > 128 ? c.status - 128 : 0);
  EXPECT_EQ(r.shell_status(), c.status);
  EXPECT_EQ(visible_bytes(r.out), visible_bytes(c.out)) << "standard output";
  EXPECT_EQ(visible_bytes(r.err), visible_bytes(c.err)) << "standard error";
}
