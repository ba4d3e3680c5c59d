// The progress line against a clock the test sets: when it shows, how often,
// what it writes and how it is erased, and how seldom the clock is read.
#include "progress.h"

#include <stdio.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "memory_stream.h"
#include "morvex-texts.h"

namespace {

double fake_now = 0;
long clock_reads = 0;

double fake_clock(void) {
  clock_reads++;
  return fake_now;
}

struct simulated_run {
  std::string terminal;    // every byte written
  std::vector<int> shown;  // the counts shown, in order
  long clock_reads;
};

// `total` trees of `seconds_per_tree` each, on a watched or unwatched line,
// of a terminal that shows Latin-1 or UTF-8.
simulated_run simulate(int total, double seconds_per_tree, bool watched = true,
                       bool utf8 = false) {
  memory_stream terminal;
  fake_now = 100.0;
  clock_reads = 0;
  progress_line p =
      start_progress(total, watched, text_stream{terminal.file(), utf8}, fake_clock);
  for (int done = 1; done <= total; done++) {
    fake_now += seconds_per_tree;
    tick_progress(&p, done);
  }
  end_progress(p);
  simulated_run run{terminal.text(), {}, clock_reads};
  for (size_t at = run.terminal.find('\r'); at != std::string::npos;
       at = run.terminal.find('\r', at + 1)) {
    int done, all;
    if (sscanf(run.terminal.c_str() + at, "\r%d/%d", &done, &all) == 2) {
      EXPECT_EQ(all, total);
      run.shown.push_back(done);
    }
  }
  return run;
}

std::string line_of(int done, int total) {
  char text[64];
  snprintf(text, sizeof text, morvex_text::kProgress, done, total);
  return text;
}

TEST(Progress, NothingForAnUnwatchedOrShortRun) {
  const struct {
    const char *what;
    int total;
    double seconds_per_tree;
    bool watched;
  } cases[] = {
      {"not a terminal", 1000, 0.01, false},
      {"done within the second of quiet", 99, 0.01, true},
      {"no trees at all", 0, 1.0, true},
  };
  for (const auto &c : cases) {
    const simulated_run run = simulate(c.total, c.seconds_per_tree, c.watched);
    EXPECT_EQ(run.terminal, "") << c.what;
  }
  EXPECT_EQ(simulate(1000, 0.01, false).clock_reads, 1) << "read once, at the start";
}

// Half a second a tree: from the second tree on every tree is shown (at most
// four lines a second), then the line is erased over its greatest width.
TEST(Progress, ShowsEachSlowTreeAfterTheFirstSecond) {
  const simulated_run run = simulate(10, 0.5);
  EXPECT_EQ(run.shown, (std::vector<int>{2, 3, 4, 5, 6, 7, 8, 9, 10}));
  std::string expected;
  for (int done = 2; done <= 10; done++) expected += line_of(done, 10);
  const size_t width = line_of(10, 10).size() - 1;
  expected += "\r" + std::string(width, ' ') + "\r";
  EXPECT_EQ(run.terminal, expected);
}

// On a UTF-8 terminal the word is written in UTF-8, and the line is erased
// over its characters, one column for the two bytes of its accent.
TEST(Progress, AUtf8TerminalGetsTheWordInUtf8) {
  const simulated_run run = simulate(10, 0.5, true, true);
  EXPECT_EQ(run.shown, (std::vector<int>{2, 3, 4, 5, 6, 7, 8, 9, 10}));
  std::string expected;
  for (int done = 2; done <= 10; done++) {
    const std::string line = line_of(done, 10);
    expected += latin1_as_utf8(line.data(), line.size());
  }
  const size_t width = line_of(10, 10).size() - 1;
  expected += "\r" + std::string(width, ' ') + "\r";
  EXPECT_EQ(run.terminal, expected);
  EXPECT_NE(run.terminal.find("\xc3\xa1rvores"), std::string::npos);
}

// Fast trees: the clock is read a few times a second, not once a tree, and
// the line still refreshes about four times a second.
TEST(Progress, FastTreesReadTheClockSeldom) {
  const int total = 10000000;  // a microsecond each: ten seconds
  const simulated_run run = simulate(total, 1e-6);
  EXPECT_LT(run.clock_reads, 5000);
  const double shown_seconds = 9.0;  // all but the quiet first second
  EXPECT_GE((double)run.shown.size(), shown_seconds * 2);
  EXPECT_LE((double)run.shown.size(), shown_seconds * 4 + 1);
  for (size_t i = 1; i < run.shown.size(); i++) EXPECT_LT(run.shown[i - 1], run.shown[i]);
  EXPECT_EQ(run.terminal.substr(run.terminal.size() - 1), "\r");
}

}  // namespace
