/* Runs a program of the toolkit as a user's shell would, for golden tests:
 * given arguments and standard input, it collects standard output, standard
 * error and how the process ended.  The child starts as a shell starts a
 * command: every signal at its default disposition (SIGPIPE included,
 * whatever this process does with it), no signal blocked, and in a process
 * group of its own, as a job is.  Every run is bounded in time; the output
 * it keeps is not bounded unless the limits stop the run or close its
 * standard output. */
#ifndef TESTS_RUN_PROGRAM_H
#define TESTS_RUN_PROGRAM_H

#include <signal.h>
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

struct run_limits {
  // A guard against hangs: the child's process group is killed (SIGKILL) once
  // the run has lasted this long.  Never a measure of speed.
  int timeout_seconds = 60;
  // Address-space limit of the child in bytes (setrlimit RLIMIT_AS); 0: none.
  unsigned long long address_space_bytes = 0;
  // Stop the child once this much standard output has arrived; 0: never.
  size_t stop_after_stdout_bytes = 0;
  // Stop the child once standard error holds this text; "": never.
  std::string stop_when_stderr_has;
  // What a stop does: the signal sent to the child's process group once one
  // of the two conditions above holds.  The run then goes on collecting
  // output until the child's ends close or the timeout.
  int stop_signal = SIGKILL;
  // Called with the child's pid once a stop condition holds, just before the
  // stop signal, while the child is still running; empty: nothing.
  std::function<void(pid_t)> on_stop;
  // Close the reading end of standard output once this many bytes have
  // arrived, as `| head -c N` does; `out` is then exactly those bytes and the
  // run goes on to its end.  The pipe holds one page, so a program that
  // writes more than N bytes and a page is sure to write into the closed
  // pipe.  0: read to the end.
  size_t close_stdout_after_bytes = 0;
  // Standard error on a pseudo-terminal instead of a pipe, as a person at a
  // terminal runs the program; `err` is then what the terminal received
  // (its line discipline writes each line feed as "\r\n").
  bool stderr_on_terminal = false;
  // The same for standard output: `out` is what the terminal received.
  bool stdout_on_terminal = false;
  // Variables set in the child's environment, "NAME=value" each, over those
  // it inherits (LC_ALL=C.UTF-8 for a terminal of that locale, say).
  std::vector<std::string> environment;
  // Standard input from this file instead of the input text; empty: the text.
  std::string input_file;
  // Standard output into this file, opened as the shell's `>` opens it,
  // instead of a pipe (`out` then stays empty); empty: the pipe.
  std::string output_file;
  // The same for standard error (`err` then stays empty); empty: the pipe.
  std::string error_file;
  // A control group's directory the child joins before it starts the program
  // (its pid written to cgroup.procs); empty: the parent's own.
  std::string cgroup;
};

struct run_result {
  std::string out;
  std::string err;
  int status = -1;  // exit status when the program exited, else -1
  int signal = 0;   // the signal that ended it, else 0
  bool timed_out = false;
  bool stopped = false;  // a stop condition of the limits held
  double seconds = 0;    // wall time from the start to the end of the child

  // The status a shell reports: the exit status, or 128 + the signal.
  int shell_status() const { return signal != 0 ? 128 + signal : status; }
};

// A program built with AddressSanitizer cannot start under an address-space
// limit (its shadow memory alone passes any useful one): a test of limited
// runs begins with this and skips itself in that build.
#ifdef ALGOKIT_SANITIZED
constexpr bool kSanitizedBuild = true;
#define SKIP_WHEN_SANITIZED() \
  GTEST_SKIP() << "no address-space limit under the sanitizers"
#else
constexpr bool kSanitizedBuild = false;
#define SKIP_WHEN_SANITIZED() (void)0
#endif

// argv[0] is `program`; `args` follow.  `input` is written to standard input,
// which is then closed.
run_result run_program(const std::string &program, const std::vector<std::string> &args,
                       const std::string &input = "", const run_limits &limits = {});

// One golden case: what a run is given and what it must produce, byte for byte.
struct golden_case {
  const char *what;  // one line: what the case exercises
  std::vector<std::string> args;
  std::string input;
  std::string out;
  std::string err;
  int status;  // as a shell reports it: above 128, death by signal status - 128
  // Standard output read this far and then closed (run_limits); 0: to the end.
  size_t close_stdout_after_bytes = 0;
};

// Runs `program` on the case and reports every difference as a test failure.
void expect_golden(const std::string &program, const golden_case &c);

// Prints bytes so that a mismatch shows escapes for unprintable and Latin-1 bytes.
std::string visible_bytes(const std::string &bytes);

#endif
