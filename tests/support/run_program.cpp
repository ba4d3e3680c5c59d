/*
 * Runs a program in a forked child, gathers its output and how it ended, and compares runs with
 * golden cases. Pipes, or a pseudo-terminal for standard error, join parent and child; one poll
 * loop feeds the input and drains both outputs until both end, the deadline passes or a stop
 * condition holds. A child cut short is killed, and then it is waited for. On the child's side,
 * exec_child sets up descriptors, group and limits before execv.
 */
#include "run_program.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <string.h>
#include <signal.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// The monotonic clock keeps the deadline unaffected when the system time is set.
double now_seconds() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec + ts.tv_nsec / 1e9;
}

// Moves the calling process into the control group at `directory`, so that
// the program starts there and everything it takes is counted.
bool join_cgroup(const std::string &directory) {
  const std::string procs = directory + "/cgroup.procs";
  const int fd = open(procs.c_str(), O_WRONLY);
  if (fd < 0) return false;
  char pid[32];
  const int length = snprintf(pid, sizeof pid, "%d\n", (int)getpid());
  const bool joined = write(fd, pid, (size_t)length) == length;
  close(fd);
  return joined;
}

// Runs in the forked child, so failures leave through _exit(127), which skips the exit handlers
// inherited from the test process.
[[noreturn]] void exec_child(const std::string &program,
                             const std::vector<std::string> &args, int in, int out,
                             int err, const run_limits &limits) {
  if (!limits.input_file.empty()) {
    in = open(limits.input_file.c_str(), O_RDONLY);
    if (in < 0) _exit(127);
  }
  dup2(in, 0);
  dup2(out, 1);
  dup2(err, 2);
  // Joining comes after dup2 so that the message reaches the captured standard error.
  if (!limits.cgroup.empty() && !join_cgroup(limits.cgroup)) {
    static const char message[] = "run_program: cannot join the control group\n";
    if (write(2, message, sizeof message - 1) < 0) _exit(127);
    _exit(127);
  }
  if (limits.address_space_bytes != 0) {
    rlimit rl{limits.address_space_bytes, limits.address_space_bytes};
    setrlimit(RLIMIT_AS, &rl);
  }
  rlimit no_core{0, 0};
  setrlimit(RLIMIT_CORE, &no_core);
  std::vector<char *> argv;
  argv.push_back(const_cast<char *>(program.c_str()));
  for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
  argv.push_back(nullptr);
  execv(program.c_str(), argv.data());
  _exit(127);
}

}  // namespace

run_result run_program(const std::string &program, const std::vector<std::string> &args,
                       const std::string &input, const run_limits &limits) {
  run_result result;
  int in[2], out[2], err[2];  // err[0] the reading end: a pipe's, or a terminal's master
  const bool err_made = limits.stderr_on_terminal
                            ? openpty(&err[0], &err[1], nullptr, nullptr, nullptr) == 0
                            : pipe(err) == 0;
  if (pipe(in) != 0 || pipe(out) != 0 || !err_made) {
    ADD_FAILURE() << "pipe: " << strerror(errno);
    return result;
  }
  fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    // The child must drop its copy of the input's writing end, or the program would hold its own
    // standard input open and never see its end.
    close(in[1]);
    close(out[0]);
    close(err[0]);
    exec_child(program, args, in[0], out[1], err[1], limits);
  }
  close(in[0]);
  // The parent's copies of the writing ends must go too, or the reads below would not see the end
  // of output.
  close(out[1]);
  close(err[1]);
  signal(SIGPIPE, SIG_IGN);
  // Without this a large input could block the parent in write while the child waits for its
  // output to be read.
  fcntl(in[1], F_SETFL, O_NONBLOCK);

  size_t written = 0;
  int in_fd = in[1];
  if (input.empty()) {
    close(in_fd);
    in_fd = -1;
  }
  const double deadline = now_seconds() + limits.timeout_seconds;
  bool out_open = true, err_open = true;
  while (out_open || err_open) {
    pollfd fds[3];
    int count = 0;
    if (out_open) fds[count++] = {out[0], POLLIN, 0};
    if (err_open) fds[count++] = {err[0], POLLIN, 0};
    if (in_fd >= 0) fds[count++] = {in_fd, POLLOUT, 0};
    const double left = deadline - now_seconds();
    if (left <= 0) {
      result.timed_out = true;
      break;
    }
    // Adding 1 rounds up, so the last fraction of a millisecond is not spent in polls with a zero
    // timeout.
    if (poll(fds, count, (int)(left * 1000) + 1) < 0 && errno != EINTR) break;
    for (int i = 0; i < count; i++) {
      if (fds[i].revents == 0) continue;
      if (fds[i].fd == in_fd) {
        const ssize_t n = write(in_fd, input.data() + written, input.size() - written);
        if (n > 0) written += (size_t)n;
        // Closing gives the child its end of input; a failed write, as when the child has closed
        // its end, also stops the feeding.
        if (n < 0 || written == input.size()) {
          close(in_fd);
          in_fd = -1;
        }
        continue;
      }
      char buffer[65536];
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      std::string &sink = fds[i].fd == out[0] ? result.out : result.err;
      bool &open = fds[i].fd == out[0] ? out_open : err_open;
      if (n <= 0) {
        open = false;
        continue;
      }
      sink.append(buffer, (size_t)n);  // a terminal's end reads as EIO, above
    }
    if ((limits.stop_after_stdout_bytes != 0 &&
         result.out.size() >= limits.stop_after_stdout_bytes) ||
        (!limits.stop_when_stderr_has.empty() &&
         result.err.find(limits.stop_when_stderr_has) != std::string::npos)) {
      result.stopped = true;
      break;
    }
  }
  if (in_fd >= 0) close(in_fd);
  // Kill before waitpid, which would otherwise wait for a child that may not end.
  if (result.timed_out || result.stopped) kill(pid, SIGKILL);
  close(out[0]);
  close(err[0]);
  int wait_status = 0;
  waitpid(pid, &wait_status, 0);
  if (WIFEXITED(wait_status)) result.status = WEXITSTATUS(wait_status);
  if (WIFSIGNALED(wait_status)) result.signal = WTERMSIG(wait_status);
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
  const run_result r = run_program(program, c.args, c.input);
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.status, c.status);
  EXPECT_EQ(visible_bytes(r.out), visible_bytes(c.out)) << "standard output";
  EXPECT_EQ(visible_bytes(r.err), visible_bytes(c.err)) << "standard error";
}
