/* Runs a program of the toolkit as a user's shell would, for golden tests:
 * given arguments and standard input, it collects standard output, standard
 * error and how the process ended.  Every run is bounded in time and in the
 * bytes it keeps, so a program that hangs or floods cannot hang the suite. */
#ifndef TESTS_RUN_PROGRAM_H
#define TESTS_RUN_PROGRAM_H

#include <string>
#include <vector>

struct run_limits {
  int timeout_seconds = 60;
  // Address-space limit of the child in bytes (setrlimit RLIMIT_AS); 0: none.
  unsigned long long address_space_bytes = 0;
  // Stop the child (SIGKILL) once this much standard output has arrived; 0: never.
  size_t stop_after_stdout_bytes = 0;
  // Standard error on a pseudo-terminal instead of a pipe, as a person at a
  // terminal runs the program; `err` is then what the terminal received
  // (its line discipline writes each line feed as "\r\n").
  bool stderr_on_terminal = false;
  // Stop the child (SIGKILL) once standard error holds this text; "": never.
  std::string stop_when_stderr_has;
  // Standard input from this file instead of the input text; empty: the text.
  std::string input_file;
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
  bool stopped = false;  // ended by stop_after_stdout_bytes or stop_when_stderr_has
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
  int status;
};

// Runs `program` on the case and reports every difference as a test failure.
void expect_golden(const std::string &program, const golden_case &c);

// Prints bytes so that a mismatch shows escapes for unprintable and Latin-1 bytes.
std::string visible_bytes(const std::string &bytes);

#endif
