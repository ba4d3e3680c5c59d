// morvex-theory: its fixed texts, golden cases for its arguments, its
// output and its tables, and its refusals when memory runs short.
#include <math.h>
#include <stdlib.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bin-tree.h"
#include "fixed_texts.h"
#include "formatted.h"
#include "memory_cgroup.h"
#include "morvex-texts.h"
#include "morvex-theory-texts.h"
#include "run_program.h"
#include "terminal-text.h"
#include "terminal_runs.h"

namespace {

// The texts are std::string rather than plain pointers so that the expected outputs below can be
// put together with +, as in kHeader + third.
const std::string kTheory = MORVEX_THEORY_PATH;
const std::string kUsage = theory_text::kUsage;
const std::string kHeader = theory_text::kHeader;

// The other tests build their expected output from the theory_text constants, so a changed
// constant would pass there unnoticed. Here each text is spelled out a second time, and a
// deliberate change to one has to be made in both places.
TEST(MorvexTheoryGolden, FixedTexts) {
  // The formats are compared unfilled, conversions and all, because precision and argument type
  // are part of the output. %.17g, for one, prints enough digits to read a double back exactly,
  // and %.12Lg must be given a long double.
  expect_fixed_texts({
      {theory_text::kUsage,
       "Usage: morvex-theory {b|p} [-N nodes] [-m model] [-h [-r trees | -T]]\n"
       "       morvex-theory [b|p] [-m model] [-T] -c [TALLIES...]\n"
       "Prints what theory says of the height and IPL of one random tree of N nodes\n"
       "(default 100) under the models of morvex's kind b (b-model, uniform-shapes) or\n"
       "p (uniform-permutations), or under the one model named by -m: a tab-separated\n"
       "table of mean and sd, exact or asymptotic.  -h prints the exact distributions\n"
       "instead, as morvex -h prints its tables, counts for R trees (default 1000);\n"
       "with -T their probabilities, in a tab-separated table for programs.\n"
       "-c merges the tallies of 'morvex -T' (standard input when none, or -) and\n"
       "prints their mean height and IPL, the standard errors, the models' values at\n"
       "their N (of their kind, or of the kind given) and the z-scores against them;\n"
       "with -T as one tab-separated row for scripts, under a header line.\n"},
      {theory_text::kHeader, "model\tmeasure\tmean\tsd\tmethod\n"},
      {theory_text::kValueLine, "%s\t%s\t%.12g\t%.12g\t%s\n"},
      {theory_text::kBadCount,
       "morvex-theory: %s wants a whole number from 1 to 2147483647, not '%s'\n"},
      {theory_text::kNoValue, "morvex-theory: %s needs a value\n"},
      {theory_text::kBadModel,
       "morvex-theory: '%s' is not a model (b-model, uniform-shapes, "
       "uniform-permutations)\n"},
      {theory_text::kTreesWithoutTables,
       "morvex-theory: -r sets the trees of the tables of -h; give -h too\n"},
      {theory_text::kNotExact,
       "morvex-theory: the exact height distribution of %s is computed up to N = %lld\n"},
      {theory_text::kNoMemory,
       "morvex-theory: not enough memory for the %s %s at N = %lld\n"},
      {theory_text::kWriteError, "morvex-theory: cannot write standard output\n"},
      {theory_text::kProbabilityHeader, "model\tnodes\tmeasure\tvalue\tprobability\n"},
      {theory_text::kProbabilityLine, "%s\t%lld\t%s\t%zu\t%.17g\n"},
      {theory_text::kMachineFormAlone,
       "morvex-theory: -T goes with -h (its probabilities, without -r) or with -c (its "
       "row)\n"},
      {theory_text::kVerdictHeader,
       "model\tmeasure\tkind\tnodes\ttrees\tmean\tse\ttheory-mean\ttheory-"
       "sd\tmethod\tz\n"},
      {theory_text::kVerdictLine,
       "%s\t%s\t%s\t%lld\t%lld\t%.12Lg\t%.12Lg\t%.12g\t%.12g\t%s\t%.6Lg\n"},
      {theory_text::kRowHeaderStart, "N\ttrees\theight\theight-se\tipl\tipl-se"},
      {theory_text::kRowHeaderModel, "\t%s-%s\t%s-%s-z\t%s-%s-method"},
      {theory_text::kRowStart, "%lld\t%lld\t%.12Lg\t%.12Lg\t%.12Lg\t%.12Lg"},
      {theory_text::kRowModel, "\t%.12g\t%.6Lg\t%s"},
      {theory_text::kRowEnd, "\n"},
      {theory_text::kCompareAlone,
       "morvex-theory: -c takes N and R from the tallies; -N, -r and -h do not go with "
       "it\n"},
      {theory_text::kTalliesFault, "morvex-theory: %s\n"},
      {theory_text::kTooFewTrees,
       "morvex-theory: the tallies hold %lld trees; a standard error needs at least 2\n"},
      {theory_text::kNoSquareSums,
       "morvex-theory: the tallies lack their square sums (records of version 1 without "
       "tables); run morvex -T again\n"},
      {theory_text::kInconsistentSums,
       "morvex-theory: the tallies' square sums are below what their sums allow\n"},
      {theory_text::kBeyondTheory,
       "morvex-theory: the tallies are of N = %llu; the theory goes up to N = %lld\n"},
  });
}

// The message quotes the value alone, without the option it was glued to: for -N+5 the text to
// pass is "+5".
std::string bad_count(const char *option, const char *text) {
  return formatted(theory_text::kBadCount, option, text);
}

// A number is its digits' value whatever zeros lead it, as morvex reads
// one: eleven digits of which ten are zeros are 5, not too many digits.
TEST(MorvexTheoryGolden, LeadingZerosAddNothing) {
  // The lists pair the same command with and without zeros, both glued to the option and apart
  // from it. The third value is the largest accepted, 2147483647, written in 13 characters, so a
  // limit on the length of the text rather than on its value would show.
  const struct {
    std::vector<std::string> with_zeros, plain;
  } cases[] = {
      {{"p", "-N", "00000000005"}, {"p", "-N5"}},
      {{"b", "-N0000000000000000000030"}, {"b", "-N30"}},
      {{"p", "-N", "0002147483647"}, {"p", "-N2147483647"}},
      {{"p", "-h", "-N7", "-r", "000000000000100"}, {"p", "-h", "-N7", "-r100"}},
  };
  for (const auto &c : cases) {
    const run_result zeros = run_program(kTheory, c.with_zeros);
    // Comparing with a second run, not with a written-out table, lets the case of 2147483647 nodes
    // be checked without quoting its figures here.
    const run_result plain = run_program(kTheory, c.plain);
    EXPECT_EQ(zeros.status, 0) << visible_bytes(zeros.err);
    EXPECT_EQ(zeros.out, plain.out);
  }
}

TEST(MorvexTheoryGolden, BadArgumentsAreRefused) {
  // "uniform" begins two of the model names, uniform-shapes and uniform-permutations, so this case
  // also shows that a name cannot be shortened.
  const std::string no_model = formatted(theory_text::kBadModel, "uniform");
  // The last three fields are the expected standard output, standard error and exit status. Each
  // refusal leaves standard output empty and ends with status 1. The numeric cases sit right at
  // the bounds: 0 and 2147483648 lie one outside the range of a count, and 3001 and 100001 lie one
  // above the largest N with exact heights for their models. In {"-N", "-5"} the dash does not
  // make -5 an option; it is taken as the value and refused as a number.
  const golden_case cases[] = {
      {"no kind", {}, "", "", kUsage, 1},
      {"an unknown kind", {"x"}, "", "", kUsage, 1},
      {"a kind of two letters", {"bp"}, "", "", kUsage, 1},
      {"an empty kind", {""}, "", "", kUsage, 1},
      {"an argument that is no option", {"p", "N5"}, "", "", kUsage, 1},
      {"a lone dash", {"p", "-"}, "", "", kUsage, 1},
      {"an unknown option", {"p", "-x"}, "", "", kUsage, 1},
      {"-h with something glued", {"p", "-hh"}, "", "", kUsage, 1},
      {"-N without its value",
       {"p", "-N"},
       "",
       "",
       formatted(theory_text::kNoValue, "-N"),
       1},
      {"-m without its value",
       {"b", "-m"},
       "",
       "",
       formatted(theory_text::kNoValue, "-m"),
       1},
      {"N of 0", {"p", "-N0"}, "", "", bad_count("-N", "0"), 1},
      {"a negative N", {"p", "-N", "-5"}, "", "", bad_count("-N", "-5"), 1},
      {"a signed N", {"p", "-N+5"}, "", "", bad_count("-N", "+5"), 1},
      {"N with a letter", {"p", "-N", "12x"}, "", "", bad_count("-N", "12x"), 1},
      {"N with a space", {"p", "-N", " 12"}, "", "", bad_count("-N", " 12"), 1},
      {"an empty N", {"p", "-N", ""}, "", "", bad_count("-N", ""), 1},
      {"N past 2^31 - 1",
       {"b", "-N2147483648"},
       "",
       "",
       bad_count("-N", "2147483648"),
       1},
      {"N of 30 digits",
       {"b", "-N123456789012345678901234567890"},
       "",
       "",
       bad_count("-N", "123456789012345678901234567890"),
       1},
      {"R of 0", {"p", "-h", "-r0"}, "", "", bad_count("-r", "0"), 1},
      {"-r without -h", {"p", "-r10"}, "", "", theory_text::kTreesWithoutTables, 1},
      {"an unknown model", {"p", "-m", "uniform"}, "", "", no_model, 1},
      {"tables beyond kind b's exact heights",
       {"b", "-h", "-N3001"},
       "",
       "",
       formatted(theory_text::kNotExact, "b-model", 3000LL),
       1},
      {"tables beyond uniform shapes' exact heights",
       {"b", "-h", "-m", "uniform-shapes", "-N100001"},
       "",
       "",
       formatted(theory_text::kNotExact, "uniform-shapes", 100000LL),
       1},
  };
  for (const golden_case &c : cases) expect_golden(kTheory, c);
}

// Going through the program's own format means that the doubles worked out here need to agree only
// to its 12 significant digits: 8.0 / 3 is compared as 2.66666666667. The method is fixed, so this
// serves only sizes within the exact range.
std::string value_line(const char *model, const char *measure, double mean, double sd) {
  return formatted(theory_text::kValueLine, model, measure, mean, sd, "exact");
}

// Kind b's own model at 3 nodes: the shape is balanced for the draws that
// bin-tree's split of size 3 sends to 1, else a path.
std::string b_model_at_three() {
  // The sampler has to be set up for sizes up to 3 before bin_tree_split is called, and is
  // released once the draws are counted. This is an EXPECT because an ASSERT returns without a
  // value and cannot be used in a function that returns a string.
  EXPECT_EQ(init_bin_tree_gen(3), 1);
  int balanced = 0;
  // The draws run from 0 to 32767 with both ends included, so r / 32767.0 covers 0 to 1, while the
  // number of draws to divide by is 32768. A split of 1 leaves one node on each side of the root.
  for (int r = 0; r < 32768; r++) balanced += bin_tree_split(3, r / 32767.0) == 1;
  deinit_bin_tree_gen();
  // The height is 2 with probability p and otherwise 3, so its mean is 2p + 3(1 - p) = 3 - p and
  // its variance p(1 - p). With p = 1/3 that would give 8/3 and sqrt(2)/3. The IPL takes the same
  // two values, hence the same figures.
  const double p = balanced / 32768.0, sd = sqrt(p * (1 - p));
  // Height 2 and IPL 2 when balanced, height 3 and IPL 3 otherwise.
  return value_line("b-model", "height", 3 - p, sd) +
         value_line("b-model", "ipl", 3 - p, sd);
}

/* Trees small enough to work out by hand: 1 node; 3 keys, the path in 4 of
 * the 6 orders (height and IPL 3) and the balanced tree in 2 (2 and 2);
 * the 5 shapes of 3 nodes, 4 of them paths. */
TEST(MorvexTheoryGolden, SmallTreesWorkedOutByHand) {
  // Four orders give 3 and two give 2, so the mean is (4 * 3 + 2 * 2) / 6 = 8/3. The variance is
  // 1/3 * 2/3 = 2/9, and its root sqrt(2)/3.
  const std::string third =
      value_line("uniform-permutations", "height", 8.0 / 3, sqrt(2.0) / 3) +
      value_line("uniform-permutations", "ipl", 8.0 / 3, sqrt(2.0) / 3);
  // Four shapes give 3 and one gives 2: the mean is 14/5 = 2.8, the variance 4/5 * 1/5 = 0.16 and
  // the sd 0.4.
  const std::string shapes = value_line("uniform-shapes", "height", 2.8, 0.4) +
                             value_line("uniform-shapes", "ipl", 2.8, 0.4);
  // Height counts levels, so a single node has height 1, while its IPL is 0 because the root has
  // depth 0. Without -m, kind b prints two models, b-model first; with -m only the named one
  // appears, and it may belong to the other kind, as when b is given uniform-permutations.
  const golden_case cases[] = {
      {"one key",
       {"p", "-N1"},
       "",
       kHeader + "uniform-permutations\theight\t1\t0\texact\n" +
           "uniform-permutations\tipl\t0\t0\texact\n",
       "",
       0},
      {"one node of kind b",
       {"b", "-N", "1"},
       "",
       kHeader + "b-model\theight\t1\t0\texact\nb-model\tipl\t0\t0\texact\n" +
           "uniform-shapes\theight\t1\t0\texact\nuniform-shapes\tipl\t0\t0\texact\n",
       "",
       0},
      {"three keys", {"p", "-N3"}, "", kHeader + third, "", 0},
      {"three keys, the value apart", {"p", "-N", "3"}, "", kHeader + third, "", 0},
      {"the last -N counts", {"p", "-N7", "-N3"}, "", kHeader + third, "", 0},
      {"three nodes of kind b",
       {"b", "-N3"},
       "",
       kHeader + b_model_at_three() + shapes,
       "",
       0},
      {"one model named",
       {"p", "-N3", "-m", "uniform-shapes"},
       "",
       kHeader + shapes,
       "",
       0},
      {"the model glued",
       {"b", "-muniform-permutations", "-N3"},
       "",
       kHeader + third,
       "",
       0},
  };
  for (const golden_case &c : cases) expect_golden(kTheory, c);
}

// The averages and tables of morvex -h, for R trees.
std::string tables(double height, double ipl, int nodes, const std::string &heights,
                   const std::string &ipls) {
  // In a binary tree of n nodes the external path length is the IPL plus 2n, and so are their
  // means. The balanced tree of 3 nodes has IPL 2 and four external nodes at depth 2, which makes
  // 8 = 2 + 6.
  return formatted(morvex_text::kMeanHeight, height) +
         formatted(morvex_text::kMeanIpl, ipl) +
         formatted(morvex_text::kMeanEpl, ipl + 2.0 * nodes) + morvex_text::kHeightTable +
         heights + morvex_text::kIplTable + ipls;
}

/* Three keys: 1/3 and 2/3 of R trees; 1000 / 3 leaves one tree to the
 * larger remainder.  Past the exact IPL distributions' 100 nodes the IPL
 * table is empty. */
TEST(MorvexTheoryGolden, TablesCountRTrees) {
  // For 1000 trees the shares are 333.33 and 666.67. Rounded down they make 999, and the tree left
  // over goes to height 3, whose remainder .67 is the larger.
  const std::string counts_9 = "2 3\n3 6\n", counts_1000 = "2 333\n3 667\n";
  // The averages stay at 8/3 whatever R is, as they come from the theory and not from the rounded
  // counts. With one tree the shares 0.33 and 0.67 both round down to 0, height 3 gets the tree,
  // and the value left with a count of 0 has no row.
  const golden_case cases[] = {
      {"nine trees",
       {"p", "-N3", "-h", "-r9"},
       "",
       tables(8.0 / 3, 8.0 / 3, 3, counts_9, counts_9),
       "",
       0},
      {"the default thousand trees",
       {"p", "-h", "-N3"},
       "",
       tables(8.0 / 3, 8.0 / 3, 3, counts_1000, counts_1000),
       "",
       0},
      {"one tree",
       {"p", "-N3", "-h", "-r", "1"},
       "",
       tables(8.0 / 3, 8.0 / 3, 3, "3 1\n", "3 1\n"),
       "",
       0},
      {"shapes of one node",
       {"b", "-N1", "-h", "-muniform-shapes"},
       "",
       tables(1, 0, 1, "1 1000\n", "0 1000\n"),
       "",
       0},
  };
  for (const golden_case &c : cases) expect_golden(kTheory, c);
}

// Rows are (value, count) pairs in the order printed. The flag ok tells an IPL table that is there
// but empty from output that could not be read.
struct parsed_tables {
  std::vector<std::pair<long long, long long>> heights, ipls;
  bool ok = false;
};

// The part says where a line belongs: 0 before the height table, where the averages are passed
// over, 1 for rows of heights and 2 for rows of IPLs.
parsed_tables read_tables(const std::string &out) {
  parsed_tables t;
  std::istringstream in(out);
  std::string line;
  int part = 0;
  while (std::getline(in, line)) {
    // getline drops the newline that the heading texts end with, so it is put back for the
    // comparison.
    if (line + "\n" == morvex_text::kHeightTable) {
      part = 1;
    } else if (line + "\n" == morvex_text::kIplTable) {
      part = 2;
      // Set at the second heading and not at a row, since past 100 nodes no IPL rows follow it.
      t.ok = true;
    } else if (part > 0) {
      long long value, count;
      std::istringstream row(line);
      // A line in a table that does not start with two whole numbers discards everything read so
      // far and returns with ok false.
      if (!(row >> value >> count)) return {};
      (part == 1 ? t.heights : t.ipls).push_back({value, count});
    }
  }
  return t;
}

// An empty table adds up to 0, which is what the tests expect for IPLs past their exact
// distributions.
long long total_of(const std::vector<std::pair<long long, long long>> &rows) {
  long long total = 0;
  for (const auto &row : rows) total += row.second;
  return total;
}

// At larger N each table still counts R trees, its rows ascending.
TEST(MorvexTheoryTables, EveryTableAddsUpToR) {
  // with_ipls is false for 5000 nodes, which is past the 100 nodes up to which exact IPL
  // distributions are printed; there the IPL total has to be 0.
  const struct {
    std::vector<std::string> args;
    bool with_ipls;
  } cases[] = {{{"b", "-h", "-N100", "-r12345"}, true},
               {{"p", "-h", "-N100", "-r12345"}, true},
               {{"p", "-h", "-N5000", "-r12345"}, false}};
  for (const auto &c : cases) {
    const run_result r = run_program(kTheory, c.args);
    ASSERT_EQ(r.status, 0) << r.err;
    const parsed_tables t = read_tables(r.out);
    ASSERT_TRUE(t.ok);
    EXPECT_EQ(total_of(t.heights), 12345);
    EXPECT_EQ(total_of(t.ipls), c.with_ipls ? 12345 : 0);
    // Starting at 1 compares each row with the one before it and skips an empty table. The strict
    // comparison also rules out a height printed twice.
    for (size_t i = 1; i < t.heights.size(); i++)
      EXPECT_LT(t.heights[i - 1].first, t.heights[i].first);
  }
}

/* -h -T, the probabilities for programs: each measure's add up to 1, their
 * means are the model's, and the counts of -h for a million trees are
 * within one of R times them; past the exact IPL distributions' 100 nodes
 * the heights alone.  Its refusals. */
TEST(MorvexTheoryTables, ProbabilitiesAreTheTablesOfHOverR) {
  const struct {
    std::vector<std::string> args;
    const char *model;
    int nodes;
    bool with_ipls;
  } cases[] = {{{"b", "-N40"}, "b-model", 40, true},
               {{"p", "-N60"}, "uniform-permutations", 60, true},
               {{"b", "-N70", "-m", "uniform-shapes"}, "uniform-shapes", 70, true},
               {{"p", "-N500"}, "uniform-permutations", 500, false}};
  for (const auto &c : cases) {
    // Three runs are made from the same arguments: the probabilities, the counts for a million
    // trees, and the plain table of mean and sd. Each is then held against the others.
    std::vector<std::string> args = c.args, counts = c.args, values = c.args;
    args.insert(args.end(), {"-h", "-T"});
    counts.insert(counts.end(), {"-h", "-r1000000"});
    const run_result r = run_program(kTheory, args);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.out.substr(0, r.out.find('\n') + 1), theory_text::kProbabilityHeader);
    std::istringstream in(r.out.substr(r.out.find('\n') + 1));
    // Keyed by measure, then by value. A value printed twice would keep only its last probability,
    // and the total below would then fall short of 1.
    std::map<std::string, std::map<long long, double>> p;
    std::string line;
    while (std::getline(in, line)) {
      // The widths 63 and 15 in the scan format leave one byte for the terminating null in these
      // buffers, so sizes and widths must be changed together.
      char model[64], measure[16];
      long long nodes, value;
      double probability;
      // %[^\t] reads a field up to the next tab. All five conversions have to succeed, or the test
      // stops and shows the line.
      ASSERT_EQ(sscanf(line.c_str(), "%63[^\t]\t%lld\t%15[^\t]\t%lld\t%lf", model, &nodes,
                       measure, &value, &probability),
                5)
          << line;
      EXPECT_STREQ(model, c.model);
      EXPECT_EQ(nodes, c.nodes);
      // Values of probability 0 have no line, so each entry in the map is positive.
      EXPECT_GT(probability, 0);
      p[measure][value] = probability;
    }
    EXPECT_EQ(p.count("ipl"), c.with_ipls ? 1u : 0u);
    const parsed_tables t = read_tables(run_program(kTheory, counts).out);
    ASSERT_TRUE(t.ok);
    const std::string means = run_program(kTheory, values).out;
    for (const auto &measure : p) {
      double total = 0, mean = 0;
      for (const auto &row : measure.second) {
        total += row.second;
        mean += row.first * row.second;
      }
      EXPECT_NEAR(total, 1, 1e-12) << measure.first;
      // With the tabs included, the search ends right where the mean begins, and strtod stops at
      // the tab after it.
      const std::string start = std::string(c.model) + "\t" + measure.first + "\t";
      const size_t at = means.find(start);
      ASSERT_NE(at, std::string::npos) << means;
      // The table rounds the mean to 12 significant digits, which can move it by up to 5e-12 of
      // its size. The tolerance has to stay above that.
      EXPECT_NEAR(strtod(means.c_str() + at + start.size(), nullptr), mean, 1e-10 * mean)
          << measure.first;
      // Rounding by largest remainder gives a value either the whole part of its share or one
      // more, so a count is never further than 1 from R times the probability. at() throws when a
      // counted value has no probability, which also fails the test.
      for (const auto &row : measure.first == "height" ? t.heights : t.ipls)
        EXPECT_NEAR(row.second, 1e6 * measure.second.at(row.first), 1.0)
            << measure.first << " " << row.first;
    }
  }
  // -r is refused beside -T because probabilities do not depend on a number of trees.
  const golden_case refusals[] = {
      {"-T without -h", {"p", "-T"}, "", "", theory_text::kMachineFormAlone, 1},
      {"-T with -r", {"p", "-h", "-T", "-r5"}, "", "", theory_text::kMachineFormAlone, 1},
      {"-T with something glued", {"p", "-h", "-Tx"}, "", "", kUsage, 1},
  };
  for (const golden_case &c : refusals) expect_golden(kTheory, c);
}

