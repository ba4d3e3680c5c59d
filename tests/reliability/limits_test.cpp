// Every program under a small address-space limit with parameters whose
// memory cannot be had: one clear line on standard error, status 1, nothing
// on standard output, never a signal.  gulpora instead goes on writing its
// stream past the point where the heap is exhausted.  The limit is set with
// setrlimit(RLIMIT_AS) in the child, as `ulimit -v` would; a build with
// AddressSanitizer cannot start under it (its shadow memory alone passes
// it), so these cases skip themselves there (SKIP_WHEN_SANITIZED).
#include <stdint.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "memory_cgroup.h"
#include "filmaro-texts.h"
#include "formatted.h"
#include "lumetra-texts.h"
#include "morvex-texts.h"
#include "roots-texts.h"
#include "run_program.h"

namespace {

constexpr unsigned long long kMiB = 1ull << 20;

// A message of its own: exact bytes where the program's messages are fixed
// (morvex), else one line that names the program.
struct failure_case {
  const char *what;
  std::vector<std::string> args;
  size_t input_bytes;        // that much text on standard input, 0 for none
  unsigned long long limit;  // of the address space; 0: none
  std::string err;  // the exact message, or empty for any "<program>: ...\n" line
  // Standard input is a file of input_bytes zero bytes (sparse: nothing is
  // written) rather than a pipe.
  bool input_is_file = false;
};

// Text over four letters from a fixed linear congruential sequence: cheap to
// make in any size, and no worst case for a suffix sort.
std::string letters(size_t bytes) {
  std::string text(bytes, 'a');
  uint32_t state = 12345;
  for (char &c : text) {
    state = state * 1103515245u + 12345u;
    c = (char)('a' + (state >> 16) % 4);
  }
  return text;
}

// A file of `bytes` zero bytes that takes no room, removed with the object.
class sparse_file {
 public:
  explicit sparse_file(size_t bytes, const std::string &directory = "/tmp") {
    std::string pattern = directory + "/algokit-sparse-XXXXXX";
    const int fd = mkstemp(&pattern[0]);
    EXPECT_GE(fd, 0);
    if (fd < 0) return;
    path_ = pattern;
    EXPECT_EQ(ftruncate(fd, (off_t)bytes), 0);
    close(fd);
  }
  ~sparse_file() {
    if (!path_.empty()) unlink(path_.c_str());
  }
  const std::string &path() const { return path_; }

 private:
  std::string path_;
};

// Runs the case under its address-space limit, or in the control group
// `cgroup` when one is given.
void expect_clear_failure(const std::string &program, const std::string &name,
                          const failure_case &c, const std::string &cgroup = "") {
  SCOPED_TRACE(c.what);
  run_limits limits;
  limits.address_space_bytes = c.limit;
  limits.timeout_seconds = 60;
  limits.cgroup = cgroup;
  std::string input;
  std::unique_ptr<sparse_file> file;
  if (c.input_is_file) {
    file.reset(new sparse_file(c.input_bytes));
    limits.input_file = file->path();
  } else {
    input = letters(c.input_bytes);
  }
  const run_result r = run_program(program, c.args, input, limits);
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out.size(), 0u) << "standard output: "
                              << visible_bytes(r.out.substr(0, 200));
  if (!c.err.empty()) {
    EXPECT_EQ(visible_bytes(r.err), visible_bytes(c.err));
  } else {
    EXPECT_EQ(r.err.rfind(name + ": ", 0), 0u) << visible_bytes(r.err);
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << visible_bytes(r.err);
  }
}

const std::string kBinTreeFailure = morvex_text::kBinTreeInitError;
const std::string kVestrelFailure = morvex_text::kVestrelInitError;
const std::string kFilmaroCannotIndex = filmaro_text::kNoIndexMemory;
const std::string kFilmaroCannotHold = filmaro_text::kNoInputMemory;

TEST(Limits, MorvexTablesAndPoolsThatCannotBeHad) {
  SKIP_WHEN_SANITIZED();
  const std::string &bin_tree = kBinTreeFailure;
  const std::string &vestrel = kVestrelFailure;
  const failure_case cases[] = {
      // split tables of about 160 GB
      {"b -N200000", {"b", "-N200000"}, 0, 256 * kMiB, bin_tree},
      // the same tables, asked for by the drawing and the table mode
      {"b -d -N200000", {"b", "-d", "-N200000"}, 0, 256 * kMiB, bin_tree},
      {"b -h -N200000", {"b", "-h", "-N200000"}, 0, 256 * kMiB, bin_tree},
      // a pool of 2,000,000,000 nodes
      {"p -N2000000000", {"p", "-N2000000000"}, 0, 256 * kMiB, vestrel},
      {"p -d -N2000000000", {"p", "-d", "-N2000000000"}, 0, 256 * kMiB, vestrel},
  };
  for (const failure_case &c : cases) expect_clear_failure(MORVEX_PATH, "morvex", c);
}

