// The memory-group suite's band table: each program that weighs its
// memory, run in memory control groups whose limit steps across the
// command's peak a few MiB at a time.  At every limit the run either ends
// as it does without one (status 0, the same bytes on both streams) or is
// refused with the program's message (status 1, nothing on standard
// output); never killed, whatever the limit.  A runner's own lines on
// standard error (how many parts run at once, which part failed) are set
// aside before the comparison.  Each row's lowest limit must refuse and its
// highest run to the end, so that the band spans the peak; a row that
// steps across how many parts a runner holds at once runs at every limit.
// A band that lay too close to the kill showed as a signal at one of its
// limits; the steps are in memory, not time, so a loaded machine passes
// the same table.  Built with the sanitizers, the programs' own pages take
// the megabytes the bands step over: the table skips there.
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "formatted.h"
#include "memory_cgroup.h"
#include "morvex-texts.h"
#include "morvex-theory-texts.h"
#include "roots-texts.h"
#include "run_program.h"

namespace {

constexpr unsigned long long kMiB = 1ull << 20;

struct memory_band {
  const char *name;  // the test's name: letters, digits and _
  const char *program;
  std::vector<std::string> args;
  unsigned lowest_mib, highest_mib, step_mib;
  std::string refusal;  // the program's message, the whole of standard error
  // The start of a runner's own lines on standard error; empty for none.
  std::string runner_lines = "";
  // False for a band above the need of one part, which runs at every limit.
  bool lowest_refused = true;
};

std::ostream &operator<<(std::ostream &out, const memory_band &band) {
  return out << band.name;
}

const std::string kAllocation = morvex_text::kAllocationError;
const std::string kBinTree = morvex_text::kBinTreeInitError;
const std::string kVestrel = morvex_text::kVestrelInitError;
const std::string kRunnerLines = "morvex-parallel: ";

std::string theory_refusal(const char *model, const char *measure, long long nodes) {
  return formatted(theory_text::kNoMemory, model, measure, nodes);
}

const memory_band kBands[] = {
    // The threads' tables merged at the end of the run: 20 MiB killed it.
    {"UniformTablesOfOneThread",
     MORVEX_UNIFORM_PATH,
     {"b", "-h", "-N10000", "-r130000", "-s1", "-j1"},
     11,
     26,
     3,
     kAllocation},
    {"UniformTablesOfFourThreads",
     MORVEX_UNIFORM_PATH,
     {"b", "-h", "-N3000", "-r300000", "-s1", "-j4"},
     14,
     35,
     3,
     kAllocation},
    // The same tables in four parts at once beside GNU parallel: 62 MiB
    // killed a part.
    {"RunnerOfUniformParts",
     MORVEX_PARALLEL_PATH,
     {"-u", "-p", "4", "-j", "4", "--", "b", "-h", "-N10000", "-r400000", "-s1", "-j4"},
     50,
     66,
     4,
     kAllocation,
     kRunnerLines},
    // This machine among the hosts of -S: its parts (split tables of 105 MB
    // each) weighed as a plain run's, where 300 MiB killed a part of eight
    // at once.  Across the need of one part, then across two parts at once
    // to three.
    {"RunnerOfPartsHereAmongHosts",
     MORVEX_PARALLEL_PATH,
     {"-S", "8/:", "-j", "8", "--", "b", "-N10000", "-r16", "-s1"},
     96,
     140,
     4,
     kBinTree,
     kRunnerLines},
    {"RunnerOfPartsHereAmongHostsTwoOrThreeAtOnce",
     MORVEX_PARALLEL_PATH,
     {"-S", "8/:", "-j", "8", "--", "b", "-N10000", "-r16", "-s1"},
     296,
     344,
     4,
     kBinTree,
     kRunnerLines,
     false},
    // FFTW's plans beside the level tables: killed at 78 to 84 MiB.
    {"TheoryPermutationHeights",
     MORVEX_THEORY_PATH,
     {"p", "-N1000000"},
     74,
     98,
     3,
     theory_refusal("uniform-permutations", "height", 1000000)},
    // Kind b's splits as their vector grew: killed at 70 to 88 MiB.
    {"TheoryBModelHeights",
     MORVEX_THEORY_PATH,
     {"b", "-N3000", "-m", "b-model"},
     64,
     97,
     3,
     theory_refusal("b-model", "height", 3000)},
    {"TheoryShapeHeights",
     MORVEX_THEORY_PATH,
     {"b", "-N60000", "-m", "uniform-shapes"},
     4,
     19,
     3,
     theory_refusal("uniform-shapes", "height", 60000)},
    // bin-tree's split tables, vestrel's pool, and the counts of -h beside
    // split tables.
    {"MorvexSplitTables",
     MORVEX_PATH,
     {"b", "-N5000", "-r1", "-s1"},
     22,
     40,
     3,
     kBinTree},
    {"MorvexPool", MORVEX_PATH, {"p", "-N1000000", "-r2", "-s1"}, 34, 52, 3, kVestrel},
    {"MorvexTableCounts",
     MORVEX_PATH,
     {"b", "-h", "-N6000", "-r20", "-s1"},
     30,
     48,
     3,
     kBinTree},
    // N^2 records of the heap.
    {"KorvaneRecords",
     KORVANE_PATH,
     {"1000"},
     26,
     44,
     3,
     formatted(roots_text::kOutOfMemory, "korvane", 1000, 1000ll * 1000)},
};

bool on_path(const char *command) {
  const char *path = getenv("PATH");
  std::string directories = path != nullptr ? path : "";
  size_t start = 0;
  while (start <= directories.size()) {
    size_t end = directories.find(':', start);
    if (end == std::string::npos) end = directories.size();
    const std::string candidate = directories.substr(start, end - start) + "/" + command;
    if (access(candidate.c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

// Standard error without the lines that begin with `runner` (none when
// it is empty).
std::string without_lines_of(const std::string &err, const std::string &runner) {
  if (runner.empty()) return err;
  std::string kept;
  for (size_t at = 0; at < err.size();) {
    size_t end = err.find('\n', at);
    end = end == std::string::npos ? err.size() : end + 1;
    if (err.compare(at, runner.size(), runner) != 0) kept += err.substr(at, end - at);
    at = end;
  }
  return kept;
}

class MemoryBands : public ::testing::TestWithParam<memory_band> {};

TEST_P(MemoryBands, RefusedOrRunToTheEndAtEveryLimit) {
  SKIP_WHEN_SANITIZED();
  const memory_band &band = GetParam();
  {
    const memory_cgroup probe(band.highest_mib * kMiB);
    SKIP_WITHOUT_CGROUP(probe);
  }
  if (band.program == std::string(MORVEX_PARALLEL_PATH) && !on_path("parallel"))
    GTEST_SKIP() << "GNU parallel ('parallel') is not installed";
  run_limits free_limits;
  free_limits.timeout_seconds = 300;
  const run_result free_run = run_program(band.program, band.args, "", free_limits);
  ASSERT_EQ(free_run.status, 0) << visible_bytes(free_run.err);
  bool lowest_refused = false, highest_ran = false;
  for (unsigned mib = band.lowest_mib; mib <= band.highest_mib; mib += band.step_mib) {
    SCOPED_TRACE(std::to_string(mib) + " MiB");
    const memory_cgroup group(mib * kMiB);
    ASSERT_TRUE(group.made()) << group.why_not();
    run_limits limits = free_limits;
    limits.cgroup = group.directory();
    const run_result r = run_program(band.program, band.args, "", limits);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.signal, 0) << "killed";
    const std::string err = without_lines_of(r.err, band.runner_lines);
    if (r.status == 0) {
      EXPECT_TRUE(r.out == free_run.out) << "not the bytes of the run without a limit";
      EXPECT_EQ(visible_bytes(err),
                visible_bytes(without_lines_of(free_run.err, band.runner_lines)));
    } else {
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.out.size(), 0u) << visible_bytes(r.out.substr(0, 200));
      EXPECT_EQ(visible_bytes(err), visible_bytes(band.refusal)) << visible_bytes(r.err);
    }
    if (mib == band.lowest_mib) lowest_refused = r.status == 1;
    if (mib + band.step_mib > band.highest_mib) highest_ran = r.status == 0;
  }
  EXPECT_EQ(lowest_refused, band.lowest_refused)
      << "the band no longer lies where it did: its lowest limit, " << band.lowest_mib
      << " MiB, was " << (lowest_refused ? "" : "not ") << "refused";
  EXPECT_TRUE(highest_ran) << "the band no longer spans the peak: its highest limit did "
                              "not run to the end";
}

INSTANTIATE_TEST_SUITE_P(EachProgram, MemoryBands, ::testing::ValuesIn(kBands),
                         [](const ::testing::TestParamInfo<memory_band> &row) {
                           return std::string(row.param.name);
                         });

}  // namespace
