// morvex -T and -q, and morvex-merge: a merged run against single runs of
// morvex, the sums of parts recomputed here from the parts' own tables, and
// every record the merge refuses, as golden cases.
#include <stdio.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "morvex-texts.h"
#include "morvex_expected.h"
#include "run_program.h"

namespace {

const std::string kMorvex = MORVEX_PATH;
const std::string kMerge = MORVEX_MERGE_PATH;

// Runs morvex and hands back its standard output for use as input or as a reference. The status
// check is not fatal, so after a failed run the test goes on with whatever was printed, and the
// failure message carries the error text.
std::string morvex_out(std::vector<std::string> args) {
  const run_result r = run_program(kMorvex, args);
  EXPECT_EQ(r.status, 0) << visible_bytes(r.err);
  return r.out;
}

// Feeds the input to morvex-merge on standard input. Unlike morvex_out it checks nothing, so
// callers that care about the status or the error text must test them on the result.
run_result merge(const std::string &input, std::vector<std::string> args = {}) {
  return run_program(kMerge, args, input);
}

// Takes the list by value, so the caller's arguments stay as they were and the same run can be
// repeated with and without the extra option.
std::vector<std::string> with(std::vector<std::string> args, const std::string &more) {
  args.push_back(more);
  return args;
}

TEST(MorvexTallies, Golden) {
  // Each case gives a description, the arguments, the standard input, the expected output, the
  // expected error text and the exit status. With N = 2 the sums follow without knowing the draws:
  // three trees of height 2 and IPL 1 give 3 * 2 = 6 and 3 * 1 = 3. A negative R is recorded but
  // draws nothing, so its sums are 0 and its tables empty. The -q cases fix how options are read:
  // of -N5 and -N7 the later one counts, and +12abc is read as 12.
  const golden_case cases[] = {
      {"two keys: every tree has height 2 and IPL 1",
       {"p", "-N2", "-r3", "-s9", "-T", "-h"},
       "",
       "morvex-tallies 1\nkind p\nnodes 2\ntrees 3\nseed 9\nheight-sum 6\nipl-sum 3\n"
       "heights\n2 3\nipls\n1 3\nend\n",
       "",
       0},
      {"averages mode has no tables",
       {"b", "-N2", "-r4", "-s-5", "-T"},
       "",
       "morvex-tallies 1\nkind b\nnodes 2\ntrees 4\nseed -5\nheight-sum 8\nipl-sum "
       "4\nend\n",
       "",
       0},
      {"a negative R is recorded as given",
       {"p", "-r-3", "-s1", "-T", "-h"},
       "",
       "morvex-tallies 1\nkind p\nnodes 100\ntrees -3\nseed 1\nheight-sum 0\nipl-sum 0\n"
       "heights\nipls\nend\n",
       "",
       0},
      {"averages mode takes no tables: any N",
       {"p", "-N2000000", "-r0", "-s2", "-T"},
       "",
       "morvex-tallies 1\nkind p\nnodes 2000000\ntrees 0\nseed 2\nheight-sum 0\n"
       "ipl-sum 0\nend\n",
       "",
       0},
      {"-q: the settings as read, later options winning",
       {"pq", "-N5", "-N7", "-r+12abc", "-s 33", "-h", "-x", "-q"},
       "",
       "morvex-settings 1 kind p nodes 7 trees 12 seed 33 seed-from option mode table\n",
       "",
       0},
      {"-q: -d wins, and no module is prepared",
       {"b", "-N1", "-h", "-d", "-s1", "-q"},
       "",
       "morvex-settings 1 kind b nodes 1 trees 1000 seed 1 seed-from option mode "
       "drawing\n",
       "",
       0},
      {"-q after a bad argument: the usage text",
       {"b", "-x5", "-q"},
       "",
       "",
       morvex_text::kUsageBadKind,
       1},
  };
  for (const golden_case &c : cases) expect_golden(kMorvex, c);
}

TEST(MorvexTallies, SeedFromTheClockIsSaidSo) {
  // The text after -s holds no number, so the seed comes from the clock and differs between runs.
  // That is why only the end of the settings line is searched for, and not the whole line
  // compared.
  const run_result r = run_program(kMorvex, {"p", "-sabc", "-q"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find(" seed-from clock mode averages\n"), std::string::npos) << r.out;
}

// One record merged alone prints what the run itself prints.
TEST(MorvexMerge, OnePartIsThePlainRun) {
  // Both kinds appear with and without -h, and with R positive, zero and negative, down to the
  // smallest int. Each run is executed twice, so those that draw trees must name a seed; only runs
  // with R of zero or less leave out -s, as they have no trees that could differ.
  const std::vector<std::vector<std::string>> runs = {
      {"p", "-N50", "-r200", "-s1"},        {"b", "-N1000", "-r100", "-s7"},
      {"p", "-N300", "-r500", "-s3", "-h"}, {"b", "-N60", "-r400", "-s-9", "-h"},
      {"p", "-N7", "-r0", "-s1"},           {"b", "-N9", "-r0", "-h"},
      {"p", "-N5", "-r-3", "-h"},           {"b", "-r-2147483648"},
  };
  for (const auto &args : runs) {
    SCOPED_TRACE(testing::PrintToString(args));
    const run_result r = merge(morvex_out(with(args, "-T")));
    EXPECT_EQ(r.status, 0) << visible_bytes(r.err);
    EXPECT_EQ(visible_bytes(r.out), visible_bytes(morvex_out(args)));
    EXPECT_EQ(r.err, "");
  }
}

// Maps from a value to the number of trees that have it. The ascending order of std::map matters:
// expected_output prints the entries in iteration order and the program lists its values
// ascending.
struct tables {
  std::map<long long, long long> heights, ipls;
};

// The tables of a plain `morvex -h` run, read back from its output.
tables read_tables(const std::string &out) {
  tables t;
  std::istringstream in(out);
  std::string line;
  // Stays null until the first table heading, which is how the average lines printed above the
  // tables are passed over. Each heading then switches the map that the following lines are
  // counted into.
  std::map<long long, long long> *table = nullptr;
  while (std::getline(in, line)) {
    if (line == "Tabela de alturas") {
      table = &t.heights;
    } else if (line == "Tabela de IPLs") {
      table = &t.ipls;
    } else if (table != nullptr) {
      long long value, count;
      EXPECT_EQ(sscanf(line.c_str(), "%lld %lld", &value, &count), 2) << line;
      (*table)[value] += count;
    }
  }
  return t;
}

// What one run over the trees of the parts prints, from the parts' tables.
std::string expected_output(const tables &t, int nodes, bool with_tables) {
  long long trees = 0, height_sum = 0, ipl_sum = 0, ipl_trees = 0;
  // An entry stands for e.second trees of the value e.first, so it adds their product to the sum:
  // the line "4 3" means three trees of height 4 and adds 12.
  for (const auto &e : t.heights) trees += e.second, height_sum += e.first * e.second;
  for (const auto &e : t.ipls) ipl_trees += e.second, ipl_sum += e.first * e.second;
  // Every tree is counted once in each table, so the two totals must agree; the division below
  // uses the total of the heights for both averages.
  EXPECT_EQ(trees, ipl_trees);
  const double r = (double)trees;
  // The averages are taken from the integer sums over all parts, with a single division at the
  // end. Averaging the parts' own averages would weight them wrongly when their tree counts
  // differ, and could change the last digits through rounding.
  std::string out = averages(height_sum / r, ipl_sum / r, ipl_sum / r + 2.0 * nodes);
  if (!with_tables) return out;
  out += "Tabela de alturas\n";
  for (const auto &e : t.heights)
    out += std::to_string(e.first) + " " + std::to_string(e.second) + "\n";
  out += "Tabela de IPLs\n";
  for (const auto &e : t.ipls)
    out += std::to_string(e.first) + " " + std::to_string(e.second) + "\n";
  return out;
}

TEST(MorvexMerge, PartsAddUpToTheirOwnTables) {
  // The parts have unequal numbers of trees, so a merge that averaged averages would be noticed:
  // the first case adds 300 + 299 + 1 + 0 = 600 trees. Parts with R of 0 or -4 must add nothing to
  // the counts. The seeds include -1, 0 and the largest int, and the last case uses the smallest
  // tree, a single node.
  const struct {
    const char *kind;
    int nodes;
    std::vector<std::pair<int, int>> parts;  // trees, seed
  } cases[] = {
      {"p", 40, {{300, 1}, {299, 2}, {1, 3}, {0, 4}}},
      {"b", 30, {{250, -1}, {250, 0}, {251, 2147483647}}},
      {"p", 1, {{5, 1}, {-4, 2}}},
  };
  for (const auto &c : cases) {
    for (const bool with_tables : {false, true}) {
      SCOPED_TRACE(std::string(c.kind) + (with_tables ? " -h" : ""));
      tables sum;
      std::string tallies, files_input;
      for (const auto &part : c.parts) {
        std::vector<std::string> args{c.kind, "-N" + std::to_string(c.nodes),
                                      "-r" + std::to_string(part.first),
                                      "-s" + std::to_string(part.second)};
        // The reference always comes from a plain run with -h, even in the pass without tables,
        // because only the tables give exact counts; the printed averages are rounded. The -T run
        // further down repeats the seed and therefore covers the same trees.
        const tables own = read_tables(morvex_out(with(args, "-h")));
        for (const auto &e : own.heights) sum.heights[e.first] += e.second;
        for (const auto &e : own.ipls) sum.ipls[e.first] += e.second;
        // Must come after the reference run, which adds its own -h. Here the option decides
        // whether the record carries tables, and so whether the merge prints them.
        if (with_tables) args.push_back("-h");
        // Records are simply joined end to end, since the merge accepts several in one input.
        tallies += morvex_out(with(args, "-T"));
      }
      const run_result r = merge(tallies);
      EXPECT_EQ(r.status, 0) << visible_bytes(r.err);
      EXPECT_EQ(r.err, "");
      EXPECT_EQ(visible_bytes(r.out),
                visible_bytes(expected_output(sum, c.nodes, with_tables)));
    }
  }
}

// Three ways of passing the same two records must print the same: both on standard input, one in a
// file with "-" standing for standard input, and the same after "--", which ends the options.
TEST(MorvexMerge, FilesStandardInputAndDash) {
  const std::string a = morvex_out({"p", "-N20", "-r30", "-s1", "-T", "-h"});
  const std::string b = morvex_out({"p", "-N20", "-r40", "-s2", "-T", "-h"});
  const std::string both = merge(a + b).out;
  const std::string dir = testing::TempDir();
  const std::string path = dir + "/morvex_merge_a.tallies";
  FILE *f = fopen(path.c_str(), "w");
  // Fatal, unlike most checks here, because the writes below need an open stream.
  ASSERT_NE(f, nullptr);
  fputs(a.c_str(), f);
  // Closing flushes the buffered text; without it the merge could read an incomplete record.
  fclose(f);
  const run_result files = merge(b, {path, "-"});
  EXPECT_EQ(files.status, 0) << files.err;
  EXPECT_EQ(files.out, both);
  EXPECT_EQ(merge(b, {"--", path, "-"}).out, both);
  // Guards the comparisons above: they would also hold if every merge printed nothing, so the
  // reference has to contain its last table.
  EXPECT_NE(both.find("Tabela de IPLs"), std::string::npos);
  remove(path.c_str());
}

std::string record(const std::string &body) {
  return "morvex-tallies 1\n" + body;
}
const std::string kHeaderP5 = "kind p\nnodes 5\ntrees 2\nseed 1\n";
const std::string kGoodP5 = record(kHeaderP5 + "height-sum 7\nipl-sum 13\nend\n");
const std::string kGoodP5Tables = record(
    kHeaderP5 + "height-sum 7\nipl-sum 13\nheights\n3 1\n4 1\nipls\n6 1\n7 1\nend\n");

TEST(MorvexMerge, Refusals) {
  const std::string m = "morvex-merge: ";
  const golden_case cases[] = {
      {"no input at all",
       {},
       "",
       "",
       m + "no tallies in the input (the output of morvex -T)\n",
       1},
      {"the output of a plain run",
       {},
       "Altura m\xe9"
       "dia: 1.0\n",
       "",
       m + "standard input:1: expected 'morvex-tallies 1' (the output of morvex -T), not "
           "'Altura m\xe9"
           "dia: 1.0'\n",
       1},
      {"an unknown option",
       {"-x"},
       kGoodP5,
       "",
       "Usage: morvex-merge [FILE...]\nMerges the tallies of 'morvex -T' runs (standard "
       "input "
       "when no FILE, or -)\ninto what one morvex run over all their trees prints.\n",
       1},
      {"a file that cannot be read",
       {"/nonexistent/tallies"},
       "",
       "",
       m + "cannot read '/nonexistent/tallies': No such file or directory\n",
       1},
      {"another kind",
       {},
       kGoodP5 +
           record("kind b\nnodes 5\ntrees 1\nseed 1\nheight-sum 3\nipl-sum 4\nend\n"),
       "",
       m + "standard input:9: tallies of kind b, N = 5, without tables do not match "
           "those of "
           "standard input:1 (kind p, N = 5, without tables)\n",
       1},
      {"another N",
       {},
       kGoodP5 +
           record("kind p\nnodes 6\ntrees 1\nseed 1\nheight-sum 3\nipl-sum 4\nend\n"),
       "",
       m + "standard input:9: tallies of kind p, N = 6, without tables do not match "
           "those of "
           "standard input:1 (kind p, N = 5, without tables)\n",
       1},
      {"tables and none",
       {},
       kGoodP5Tables + kGoodP5,
       "",
       m + "standard input:15: tallies of kind p, N = 5, without tables do not match "
           "those of "
           "standard input:1 (kind p, N = 5, with tables)\n",
       1},
      {"cut before its end",
       {},
       record(kHeaderP5 + "height-sum 7\nipl-sum 13\n"),
       "",
       m + "standard input:7: the record is cut short: no 'end'\n",
       1},
      {"cut inside a line",
       {},
       record(kHeaderP5 + "height-sum 7\nipl-sum 1"),
       "",
       m + "standard input:7: the record is cut short (no line feed)\n",
       1},
      {"cut inside a table",
       {},
       record(kHeaderP5 + "height-sum 7\nipl-sum 13\nheights\n3 1\n"),
       "",
       m + "standard input:9: the record is cut short in its height table\n",
       1},
      {"cut after its first line",
       {},
       "morvex-tallies 1\n",
       "",
       m + "standard input:1: the record is cut short before 'kind'\n",
       1},
      {"a field out of order",
       {},
       record("kind p\ntrees 2\nnodes 5\n"),
       "",
       m + "standard input:3: expected 'nodes <number>', not 'trees 2'\n",
       1},
      {"a number with a plus sign",
       {},
       record("kind p\nnodes +5\n"),
       "",
       m + "standard input:3: 'nodes' wants a whole number from 1 to 2147483647, not "
           "'+5'\n",
       1},
      {"kind b needs two nodes",
       {},
       record("kind b\nnodes 1\n"),
       "",
       m + "standard input:3: 'nodes' wants a whole number from 2 to 2147483647, not "
           "'1'\n",
       1},
      {"R outside the int range",
       {},
       record("kind p\nnodes 5\ntrees 2147483648\n"),
       "",
       m + "standard input:4: 'trees' wants a whole number from -2147483648 to "
           "2147483647, not "
           "'2147483648'\n",
       1},
      {"a sum past 64 bits",
       {},
       record(kHeaderP5 + "height-sum 9223372036854775808\n"),
       "",
       m + "standard input:6: 'height-sum' wants a whole number from 0 to "
           "9223372036854775807, "
           "not '9223372036854775808'\n",
       1},
      {"an unknown kind",
       {},
       record("kind q\n"),
       "",
       m + "standard input:2: expected 'kind b' or 'kind p', not 'kind q'\n",
       1},
      {"sums in a record of no trees",
       {},
       record("kind p\nnodes 5\ntrees 0\nseed 1\nheight-sum 1\nipl-sum 0\nend\n"),
       "",
       m + "standard input:7: non-zero sums in a record of no trees\n",
       1},
      {"a stray line after the sums",
       {},
       record(kHeaderP5 + "height-sum 7\nipl-sum 13\nfoo\n"),
       "",
       m + "standard input:8: expected 'heights' or 'end', not 'foo'\n",
       1},
      {"counts that do not add up to R",
       {},
       record(kHeaderP5 + "height-sum 7\nipl-sum 13\nheights\n3 1\n4 2\nipls\n"),
       "",
       m + "standard input:11: the height counts do not add up to the trees\n",
       1},
      {"a table that does not add up to its sum",
       {},
       record(kHeaderP5 +
              "height-sum 7\nipl-sum 13\nheights\n3 1\n4 1\nipls\n6 1\n8 1\nend\n"),
       "",
       m + "standard input:14: the IPL table does not add up to its sum\n",
       1},
      {"values that do not ascend",
       {},
       record(kHeaderP5 + "height-sum 7\nipl-sum 13\nheights\n4 1\n3 1\n"),
       "",
       m + "standard input:10: height values must ascend\n",
       1},
      {"a height no tree of N nodes has",
       {},
       record(kHeaderP5 + "height-sum 7\nipl-sum 13\nheights\n6 1\n"),
       "",
       m + "standard input:9: no tree of these nodes has the height 6\n",
       1},
      {"an IPL no tree of N nodes has",
       {},
       record(kHeaderP5 + "height-sum 7\nipl-sum 13\nheights\n3 1\n4 1\nipls\n11 1\n"),
       "",
       m + "standard input:12: no tree of these nodes has the IPL 11\n",
       1},
      {"a zero count",
       {},
       record(kHeaderP5 + "height-sum 7\nipl-sum 13\nheights\n3 0\n"),
       "",
       m + "standard input:9: a count must be from 1 to 2147483647\n",
       1},
      {"a malformed table line",
       {},
       record(kHeaderP5 + "height-sum 7\nipl-sum 13\nheights\n3  1\n"),
       "",
       m + "standard input:9: expected '<height> <count>', not '3  1'\n",
       1},
      {"a very long line",
       {},
       record("kind p\nnodes " + std::string(100, '1') + "\n"),
       "",
       m + "standard input:3: line too long\n",
       1},
      {"merged sums that pass 64 bits",
       {},
       record("kind p\nnodes 5\ntrees 1\nseed 1\nheight-sum 9223372036854775807\nipl-sum "
              "0\nend\n") +
           record("kind p\nnodes 5\ntrees 1\nseed 2\nheight-sum 1\nipl-sum 0\nend\n"),
       "",
       m + "standard input:9: the merged sum of heights passes 2^63 - 1\n",
       1},
  };
  for (const golden_case &c : cases) expect_golden(kMerge, c);
}

// Records of no trees: a negative R merged with others of no trees prints
// what morvex prints for the total; with trees beside them they count none.
TEST(MorvexMerge, NoTrees) {
  const std::string zero = morvex_out({"p", "-N5", "-r0", "-s1", "-T"});
  const std::string minus = morvex_out({"p", "-N5", "-r-3", "-s1", "-T"});
  EXPECT_EQ(merge(zero + zero).out, nan_averages(5));
  // The tree counts add up to -3 + 0 = -3, so the reference is a plain run with that R.
  EXPECT_EQ(merge(minus + zero).out, morvex_out({"p", "-N5", "-r-3"}));
  // Beside real trees the -3 must not enter the divisor, which would otherwise be 2 - 3 = -1.
  EXPECT_EQ(merge(minus + kGoodP5).out, merge(kGoodP5).out);
  // By hand: 7 / 2 = 3.5, 13 / 2 = 6.5, and 6.5 + 2 * 5 = 16.5.
  EXPECT_EQ(merge(kGoodP5).out, averages(3.5, 6.5, 16.5));
}

}  // namespace