// The run `args` ends as it does without a limit when it is given `limits`:
// status 0, nothing on standard error, and the same bytes.
void expect_same_run_under(const std::vector<std::string> &args, run_limits limits) {
  SCOPED_TRACE(::testing::PrintToString(args));
  limits.timeout_seconds = 120;
  const run_result limited = run_program(MORVEX_PATH, args, "", limits);
  EXPECT_FALSE(limited.timed_out);
  EXPECT_EQ(limited.signal, 0);
  EXPECT_EQ(limited.status, 0) << visible_bytes(limited.err);
  EXPECT_EQ(limited.err, "");
  const run_result free_run = run_program(MORVEX_PATH, args);
  ASSERT_EQ(free_run.status, 0);
  EXPECT_EQ(limited.out, free_run.out);
}

// The table mode counts the heights and IPLs its trees have, not every
// value a tree of N nodes could have: beside a pool or split tables that
// fit, its counts fit too, where one counter per possible IPL would take
// about 2N^2 bytes.
TEST(Limits, TableModeTakesMemoryOnlyForTheValuesDrawn) {
  SKIP_WHEN_SANITIZED();
  const struct {
    std::vector<std::string> args;
    unsigned long long limit;
  } cases[] = {
      // a pool of 120 MB; the IPLs could span 4.5e12 values (18 TB)
      {{"p", "-h", "-N3000000", "-r2", "-s1"}, 256 * kMiB},
      // -T counts the same tables
      {{"p", "-h", "-T", "-N3000000", "-r2", "-s1"}, 256 * kMiB},
      // the IPLs of 50,000 keys could span 1.25e9 values (5 GB)
      {{"p", "-h", "-N50000", "-r200", "-s1"}, 256 * kMiB},
      // split tables of 36 MB; the IPLs could span 1.8e7 values (72 MB)
      {{"b", "-h", "-N6000", "-r20", "-s1"}, 96 * kMiB},
  };
  for (const auto &c : cases) {
    run_limits limits;
    limits.address_space_bytes = c.limit;
    expect_same_run_under(c.args, limits);
  }
}

// 4 * 10^10 records of the heap (1.28 TB), which no memory at hand holds:
// refused before the first line.  (A need that passes that check but not the
// address-space limit ends after the lines already written: roots_test.)
TEST(Limits, KorvaneProductsThatCannotAllBeHeld) {
  SKIP_WHEN_SANITIZED();
  expect_clear_failure(KORVANE_PATH, "korvane",
                       {"korvane 200000", {"200000"}, 0, 256 * kMiB, ""});
}

TEST(Limits, LumetraWordsThatCannotBeHad) {
  SKIP_WHEN_SANITIZED();
  const failure_case cases[] = {
      // beyond any word lumetra sizes
      {"lumetra 2000000000", {"2000000000"}, 0, 256 * kMiB, ""},
      // a word of 270,000,001 characters, past 256 MiB
      {"lumetra 135000000", {"135000000"}, 0, 256 * kMiB, ""},
  };
  for (const failure_case &c : cases) expect_clear_failure(LUMETRA_PATH, "lumetra", c);
}

TEST(Limits, FilmaroInputLargerThanItsMemory) {
  SKIP_WHEN_SANITIZED();
  const failure_case cases[] = {
      // 16 MB is read, its index (about 8 bytes a byte) is not to be had
      {"16 MB under 64 MiB", {}, 16 * kMiB, 64 * kMiB, ""},
      // the input alone passes the limit
      {"100 MB under 64 MiB", {}, 100 * kMiB, 64 * kMiB, ""},
      // a regular file is sized before it is read: a terabyte is refused
      // at once, with no limit but the memory at hand
      {"a 1 TB file", {}, 1ull << 40, 0, kFilmaroCannotHold, true},
  };
  for (const failure_case &c : cases) expect_clear_failure(FILMARO_PATH, "filmaro", c);
}

constexpr unsigned long long kGroupLimit = 300 * kMiB;

