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

#endif
