/* Golden cases of a plan (-P of morvex and morvex-uniform): the program's
 * arguments, its head line as patterns (line_patterns.h, for the figures of
 * the memory at hand) and its part lines byte for byte. */
#ifndef PLAN_CASES_H
#define PLAN_CASES_H

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "line_patterns.h"
#include "run_program.h"

struct plan_case {
  const char *what;
  std::vector<std::string> args;
  std::string head;   // patterns, as line_matches takes them
  std::string parts;  // the part lines, byte for byte
};

// Each case run: status 0, nothing on standard error, the head and parts.
inline void expect_plans(const std::string &program,
                         const std::vector<plan_case> &cases) {
  for (const plan_case &c : cases) {
    SCOPED_TRACE(c.what);
    const run_result r = run_program(program, c.args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    const size_t end_of_head = r.out.find('\n') + 1;
    EXPECT_TRUE(line_matches(r.out.substr(0, end_of_head), c.head)) << r.out;
    EXPECT_EQ(r.out.substr(end_of_head), c.parts);
  }
}

#endif
