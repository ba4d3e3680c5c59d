// tessam and korvane: golden cases for their arguments and messages, and the
// whole table recomputed here with single-precision arithmetic of its own,
// which both programs must print byte for byte.
#include <limits.h>
#include <math.h>
#include <stdio.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "COMPLEX.h"
#include "fixed_texts.h"
#include "formatted.h"
#include "hostile_input.h"
#include "memory-budget.h"
#include "roots-texts.h"
#include "run_program.h"

namespace {

const std::string kPrograms[] = {TESSAM_PATH, KORVANE_PATH};

std::string name_of(const std::string &path) {
  return path.substr(path.rfind('/') + 1);
}

std::string header(int N) {
  return formatted(roots_text::kHeading, N);
}

// The texts are these bytes: the one place they are spelled out in the
// tests, so a change to a text fails here.
TEST(RootsGolden, FixedTexts) {
  expect_fixed_texts({
      {roots_text::kHeading, "%dth complex roots of unity\n"},
      {roots_text::kUsage, "usage: %s N\n"},
      {roots_text::kOrderOutOfRange, "%s: N must lie between %d and %d\n"},
      {roots_text::kOutOfMemory,
       "%s: out of memory: N = %d needs %lld complex numbers\n"},
      {roots_text::kWriteError, "%s: cannot write the output\n"},
  });
}

// The header and the first `lines` lines of the table for N: each root from
// its angle, then N - 1 products with the root on the left, every step
// stored to a float as the product rounds it.
std::string expected_table_start(int N, int lines) {
  std::string text = header(N);
  char line[128];
  for (int i = 0; i < N && i < lines; i++) {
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

std::string expected_table(int N) {
  return expected_table_start(N, N);
}

const std::string kFour = header(4) +
                          " 0  1.000  0.000  1.000  0.000\n"
                          " 1 -0.000  1.000  1.000  0.000\n"
                          " 2 -1.000 -0.000  1.000  0.000\n"
                          " 3  0.000 -1.000  1.000  0.000\n";

// N is read as atoi reads it; what that cannot read as an int is refused.
TEST(RootsGolden, TablesAndArguments) {
  const std::string root0 = " 0  1.000  0.000  1.000  0.000\n";
  const std::string two = header(2) + root0 + " 1 -1.000 -0.000  1.000  0.000\n";
  for (const std::string &program : kPrograms) {
    SCOPED_TRACE(program);
    const std::string name = name_of(program);
    const std::string range =
        formatted(roots_text::kOrderOutOfRange, name.c_str(), INT_MIN, INT_MAX);
    const golden_case cases[] = {
        {"four roots; parts that round to zero keep their sign", {"4"}, "", kFour, "", 0},
        {"one root: no product, the power is the root",
         {"1"},
         "",
         header(1) + root0,
         "",
         0},
        {"two roots", {"2"}, "", two, "", 0},
        {"no root: the header alone", {"0"}, "", header(0), "", 0},
        {"a negative N: the header alone", {"-3"}, "", header(-3), "", 0},
        {"the smallest int", {"-2147483648"}, "", header(INT_MIN), "", 0},
        {"no digits count as 0", {"abc"}, "", header(0), "", 0},
        {"an empty argument counts as 0", {""}, "", header(0), "", 0},
        {"white space, a plus sign, trailing text and further arguments",
         {" \t+4roots", "7"},
         "",
         kFour,
         "",
         0},
        {"a plus sign", {"+2"}, "", two, "", 0},
        {"white space before the number", {" \t2"}, "", two, "", 0},
        {"digits end at the first other character", {"2x"}, "", two, "", 0},
        {"a Latin-1 no-break space is no white space",
         {"\xa0"
          "2"},
         "",
         header(0),
         "",
         0},
        {"100 KB of white space before the number",
         {kHundredKBSpaces + "2"},
         "",
         two,
         "",
         0},
        {"100 KB of leading zeros", {kHundredKBZeros + "2"}, "", two, "", 0},
        {"a further argument of 100 KB is ignored", {"2", kHundredKB}, "", two, "", 0},
        {"binary standard input is not read", {"2"}, kAllBytesTwice, two, "", 0},
        {"no argument", {}, "", "", formatted(roots_text::kUsage, name.c_str()), 1},
        {"one past the largest int", {"2147483648"}, "", "", range, 1},
        {"one below the smallest int", {"-2147483649"}, "", "", range, 1},
        {"past 32 bits", {"4294967296"}, "", "", range, 1},
        {"far past 64 bits", {"99999999999999999999999"}, "", "", range, 1},
        {"100 KB of digits", {kHundredKBDigits}, "", "", range, 1},
        {"a reader that stops after two lines: SIGPIPE ends the run, no message",
         {"1000"},
         "",
         expected_table_start(1000, 2),
         "",
         141,
         expected_table_start(1000, 2).size()},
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

// The whole lines of `out`, which must open expected_table(N): what a run
// that stopped early has delivered.
size_t whole_lines_of_the_table(const std::string &out, int N) {
  const std::string table = expected_table(N);
  EXPECT_EQ(table.compare(0, out.size(), out), 0) << "not the table's beginning";
  EXPECT_TRUE(out.empty() || out.back() == '\n') << "a half line";
  size_t lines = 0;
  for (char c : out) lines += c == '\n';
  return lines;
}

// N = 4000 needs 16 million records by handle (512 MB), far more than
// 128 MiB of address space holds, though the memory at hand does: korvane
// starts, writes the lines it can make, and stops with its message.  By
// value it needs no memory beyond its output.
TEST(RootsLimits, KorvaneOutOfHeapStopsAfterTheLinesItWrote) {
  SKIP_WHEN_SANITIZED();
  run_limits limits;
  limits.address_space_bytes = 128ull << 20;
  const run_result by_handle = run_program(kPrograms[1], {"4000"}, "", limits);
  EXPECT_EQ(by_handle.signal, 0);
  EXPECT_EQ(by_handle.status, 1);
  EXPECT_EQ(by_handle.err,
            formatted(roots_text::kOutOfMemory, "korvane", 4000, 4000ll * 4000));
  const size_t lines = whole_lines_of_the_table(by_handle.out, 4000);
  if (memory_at_hand_under("") >= COMPLEXheap_need(4000ull * 4000)) {
    EXPECT_GT(lines, 100u) << "the lines made before the heap ran out are written";
  }
  EXPECT_LT(lines, 4001u);
  const run_result by_value = run_program(kPrograms[0], {"4000"}, "", limits);
  EXPECT_EQ(by_value.status, 0);
  EXPECT_EQ(by_value.out, expected_table(4000));
}

// 200000^2 records take 1.28 TB: refused before the first is made, so at
// once and with nothing written.
TEST(RootsLimits, KorvaneRefusesRecordsBeyondTheMemoryAtHand) {
  const run_result r = run_program(kPrograms[1], {"200000"});
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            formatted(roots_text::kOutOfMemory, "korvane", 200000, 200000ll * 200000));
}

// A reader of a pipe gets the first lines while the rest is still being
// computed.  tessam 1000000 makes 10^12 products, far more than any test
// could wait for; korvane runs at the largest N up to 30000 whose records
// take at most half the memory at hand.  Each run is stopped once two lines
// arrived; the timeout only guards against a hang.
TEST(RootsStreaming, TheFirstLinesArriveWhileTheTableIsStillComputed) {
  const unsigned long long at_hand = memory_at_hand_under("");
  int korvane_order = 30000;
  while (korvane_order > 100 && COMPLEXheap_need((unsigned long long)korvane_order *
                                                 korvane_order) > at_hand / 2)
    korvane_order -= 100;
  const struct {
    const std::string &program;
    int N;
  } runs[] = {{kPrograms[0], 1000000}, {kPrograms[1], korvane_order}};
  for (const auto &run : runs) {
    SCOPED_TRACE(run.program + " " + std::to_string(run.N));
    const std::string first_lines = expected_table_start(run.N, 2);
    run_limits limits;
    limits.timeout_seconds = 300;
    limits.stop_after_stdout_bytes = first_lines.size();
    const run_result r = run_program(run.program, {std::to_string(run.N)}, "", limits);
    EXPECT_FALSE(r.timed_out);
    EXPECT_TRUE(r.stopped) << "status " << r.status << ": " << r.err;
    EXPECT_EQ(r.out.substr(0, first_lines.size()), first_lines);
    EXPECT_EQ(r.err, "");
  }
}

TEST(RootsLimits, AFailedWriteIsReported) {
  for (const std::string &program : kPrograms) {
    run_limits limits;
    limits.output_file = "/dev/full";
    const run_result r = run_program(program, {"5"}, "", limits);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, formatted(roots_text::kWriteError, name_of(program).c_str()));
  }
}

}  // namespace