// Past the exact range the heights are asymptotic, the ideals' IPL stays exact.
TEST(MorvexTheoryOutput, MethodsBeyondTheExactRange) {
  // 2000000000 is still within the accepted range of N, which ends at 2147483647.
  const run_result r = run_program(kTheory, {"p", "-N2000000000"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::istringstream in(r.out);
  std::string header, height, ipl, more;
  std::getline(in, header);
  std::getline(in, height);
  std::getline(in, ipl);
  // Kind p has a single model, so nothing may follow the header, the height and the IPL.
  EXPECT_FALSE(std::getline(in, more));
  EXPECT_EQ(header + "\n", kHeader);
  // rfind with position 0 can match only at the start of the line, which makes this a test of the
  // prefix.
  EXPECT_EQ(height.rfind("uniform-permutations\theight\t", 0), 0u) << height;
  // The method is the last column, and getline has already removed the newline, so the text after
  // the last tab is the method alone.
  EXPECT_EQ(height.substr(height.rfind('\t') + 1), "asymptotic");
  EXPECT_EQ(ipl.substr(ipl.rfind('\t') + 1), "exact");
}

/* morvex's Latin-1 texts in the tables of -h reach a UTF-8 terminal as
 * UTF-8, and a terminal of another locale and a pipe as their Latin-1
 * bytes; the tab-separated values and the messages, all ASCII, are the
 * same bytes everywhere. */
TEST(MorvexTheoryOutput, TextsOnTerminals) {
  const struct {
    const char *what;
    std::vector<std::string> args;
    std::string out, err;  // as written, in Latin-1
  } cases[] = {
      {"tables",
       {"p", "-N3", "-h", "-r9"},
       tables(8.0 / 3, 8.0 / 3, 3, "2 3\n3 6\n", "2 3\n3 6\n"),
       ""},
      {"values",
       {"p", "-N1"},
       kHeader + "uniform-permutations\theight\t1\t0\texact\n"
                 "uniform-permutations\tipl\t0\t0\texact\n",
       ""},
      {"a message", {"x"}, "", kUsage},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // The expected output is first converted from Latin-1 and then put through
    // as_terminal_receives. The messages skip the conversion, since ASCII is the same in both
    // encodings.
    const run_result utf8 = run_program(kTheory, c.args, "", on_terminals(kUtf8Locale));
    EXPECT_EQ(utf8.out, as_terminal_receives(latin1_as_utf8(c.out.data(), c.out.size())));
    EXPECT_EQ(utf8.err, as_terminal_receives(c.err));
    const run_result plain = run_program(kTheory, c.args, "", on_terminals(kPlainLocale));
    EXPECT_EQ(plain.out, as_terminal_receives(c.out));
    EXPECT_EQ(plain.err, as_terminal_receives(c.err));
    // The pipe run keeps the UTF-8 locale on purpose: the bytes must stay Latin-1 there, so the
    // locale alone must not trigger the conversion.
    const run_result piped = run_program(kTheory, c.args, "", on_pipes(kUtf8Locale));
    EXPECT_EQ(piped.out, c.out);
    EXPECT_EQ(piped.err, c.err);
  }
}

/* Short of memory: the heights of ten million keys take some 900 MB.  In a
 * memory control group of 300 MiB the memory at hand refuses them; under
 * an address-space limit of 256 MiB the allocation does.  Either way one
 * message and status 1, and nothing on standard output. */
TEST(MorvexTheoryLimits, RefusesWhatMemoryCannotHold) {
  const std::string message =
      formatted(theory_text::kNoMemory, "uniform-permutations", "height", 10000000LL);
  // The group cannot be made on every system. Its part is then passed over, but the address-space
  // part below still runs.
  const memory_cgroup group(300ULL << 20);
  if (group.made()) {
    run_limits limits;
    limits.cgroup = group.directory();
    const run_result r = run_program(kTheory, {"p", "-N10000000"}, "", limits);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, message);
  }
  // Sanitizers such as AddressSanitizer reserve far more address space than 256 MiB for
  // themselves, so under this limit such a build could not even start.
  if (!kSanitizedBuild) {
    run_limits limits;
    limits.address_space_bytes = 256ULL << 20;
    const run_result r = run_program(kTheory, {"p", "-N10000000"}, "", limits);
    EXPECT_EQ(r.status, 1);
    // The program has to notice the failed allocation and exit by itself; ending by a signal, as
    // after an uncaught exception, would not count as a refusal.
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, message);
  }
  // GTEST_SKIP returns from the test, so it stands last; placed earlier it would also drop the
  // address-space part.
  if (!group.made()) GTEST_SKIP() << "no memory control group: " << group.why_not();
}

