// The reader of the memory at hand on sample files laid out below a scratch
// root: /proc/meminfo, /proc/self/cgroup, /proc/self/mountinfo and the
// control groups' files, each case with the files of one kind of system.
#include "memory-budget.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

// The sample files spell sizes in plain bytes while the expectations count in this unit: 314572800
// is 300 MiB, 209715200 is 200 MiB, 104857600 is 100 MiB and 10485760 is 10 MiB.
constexpr unsigned long long kMiB = 1ull << 20;
// The answer expected when no source gives a figure. As the largest value of the type it can never
// be the smaller of two, so an unread source cannot tighten the result.
constexpr unsigned long long kUnknown = ULLONG_MAX;

// 8 GiB available and 1 GiB of free swap.
const char *const kMeminfo =
    "MemTotal:       16000000 kB\n"
    "MemFree:         1000000 kB\n"
    "MemAvailable:    8388608 kB\n"
    "SwapTotal:       2097152 kB\n"
    "SwapFree:        1048576 kB\n";
// 9 GiB, or 9663676416 bytes. MemFree and SwapTotal stay out of the sum, so a reader that picked
// the wrong line would miss this figure. The ull suffixes keep the product in 64 bits, since it
// does not fit in 32.
constexpr unsigned long long kMeminfoBytes = (8388608ull + 1048576ull) * 1024;

// In a mountinfo line the fourth field is the part of the file system that is mounted, the fifth
// is the mount point, and the type follows the lone dash. With this table the entry "0::/box"
// leads to /sys/fs/cgroup/box.
const char *const kMountsV2 =
    "22 1 0:21 / /proc rw,nosuid - proc proc rw\n"
    "30 22 0:26 / /sys/fs/cgroup rw,nosuid,nodev,noexec,relatime - cgroup2 cgroup2 rw\n";
// Version 1 hierarchies all have the type cgroup, so only the options at the end of the line tell
// the memory one from the cpu one. The cgroup2 line at the end stands beside them, and no case
// puts files below it.
const char *const kMountsV1 =
    "32 23 0:29 / /sys/fs/cgroup rw,relatime - tmpfs tmpfs rw,mode=755\n"
    "33 32 0:30 / /sys/fs/cgroup/cpu rw,relatime - cgroup cgroup rw,cpu\n"
    "36 32 0:33 / /sys/fs/cgroup/memory rw,relatime - cgroup cgroup rw,memory\n"
    "42 32 0:39 / /sys/fs/cgroup/unified rw,relatime - cgroup2 cgroup2 rw\n";

// One imitated system and the answer it must give. A file that is not listed does not exist below
// the root, which is how the cases with a missing source are made.
struct budget_case {
  const char *what;
  std::vector<std::pair<std::string, std::string>> files;  // path below the root, text
  unsigned long long expected;
};

// Gives the test a private directory that stands in for the file system's root. SetUp makes it,
// lay_out empties and refills it for each case, and TearDown removes it with whatever the last
// case left there.
class ScratchRoot : public ::testing::Test {
 protected:
  void SetUp() override {
    // This has to be a writable array, because mkdtemp replaces the X's in place with the name it
    // chose.
    char pattern[] = "/tmp/memory-budget-XXXXXX";
    // On failure this returns before root_ is set, and GoogleTest then skips the test body but
    // still runs TearDown. An empty root_ therefore means that no directory was made.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
  }
  void TearDown() override {
    if (!root_.empty()) {
      EXPECT_EQ(system(("rm -rf '" + root_ + "'").c_str()), 0);
    }
  }

  // Replaces the previous case's files with those of c. The return type must stay void, as the
  // ASSERT macros return without a value.
  void lay_out(const budget_case &c) {
    ASSERT_EQ(system(("rm -rf '" + root_ + "'/*").c_str()), 0);
    for (const auto &file : c.files) {
      // Each listed path begins with a slash, so plain concatenation puts it below the root.
      const std::string path = root_ + file.first;
      // An ofstream creates a file but not its directories, so the parents have to exist first.
      ASSERT_EQ(system(("mkdir -p \"$(dirname '" + path + "')\"").c_str()), 0);
      // The temporary stream is closed at the end of the statement, so the text is on file before
      // the reader opens it.
      std::ofstream(path) << file.second;
    }
  }

  std::string root_;
};

