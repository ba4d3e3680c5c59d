// morvex-uniform's command line and output: golden cases compared byte for
// byte, the progress line and the texts on terminals, runs checked against
// the module measured in this process, the parts of a run merged by
// morvex-merge into the run, and the plan of those parts (-P).
#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fixed_texts.h"
#include "formatted.h"
#include "line_patterns.h"
#include "plan_cases.h"
#include "morvex-merge-texts.h"
#include "morvex-texts.h"
#include "morvex-uniform-texts.h"
#include "run_program.h"
#include "tallies-texts.h"
#include "terminal-text.h"
#include "terminal_runs.h"
#include "uniform-output.h"
#include "uniform-tree.h"

namespace {

using namespace morvex_uniform_text;

const std::string kProgram = MORVEX_UNIFORM_PATH;
const std::string kMerge = MORVEX_MERGE_PATH;

TEST(MorvexUniformGolden, FixedTexts) {
  expect_fixed_texts({
      {kUsage,
       "Uso: morvex-uniform {bp} -[hTq] -[NrsjoP]n\xfa"
       "mero\n"},
      {kNodesRange,
       "Erro: o n\xfa"
       "mero de n\xf3"
       "s (-N) vai de 1 a 281474976710656\n"},
      {kThreadsRange,
       "Erro: o n\xfa"
       "mero de threads (-j) vai de 1 a 1024\n"},
      {kFirstTreeRange,
       "Erro: a primeira \xe1"
       "rvore (-o) vai de 0 a 100000000000000000\n"},
      {kSettings,
       "morvex-uniform-settings 1 kind %c nodes %llu trees %d seed %d seed-from %s "
       "first-tree %llu threads %d mode %s\n"},
  });
}

// The averages lines for these means, as the program formats them.
std::string averages(double height, double ipl, double epl) {
  return formatted(morvex_text::kMeanHeight, height) +
         formatted(morvex_text::kMeanIpl, ipl) + formatted(morvex_text::kMeanEpl, epl);
}

std::string tables(const std::string &heights, const std::string &ipls) {
  return std::string(morvex_text::kHeightTable) + heights + morvex_text::kIplTable + ipls;
}

TEST(MorvexUniformGolden, Errors) {
  const std::string nothing;
  const golden_case cases[] = {
      {"no argument", {}, "", "", kUsage, 1},
      {"a kind that is neither b nor p", {"x"}, "", "", kUsage, 1},
      {"an empty kind", {""}, "", "", kUsage, 1},
      {"options before the kind", {"-N10", "b"}, "", "", kUsage, 1},
      {"a value in its own argument", {"b", "-N", "20"}, "", "", kUsage, 1},
      {"an unknown letter", {"b", "-x"}, "", "", kUsage, 1},
      {"a drawing, which this program does not make", {"p", "-d"}, "", "", kUsage, 1},
      {"a lone dash", {"b", "-"}, "", "", kUsage, 1},
      {"R past the int range", {"b", "-r2147483648"}, "", "", kUsage, 1},
      {"a seed past the int range", {"p", "-s-2147483649"}, "", "", kUsage, 1},
      {"a number of a hundred digits",
       {"p", "-r" + std::string(100, '9')},
       "",
       "",
       kUsage,
       1},
      {"N of 0", {"p", "-N0"}, "", "", kNodesRange, 1},
      {"N negative", {"b", "-N-5"}, "", "", kNodesRange, 1},
      {"N past 2^48", {"b", "-N281474976710657"}, "", "", kNodesRange, 1},
      {"no thread", {"b", "-j0"}, "", "", kThreadsRange, 1},
      {"too many threads", {"p", "-j1025"}, "", "", kThreadsRange, 1},
      {"a negative first tree", {"p", "-o-1"}, "", "", kFirstTreeRange, 1},
      {"a first tree past 10^17",
       {"p", "-o100000000000000001"},
       "",
       "",
       kFirstTreeRange,
       1},
      {"a bad value after a good query", {"p", "-q", "-N0"}, "", "", kNodesRange, 1},
      {"a plan of no part", {"b", "-P0"}, "", "", kUsage, 1},
      {"a plan of a million parts", {"b", "-P1000000"}, "", "", kUsage, 1},
      {"a plan of a negative count", {"p", "-P-1"}, "", "", kUsage, 1},
      {"a bad value after a plan", {"b", "-P2", "-j0"}, "", "", kThreadsRange, 1},
  };
  for (const golden_case &c : cases) expect_golden(kProgram, c);
}

TEST(MorvexUniformGolden, Runs) {
  const golden_case cases[] = {
      {"one node: height 1, IPL 0", {"p", "-N1", "-r3"}, "", averages(1, 0, 2), "", 0},
      {"two nodes: both shapes of height 2 and IPL 1",
       {"b", "-N2", "-r4", "-s9"},
       "",
       averages(2, 1, 5),
       "",
       0},
      {"the tables of two nodes",
       {"b", "-h", "-N2", "-r4"},
       "",
       averages(2, 1, 5) + tables("2 4\n", "1 4\n"),
       "",
       0},
      {"no tree: 0/0 is not a number",
       {"p", "-N5", "-r0"},
       "",
       averages(0.0 / 0.0, 0.0 / 0.0, 0.0 / 0.0),
       "",
       0},
      {"a negative R: negative zeros, empty tables",
       {"b", "-h", "-N5", "-r-2"},
       "",
       averages(-0.0, -0.0, 10) + tables("", ""),
       "",
       0},
      {"the largest N and a seed from 32 bits are read",
       {"b", "-q", "-N281474976710656", "-s-2147483648", "-o100000000000000000", "-j1"},
       "",
       "morvex-uniform-settings 1 kind b nodes 281474976710656 trees 1000 seed "
       "-2147483648 "
       "seed-from option first-tree 100000000000000000 threads 1 mode averages\n",
       "",
       0},
      {"the settings as read, the last value winning; only the letter of a flag counts",
       {"pq", "-N5", "-r3", "-s9", "-o4", "-j2", "-hfoo", "-q", "-j3", "-N7abc"},
       "",
       "morvex-uniform-settings 1 kind p nodes 7 trees 3 seed 9 seed-from option "
       "first-tree 4 threads 3 mode table\n",
       "",
       0},
      {"tallies of three trees of two nodes",
       {"p", "-T", "-N2", "-r3", "-s4"},
       "",
       "morvex-tallies 2\nkind uniform-p\nnodes 2\ntrees 3\nseed 4\nfirst-tree 0\n"
       "height-sum 6\nipl-sum 3\nheight-square-sum 12\nipl-square-sum 3\nend\n",
       "",
       0},
      // Pinned trees: a change to the draws or their keys shows here, since
      // a seed must give the same trees in every version.
      {"1000 uniform shapes of ten nodes, seed 1",
       {"b", "-N10", "-r1000", "-s1"},
       "",
       averages(7.023, 31.055, 51.055),
       "",
       0},
      {"tallies of trees 3 to 52 of seed 2, with tables",
       {"b", "-N6", "-r50", "-s2", "-o3", "-h", "-T"},
       "",
       "morvex-tallies 2\nkind uniform-b\nnodes 6\ntrees 50\nseed 2\nfirst-tree 3\n"
       "height-sum 252\nipl-sum 628\nheight-square-sum 1300\nipl-square-sum "
       "8132\nheights\n3 1\n4 11\n5 23\n6 15\nipls\n8 1\n9 8\n"
       "11 8\n12 4\n13 9\n14 5\n15 15\nend\n",
       "",
       0},
      // Trees of a million nodes: splits drawn one by one above 4096 nodes
      // and subtrees drawn from their own streams below.
      {"tallies of three uniform shapes of a million nodes",
       {"b", "-N1000000", "-r3", "-s5", "-o7", "-T"},
       "",
       "morvex-tallies 2\nkind uniform-b\nnodes 1000000\ntrees 3\nseed 5\nfirst-tree 7\n"
       "height-sum 10203\nipl-sum 4937586928\nheight-square-sum 36169641\n"
       "ipl-square-sum 8459282191596619680\nend\n",
       "",
       0},
      {"tallies of three search trees of a million keys",
       {"p", "-N1000000", "-r3", "-s5", "-o7", "-T"},
       "",
       "morvex-tallies 2\nkind uniform-p\nnodes 1000000\ntrees 3\nseed 5\nfirst-tree 7\n"
       "height-sum 149\nipl-sum 73920454\nheight-square-sum 7401\n"
       "ipl-square-sum 1821582898614326\nend\n",
       "",
       0},
  };
  for (const golden_case &c : cases) {
    golden_case one_thread = c;
    if (c.out.rfind("morvex-uniform-settings", 0) != 0) one_thread.args.push_back("-j1");
    expect_golden(kProgram, one_thread);
  }
}

// The means are the trees' exact sums over R, the tables their counts:
// recomputed here from the module for seed 3, trees 10 to 209.
TEST(MorvexUniform, ResultsAreTheModulesTrees) {
  for (char kind : {'b', 'p'}) {
    uniform_run::totals t;
    for (uint64_t tree = 10; tree < 210; tree++) {
      const uniform_tree::measures m = uniform_tree::measure_tree(kind, {3, tree}, 777);
      t.height_sum += m.height;
      t.ipl_sum += m.ipl;
      t.heights[m.height]++;
      t.ipls[m.ipl]++;
    }
    FILE *expected = tmpfile();
    ASSERT_NE(expected, nullptr);
    print_uniform_results(text_stream{expected, false}, t, 200, 777, true);
    std::string text(4096 * 4, '\0');
    rewind(expected);
    text.resize(fread(&text[0], 1, text.size(), expected));
    fclose(expected);
    expect_golden(kProgram,
                  {"averages and tables",
                   {std::string(1, kind), "-h", "-N777", "-r200", "-s3", "-o10", "-j3"},
                   "",
                   text,
                   "",
                   0});
  }
}

// The tallies record holds 64-bit signed sums: a run whose sum or table
// value passes 2^63 - 1, or whose square sums passed 2^128 - 1, gets no
// record at all (the program then says so), and one at the limit gets its
// record, every byte of it.
TEST(MorvexUniformTallies, WrittenOnlyWhenEverySumFits) {
  const unsigned __int128 largest = INT64_MAX;
  const std::string head =
      "morvex-tallies 2\nkind uniform-b\nnodes 20\ntrees 2\nseed 1\nfirst-tree 0\n";
  const struct {
    const char *what;
    void (*change)(uniform_run::totals *t, unsigned __int128 largest);
    std::string record;  // empty: none written
  } cases[] = {
      {"two trees", [](uniform_run::totals *, unsigned __int128) {},
       head + "height-sum 30\nipl-sum 70\nheight-square-sum 450\nipl-square-sum 2450\n"
              "heights\n15 2\nipls\n35 2\nend\n"},
      {"sums and a table value at the limit",
       [](uniform_run::totals *t, unsigned __int128 l) {
         t->height_sum = t->ipl_sum = l;
         t->ipls[l] = 1;
       },
       head + "height-sum 9223372036854775807\nipl-sum 9223372036854775807\n"
              "height-square-sum 450\nipl-square-sum 2450\nheights\n15 2\nipls\n35 2\n"
              "9223372036854775807 1\nend\n"},
      {"a height sum past it",
       [](uniform_run::totals *t, unsigned __int128 l) { t->height_sum = l + 1; }, ""},
      {"an IPL sum past it",
       [](uniform_run::totals *t, unsigned __int128 l) { t->ipl_sum = l + 1; }, ""},
      {"square sums that overflowed",
       [](uniform_run::totals *t, unsigned __int128) { t->squares_overflow = true; }, ""},
      {"an IPL of the table past it",
       [](uniform_run::totals *t, unsigned __int128 l) { t->ipls[l + 1] = 1; }, ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    uniform_run::totals t;
    t.height_sum = 30;
    t.ipl_sum = 70;
    t.height_square_sum = 450;
    t.ipl_square_sum = 2450;
    t.heights[15] = 2;
    t.ipls[35] = 2;
    c.change(&t, largest);
    FILE *out = tmpfile();
    ASSERT_NE(out, nullptr);
    const uniform_tally_head h{'b', 20, 2, 1, 0, true};
    EXPECT_EQ(write_uniform_tallies(out, h, t), !c.record.empty());
    std::string written(4096, '\0');
    rewind(out);
    written.resize(fread(&written[0], 1, written.size(), out));
    fclose(out);
    EXPECT_EQ(written, c.record);
  }
}

// "/<total> árvores", the progress line's text after its count, as a
// terminal of `locale` shows it.
std::string progress_unit(int total, const char *locale) {
  const std::string unit =
      formatted(morvex_text::kProgress, 0, total).substr(2);  // past "\r0"
  if (strcmp(locale, kUtf8Locale) != 0) return unit;
  return latin1_as_utf8(unit.data(), unit.size());
}

// Standard error on a terminal of `locale`, the run stopped once the
// progress line's word has come.
run_result run_on_terminal(const std::vector<std::string> &args, int total,
                           const char *locale) {
  run_limits limits;
  limits.stderr_on_terminal = true;
  limits.environment = {std::string("LC_ALL=") + locale};
  limits.stop_when_stderr_has = progress_unit(total, locale);
  return run_program(kProgram, args, "", limits);
}

// A run far longer than the second of quiet on any machine shows morvex's
// progress line, in the terminal's character set, with however many trees
// are done by then.  A short one writes nothing there, or, on a machine
// busy enough to hold it past that second, only a line it then erases.
TEST(MorvexUniform, ProgressLineOnATerminal) {
  for (const char *locale : {kPlainLocale, kUtf8Locale}) {
    SCOPED_TRACE(locale);
    const run_result long_run =
        run_on_terminal({"b", "-N100000000", "-r50", "-j1"}, 50, locale);
    EXPECT_TRUE(long_run.stopped);
    const long done = first_progress_count(long_run.err, progress_unit(50, locale));
    EXPECT_GE(done, 0) << visible_bytes(long_run.err);
    EXPECT_LT(done, 50) << visible_bytes(long_run.err);
  }
  const run_result short_run =
      run_on_terminal({"p", "-N1000", "-r100"}, 100, kPlainLocale);
  EXPECT_EQ(short_run.status, 0);
  EXPECT_TRUE(only_erased_progress(short_run.err, progress_unit(100, kPlainLocale)))
      << visible_bytes(short_run.err);
  SKIP_UNLESS_WITHIN_QUIET(short_run);
  EXPECT_EQ(visible_bytes(short_run.err), "") << short_run.seconds << " s";
}

// The texts in UTF-8 on terminals of a UTF-8 locale, as Latin-1 on those of
// the C locale and on pipes; the numbers and the tallies are the same.
TEST(MorvexUniform, TextsOnTerminals) {
  const struct {
    const char *what;
    std::vector<std::string> args;
    std::string out, err;  // as written, in Latin-1
  } cases[] = {
      {"averages", {"b", "-N2", "-r4", "-j1"}, averages(2, 1, 5), ""},
      {"a message", {"b", "-N0"}, "", kNodesRange},
      {"tallies, which are ASCII",
       {"p", "-T", "-N1", "-r1", "-s1"},
       "morvex-tallies 2\nkind uniform-p\nnodes 1\ntrees 1\nseed 1\nfirst-tree 0\n"
       "height-sum 1\nipl-sum 0\nheight-square-sum 1\nipl-square-sum 0\nend\n",
       ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const run_result utf8 = run_program(kProgram, c.args, "", on_terminals(kUtf8Locale));
    EXPECT_EQ(utf8.out, as_terminal_receives(latin1_as_utf8(c.out.data(), c.out.size())));
    EXPECT_EQ(utf8.err, as_terminal_receives(latin1_as_utf8(c.err.data(), c.err.size())));
    const run_result plain =
        run_program(kProgram, c.args, "", on_terminals(kPlainLocale));
    EXPECT_EQ(plain.out, as_terminal_receives(c.out));
    EXPECT_EQ(plain.err, as_terminal_receives(c.err));
    const run_result piped = run_program(kProgram, c.args, "", on_pipes(kUtf8Locale));
    EXPECT_EQ(piped.out, c.out);
    EXPECT_EQ(piped.err, c.err);
  }
}

// The parts of a run split by their first tree (-o, -r), merged by
// morvex-merge, print byte for byte what the single run prints, with and
// without tables, in any order, and with -T write the single run's record;
// parts that share a tree are refused.
TEST(MorvexUniform, PartsMergeIntoTheSingleRun) {
  for (const char *kind : {"b", "p"})
    for (const bool tables : {false, true}) {
      SCOPED_TRACE(std::string(kind) + (tables ? " -h" : ""));
      std::vector<std::string> run{kind, "-N3000", "-r60", "-s9", "-j2"};
      if (tables) run.push_back("-h");
      const run_result whole = run_program(kProgram, run);
      ASSERT_EQ(whole.status, 0) << whole.err;
      const auto part = [&](int first, int trees) {
        std::vector<std::string> args{kind,
                                      "-N3000",
                                      "-s9",
                                      "-T",
                                      "-o" + std::to_string(first),
                                      "-r" + std::to_string(trees)};
        if (tables) args.push_back("-h");
        return run_program(kProgram, args).out;
      };
      const std::string last = part(40, 20), first = part(0, 25);
      const std::string parts = last + first + part(25, 15);
      const run_result merged = run_program(kMerge, {}, parts);
      EXPECT_EQ(merged.err, "");
      EXPECT_EQ(visible_bytes(merged.out), visible_bytes(whole.out));
      std::vector<std::string> whole_tallies_run = run;
      whole_tallies_run.push_back("-T");
      const run_result whole_tallies = run_program(kProgram, whole_tallies_run);
      const run_result merged_tallies = run_program(kMerge, {"-T"}, parts);
      EXPECT_EQ(merged_tallies.err, "");
      EXPECT_EQ(merged_tallies.out, whole_tallies.out);
      // Tree 24 again, of the record that starts after the first one's lines.
      const auto line_after = [](const std::string &text) {
        return "standard input:" +
               std::to_string(1 + std::count(text.begin(), text.end(), '\n'));
      };
      expect_golden(
          kMerge,
          {"a part that shares a tree",
           {},
           parts + part(24, 1),
           "",
           formatted(morvex_merge_text::kRefused,
                     formatted(tallies_text::kSharedTrees, line_after(parts).c_str(),
                               line_after(last).c_str(),
                               (std::string("uniform-") + kind).c_str(), 3000ULL, 9)
                         .c_str()),
           1});
    }
}

// -P: the plan of the run split into parts that take consecutive trees of
// the one seed, as morvex-parallel reads it: the head (the memory at hand as
// a pattern), then one line a part.
TEST(MorvexUniformPlan, TheRunSplitIntoParts) {
  const std::string at_hand = " part-memory 0 memory-at-hand <n|unknown>";
  expect_plans(
      kProgram,
      {
          {"tables and tallies in two parts from tree 3",
           {"b", "-N10", "-r5", "-s7", "-o3", "-j2", "-h", "-T", "-P2"},
           "morvex-plan 1 parts 2 split first-trees kind b nodes 10 mode table output "
           "tallies trees 5 seed 7 seed-from option "
           "first-tree 3 threads 2" +
               at_hand,
           "part 0 of 2 (-r3 -s7 -o3)\t3\t7\t3\npart 1 of 2 (-r2 -s7 -o6)\t2\t7\t6\n"},
          {"fewer trees than parts asked: a part a tree",
           {"p", "-r3", "-s-2147483648", "-j1", "-P999999"},
           "morvex-plan 1 parts 3 split first-trees kind p nodes 100 mode averages "
           "output "
           "results trees 3 seed -2147483648 "
           "seed-from option first-tree 0 threads 1" +
               at_hand,
           "part 0 of 3 (-r1 -s-2147483648 -o0)\t1\t-2147483648\t0\n"
           "part 1 of 3 (-r1 -s-2147483648 -o1)\t1\t-2147483648\t1\n"
           "part 2 of 3 (-r1 -s-2147483648 -o2)\t1\t-2147483648\t2\n"},
          {"the last part starts at the last first tree -o takes",
           {"p", "-o99999999999999998", "-r4", "-s5", "-j1", "-P2"},
           "morvex-plan 1 parts 2 split first-trees kind p nodes 100 mode averages "
           "output "
           "results trees 4 seed 5 seed-from "
           "option first-tree 99999999999999998 threads 1" +
               at_hand,
           "part 0 of 2 (-r2 -s5 -o99999999999999998)\t2\t5\t99999999999999998\n"
           "part 1 of 2 (-r2 -s5 -o100000000000000000)\t2\t5\t100000000000000000\n"},
          {"past it, one part: the run itself",
           {"p", "-o100000000000000000", "-r4", "-s5", "-j1", "-P2"},
           "morvex-plan 1 parts 1 split first-trees kind p nodes 100 mode averages "
           "output "
           "results trees 4 seed 5 seed-from "
           "option first-tree 100000000000000000 threads 1" +
               at_hand,
           "part 0 of 1 (-r4 -s5 -o100000000000000000)\t4\t5\t100000000000000000\n"},
          {"no tree: nothing to split",
           {"b", "-r0", "-s1", "-j4", "-P3"},
           "morvex-plan 1 parts 0 split first-trees kind b nodes 100 mode averages "
           "output "
           "results trees 0 seed 1 seed-from "
           "option first-tree 0 threads 4" +
               at_hand,
           ""},
          {"-q with -P: the plan, of the settings",
           {"b", "-h", "-q", "-s1", "-j4", "-P3"},
           "morvex-plan 1 parts 0 split first-trees kind b nodes 100 mode settings "
           "output "
           "results trees 1000 seed 1 seed-from "
           "option first-tree 0 threads 4" +
               at_hand,
           ""},
          {"a seed from the clock, -P with no digits leaving the plan asked for",
           {"b", "-r0", "-j4", "-P3", "-Px"},
           "morvex-plan 1 parts 0 split first-trees kind b nodes 100 mode averages "
           "output "
           "results trees 0 seed <n-> seed-from "
           "clock first-tree 0 threads 4" +
               at_hand,
           ""},
      });
  // -P with no digits, or with nothing after its letter, asks for no plan.
  const run_result none = run_program(kProgram, {"b", "-Px", "-P", "-q", "-r2", "-j1"});
  EXPECT_EQ(none.out.rfind("morvex-uniform-settings 1 ", 0), 0u) << none.out;
}

// 1000 trees from tree 40 in 64 parts, read back: the parts take the trees
// 40 .. 1039 one after another, each of the one seed, differing by one
// tree at most and the larger first, each part's name its own options.
TEST(MorvexUniformPlan, ThePartsTakeConsecutiveTrees) {
  const run_result r =
      run_program(kProgram, {"p", "-N20", "-r1000", "-s9", "-o40", "-P64"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::istringstream lines(r.out);
  std::string line;
  std::getline(lines, line);
  EXPECT_EQ(
      line.rfind(
          "morvex-plan 1 parts 64 split first-trees kind p nodes 20 mode averages ", 0),
      0u)
      << line;
  int parts = 0, previous = 1000;
  unsigned long long next_tree = 40;
  while (std::getline(lines, line)) {
    SCOPED_TRACE(line);
    std::istringstream fields(line.substr(line.find('\t') + 1));
    int trees = 0, seed = 0;
    unsigned long long first = 0;
    ASSERT_TRUE(fields >> trees >> seed >> first);
    EXPECT_EQ(seed, 9);
    EXPECT_EQ(first, next_tree);
    EXPECT_EQ(line.substr(0, line.find('\t')),
              "part " + std::to_string(parts) + " of 64 (-r" + std::to_string(trees) +
                  " -s9 -o" + std::to_string(first) + ")");
    EXPECT_TRUE(trees == 15 || trees == 16);
    EXPECT_LE(trees, previous);
    previous = trees;
    next_tree += (unsigned long long)trees;
    parts++;
  }
  EXPECT_EQ(parts, 64);
  EXPECT_EQ(next_tree, 1040u);
}

// The parts a plan names, run with -T and merged, print the one run's
// bytes: the plan is the split that PartsMergeIntoTheSingleRun makes by hand.
TEST(MorvexUniformPlan, ItsPartsMergeIntoTheRun) {
  const std::vector<std::string> run{"b", "-N300", "-r50", "-s3", "-o11", "-h", "-j2"};
  std::vector<std::string> plan_run = run;
  plan_run.push_back("-P7");
  const run_result plan = run_program(kProgram, plan_run);
  ASSERT_EQ(plan.status, 0) << plan.err;
  std::istringstream lines(plan.out);
  std::string line, parts;
  std::getline(lines, line);
  while (std::getline(lines, line)) {
    std::istringstream fields(line.substr(line.find('\t') + 1));
    std::string trees, seed, first;
    ASSERT_TRUE(fields >> trees >> seed >> first) << line;
    parts += run_program(kProgram, {"b", "-N300", "-h", "-j2", "-T", "-r" + trees,
                                    "-s" + seed, "-o" + first})
                 .out;
  }
  const run_result merged = run_program(kMerge, {}, parts);
  EXPECT_EQ(merged.err, "");
  EXPECT_EQ(visible_bytes(merged.out), visible_bytes(run_program(kProgram, run).out));
}

}  // namespace