// In a memory control group of 300 MiB, where the address space is free but
// the kernel would kill a program that fills more than the group allows:
// each program compares its need with what the group still allows and
// refuses with its own message, before it takes the memory.
TEST(LimitsInAMemoryGroup, WhatTheGroupCannotHoldIsRefusedWithTheProgramsMessage) {
  const memory_cgroup group(kGroupLimit);
  SKIP_WITHOUT_CGROUP(group);
  const struct {
    const char *program;
    failure_case c;
  } cases[] = {
      // split tables of 900 MB to 3.6 GB, whichever width their entries take
      {MORVEX_PATH,
       {"morvex b -N30000 -r1", {"b", "-N30000", "-r1"}, 0, 0, kBinTreeFailure}},
      // a pool of 40 bytes a node: 800 MB
      {MORVEX_PATH,
       {"morvex p -N20000000 -r1", {"p", "-N20000000", "-r1"}, 0, 0, kVestrelFailure}},
      // 16 million records of 32 bytes: 512 MB
      {KORVANE_PATH,
       {"korvane 4000",
        {"4000"},
        0,
        0,
        formatted(roots_text::kOutOfMemory, "korvane", 4000, 4000ll * 4000)}},
      // 100 MB read from a pipe: refused while reading, once the text read
      // so far could not be indexed
      {FILMARO_PATH,
       {"filmaro on 100 MB through a pipe", {}, 100 * kMiB, 0, kFilmaroCannotIndex}},
      // a regular file is sized before it is read: its text fits, its
      // index (800 MB) does not
      {FILMARO_PATH,
       {"filmaro on a 100 MB file", {}, 100 * kMiB, 0, kFilmaroCannotIndex, true}},
      // not even the text of a 1 GB file fits
      {FILMARO_PATH,
       {"filmaro on a 1 GB file", {}, 1024 * kMiB, 0, kFilmaroCannotHold, true}},
  };
  for (const auto &each : cases) {
    const std::string path = each.program;
    expect_clear_failure(path, path.substr(path.rfind('/') + 1), each.c,
                         group.directory());
  }
}

// What fits the same group still runs to the end.
TEST(LimitsInAMemoryGroup, WhatFitsStillRuns) {
  const memory_cgroup group(kGroupLimit);
  SKIP_WITHOUT_CGROUP(group);
  const struct {
    const char *what;
    const char *program;
    std::vector<std::string> args;
    size_t input_bytes;
    size_t lines;
  } cases[] = {
      // a pool of 40 MB
      {"morvex p -N1000000 -r2", MORVEX_PATH, {"p", "-N1000000", "-r2", "-s1"}, 0, 3},
      // split tables of 25 to 100 MB
      {"morvex b -N5000 -r1", MORVEX_PATH, {"b", "-N5000", "-r1", "-s1"}, 0, 3},
      // a million records: 32 MB
      {"korvane 1000", KORVANE_PATH, {"1000"}, 0, 1001},
      // 10 MB of text and its 80 MB index
      {"filmaro on 10 MB", FILMARO_PATH, {}, 10 * kMiB, 1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    run_limits limits;
    limits.cgroup = group.directory();
    const run_result r = run_program(c.program, c.args, letters(c.input_bytes), limits);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.status, 0) << visible_bytes(r.err);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ((size_t)std::count(r.out.begin(), r.out.end(), '\n'), c.lines);
  }
}

// Split tables that leave the group a few megabytes, and 3000 trees
// counted beside them.  One counter for each possible IPL (about 2N^2
// bytes, touched where an IPL falls) filled those megabytes and the run
// was killed; the counts of the IPLs drawn take some 64 KB.
TEST(LimitsInAMemoryGroup, TableModeBesideSplitTablesThatAlmostFillTheGroup) {
  // Built with the sanitizers, the program's own pages take the few
  // megabytes these tables leave, and bin-tree refuses them.
  SKIP_WHEN_SANITIZED();
  const struct {
    unsigned long long limit;
    std::vector<std::string> args;
  } cases[] = {
      // split tables of 292 MiB in 300 MiB
      {300 * kMiB, {"b", "-h", "-N17500", "-r3000", "-s1"}},
      {300 * kMiB, {"b", "-h", "-T", "-N17500", "-r3000", "-s1"}},
      // split tables of 192 MiB in 200 MiB
      {200 * kMiB, {"b", "-h", "-N14200", "-r3000", "-s1"}},
  };
  for (const auto &c : cases) {
    const memory_cgroup group(c.limit);
    SKIP_WITHOUT_CGROUP(group);
    run_limits limits;
    limits.cgroup = group.directory();
    expect_same_run_under(c.args, limits);
  }
}