TEST_F(ScratchRoot, MemoryAtHandIsTheTightestSourceThatCanBeRead) {
  // The ancestor case shows the whole rule. The outer group has 200 - (180 - 120) = 140 MiB left
  // and the inner one 150 - (60 - 20) = 110 MiB, so 110 MiB is expected, below the 9 GiB of
  // meminfo. Differences stop at zero: a usage of 4096 under a limit of 1000 leaves 0, and a cache
  // of 110 MiB against a usage of 100 MiB counts as no usage. In the version 1 subtree case, using
  // inactive_file instead of total_inactive_file would leave 51 MiB, not 250.
  const budget_case cases[] = {
      {"nothing readable", {}, kUnknown},
      {"meminfo alone: available plus free swap",
       {{"/proc/meminfo", kMeminfo}},
       kMeminfoBytes},
      {"meminfo without swap lines",
       {{"/proc/meminfo", "MemTotal: 100 kB\nMemAvailable: 2048 kB\n"}},
       2048 * 1024},
      {"meminfo without MemAvailable is no estimate",
       {{"/proc/meminfo", "MemTotal: 100 kB\nSwapFree: 2048 kB\n"}},
       kUnknown},
      {"v2: max minus current",
       {{"/proc/meminfo", kMeminfo},
        {"/proc/self/cgroup", "0::/box\n"},
        {"/proc/self/mountinfo", kMountsV2},
        {"/sys/fs/cgroup/box/memory.max", "314572800\n"},
        {"/sys/fs/cgroup/box/memory.current", "10485760\n"}},
       300 * kMiB - 10 * kMiB},
      {"v2: \"max\" is no limit",
       {{"/proc/meminfo", kMeminfo},
        {"/proc/self/cgroup", "0::/box\n"},
        {"/proc/self/mountinfo", kMountsV2},
        {"/sys/fs/cgroup/box/memory.max", "max\n"},
        {"/sys/fs/cgroup/box/memory.current", "10485760\n"}},
       kMeminfoBytes},
      {"v2: a parent's tighter limit holds",
       {{"/proc/meminfo", kMeminfo},
        {"/proc/self/cgroup", "0::/outer/inner\n"},
        {"/proc/self/mountinfo", kMountsV2},
        {"/sys/fs/cgroup/outer/memory.max", "209715200\n"},
        {"/sys/fs/cgroup/outer/memory.current", "104857600\n"},
        {"/sys/fs/cgroup/outer/inner/memory.max", "max\n"},
        {"/sys/fs/cgroup/outer/inner/memory.current", "52428800\n"}},
       100 * kMiB},
      {"v2: the group's limit beats the machine's memory",
       {{"/proc/meminfo", "MemAvailable: 1024 kB\n"},
        {"/proc/self/cgroup", "0::/box\n"},
        {"/proc/self/mountinfo", kMountsV2},
        {"/sys/fs/cgroup/box/memory.max", "314572800\n"},
        {"/sys/fs/cgroup/box/memory.current", "0\n"}},
       1024 * 1024},
      {"v2: usage past the limit leaves nothing",
       {{"/proc/self/cgroup", "0::/box\n"},
        {"/proc/self/mountinfo", kMountsV2},
        {"/sys/fs/cgroup/box/memory.max", "1000\n"},
        {"/sys/fs/cgroup/box/memory.current", "4096\n"}},
       0},
      {"v2: a limit without its usage is not read",
       {{"/proc/meminfo", kMeminfo},
        {"/proc/self/cgroup", "0::/box\n"},
        {"/proc/self/mountinfo", kMountsV2},
        {"/sys/fs/cgroup/box/memory.max", "1000\n"}},
       kMeminfoBytes},
      {"v2: group files but no mountinfo",
       {{"/proc/meminfo", kMeminfo},
        {"/proc/self/cgroup", "0::/box\n"},
        {"/sys/fs/cgroup/box/memory.max", "1000\n"},
        {"/sys/fs/cgroup/box/memory.current", "0\n"}},
       kMeminfoBytes},
      {"v1: limit minus usage, found among other hierarchies",
       {{"/proc/meminfo", kMeminfo},
        {"/proc/self/cgroup", "9:name=systemd:/\n4:memory:/jobs/one\n1:cpu:/\n0::/\n"},
        {"/proc/self/mountinfo", kMountsV1},
        {"/sys/fs/cgroup/memory/jobs/one/memory.limit_in_bytes", "314572800\n"},
        {"/sys/fs/cgroup/memory/jobs/one/memory.usage_in_bytes", "104857600\n"}},
       200 * kMiB},
      {"v1: the huge value of an unlimited group is no limit",
       {{"/proc/meminfo", kMeminfo},
        {"/proc/self/cgroup", "4:memory:/jobs/one\n"},
        {"/proc/self/mountinfo", kMountsV1},
        {"/sys/fs/cgroup/memory/jobs/one/memory.limit_in_bytes", "9223372036854771712\n"},
        {"/sys/fs/cgroup/memory/jobs/one/memory.usage_in_bytes", "104857600\n"},
        {"/sys/fs/cgroup/memory/memory.limit_in_bytes", "9223372036854771712\n"},
        {"/sys/fs/cgroup/memory/memory.usage_in_bytes", "904857600\n"}},
       kMeminfoBytes},
      {"v1: a parent's tighter limit holds",
       {{"/proc/meminfo", kMeminfo},
        {"/proc/self/cgroup", "4:memory:/jobs/one\n"},
        {"/proc/self/mountinfo", kMountsV1},
        {"/sys/fs/cgroup/memory/jobs/memory.limit_in_bytes", "157286400\n"},
        {"/sys/fs/cgroup/memory/jobs/memory.usage_in_bytes", "52428800\n"},
        {"/sys/fs/cgroup/memory/jobs/one/memory.limit_in_bytes", "314572800\n"},
        {"/sys/fs/cgroup/memory/jobs/one/memory.usage_in_bytes", "0\n"}},
       100 * kMiB},
      {"v1: memory shares a hierarchy with another controller",
       {{"/proc/self/cgroup", "3:cpu,memory:/one\n"},
        {"/proc/self/mountinfo",
         "36 32 0:33 / /sys/fs/cgroup/cpu,memory rw - cgroup cgroup rw,cpu,memory\n"},
        {"/sys/fs/cgroup/cpu,memory/one/memory.limit_in_bytes", "2097152\n"},
        {"/sys/fs/cgroup/cpu,memory/one/memory.usage_in_bytes", "1048576\n"}},
       kMiB},
      {"v1: a container's mount shows only its own part of the hierarchy",
       {{"/proc/self/cgroup", "4:memory:/docker/abc\n"},
        {"/proc/self/mountinfo",
         "36 32 0:33 /docker/abc /sys/fs/cgroup/memory ro - cgroup cgroup rw,memory\n"},
        {"/sys/fs/cgroup/memory/memory.limit_in_bytes", "3145728\n"},
        {"/sys/fs/cgroup/memory/memory.usage_in_bytes", "1048576\n"}},
       2 * kMiB},
      {"v2: the inactive page cache is taken off the usage, the active is not",
       {{"/proc/meminfo", kMeminfo},
        {"/proc/self/cgroup", "0::/box\n"},
        {"/proc/self/mountinfo", kMountsV2},
        {"/sys/fs/cgroup/box/memory.max", "314572800\n"},
        {"/sys/fs/cgroup/box/memory.current", "262144000\n"},
        {"/sys/fs/cgroup/box/memory.stat",
         "anon 10485760\nfile 251658240\nactive_anon 0\ninactive_anon 10485760\n"
         "active_file 41943040\ninactive_file 209715200\nunevictable 0\n"}},
       300 * kMiB - 50 * kMiB},
      {"v2: a cache read after the usage, and larger, leaves the whole limit",
       {{"/proc/meminfo", kMeminfo},
        {"/proc/self/cgroup", "0::/box\n"},
        {"/proc/self/mountinfo", kMountsV2},
        {"/sys/fs/cgroup/box/memory.max", "314572800\n"},
        {"/sys/fs/cgroup/box/memory.current", "104857600\n"},
        {"/sys/fs/cgroup/box/memory.stat", "inactive_file 115343360\n"}},
       300 * kMiB},
      {"v2: each ancestor's own cache is taken off its own usage",
       {{"/proc/meminfo", kMeminfo},
        {"/proc/self/cgroup", "0::/outer/inner\n"},
        {"/proc/self/mountinfo", kMountsV2},
        {"/sys/fs/cgroup/outer/memory.max", "209715200\n"},
        {"/sys/fs/cgroup/outer/memory.current", "188743680\n"},
        {"/sys/fs/cgroup/outer/memory.stat", "inactive_file 125829120\n"},
        {"/sys/fs/cgroup/outer/inner/memory.max", "157286400\n"},
        {"/sys/fs/cgroup/outer/inner/memory.current", "62914560\n"},
        {"/sys/fs/cgroup/outer/inner/memory.stat", "inactive_file 20971520\n"}},
       (150 - 40) * kMiB},
      {"v1: the whole subtree's inactive cache, not the group's own",
       {{"/proc/meminfo", kMeminfo},
        {"/proc/self/cgroup", "4:memory:/jobs/one\n"},
        {"/proc/self/mountinfo", kMountsV1},
        {"/sys/fs/cgroup/memory/jobs/one/memory.limit_in_bytes", "314572800\n"},
        {"/sys/fs/cgroup/memory/jobs/one/memory.usage_in_bytes", "262144000\n"},
        {"/sys/fs/cgroup/memory/jobs/one/memory.stat",
         "cache 251658240\nrss 10485760\ninactive_file 1048576\nactive_file 0\n"
         "total_cache 251658240\ntotal_rss 10485760\ntotal_inactive_file 209715200\n"
         "total_active_file 41943040\n"}},
       300 * kMiB - 50 * kMiB},
      {"v1: the memory hierarchy not mounted",
       {{"/proc/meminfo", kMeminfo},
        {"/proc/self/cgroup", "4:memory:/jobs/one\n"},
        {"/proc/self/mountinfo", kMountsV2},
        {"/sys/fs/cgroup/memory/jobs/one/memory.limit_in_bytes", "1000\n"},
        {"/sys/fs/cgroup/memory/jobs/one/memory.usage_in_bytes", "0\n"}},
       kMeminfoBytes},
  };
  // The cases share one directory and run one after the other, so each must be laid out before it
  // is read.
  for (const budget_case &c : cases) {
    SCOPED_TRACE(c.what);
    lay_out(c);
    // The argument is put before the absolute paths, so /proc/meminfo is looked up inside the
    // scratch directory and the machine's own figures do not enter.
    EXPECT_EQ(memory_at_hand_under(root_.c_str()), c.expected);
  }
}

