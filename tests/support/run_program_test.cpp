// The runner itself: whatever this process ignores or blocks, a child starts
// as a shell starts it, every signal at its default and none blocked, and a
// death by signal reads as the shell's 128 + the signal.
#include <signal.h>
#include <stdlib.h>

#include <string>

#include <gtest/gtest.h>

#include "run_program.h"

namespace {

// The signals of a line "Name:\tmask" of /proc/<pid>/status that a program
// can set: the C library keeps those between the classic signals and
// SIGRTMIN for itself, and nobody, a shell included, can set them.
unsigned long long settable_in_mask(const std::string &status, const std::string &name) {
  const size_t at = status.find("\n" + name + ":\t");
  if (at == std::string::npos) return ~0ull;
  const unsigned long long mask =
      strtoull(status.c_str() + at + name.size() + 3, nullptr, 16);
  unsigned long long libc_own = 0;
  for (int s = 32; s < SIGRTMIN; s++) libc_own |= 1ull << (s - 1);
  return mask & ~libc_own;
}

TEST(RunProgram, ChildrenStartWithDefaultSignalsAndNoneBlocked) {
  struct sigaction ignore = {}, previous_pipe, previous_int;
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &previous_pipe);
  sigaction(SIGINT, &ignore, &previous_int);
  sigset_t blocked, previous_mask;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGTERM);
  sigprocmask(SIG_BLOCK, &blocked, &previous_mask);

  const run_result status = run_program("/bin/cat", {"/proc/self/status"});
  const run_result piped = run_program("/bin/sh", {"-c", "kill -PIPE $$"});

  sigprocmask(SIG_SETMASK, &previous_mask, nullptr);
  sigaction(SIGINT, &previous_int, nullptr);
  sigaction(SIGPIPE, &previous_pipe, nullptr);
  EXPECT_EQ(settable_in_mask(status.out, "SigIgn"), 0u) << status.out;
  EXPECT_EQ(settable_in_mask(status.out, "SigBlk"), 0u) << status.out;
  EXPECT_EQ(piped.signal, SIGPIPE);
  EXPECT_EQ(piped.status, -1);
  EXPECT_EQ(piped.shell_status(), 141);
}

// Each stream on a terminal of its own when asked, on a pipe otherwise, and
// the variables given set in the child's environment over the inherited.
TEST(RunProgram, TerminalsAndEnvironmentAsAsked) {
  const std::string script =
      "for fd in 1 2; do if [ -t $fd ]; then echo terminal; else echo pipe; fi >&$fd; "
      "done; echo \"$LC_ALL,$HOME\"";
  run_limits both;
  both.stdout_on_terminal = both.stderr_on_terminal = true;
  both.environment = {"LC_ALL=C.UTF-8", "HOME=/x=y"};
  const run_result on_terminals = run_program("/bin/sh", {"-c", script}, "", both);
  EXPECT_EQ(on_terminals.out, "terminal\r\nC.UTF-8,/x=y\r\n");
  EXPECT_EQ(on_terminals.err, "terminal\r\n");
  run_limits output_only;
  output_only.stdout_on_terminal = true;
  const run_result mixed = run_program("/bin/sh", {"-c", script}, "", output_only);
  EXPECT_EQ(mixed.out.substr(0, 10), "terminal\r\n");
  EXPECT_EQ(mixed.err, "pipe\n");
  EXPECT_EQ(mixed.status, 0);
}

}  // namespace