// lumetra's word, 2n + 1 bytes, is weighed before it is filled: in a group
// of 200 MB neither the largest word (259 MiB) nor one of 189 MiB, which
// with the program's own pages filled the group to its last page, is
// taken.
TEST(LimitsInAMemoryGroup, LumetraWordsTheGroupCannotHold) {
  const memory_cgroup group(200ull * 1000 * 1000);
  SKIP_WITHOUT_CGROUP(group);
  const failure_case cases[] = {
      {"lumetra 135818791",
       {"135818791"},
       0,
       0,
       formatted(lumetra_text::kNoWordMemory, 271637583)},
      {"lumetra 99000000",
       {"99000000"},
       0,
       0,
       formatted(lumetra_text::kNoWordMemory, 198000001)},
  };
  for (const failure_case &c : cases)
    expect_clear_failure(LUMETRA_PATH, "lumetra", c, group.directory());
}

// morvex-uniform's tables hold one entry for each distinct value drawn and
// are weighed each time their entries double: in a group of 16 MiB, two
// million shapes of 10^4 nodes, whose IPLs are nearly all distinct, are
// refused with morvex's message once the entries would pass what the group
// still allows (some 60 thousand of them), instead of filling the group.
TEST(LimitsInAMemoryGroup, UniformTablesTheGroupCannotHold) {
  // Built with the sanitizers, the program's own pages take most of so
  // small a group.
  SKIP_WHEN_SANITIZED();
  const memory_cgroup group(16 * kMiB);
  SKIP_WITHOUT_CGROUP(group);
  expect_clear_failure(MORVEX_UNIFORM_PATH, "morvex-uniform",
                       {"morvex-uniform b -h -N10000 -r2000000 -j8",
                        {"b", "-h", "-N10000", "-r2000000", "-s1", "-j8"},
                        0,
                        0,
                        morvex_text::kAllocationError},
                       group.directory());
}

// A group whose usage is mostly page cache, which the kernel reclaims
// before it kills a member, still runs what fits its limit: the reclaimable
// cache is not counted as taken.
TEST(LimitsInAMemoryGroup, PageCacheOfFilesReadLeavesRoomForARun) {
  const memory_cgroup group(kGroupLimit);
  SKIP_WITHOUT_CGROUP(group);
  // A file read by a member of the group: the pages of its cache are
  // charged to the group, inactive, as a job's input files are.  Not under
  // /tmp, which may be a tmpfs, whose pages are no file cache; and kept
  // while the run goes on, since the pages of a removed file go with it.
  const sparse_file file(250 * kMiB, "/var/tmp");
  run_limits limits;
  limits.cgroup = group.directory();
  const run_result read = run_program(
      "/bin/sh", {"-c", "exec cat \"$0\" >/dev/null", file.path()}, "", limits);
  ASSERT_EQ(read.status, 0) << visible_bytes(read.err);
  if (group.inactive_file_bytes() < 200 * kMiB)
    GTEST_SKIP() << "the file's pages are not the group's inactive cache (only "
                 << group.inactive_file_bytes() << " bytes are)";
  // split tables of 137 MiB, which the 50 MiB left beside the cache refused
  expect_same_run_under({"b", "-N12000", "-r1", "-s1"}, limits);
}

// The stream up to and including the label of `tens` tens of megabytes: a
// dot and "00 MB", then 9999 dots before each further label.
std::string gulpora_stream(int tens) {
  std::string stream = ".00 MB";
  for (int m = 1; m <= tens; m++)
    stream += std::string(9999, '.') + std::to_string(m) + "0 MB";
  return stream;
}

// 200 MB of requests under 64 MiB: the heap refuses blocks long before the
// last label, and the dots and labels carry on regardless.
TEST(Limits, GulporaKeepsWritingOnceTheHeapIsExhausted) {
  SKIP_WHEN_SANITIZED();
  const std::string expected = gulpora_stream(20);
  run_limits limits;
  limits.address_space_bytes = 64 * kMiB;
  limits.timeout_seconds = 60;
  limits.stop_after_stdout_bytes = expected.size();
  const run_result r = run_program(GULPORA_PATH, {}, "", limits);
  ASSERT_TRUE(r.stopped) << "ended by itself: status " << r.status << ", signal "
                         << r.signal << ", after " << r.out.size() << " bytes";
  EXPECT_EQ(r.err, "");
  ASSERT_GE(r.out.size(), expected.size());
  EXPECT_TRUE(r.out.compare(0, expected.size(), expected) == 0)
      << "the stream differs from byte "
      << std::mismatch(expected.begin(), expected.end(), r.out.begin()).first -
             expected.begin();
}

}  // namespace