// The slack has a fixed part and one that grows with the need. From zero to 256 MiB the first
// function's surcharge goes from 4 to 5 MiB and the second's from 1 to 2 MiB, so both add 1 MiB
// for 256.
TEST(MemoryBudget, EveryNeedCarriesItsPageTablesAndAFewMegabytes) {
  EXPECT_EQ(memory_budget_with_slack(0), 4 * kMiB);
  EXPECT_EQ(memory_budget_with_slack(256 * kMiB), 261 * kMiB);
  // Adding 4 MiB here would wrap round to about 3 MiB, and an impossible need would then look like
  // a small one.
  EXPECT_EQ(memory_budget_with_slack(ULLONG_MAX - kMiB), ULLONG_MAX) << "saturates";
  // A further block of a running process: its page tables and one megabyte.
  EXPECT_EQ(memory_budget_with_further_slack(0), kMiB);
  EXPECT_EQ(memory_budget_with_further_slack(256 * kMiB), 258 * kMiB);
  // One megabyte alone would land exactly on ULLONG_MAX; it is the share for page tables that
  // carries the sum past the end.
  EXPECT_EQ(memory_budget_with_further_slack(ULLONG_MAX - kMiB), ULLONG_MAX);
}

// On the running system: nothing is refused that costs nothing, and a size
// no machine holds is refused unless nothing can be read at all.
TEST(MemoryBudget, RunningSystem) {
  EXPECT_TRUE(memory_budget_allows(0));
  EXPECT_TRUE(memory_budget_allows_further(0));
  // An empty root leaves the paths as they are, so this reads the real system. The answer depends
  // on the machine, which is why the expectations below are chosen at run time.
  const bool known = memory_at_hand_under("") != kUnknown;
  // 2^62 bytes are 4 EiB. Without any estimate there is nothing to refuse by, so the answer is
  // then 1.
  EXPECT_EQ(memory_budget_allows(1ull << 62), known ? 0 : 1);
  EXPECT_EQ(memory_budget_allows_further(1ull << 62), known ? 0 : 1);
}

}  // namespace
