// morvex -T, -q and -P, what other programs read of a morvex run: the
// tallies record as golden cases, the settings line and the plan's head
// against patterns, since their memory fields differ from run to run.
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "line_patterns.h"
#include "plan_cases.h"
#include "morvex-texts.h"
#include "run_program.h"

namespace {

// MORVEX_PATH is defined outside this code, so the tests run whichever binary that macro names.
const std::string kMorvex = MORVEX_PATH;

}  // namespace

// Pins the tallies record byte for byte. With three trees of height 2 and IPL 1, height-sum is 3 *
// 2 = 6, height-square-sum 3 * 4 = 12, and both IPL sums are 3. A table row is a value and then
// its count, so "2 3" under heights means three trees of height 2.
TEST(MorvexTallies, Golden) {
  // The heights and ipls sections appear only with -h. A negative -r keeps its figure in the trees
  // field but grows nothing, so the sums are 0 and both table headings stand over no rows. In the
  // last row -x5 is refused although -q follows it: stdout stays empty, the usage text goes to
  // stderr and the status is 1.
  const golden_case cases[] = {
      {"two keys: every tree has height 2 and IPL 1",
       {"p", "-N2", "-r3", "-s9", "-T", "-h"},
       "",
       "morvex-tallies 2\nkind p\nnodes 2\ntrees 3\nseed 9\nfirst-tree 0\nheight-sum 6\n"
       "ipl-sum 3\nheight-square-sum 12\nipl-square-sum 3\nheights\n2 3\nipls\n1 "
       "3\nend\n",
       "",
       0},
      {"averages mode has no tables",
       {"b", "-N2", "-r4", "-s-5", "-T"},
       "",
       "morvex-tallies 2\nkind b\nnodes 2\ntrees 4\nseed -5\nfirst-tree 0\nheight-sum 8\n"
       "ipl-sum 4\nheight-square-sum 16\nipl-square-sum 4\nend\n",
       "",
       0},
      {"a negative R is recorded as given",
       {"p", "-r-3", "-s1", "-T", "-h"},
       "",
       "morvex-tallies 2\nkind p\nnodes 100\ntrees -3\nseed 1\nfirst-tree 0\n"
       "height-sum 0\nipl-sum 0\nheight-square-sum 0\nipl-square-sum 0\nheights\nipls\n"
       "end\n",
       "",
       0},
      {"averages mode takes no tables: any N",
       {"p", "-N2000000", "-r0", "-s2", "-T"},
       "",
       "morvex-tallies 2\nkind p\nnodes 2000000\ntrees 0\nseed 2\nfirst-tree 0\n"
       "height-sum 0\nipl-sum 0\nheight-square-sum 0\nipl-square-sum 0\nend\n",
       "",
       0},
      {"-q after a bad argument: the usage text",
       {"b", "-x5", "-q"},
       "",
       "",
       morvex_text::kUsage,
       1},
  };
  for (const golden_case &c : cases) expect_golden(kMorvex, c);
}

