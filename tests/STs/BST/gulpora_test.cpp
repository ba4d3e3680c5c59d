// gulpora never ends by itself: every run here is stopped by the test once
// it has read enough of the stream, which is compared byte for byte with
// the stream the program must write; one run checks from outside that the
// memory it reports is really the process's own.
#include <stdlib.h>
#include <sys/types.h>

#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "run_program.h"

namespace {

const std::string kGulpora = GULPORA_PATH;

// A dot and the label 00 MB, then 9999 dots before each further label.
std::string stream_through_label(int tens) {
  std::string stream = ".00 MB";
  for (int m = 1; m <= tens; m++) {
    stream.append(9999, '.');
    stream += std::to_string(m) + "0 MB";
  }
  return stream;
}

// Runs gulpora until it has written the label for `tens` tens of MB and a
// few dots more, then checks everything it wrote.
void expect_stream_through(int tens, const run_limits &base) {
  const std::string expected = stream_through_label(tens) + std::string(50, '.');
  run_limits limits = base;
  limits.timeout_seconds = 30;
  limits.stop_after_stdout_bytes = expected.size();
  const run_result r = run_program(kGulpora, {}, "", limits);
  ASSERT_TRUE(r.stopped) << "ended by itself: status " << r.status << ", signal "
                         << r.signal;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out.find('\n'), std::string::npos) << "no line feed, ever";
  ASSERT_GE(r.out.size(), expected.size());
  // What came after the stop limit is still the same stream.
  const std::string more = stream_through_label(tens + 7);
  ASSERT_LE(r.out.size(), more.size());
  EXPECT_TRUE(r.out == more.substr(0, r.out.size())) << "the stream differs";
}

TEST(Gulpora, StreamOfDotsAndLabels) {
  run_limits first_bytes;
  first_bytes.timeout_seconds = 10;
  first_bytes.stop_after_stdout_bytes = 8;
  const run_result r = run_program(kGulpora, {"ignored", "arguments"}, "", first_bytes);
  EXPECT_EQ(r.out.substr(0, 8), ".00 MB..");
  expect_stream_through(3, run_limits{});
}

// 64 MiB is exhausted after some tens of MB: past that every request fails,
// and the dots and labels go on regardless, past 990 MB to 1000 MB.
TEST(Gulpora, GoesOnWhenTheHeapIsExhausted) {
  SKIP_WHEN_SANITIZED();
  run_limits limits;
  limits.address_space_bytes = 64ull << 20;
  expect_stream_through(100, limits);
}

long resident_kib(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string word;
  while (status >> word)
    if (word == "VmRSS:" && status >> word) return atol(word.c_str());
  return -1;
}

// When the label 20 MB is out, 19999 blocks of 1000 bytes have been asked
// for; a request that the compiler dropped, or memory never touched, would
// leave the process far smaller.  The size is read while the process runs,
// just before it is stopped.
TEST(Gulpora, TheMemoryItCountsIsReallyTaken) {
  const std::string label = stream_through_label(2);
  long kib = -1;
  run_limits limits;
  limits.timeout_seconds = 20;
  limits.stop_after_stdout_bytes = label.size();
  limits.on_stop = [&kib](pid_t pid) { kib = resident_kib(pid); };
  const run_result r = run_program(kGulpora, {}, "", limits);
  ASSERT_TRUE(r.stopped) << "status " << r.status << ", signal " << r.signal;
  EXPECT_EQ(r.out.substr(0, label.size()), label);
  EXPECT_GE(kib, 19999 * 1000 / 1024) << "resident KiB when the label 20 MB was written";
}

}  // namespace
