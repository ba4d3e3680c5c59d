// tessam and korvane: golden cases for their arguments and messages, and the
// whole table recomputed here with single-precision arithmetic of its own,
// which both programs must print byte for byte.
#include <math.h>
#include <stdio.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "run_program.h"

namespace {

const std::string kPrograms[] = {TESSAM_PATH, KORVANE_PATH};

std::string name_of(const std::string &path) {
  return path.substr(path.rfind('/') + 1);
}

std::string header(const std::string &number) {
  return number + "th complex roots of unity\n";
}

// The table for N: each root from its angle, then N - 1 products with the
// root on the left, every step stored to a float as the product rounds it.
std::string expected_table(int N) {
  std::string text = header(std::to_string(N));
  char line[128];
  for (int i = 0; i < N; i++) {
    const float r = (float)((i * 6.28318525) / N);
    const float tr = (float)cos((double)r), ti = (float)sin((double)r);
    float xr = tr, xi = ti;
    for (int j = 0; j < N - 1; j++) {
      volatile float rr = tr * xr, ii = ti * xi, ri = tr * xi, ir = ti * xr;
      xr = rr - ii;
      xi = ri + ir;
    }
    snprintf(line, sizeof line, "%2d %6.3f %6.3f %6.3f %6.3f\n", i, tr, ti, xr, xi);
    text += line;
  }
  return text;
}

const std::string kFour = header("4") +
                          " 0  1.000  0.000  1.000  0.000\n"
                          " 1 -0.000  1.000  1.000  0.000\n"
                          " 2 -1.000 -0.000  1.000  0.000\n"
                          " 3  0.000 -1.000  1.000  0.000\n";

TEST(RootsGolden, TablesAndArguments) {
  const std::string root0 = " 0  1.000  0.000  1.000  0.000\n";
  for (const std::string &program : kPrograms) {
    SCOPED_TRACE(program);
    const std::string name = name_of(program);
    const std::string range = name + ": N must lie between -2147483648 and 2147483647\n";
    const golden_case cases[] = {
        {"four roots; parts that round to zero keep their sign", {"4"}, "", kFour, "", 0},
        {"one root: no product, the power is the root",
         {"1"},
         "",
         header("1") + root0,
         "",
         0},
        {"two roots",
         {"2"},
         "",
         header("2") + root0 + " 1 -1.000 -0.000  1.000  0.000\n",
         "",
         0},
        {"no root: the header alone", {"0"}, "", header("0"), "", 0},
        {"a negative N: the header alone", {"-3"}, "", header("-3"), "", 0},
        {"the smallest int", {"-2147483648"}, "", header("-2147483648"), "", 0},
        {"no digits count as 0", {"abc"}, "", header("0"), "", 0},
        {"white space, a plus sign, trailing text and further arguments",
         {" \t+4roots", "7"},
         "",
         kFour,
         "",
         0},
        {"no argument", {}, "", "", "usage: " + name + " N\n", 1},
        {"one past the largest int", {"2147483648"}, "", "", range, 1},
        {"one below the smallest int", {"-2147483649"}, "", "", range, 1},
        {"far past 64 bits", {"99999999999999999999999"}, "", "", range, 1},
    };
    for (const golden_case &c : cases) expect_golden(program, c);
  }
}

TEST(RootsTable, EightRootsTheFifthPowerHasASmallNegativeImaginaryPart) {
  for (const std::string &program : kPrograms) {
    const run_result r = run_program(program, {"8"});
    ASSERT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("\n 5 -0.707 -0.707  1.000 -0.000\n"), std::string::npos)
        << r.out;
  }
}

TEST(RootsTable, BothProgramsPrintTheRecomputedTable) {
  std::vector<int> orders;
  for (int N = 0; N <= 40; N++) orders.push_back(N);
  orders.push_back(150);
  for (int N : orders) {
    SCOPED_TRACE(N);
    const std::string expected = expected_table(N);
    const run_result by_value = run_program(kPrograms[0], {std::to_string(N)});
    const run_result by_handle = run_program(kPrograms[1], {std::to_string(N)});
    EXPECT_EQ(by_value.status, 0);
    EXPECT_EQ(by_handle.status, 0);
    EXPECT_EQ(by_value.out, expected);
    EXPECT_EQ(by_handle.out, by_value.out);
  }
}

TEST(RootsTable, TheIndexColumnWidensFromOneHundred) {
  const run_result r = run_program(kPrograms[0], {"101"});
  ASSERT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("\n99  "), std::string::npos);
  EXPECT_NE(r.out.find("\n100 "), std::string::npos);
  EXPECT_EQ(r.out.find("\n00 "), std::string::npos) << "nothing is cut";
}

// N = 4000 needs 16 million records by handle, far more than 128 MiB holds;
// by value it needs no memory beyond its output.
TEST(RootsLimits, KorvaneOutOfHeapIsAClearErrorWithNothingWritten) {
  SKIP_WHEN_SANITIZED();
  run_limits limits;
  limits.address_space_bytes = 128ull << 20;
  const run_result by_handle = run_program(kPrograms[1], {"4000"}, "", limits);
  EXPECT_EQ(by_handle.signal, 0);
  EXPECT_EQ(by_handle.status, 1);
  EXPECT_EQ(by_handle.out, "");
  EXPECT_EQ(by_handle.err,
            "korvane: out of memory: N = 4000 needs 16000000 complex numbers\n");
  const run_result by_value = run_program(kPrograms[0], {"4000"}, "", limits);
  EXPECT_EQ(by_value.status, 0);
  EXPECT_EQ(by_value.out, expected_table(4000));
}

TEST(RootsLimits, AFailedWriteIsReported) {
  for (const std::string &program : kPrograms) {
    const run_result r =
        run_program("/bin/sh", {"-c", "exec \"$0\" 5 >/dev/full", program});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, name_of(program) + ": cannot write the output\n");
  }
}

}  // namespace