// -q: the settings as read, then the memory one run weighs before it takes
// any (nonzero where the module takes a block for N) and the memory at hand,
// which differs from run to run.
TEST(MorvexSettings, OneLineOfTheSettingsAsRead) {
  // Begins with a space because it is appended straight after the memory-need value. The field
  // holds either a number or the word unknown.
  const std::string memory_fields = " memory-at-hand <n|unknown>";
  // Each row fixes how arguments become settings: the last -N wins, "+12abc" reads as 12, "-s 33"
  // as 33, and a bare -x is passed over. Sizes that a real run refuses, such as -N1 for kind b,
  // are still reported here with status 0 and a memory-need of 0. A -s without digits leaves the
  // seed to the clock, so that row can only match a pattern.
  const struct {
    const char *what;
    std::vector<std::string> args;
    std::string line;  // patterns, as line_matches takes them
  } cases[] = {
      {"later options winning",
       {"pq", "-N5", "-N7", "-r+12abc", "-s 33", "-h", "-x", "-q"},
       "morvex-settings 2 kind p nodes 7 trees 12 seed 33 seed-from option mode table "
       "output results memory-need <n+>" +
           memory_fields},
      {"-d wins; N = 1, which kind b refuses, takes nothing and prepares nothing",
       {"b", "-N1", "-h", "-d", "-s1", "-q"},
       "morvex-settings 2 kind b nodes 1 trees 1000 seed 1 seed-from option mode drawing "
       "output results memory-need 0" +
           memory_fields},
      {"-T: the tallies are the output",
       {"b", "-N3000", "-r5", "-s-2", "-T", "-q"},
       "morvex-settings 2 kind b nodes 3000 trees 5 seed -2 seed-from option mode "
       "averages output tallies memory-need <n+>" +
           memory_fields},
      {"-P with no digits is no plan",
       {"b", "-N10", "-Pabc", "-P", "-r3", "-s4", "-q"},
       "morvex-settings 2 kind b nodes 10 trees 3 seed 4 seed-from option mode averages "
       "output results memory-need <n+>" +
           memory_fields},
      {"a seed from the clock, and N = 0 of kind p takes nothing",
       {"p", "-sabc", "-N0", "-q"},
       "morvex-settings 2 kind p nodes 0 trees 1000 seed <n-> seed-from clock mode "
       "averages output results memory-need 0" +
           memory_fields},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const run_result r = run_program(kMorvex, c.args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(line_matches(r.out, c.line)) << r.out;
  }
  // These four check the matcher itself: a number takes no leading zero, no words may follow the
  // last field, a doubled space is not one space, and <n+> refuses 0. A looser matcher would let
  // the rows above pass on wrong output.
  EXPECT_FALSE(line_matches("a 01\n", "a <n>"));
  EXPECT_FALSE(line_matches("a 1 b\n", "a <n>"));
  EXPECT_FALSE(line_matches("a  1\n", "a <n>"));
  EXPECT_FALSE(line_matches("a 0\n", "a <n+>"));
}

// -P: the plan of the run split into parts, as morvex-parallel reads it: the
// head (memory fields as patterns), then one line a part, each with a seed
// of its own.
TEST(MorvexPlan, TheRunSplitIntoParts) {
  // Builds the expected head around the part that varies. The caller's rest must run from kind to
  // the seed-from value, because first-tree follows directly; each case here expects first tree 0
  // and one thread.
  const auto head = [](const std::string &parts, const std::string &rest) {
    return "morvex-plan 1 parts " + parts + " split seeds " + rest +
           " first-tree 0 threads 1 part-memory <n+> memory-at-hand <n|unknown>";
  };
  // Each expected part line holds a name, a tree count and a seed, separated by tabs. Ten trees in
  // three parts give 4, 3 and 3, and part i takes seed S + i, so 2147483646 is followed by
  // 2147483647 and then -2147483648. Where there is nothing to split, which means no trees, a
  // drawing or -q, the head says 0 parts and no line follows.
  expect_plans(
      kMorvex,
      {
          {"the seeds of the parts wrap past INT_MAX",
           {"p", "-N100", "-r10", "-s2147483646", "-P3"},
           head("3",
                "kind p nodes 100 mode averages output results trees 10 seed 2147483646 "
                "seed-from option"),
           "part 0 of 3 (-r4 -s2147483646)\t4\t2147483646\n"
           "part 1 of 3 (-r3 -s2147483647)\t3\t2147483647\n"
           "part 2 of 3 (-r3 -s-2147483648)\t3\t-2147483648\n"},
          {"fewer trees than parts asked: a part a tree; tables and tallies",
           {"b", "-N50", "-r2", "-s-7", "-h", "-T", "-P5"},
           head("2",
                "kind b nodes 50 mode table output tallies trees 2 seed -7 seed-from "
                "option"),
           "part 0 of 2 (-r1 -s-7)\t1\t-7\npart 1 of 2 (-r1 -s-6)\t1\t-6\n"},
          {"one part is the run; the most parts, the last -P winning",
           {"b", "-N10", "-r7", "-s0", "-P999999", "-P1"},
           head("1",
                "kind b nodes 10 mode averages output results trees 7 seed 0 seed-from "
                "option"),
           "part 0 of 1 (-r7 -s0)\t7\t0\n"},
          {"-P999999 is taken",
           {"p", "-r3", "-s1", "-P999999"},
           head("3",
                "kind p nodes 100 mode averages output results trees 3 seed 1 seed-from "
                "option"),
           "part 0 of 3 (-r1 -s1)\t1\t1\npart 1 of 3 (-r1 -s2)\t1\t2\n"
           "part 2 of 3 (-r1 -s3)\t1\t3\n"},
          {"-P with no digits leaves the plan asked for",
           {"p", "-r2", "-s1", "-P2", "-Px"},
           head("2",
                "kind p nodes 100 mode averages output results trees 2 seed 1 seed-from "
                "option"),
           "part 0 of 2 (-r1 -s1)\t1\t1\npart 1 of 2 (-r1 -s2)\t1\t2\n"},
          {"no tree: nothing to split",
           {"p", "-r0", "-s1", "-P4"},
           head("0",
                "kind p nodes 100 mode averages output results trees 0 seed 1 seed-from "
                "option"),
           ""},
          {"a negative R: nothing to split",
           {"b", "-r-5", "-s1", "-h", "-P4"},
           head("0",
                "kind b nodes 100 mode table output results trees -5 seed 1 seed-from "
                "option"),
           ""},
          {"a drawing is not split",
           {"b", "-d", "-h", "-s1", "-P4"},
           head(
               "0",
               "kind b nodes 100 mode drawing output results trees 1000 seed 1 seed-from "
               "option"),
           ""},
          {"-q with -P: the plan, of the settings, over a drawing",
           {"p", "-q", "-d", "-s1", "-P4"},
           head("0",
                "kind p nodes 100 mode settings output results trees 1000 seed 1 "
                "seed-from "
                "option"),
           ""},
          {"a seed from the clock",
           {"p", "-r0", "-P4"},
           head("0",
                "kind p nodes 100 mode averages output results trees 0 seed <n-> "
                "seed-from "
                "clock"),
           ""},
      });
}

TEST(MorvexPlan, PartsOutsideTheirRangeAreUsageErrors) {
  // The count must lie between 1 and 999999. 4294967297 is 2^32 + 1, which would pass as 1 if it
  // were cut to 32 bits before the range check. The last row shows that -q does not excuse a bad
  // count.
  const golden_case cases[] = {
      {"no part", {"p", "-r10", "-P0"}, "", "", morvex_text::kUsage, 1},
      {"a million parts", {"p", "-r10", "-P1000000"}, "", "", morvex_text::kUsage, 1},
      {"a negative count", {"b", "-P-1"}, "", "", morvex_text::kUsage, 1},
      {"past the int range", {"b", "-P4294967297"}, "", "", morvex_text::kUsage, 1},
      {"with -q too", {"b", "-q", "-P0"}, "", "", morvex_text::kUsage, 1},
  };
  for (const golden_case &c : cases) expect_golden(kMorvex, c);
}

// 1000 trees in 64 parts, read back: every tree in exactly one part, the
// parts differing by one tree at most and the larger first, part i of seed
// S + i, and each part's name its own options.
TEST(MorvexPlan, EveryTreeInOnePart) {
  // 1000 is 64 * 15 + 40, so 40 parts get 16 trees and 24 get 15. The seeds run from -40 to 23,
  // crossing zero on the way.
  const run_result r = run_program(kMorvex, {"b", "-N20", "-r1000", "-s-40", "-P64"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::istringstream lines(r.out);
  std::string line;
  // Takes the head off the stream first, so that the loop below sees part lines only.
  std::getline(lines, line);
  // rfind from position 0 can only match at the start, which makes this a prefix test; the later
  // fields are left out.
  EXPECT_EQ(
      line.rfind("morvex-plan 1 parts 64 split seeds kind b nodes 20 mode averages ", 0),
      0u)
      << line;
  // previous starts at the whole run's 1000 trees so that the first part passes the ordering
  // check.
  int parts = 0, trees = 0, previous = 1000;
  while (std::getline(lines, line)) {
    SCOPED_TRACE(line);
    // Without a first tab, tab + 1 wraps from npos to 0 and the second search fails as well, so
    // the single assertion below covers both tabs.
    const size_t tab = line.find('\t'), second_tab = line.find('\t', tab + 1);
    ASSERT_NE(second_tab, std::string::npos);
    // stoi stops at the tab after the count, so the substring need not be cut at its end.
    const int part_trees = std::stoi(line.substr(tab + 1));
    const int seed = std::stoi(line.substr(second_tab + 1));
    EXPECT_EQ(seed, -40 + parts);
    // Rebuilds the name from the two numeric fields, so the options a part is run with cannot
    // differ from the figures listed beside them.
    EXPECT_EQ(line.substr(0, tab), "part " + std::to_string(parts) + " of 64 (-r" +
                                       std::to_string(part_trees) + " -s" +
                                       std::to_string(seed) + ")");
    EXPECT_TRUE(part_trees == 15 || part_trees == 16);
    EXPECT_LE(part_trees, previous);
    previous = part_trees;
    trees += part_trees;
    parts++;
  }
  // The loop also passes when it reads no lines at all; these totals are what prove that all parts
  // came and no tree was lost or doubled.
  EXPECT_EQ(parts, 64);
  EXPECT_EQ(trees, 1000);
}
