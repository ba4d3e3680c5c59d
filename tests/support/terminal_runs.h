/* A program run with its standard output and standard error on terminals
 * of a chosen locale, and what such a terminal receives: for the tests that
 * a program's texts reach a UTF-8 terminal as UTF-8 and every other place
 * as their Latin-1 bytes. */
#ifndef TESTS_TERMINAL_RUNS_H
#define TESTS_TERMINAL_RUNS_H

#include <string>

#include "run_program.h"

// The locale names every Debian system has.
inline constexpr char kUtf8Locale[] = "C.UTF-8";
inline constexpr char kPlainLocale[] = "C";

// Limits that put both streams on terminals under LC_ALL=`locale`.
inline run_limits on_terminals(const std::string &locale) {
  run_limits limits;
  limits.stdout_on_terminal = limits.stderr_on_terminal = true;
  limits.environment = {"LC_ALL=" + locale};
  return limits;
}

// Limits that keep both streams on pipes under LC_ALL=`locale`.
inline run_limits on_pipes(const std::string &locale) {
  run_limits limits;
  limits.environment = {"LC_ALL=" + locale};
  return limits;
}

// What a terminal's line discipline passes on for `bytes`: every line
// feed as a carriage return and a line feed.
inline std::string as_terminal_receives(const std::string &bytes) {
  std::string out;
  for (const char c : bytes) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// The count of the progress line "\r<count><unit>" that `err` starts with,
// or -1 when it starts with no such line.
inline long first_progress_count(const std::string &err, const std::string &unit) {
  size_t at = 1;
  long count = 0;
  if (err.empty() || err[0] != '\r') return -1;
  for (; at < err.size() && err[at] >= '0' && err[at] <= '9'; at++)
    count = count * 10 + (err[at] - '0');
  if (at == 1 || err.compare(at, unit.size(), unit) != 0) return -1;
  return count;
}

// Whether `err` is nothing but progress lines "\r<count><unit>", the last
// one erased ("\r", spaces, "\r"), or nothing at all: what a run that
// ends shortly after its line appeared leaves on a terminal.
inline bool only_erased_progress(const std::string &err, const std::string &unit) {
  const auto digit = [&err](size_t at) {
    return at < err.size() && err[at] >= '0' && err[at] <= '9';
  };
  size_t at = 0;
  while (at < err.size() && err[at] == '\r' && digit(at + 1)) {
    for (at++; digit(at); at++) {
    }
    if (err.compare(at, unit.size(), unit) != 0) return false;
    at += unit.size();
  }
  if (at == err.size()) return at == 0;
  const size_t erased = err.find_first_not_of(' ', at + 1);
  return err[at] == '\r' && erased == err.size() - 1 && err[erased] == '\r';
}

// A progress line shows once a run has lasted a second (progress.h).  A run
// that took less by the test's clock, which spans the program's, showed
// none; for a slower one (a loaded machine) that cannot be checked, and the
// test says so instead of passing on a weaker check.
inline constexpr double kProgressQuietSeconds = 1.0;
#define SKIP_UNLESS_WITHIN_QUIET(run)                                           \
  if ((run).seconds < kProgressQuietSeconds) {                                  \
  } else                                                                        \
    GTEST_SKIP() << "the run took " << (run).seconds                            \
                 << " s, past the second of quiet: that it showed no progress " \
                    "line is not checked"

#endif