// FFTW's planner cannot fail: where it cannot have its memory it aborts.
// Under every address-space limit from the least that runs the program at
// all to 3 MiB above it, uniform shapes' heights at 3000 nodes (FFTs of
// 6000 points) either come out or are refused, never aborted: the program
// asks for its plans' memory before it plans.
TEST(MorvexTheoryLimits, NoAbortUnderAnyAddressSpaceLimit) {
  // The limits tried here are a few MiB, too small for the address space that sanitizers reserve.
  SKIP_WHEN_SANITIZED();
  const auto run_under = [](unsigned long long kib,
                            const std::vector<std::string> &args) {
    run_limits limits;
    limits.address_space_bytes = kib << 10;
    return run_program(kTheory, args, "", limits);
  };
  // Found by trial, as it depends on the system and its libraries: the limit grows from 4 MiB in
  // steps of 16 KiB until the smallest run, one node, ends with status 0.
  unsigned long long least = 4096;  // KiB
  while (least < 65536 && run_under(least, {"p", "-N1"}).status != 0) least += 16;
  // Reaching 64 MiB without a successful run means that no starting point was found, and the sweep
  // below would have nothing to show.
  ASSERT_LT(least, 65536u) << "morvex-theory p -N1 never ran";
  // 3072 / 16 + 1 = 193 limits are tried. The small step matters, because an abort may occur only
  // in a narrow band where one allocation fits and the next does not.
  for (unsigned long long kib = least; kib <= least + 3072; kib += 16) {
    const run_result r = run_under(kib, {"b", "-m", "uniform-shapes", "-N3000"});
    // An abort ends the process with SIGABRT and so shows as a signal other than 0. Status 0 means
    // that the values came out, status 1 that the program refused.
    EXPECT_EQ(r.signal, 0) << kib << " KiB: " << visible_bytes(r.err);
    EXPECT_TRUE(r.status == 0 || r.status == 1) << kib << " KiB: " << r.status;
  }
}

}  // namespace
