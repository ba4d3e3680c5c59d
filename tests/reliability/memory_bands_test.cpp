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
#include <stdint.h>
#include <string.h>
#include <unistd.h>

#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "filmaro-texts.h"
#include "formatted.h"
#include "memory_cgroup.h"
#include "morvex-merge-texts.h"
#include "morvex-texts.h"
#include "lumetra-texts.h"
#include "morvex-theory-texts.h"
#include "roots-texts.h"
#include "run_program.h"
#include "tallies-texts.h"
#include "wide-decimal.h"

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
  // What the program reads on standard input, made when the row runs; null
  // for nothing.
  std::string (*input)() = nullptr;
  // The program's other refusals, each the whole of standard error as
  // `refusal` is; in both, a line of standard input's ("standard
  // input:LINE:") stands for any, as the line where a growing table stops
  // moves with the limit.
  std::vector<std::string> more_refusals = {};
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

// morvex-merge's refusal of a table of standard input, at line 0.
std::string merge_refusal(const std::string &reason) {
  return formatted(morvex_merge_text::kRefused, reason.c_str());
}
const std::string kMergeTableRefused = merge_refusal(formatted(
    tallies_text::kAt, tallies_text::kStandardInput, 0L, tallies_text::kTableTooLarge));
const std::string kMergedTablesRefused =
    merge_refusal(formatted(tallies_text::kMergedTablesTooLarge,
                            (std::string(tallies_text::kStandardInput) + ":0").c_str()));

// Two records of morvex-uniform -h's kind, N = 10^6, 400,000 trees each,
// of seed 1 and trees 0.. and 400,000..: every height 100 and tree i's
// IPL 3 10^7 + i, which a tree of that height has, so that the merged IPL
// table holds 800,000 rows.
// Four million letters, drawn from a fixed seed, whose longest repeat is
// short: filmaro's index, not its answer, is what the band steps over.
std::string four_million_letters() {
  std::string text(4000000, 'a');
  uint64_t state = 1;
  for (char &c : text) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    c = (char)('a' + (state >> 33) % 26);
  }
  return text;
}

std::string two_records_of_distinct_ipls() {
  constexpr int64_t kTrees = 400000, kHeight = 100, kFirstIpl = 30000000;
  std::string records;
  for (int64_t first = 0; first < 2 * kTrees; first += kTrees) {
    int64_t sum = 0;
    unsigned __int128 squares = 0;
    std::string rows;
    for (int64_t i = first; i < first + kTrees; i++) {
      const int64_t ipl = kFirstIpl + i;
      sum += ipl;
      squares += (unsigned __int128)ipl * ipl;
      rows += std::to_string(ipl) + " 1\n";
    }
    records += formatted(
        "morvex-tallies 2\nkind uniform-b\nnodes 1000000\ntrees %lld\n"
        "seed 1\nfirst-tree %lld\nheight-sum %lld\nipl-sum %lld\n",
        (long long)kTrees, (long long)first, (long long)(kHeight * kTrees),
        (long long)sum);
    records += "height-square-sum " + std::to_string(kHeight * kHeight * kTrees) +
               "\nipl-square-sum " + u128_decimal(squares) + "\nheights\n" +
               std::to_string(kHeight) + " " + std::to_string(kTrees) + "\nipls\n" +
               rows + "end\n";
  }
  return records;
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
    // Four threads' tables, each holding the values of the trees that
    // thread drew, so that what they hold and when each checks depend on
    // the schedule: a thread that draws more trees than the others crosses
    // a larger doubling.  The top holds for every schedule.  A value
    // counted c times is in at most min(c, 4) threads' tables: summed over
    // the run's tables (320 heights, 174,433 IPLs) that is 296,931 entries
    // at most, 80 bytes each in a map (a 64-byte node and its header), so
    // 23.8 MB.  A check asks for what every thread may add before it
    // checks again, at most (296,931 + 4 x 4096) x 96 bytes, 30.1 MB, with
    // its slack 34.4 MB.  Beside the program's own pages (6.3 MB resident)
    // every check passes below 64.5 MB, 61.5 MiB: 65 MiB runs to the end
    // however the trees fell to the threads.
    {"UniformTablesOfFourThreads",
     MORVEX_UNIFORM_PATH,
     {"b", "-h", "-N3000", "-r300000", "-s1", "-j4"},
     14,
     65,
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
    // The record being merged beside the merged tables, and the heap's
    // freed pages: killed at 18 to 38 MiB.
    {"MergeOfTwoRecordsWithTables",
     MORVEX_MERGE_PATH,
     {},
     14,
     44,
     2,
     kMergeTableRefused,
     "",
     true,
     two_records_of_distinct_ipls,
     {kMergedTablesRefused}},
    // The input held, then its index: 8 bytes a byte of input checked
    // before either is taken, and the suffix array alone where the threads
    // of the faster search cannot be spared (a band of 40 to 48 MiB killed
    // them, each thread bringing pages of its own).
    {"FilmaroIndexOfFourMillionBytes",
     FILMARO_PATH,
     {},
     8,
     48,
     4,
     filmaro_text::kNoIndexMemory,
     "",
     true,
     four_million_letters,
     {filmaro_text::kNoInputMemory}},
    // Across the threaded search's own weighing (some 124 MiB for 4 MB on
    // 15 processors; fewer processors need less): the suffix array below,
    // the threads above, and every limit runs.
    {"FilmaroThreadsOrSuffixArray",
     FILMARO_PATH,
     {},
     48,
     168,
     8,
     filmaro_text::kNoIndexMemory,
     "",
     false,
     four_million_letters},
    // The word of 2n + 1 characters and the table of its heights.
    {"LumetraWordOfFourHundredThousandNodes",
     LUMETRA_PATH,
     {"400000"},
     2,
     9,
     1,
     formatted(lumetra_text::kNoWordMemory, 800001),
     "",
     true,
     nullptr,
     {lumetra_text::kNoStackMemory}},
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

// `err` with the line of each "standard input:LINE:" as 0.
std::string with_input_lines_as_zero(const std::string &err) {
  static const std::regex line(std::string(tallies_text::kStandardInput) + ":[0-9]+:");
  return std::regex_replace(err, line, std::string(tallies_text::kStandardInput) + ":0:");
}

// Whether `err` is one of the band's refusals.
bool is_refusal(const memory_band &band, const std::string &err) {
  const std::string seen = with_input_lines_as_zero(err);
  if (seen == band.refusal) return true;
  for (const std::string &other : band.more_refusals)
    if (seen == other) return true;
  return false;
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
  const std::string input = band.input != nullptr ? band.input() : "";
  const run_result free_run = run_program(band.program, band.args, input, free_limits);
  ASSERT_EQ(free_run.status, 0) << visible_bytes(free_run.err);
  bool lowest_refused = false, highest_ran = false;
  for (unsigned mib = band.lowest_mib; mib <= band.highest_mib; mib += band.step_mib) {
    SCOPED_TRACE(std::to_string(mib) + " MiB");
    const memory_cgroup group(mib * kMiB);
    ASSERT_TRUE(group.made()) << group.why_not();
    run_limits limits = free_limits;
    limits.cgroup = group.directory();
    const run_result r = run_program(band.program, band.args, input, limits);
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
      EXPECT_TRUE(is_refusal(band, err))
          << visible_bytes(r.err) << "is not " << visible_bytes(band.refusal);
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
