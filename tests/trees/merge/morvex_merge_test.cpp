// morvex-merge: a merged run against single runs of morvex, the sums of parts recomputed
// here from the parts' own tables, records of version 1 beside version 2, the records of
// morvex-uniform, the parts of a plan (-P), and every record the merge refuses, as golden
// cases.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fixed_texts.h"
#include "memory_cgroup.h"
#include "formatted.h"
#include "morvex-merge-texts.h"
#include "morvex-texts.h"
#include "morvex_expected.h"
#include "run-plan-texts.h"
#include "run_program.h"
#include "tallies-texts.h"
#include "tallies.h"
#include "terminal-text.h"
#include "terminal_runs.h"
#include "wide-decimal.h"

namespace {

using namespace tallies_text;

// The programs are run as separate processes at the paths these macros give, so the build has to
// define them as string constants. The tests see no more of the programs than their status, output
// and error text.
const std::string kMorvex = MORVEX_PATH;
const std::string kMerge = MORVEX_MERGE_PATH;
// A std::string rather than the bare constant, so that a place such as "standard input:12" can be
// put together with + further down.
const std::string kStdin = kStandardInput;

// Serves both as input for the merge and as the expected output of a merged run. A status other
// than 0 fails the test but does not end it, so the caller goes on with whatever was printed. The
// argument list is the morvex command line without the program's name.
std::string morvex_out(std::vector<std::string> args) {
  const run_result r = run_program(kMorvex, args);
  EXPECT_EQ(r.status, 0) << visible_bytes(r.err);
  return r.out;
}

// The input comes first because most cases feed the records on standard input and give no options.
// The status is not looked at here: a caller that takes only .out has to compare it with something
// that a refusal, which prints nothing there, could not equal.
run_result merge(const std::string &input, std::vector<std::string> args = {}) {
  return run_program(kMerge, args, input);
}

// The list is taken by value, so the caller's own stays as it was. The tests rely on this when
// they run the same arguments once with -T for the record and once without for the plain output.
std::vector<std::string> with(std::vector<std::string> args, const std::string &more) {
  args.push_back(more);
  return args;
}

// What morvex-merge writes when it refuses: the reason after its place.
std::string refused(const std::string &why) {
  // The pattern puts the program's name in front and the line feed behind, so `why` is passed
  // without either.
  return formatted(morvex_merge_text::kRefused, why.c_str());
}
std::string refused_at(const std::string &input, long line, const std::string &why) {
  return refused(formatted(kAt, input.c_str(), line, why.c_str()));
}
// Most refusals are of records on standard input, whose name in messages is kStdin.
std::string refused_at(long line, const std::string &why) {
  return refused_at(kStdin, line, why);
}

// The other tests build what they expect from these same constants, so a changed wording would
// pass there unnoticed wherever the program prints from them too. The literals here are the second
// copy that makes such a change show. Whoever changes a text on purpose has to change it in both
// places.
TEST(MorvexMergeGolden, FixedTexts) {
  expect_fixed_texts({
      {morvex_merge_text::kUsage,
       "Usage: morvex-merge [-T | -t] [-r R -s S [-o F]] [FILE...]\n"
       "       morvex-merge [-T | -t] -P PLAN\n"
       "Merges the tallies of 'morvex -T' runs (standard input when no FILE, or -)\n"
       "into what one morvex run over all their trees prints.\n"
       "  -T  the tallies of that one run instead, when the records are its parts:\n"
       "      of one seed, with no trees missing between them\n"
       "  -t  the merged sums, means, standard errors and tables as TSV\n"
       "  -r R -s S  refuse records that are not exactly the run of R trees and\n"
       "      seed S: morvex's parts seeded S, S+1, ..., morvex-uniform's of seed S\n"
       "  -o F  that morvex-uniform run's first tree (0 when not given)\n"
       "  -P PLAN  merge the part files that a plan of 'morvex -P' (or of\n"
       "      morvex-uniform) names, in the current directory, checked to be its run;\n"
       "      -T of a plan of seeds writes the parts' records one after the other\n"},
      {morvex_merge_text::kTsvHeader,
       "kind\tnodes\ttrees\tmeasure\tsum\tsquare-sum\tmean\tse\tvalue\tcount\n"},
      {morvex_merge_text::kOptionValue,
       "morvex-merge: -%c wants a whole number from %s to %s, not '%s'\n"},
      {morvex_merge_text::kRunOptionsTogether,
       "morvex-merge: -r and -s tell the run asked for together, and -o needs them\n"},
      {morvex_merge_text::kRefused, "morvex-merge: %s\n"},
      {morvex_merge_text::kNotOneRun, "morvex-merge: -T: %s\n"},
      {morvex_merge_text::kSquaresUnknown,
       "morvex-merge: -T: a record of version 1 without tables has no square sums, "
       "which the record of the run holds\n"},
      {morvex_merge_text::kNoParts,
       "%s: a plan of no parts (a run of no trees, a drawing or the settings): "
       "nothing to merge"},
      {morvex_merge_text::kPartChanged,
       "morvex-merge: -T: %s changed since it was merged: the records on standard "
       "output are incomplete\n"},
      {morvex_merge_text::kPartNotReadAgain,
       "morvex-merge: -T: cannot read %s again: %s: the records on standard output "
       "are incomplete\n"},
      {morvex_merge_text::kWriteError, "morvex-merge: cannot write standard output\n"},
  });
}

// The records in `text`, read by the tallies reader.
std::vector<run_tallies> records_of(std::string text) {
  // Returns the records up to the first one that cannot be read. If the text cannot be opened the
  // list is empty and no failure is noted here, so a caller that goes on to index the list has to
  // check its size first, as OnePartIsThePlainRun does.
  std::vector<run_tallies> records;
  // fmemopen takes a pointer to writable memory, which is why `text` is a copy of the caller's
  // string. The copy lives until the function returns, after the stream is closed.
  FILE *in = fmemopen(&text[0], text.size(), "r");
  if (in == nullptr) return records;
  // The line count is kept outside the loop and passed to each call, so that it can run on from
  // one record to the next. `t` is reused as well, and push_back stores a copy of it before the
  // next read.
  long line = 0;
  run_tallies t;
  std::string why;
  tally_read_result got;
  while ((got = read_tallies(in, &t, &line, &why)) == TALLY_READ) records.push_back(t);
  // The loop also ends on a record that cannot be read. Only the plain end of the text is right
  // here, and otherwise the reader's reason is shown with the failure.
  EXPECT_EQ(got, TALLY_NO_MORE) << why;
  fclose(in);
  return records;
}

// One record merged alone prints what the run itself prints; its square
// sums are those of its tables.
TEST(MorvexMerge, OnePartIsThePlainRun) {
  // The list mixes kinds, with and without tables, and takes R through 0, -3 and the least int,
  // where there are no trees and the merge still has to print what the run prints. Some runs leave
  // out -N or -s, so that morvex's own defaults have to pass through the record too.
  const std::vector<std::vector<std::string>> runs = {
      {"p", "-N50", "-r200", "-s1"},
      {"b", "-N1000", "-r100", "-s7"},
      {"p", "-N300", "-r500", "-s3", "-h"},
      {"b", "-N60", "-r400", "-s-9", "-h"},
      {"p", "-N7", "-r0", "-s1"},
      {"b", "-N9", "-r0", "-h"},
      {"p", "-N5", "-r-3", "-h"},
      {"b", "-r-2147483648"},
      // Few nodes: every height and IPL a tree can have, the least and the
      // greatest among them.
      {"p", "-N1", "-r3", "-s1", "-h"},
      {"b", "-N2", "-r20", "-s1", "-h"},
      {"p", "-N3", "-r200", "-s2", "-h"},
      {"b", "-N4", "-r300", "-s3", "-h"},
  };
  // Each entry is run twice, with -T for the record and without it for the expected text, so both
  // have to come from the same arguments.
  for (const auto &args : runs) {
    SCOPED_TRACE(testing::PrintToString(args));
    const std::string tallies = morvex_out(with(args, "-T"));
    const run_result r = merge(tallies);
    EXPECT_EQ(r.status, 0) << visible_bytes(r.err);
    EXPECT_EQ(visible_bytes(r.out), visible_bytes(morvex_out(args)));
    EXPECT_EQ(r.err, "");
    const std::vector<run_tallies> records = records_of(tallies);
    // This has to be an ASSERT, because records[0] is read next and an empty list would make that
    // undefined.
    ASSERT_EQ(records.size(), 1u);
    // The square of a value is taken in the value's own type and only then widened. The largest N
    // with -h in the list is 300, whose greatest IPL is 300 * 299 / 2 = 44850 with the square
    // 2011522500, so the product fits. A much larger N added with -h would call for widening
    // before the multiplication.
    unsigned __int128 height_squares = 0, ipl_squares = 0;
    for (const tally_entry &e : records[0].heights)
      height_squares += (unsigned __int128)(e.value * e.value) * e.count;
    for (const tally_entry &e : records[0].ipls)
      ipl_squares += (unsigned __int128)(e.value * e.value) * e.count;
    // A record without tables gives the loops above nothing to add, and its square sums would then
    // be compared with 0. They can be recomputed only from tables.
    if (records[0].tables) {
      EXPECT_TRUE(records[0].height_square_sum == height_squares);
      EXPECT_TRUE(records[0].ipl_square_sum == ipl_squares);
    }
  }
}

using table = std::map<long long, long long>;

// Each map goes from a value to the number of trees that have it. std::map keeps its keys
// ascending, which is the order the printed tables need, so it cannot be exchanged for an
// unordered map without sorting in rows_of.
struct tables {
  table heights, ipls;
};

// A value met in several parts gets the sum of its counts, since operator[] starts a new key at 0.
// Rows "3 1" from one part and "3 2" from another become "3 3". The sum is added to, not cleared,
// so one map gathers the tables of all the parts.
void add_table(const std::vector<tally_entry> &rows, table *sum) {
  for (const tally_entry &e : rows) (*sum)[e.value] += e.count;
}

// One "value count" line per key, ascending by the map's order. An empty map gives an empty
// string.
std::string rows_of(const table &t) {
  std::string rows;
  for (const auto &e : t)
    rows += std::to_string(e.first) + " " + std::to_string(e.second) + "\n";
  return rows;
}

// What one run over the trees of the parts prints, from the parts' tables.
std::string expected_output(const tables &t, int nodes, bool with_tables) {
  // Everything is derived again from the tables, without the sums the records state. Heights {3:
  // 1, 4: 1} give 2 trees and the height sum 7, and so the mean 3.5. The caller has to bring at
  // least one tree, because the means are divided by the tree count.
  long long trees = 0, height_sum = 0, ipl_sum = 0, ipl_trees = 0;
  for (const auto &e : t.heights) trees += e.second, height_sum += e.first * e.second;
  for (const auto &e : t.ipls) ipl_trees += e.second, ipl_sum += e.first * e.second;
  // Both tables describe the same trees, so their counts have to add up to the same number. The
  // means below divide by the heights' count alone.
  EXPECT_EQ(trees, ipl_trees);
  const double r = (double)trees;
  // The mean EPL needs no table of its own: in a binary tree of N nodes the external path length
  // is the IPL plus 2N. With N = 5 and a mean IPL of 6.5 it is 16.5.
  std::string out = averages(height_sum / r, ipl_sum / r, ipl_sum / r + 2.0 * nodes);
  if (!with_tables) return out;
  return out + morvex_text::kHeightTable + rows_of(t.heights) + morvex_text::kIplTable +
         rows_of(t.ipls);
}

// The expected output comes from runs with -h in both rounds, while the merged records carry
// tables only in the second. The first round therefore checks the bare sums against tables the
// merge never saw. Parts of 0 or -4 trees add no rows: 300 + 299 + 1 + 0 is a merged run of 600
// trees.
TEST(MorvexMerge, PartsAddUpToTheirOwnTables) {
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
      std::string tallies;
      for (const auto &part : c.parts) {
        std::vector<std::string> args{c.kind, "-N" + std::to_string(c.nodes),
                                      "-r" + std::to_string(part.first),
                                      "-s" + std::to_string(part.second), "-T"};
        // The part is run once more with -h just for its tables. This has to come before -h is
        // added to `args` below, or the option would be given twice.
        for (const run_tallies &own : records_of(morvex_out(with(args, "-h")))) {
          add_table(own.heights, &sum.heights);
          add_table(own.ipls, &sum.ipls);
        }
        // From here on `args` is the run whose record is merged, with or without tables as the
        // round asks.
        if (with_tables) args.push_back("-h");
        tallies += morvex_out(args);
      }
      const run_result r = merge(tallies);
      EXPECT_EQ(r.status, 0) << visible_bytes(r.err);
      EXPECT_EQ(r.err, "");
      EXPECT_EQ(visible_bytes(r.out),
                visible_bytes(expected_output(sum, c.nodes, with_tables)));
    }
  }
}

// One record is in a file and the other on standard input, so that naming the file and then "-"
// reads them in the same order as the two joined on standard input. The joined merge is the
// reference for both command lines.
TEST(MorvexMerge, FilesStandardInputAndDash) {
  const std::string a = morvex_out({"p", "-N20", "-r30", "-s1", "-T", "-h"});
  const std::string b = morvex_out({"p", "-N20", "-r40", "-s2", "-T", "-h"});
  const std::string both = merge(a + b).out;
  const std::string dir = testing::TempDir();
  const std::string path = dir + "/morvex_merge_a.tallies";
  FILE *f = fopen(path.c_str(), "w");
  ASSERT_NE(f, nullptr);
  fputs(a.c_str(), f);
  fclose(f);
  const run_result files = merge(b, {path, "-"});
  EXPECT_EQ(files.status, 0) << files.err;
  EXPECT_EQ(files.out, both);
  // After "--" a lone "-" still has to mean standard input, since it is a file argument and not an
  // option.
  EXPECT_EQ(merge(b, {"--", path, "-"}).out, both);
  // Guards the comparisons above: if the reference merge had been refused, three empty outputs
  // would be equal. The IPL table's heading shows that the merge did print, tables included.
  EXPECT_NE(both.find(morvex_text::kIplTable), std::string::npos);
  remove(path.c_str());
}

// A record of the format version 1, which morvex wrote before the square
// sums: the same record without its first tree and square sums.
std::string as_version_1(const std::string &record) {
  // Copies the record line by line, replacing the header and dropping what version 1 lacks. It
  // works on text with several records as well. Each line, the last included, has to end in a line
  // feed, since the end of a line is found by it.
  std::string out;
  size_t at = 0;
  while (at < record.size()) {
    const size_t end = record.find('\n', at) + 1;
    const std::string line = record.substr(at, end - at);
    at = end;
    // The search for "-square-sum " has a hyphen in front and so takes out both square sums and
    // leaves "height-sum" and "ipl-sum" in place. The first-tree line is matched only at the start
    // of a line.
    if (line == "morvex-tallies 2\n")
      out += "morvex-tallies 1\n";
    else if (line.rfind("first-tree ", 0) != 0 &&
             line.find("-square-sum ") == std::string::npos)
      out += line;
  }
  return out;
}

// Tallies written before the square sums still merge, alone, with each
// other and with those of version 2, into the same bytes.
TEST(MorvexMerge, RecordsOfVersion1) {
  // With tables the square sums can be worked out from the rows, and without them they are
  // unknown. The plain merged output uses neither, so it has to be the same bytes in both rounds.
  for (const bool tables : {false, true}) {
    SCOPED_TRACE(tables ? "with tables" : "without tables");
    std::vector<std::string> run_a{"p", "-N30", "-r40", "-s1"},
        run_b{"p", "-N30", "-r60", "-s2"};
    if (tables) run_a.push_back("-h"), run_b.push_back("-h");
    const std::string a = morvex_out(with(run_a, "-T")),
                      b = morvex_out(with(run_b, "-T"));
    // Two records of version 2 set the bytes that the mixes of versions below have to give, in
    // either order.
    const std::string whole = merge(a + b).out;
    // Makes sure that the conversion took something out. Otherwise the comparisons below would
    // merge version 2 with itself and prove nothing.
    EXPECT_NE(as_version_1(a), a);
    EXPECT_EQ(merge(as_version_1(a)).out, morvex_out(run_a));
    EXPECT_EQ(merge(as_version_1(a) + as_version_1(b)).out, whole);
    EXPECT_EQ(merge(as_version_1(a) + b).out, whole);
    EXPECT_EQ(merge(b + as_version_1(a)).out, whole);
  }
  // The first tree is version 2's: in version 1 it is no field of morvex's.
  const std::string a = as_version_1(morvex_out({"p", "-N5", "-r2", "-s1", "-T"}));
  const std::string with_first = a.substr(0, a.find("height-sum")) + "first-tree 0\n" +
                                 a.substr(a.find("height-sum"));
  expect_golden(kMerge,
                {"version 1 has no first tree",
                 {},
                 with_first,
                 "",
                 refused_at(6, formatted(kNotField, "height-sum", "'first-tree 0'")),
                 1});
}

std::string record(const std::string &body) {
  return "morvex-tallies 2\n" + body;
}
// For morvex's kinds a body of version 1 has neither the first tree nor the square sums, which
// makes the record three lines shorter than in version 2.
std::string record_v1(const std::string &body) {
  return "morvex-tallies 1\n" + body;
}
// Two trees of five keys, heights 3 and 4, IPLs 6 and 7: 11 lines, or 17
// with tables.
const std::string kHeadP5 = "kind p\nnodes 5\ntrees 2\nseed 1\nfirst-tree 0\n";
// From the heights 3 and 4 and the IPLs 6 and 7: 3 + 4 = 7, 6 + 7 = 13, 9 + 16 = 25 and 36 + 49 =
// 85. The tests that add tables to these sums need rows that agree with all four.
const std::string kSumsP5 =
    "height-sum 7\nipl-sum 13\nheight-square-sum 25\nipl-square-sum 85\n";
const std::string kGoodP5 = record(kHeadP5 + kSumsP5 + "end\n");
const std::string kGoodP5Tables =
    record(kHeadP5 + kSumsP5 + "heights\n3 1\n4 1\nipls\n6 1\n7 1\nend\n");
// R stays -3 in the record although it stands for no trees, and each sum has to be 0. It is used
// where the merge has to keep such a number and not turn it into 0.
const std::string kNoTreesP5 = record(
    "kind p\nnodes 5\ntrees -3\nseed 1\nfirst-tree 0\nheight-sum 0\nipl-sum 0\n"
    "height-square-sum 0\nipl-square-sum 0\nend\n");

// A record of kind p with the given R, N and sums, and no tables, in
// version 1, which has no square sums.
std::string sums_record(int trees, const std::string &nodes,
                        const std::string &height_sum, const std::string &ipl_sum,
                        int seed = 1) {
  return record_v1("kind p\nnodes " + nodes + "\ntrees " + std::to_string(trees) +
                   "\nseed " + std::to_string(seed) + "\nheight-sum " + height_sum +
                   "\nipl-sum " + ipl_sum + "\nend\n");
}

// Each case leaves standard output empty and ends with status 1. The merge may not print part of a
// result before it finds the fault, since a reader of the output could take it for the whole.
TEST(MorvexMerge, Refusals) {
  // The plain output starts with a line holding a byte outside ASCII, which the message has to
  // quote escaped. The quote leaves out the line feed, so the case cuts the last character off
  // before escaping.
  const std::string plain_line = formatted(morvex_text::kMeanHeight, 1.0);
  const golden_case cases[] = {
      {"no input at all", {}, "", "", refused(formatted(kEmptyInput, kStandardInput)), 1},
      {"the output of a plain run, its Latin-1 byte escaped",
       {},
       plain_line,
       "",
       refused_at(
           1, formatted(
                  kNotRecord,
                  ("'" + escaped_bytes(plain_line.substr(0, plain_line.size() - 1)) + "'")
                      .c_str())),
       1},
      {"an unknown option", {"-x"}, kGoodP5, "", morvex_merge_text::kUsage, 1},
      {"a file that cannot be read",
       {"/nonexistent/tallies"},
       "",
       "",
       refused(
           formatted(kCannotRead, "/nonexistent/tallies", "No such file or directory")),
       1},
      {"a directory, which opens but cannot be read",
       {"/"},
       "",
       "",
       refused(formatted(kCannotRead, "/", "Is a directory")),
       1},
      {"another kind",
       {},
       kGoodP5 + record("kind b\nnodes 5\ntrees 1\nseed 1\nfirst-tree 0\nheight-sum 3\n"
                        "ipl-sum 6\nheight-square-sum 9\nipl-square-sum 36\nend\n"),
       "",
       refused(formatted(kMismatch, "standard input:12", "kind b, N = 5, without tables",
                         "standard input:1", "kind p, N = 5, without tables")),
       1},
      {"another N",
       {},
       kGoodP5 + record("kind p\nnodes 6\ntrees 1\nseed 1\nfirst-tree 0\nheight-sum 3\n"
                        "ipl-sum 8\nheight-square-sum 9\nipl-square-sum 64\nend\n"),
       "",
       refused(formatted(kMismatch, "standard input:12", "kind p, N = 6, without tables",
                         "standard input:1", "kind p, N = 5, without tables")),
       1},
      {"tables and none",
       {},
       kGoodP5Tables + kGoodP5,
       "",
       refused(formatted(kMismatch, "standard input:18", "kind p, N = 5, without tables",
                         "standard input:1", "kind p, N = 5, with tables")),
       1},
      {"cut before its end",
       {},
       record(kHeadP5 + kSumsP5),
       "",
       refused_at(10, kCutNoEnd),
       1},
      {"cut inside a line",
       {},
       record(kHeadP5 +
              "height-sum 7\nipl-sum 13\nheight-square-sum 25\nipl-square-sum 8"),
       "",
       refused_at(10, kCutNoLineFeed),
       1},
      {"cut inside a table",
       {},
       record(kHeadP5 + kSumsP5 + "heights\n3 1\n"),
       "",
       refused_at(12, formatted(kCutInTable, "height")),
       1},
      {"cut after its first line",
       {},
       "morvex-tallies 2\n",
       "",
       refused_at(1, formatted(kCutBefore, "kind")),
       1},
      {"a field out of order",
       {},
       record("kind p\ntrees 2\nnodes 5\n"),
       "",
       refused_at(3, formatted(kNotField, "nodes", "'trees 2'")),
       1},
      {"a number with a plus sign",
       {},
       record("kind p\nnodes +5\n"),
       "",
       refused_at(3, formatted(kFieldRange, "nodes", "1", "2147483647", "'+5'")),
       1},
      {"kind b needs two nodes",
       {},
       record("kind b\nnodes 1\n"),
       "",
       refused_at(3, formatted(kFieldRange, "nodes", "2", "2147483647", "'1'")),
       1},
      {"R outside the int range",
       {},
       record("kind p\nnodes 5\ntrees 2147483648\n"),
       "",
       refused_at(4, formatted(kFieldRange, "trees", "-2147483648", "2147483647",
                               "'2147483648'")),
       1},
      {"morvex's records start at tree 0",
       {},
       record("kind p\nnodes 5\ntrees 2\nseed 1\nfirst-tree 3\n"),
       "",
       refused_at(6, formatted(kFieldRange, "first-tree", "0", "0", "'3'")),
       1},
      {"a sum past 64 bits",
       {},
       record(kHeadP5 + "height-sum 9223372036854775808\n"),
       "",
       refused_at(7, formatted(kFieldRange, "height-sum", "0", "9223372036854775807",
                               "'9223372036854775808'")),
       1},
      {"a square sum past 128 bits",
       {},
       record(kHeadP5 + "height-sum 7\nipl-sum 13\nheight-square-sum "
                        "340282366920938463463374607431768211456\n"),
       "",
       refused_at(9, formatted(kFieldRange, "height-square-sum", "0",
                               "340282366920938463463374607431768211455",
                               "'340282366920938463463374607431768211456'")),
       1},
      {"a square sum with a leading zero",
       {},
       record(kHeadP5 + "height-sum 7\nipl-sum 13\nheight-square-sum 025\n"),
       "",
       refused_at(9, formatted(kFieldRange, "height-square-sum", "0",
                               "340282366920938463463374607431768211455", "'025'")),
       1},
      {"an unknown kind",
       {},
       record("kind q\n"),
       "",
       refused_at(2, formatted(kNotKind, "'kind q'")),
       1},
      {"a square sum in a record of no trees",
       {},
       record("kind p\nnodes 5\ntrees 0\nseed 1\nfirst-tree 0\nheight-sum 0\nipl-sum 0\n"
              "height-square-sum 1\nipl-square-sum 0\nend\n"),
       "",
       refused_at(10, kSumsOfNoTrees),
       1},
      {"a stray line after the sums",
       {},
       record(kHeadP5 + kSumsP5 + "foo\n"),
       "",
       refused_at(11, formatted(kNotTablesOrEnd, "'foo'")),
       1},
      {"counts that do not add up to R",
       {},
       record(kHeadP5 + kSumsP5 + "heights\n3 1\n4 2\nipls\n"),
       "",
       refused_at(14, formatted(kCountsNotTrees, "height")),
       1},
      {"a table that does not add up to its sum",
       {},
       record(kHeadP5 + kSumsP5 + "heights\n3 1\n4 1\nipls\n6 1\n8 1\nend\n"),
       "",
       refused_at(17, formatted(kTableNotSum, "IPL")),
       1},
      {"a table that does not add up to its square sum: 4 4 4 against 3 4 5",
       {},
       record(
           "kind p\nnodes 5\ntrees 3\nseed 1\nfirst-tree 0\nheight-sum 12\n"
           "ipl-sum 21\nheight-square-sum 50\nipl-square-sum 149\nheights\n4 3\nipls\n"),
       "",
       refused_at(13, formatted(kTableNotSquareSum, "height")),
       1},
      {"values that do not ascend",
       {},
       record(kHeadP5 + kSumsP5 + "heights\n4 1\n3 1\n"),
       "",
       refused_at(13, formatted(kValuesAscend, "height")),
       1},
      {"a height no tree of N nodes has",
       {},
       record(kHeadP5 + kSumsP5 + "heights\n6 1\n"),
       "",
       refused_at(12, formatted(kNoSuchValue, "height", "6")),
       1},
      {"an IPL no tree of N nodes has",
       {},
       record(kHeadP5 + kSumsP5 + "heights\n3 1\n4 1\nipls\n11 1\n"),
       "",
       refused_at(15, formatted(kNoSuchValue, "IPL", "11")),
       1},
      {"a zero count",
       {},
       record(kHeadP5 + kSumsP5 + "heights\n3 0\n"),
       "",
       refused_at(12, formatted(kCountRange, 2147483647)),
       1},
      {"a malformed table line",
       {},
       record(kHeadP5 + kSumsP5 + "heights\n3  1\n"),
       "",
       refused_at(12, formatted(kNotTableRow, "height", "'3  1'")),
       1},
      {"a very long line",
       {},
       record("kind p\nnodes " + std::string(100, '1') + "\n"),
       "",
       refused_at(3, kLineTooLong),
       1},
      {"the longest line read: 62 bytes and its line feed",
       {},
       record("kind p\nnodes " + std::string(56, '1') + "\n"),
       "",
       refused_at(3, formatted(kFieldRange, "nodes", "1", "2147483647",
                               ("'" + std::string(56, '1') + "'").c_str())),
       1},
      {"a NUL byte in a line",
       {},
       record(std::string("kind p\0\nnodes 5\n", 16)),
       "",
       refused_at(2, kNulByte),
       1},
      {"a NUL byte in the last line, which has no line feed",
       {},
       std::string("morvex-tallies 2\nkind p\0", 24),
       "",
       refused_at(2, kCutNoLineFeed),
       1},
      {"merged sums that pass 64 bits: two runs of 4 paths of 2^31 - 1 nodes",
       {},
       sums_record(4, "2147483647", "8589934588", "9223372023969873924") +
           sums_record(4, "2147483647", "8589934588", "9223372023969873924", 2),
       "",
       refused(formatted(kMergedPasses, "standard input:9", "sum of IPLs")),
       1},
  };
  // The cases are independent runs of the program, so one that fails leaves the rest to be
  // checked.
  for (const golden_case &c : cases) expect_golden(kMerge, c);
}

// Every tree of N nodes has a height from ceil(log2(N + 1)) to N and an IPL
// from that of the complete tree to N(N - 1)/2; the sums of R trees lie R
// times those bounds apart.  The bounds themselves are accepted, and the
// means printed are these, worked out by hand: the exact mean rounded to a
// double (near 2^61 doubles are 256 apart: 2305843005992468481 rounds to
// ...480, and the EPL mean ...5774 to ...5776).
TEST(MorvexMerge, SumsAtTheBoundsOfTrees) {
  // The least and greatest sums are R times the bounds of one tree. Five nodes have heights 3 to 5
  // and IPLs 6 to 10, so three trees have 9 to 15 and 18 to 30. With 2^31 - 1 nodes the complete
  // tree has height 31 and the IPL 29 * 2^31 + 2 = 62277025794. For R = -3 the sum 0 is divided by
  // a negative number and the means are -0, while the EPL is 2N = 10.
  const struct {
    int trees;
    const char *nodes, *height_sum, *ipl_sum;
    double mean_height, mean_ipl, mean_epl;
  } cases[] = {
      {1, "1", "1", "0", 1, 0, 2},
      {3, "5", "9", "18", 3, 6, 16},
      {3, "5", "15", "30", 5, 10, 20},
      {2, "2147483647", "62", "124554051588", 31, 62277025794, 66571993088},
      {2, "2147483647", "4294967294", "4611686011984936962", 2147483647,
       2305843005992468480.0, 2305843010287435776.0},
      {-3, "5", "0", "0", -0.0, -0.0, 10},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string("N = ") + c.nodes + ", sums " + c.height_sum + " " +
                 c.ipl_sum);
    // The records are of version 1, which states no square sums, so the sums of heights and IPLs
    // are tested by themselves.
    const run_result r = merge(sums_record(c.trees, c.nodes, c.height_sum, c.ipl_sum));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(visible_bytes(r.out),
              visible_bytes(averages(c.mean_height, c.mean_ipl, c.mean_epl)));
  }
  // The figures near 2^61 as printed, digit for digit.
  const std::string near_2_61 =
      merge(sums_record(2, "2147483647", "4294967294", "4611686011984936962")).out;
  // The comparison above prints its expected numbers from doubles as well. Here the digits are
  // written out, with the space before and the line feed after, so that no longer number can
  // match.
  EXPECT_NE(near_2_61.find(" 2305843005992468480.000000\n"), std::string::npos);
  EXPECT_NE(near_2_61.find(" 2305843010287435776.000000\n"), std::string::npos);
}

// These records are well formed and each number is within its field's range, yet no set of trees
// has such sums. Apart from the cases of a bad table row, the line named is that of the sum that
// cannot be, before the reader comes to "end".
TEST(MorvexMerge, ImpossibleRecords) {
  // The counts are passed as words, "1 tree" or "3 trees", because the message uses the singular
  // and the plural and the test has to spell out which it expects.
  const auto sum_range = [](const char *what, const char *trees, const char *nodes,
                            const char *least, const char *most, const char *sum) {
    return formatted(kSumRange, what, trees, nodes, least, most, sum);
  };
  // Heights bound IPLs too. With 5 nodes, height 3 allows only the IPL 6, height 4 allows 7 to 9
  // and height 5 only 10. Three heights adding up to 12 are 4 4 4, with IPLs from 21 to 27, or 3 4
  // 5, from 23 to 25, so 20 is refused. Heights 3 and 5 with IPLs 7 and 10 pass as sums, since 4
  // and 4 could give 17, but fail once the tables show that height 3 would need the IPL 7.
  const golden_case cases[] = {
      {"one tree of 5 nodes with the greatest sum a record holds",
       {},
       sums_record(1, "5", "9223372036854775807", "0"),
       "",
       refused_at(
           6, sum_range("height", "1 tree", "5 nodes", "3", "5", "9223372036854775807")),
       1},
      {"three trees of height 0",
       {},
       sums_record(3, "5", "0", "0"),
       "",
       refused_at(6, sum_range("height", "3 trees", "5 nodes", "9", "15", "0")),
       1},
      {"one node taller than itself",
       {},
       sums_record(1, "1", "2", "0"),
       "",
       refused_at(6, sum_range("height", "1 tree", "1 node", "1", "1", "2")),
       1},
      {"a height sum past R N",
       {},
       sums_record(3, "5", "16", "18"),
       "",
       refused_at(6, sum_range("height", "3 trees", "5 nodes", "9", "15", "16")),
       1},
      {"an IPL sum below R complete trees",
       {},
       sums_record(3, "5", "9", "17"),
       "",
       refused_at(7, sum_range("IPL", "3 trees", "5 nodes", "18", "30", "17")),
       1},
      {"an IPL sum past R paths",
       {},
       sums_record(3, "5", "15", "31"),
       "",
       refused_at(7, sum_range("IPL", "3 trees", "5 nodes", "18", "30", "31")),
       1},
      {"paths whose IPL sum passes 64 bits: only the least bound is said",
       {},
       sums_record(5, "2147483647", "155", "0"),
       "",
       refused_at(7, formatted(kSumAtLeast, "IPL", "5 trees", "2147483647 nodes",
                               "311385128970", "0")),
       1},
      {"trees whose least IPL sum passes 64 bits",
       {},
       sums_record(2147483647, "2147483647", "66571993057", "9223372036854775807"),
       "",
       refused_at(
           7, formatted(kSumPastRange, "IPL", "2147483647 trees", "2147483647 nodes")),
       1},
      {"heights of 0 for N = 3",
       {},
       record_v1(
           "kind p\nnodes 3\ntrees 1\nseed 1\nheight-sum 2\nipl-sum 2\nheights\n0 1\n"),
       "",
       refused_at(9, formatted(kNoSuchValue, "height", "0")),
       1},
      {"an IPL below that of the complete tree",
       {},
       record_v1("kind p\nnodes 5\ntrees 2\nseed 1\nheight-sum 7\nipl-sum 13\nheights\n3 "
                 "1\n4 1\nipls\n5 1\n"),
       "",
       refused_at(12, formatted(kNoSuchValue, "IPL", "5")),
       1},
      // Heights and IPLs each within the bounds of N nodes, but not together.
      {"a tree of 3 nodes, height 2 and IPL 3: the complete tree's is 2",
       {},
       sums_record(1, "3", "2", "3"),
       "",
       refused_at(7,
                  formatted(kIplSumOfHeights, "1 tree", "3 nodes", "2", "2", "2", "3")),
       1},
      {"two paths of 4 nodes with an IPL sum of 8: each has 6",
       {},
       sums_record(2, "4", "8", "8"),
       "",
       refused_at(
           7, formatted(kIplSumOfHeights, "2 trees", "4 nodes", "8", "12", "12", "8")),
       1},
      {"three trees of 5 nodes, heights adding up to 12, IPLs to 20",
       {},
       sums_record(3, "5", "12", "20"),
       "",
       refused_at(
           7, formatted(kIplSumOfHeights, "3 trees", "5 nodes", "12", "21", "27", "20")),
       1},
      {"heights 3 and 5 with IPLs 7 and 10: height 3 of 5 nodes has only 6",
       {},
       record("kind p\nnodes 5\ntrees 2\nseed 1\nfirst-tree 0\nheight-sum 8\nipl-sum 17\n"
              "height-square-sum 34\nipl-square-sum 149\nheights\n3 1\n5 1\nipls\n7 1\n"
              "10 1\n"),
       "",
       refused_at(15, formatted(kNoTreeOfBoth, "3", "7")),
       1},
      {"heights 3, 3 and 5 with IPLs 6, 7 and 10: height 3 of 5 nodes has only 6",
       {},
       record(
           "kind p\nnodes 5\ntrees 3\nseed 1\nfirst-tree 0\nheight-sum 11\nipl-sum 23\n"
           "height-square-sum 43\nipl-square-sum 185\nheights\n3 2\n5 1\nipls\n6 1\n"
           "7 1\n10 1\n"),
       "",
       refused_at(16, formatted(kNoTreeOfBoth, "3", "7")),
       1},
  };
  // The cases above are all refusals, so the tables that follow are there to show that the pairing
  // check lets possible ones through.
  for (const golden_case &c : cases) expect_golden(kMerge, c);
  // Tables that pair every height with an IPL it allows, paired in order.
  const std::string paired = record(
      "kind p\nnodes 5\ntrees 4\nseed 1\nfirst-tree 0\nheight-sum 16\nipl-sum 32\n"
      "height-square-sum 66\nipl-square-sum 264\nheights\n3 1\n4 2\n5 1\nipls\n"
      "6 1\n8 2\n10 1\nend\n");
  // Paired in order, the heights 3, 4, 4 and 5 meet the IPLs 6, 8, 8 and 10. Height 4 of 5 nodes
  // allows 7 to 9, so each pair is possible. The sums agree as well: 16 and 32, with the squares 9
  // + 32 + 25 = 66 and 36 + 128 + 100 = 264.
  const run_result r = merge(paired);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
}

// R values from a to b with the sum S have a square sum from ceil(S^2 / R)
// to b'S - a'(R b' - S), b' and a' the most and least one value can be
// beside the others, and of the parity of S (a value and its square are
// both odd or both even): 3 trees of 5 keys with heights adding up to 12
// (each from 3 to 5), from 48 (4 4 4) to 51, where 51 is odd and 50 (3 4 5)
// the greatest; one tree, its value squared alone.
TEST(MorvexMerge, SquareSumsWithinTheirBounds) {
  // The words for the counts in the messages, shared by the cases of three trees of five nodes.
  const char *trees3 = "3 trees", *nodes5 = "5 nodes";
  const struct {
    const char *what;
    int trees;
    long long nodes, height_sum, ipl_sum;
    const char *height_squares, *ipl_squares;
    std::string refusal;  // empty: accepted
  } cases[] = {
      {"three complete trees", 3, 5, 9, 18, "27", "108", ""},
      {"three complete trees, a square too many", 3, 5, 9, 18, "28", "108",
       refused_at(9, formatted(kSquareSumRange, "height", trees3, nodes5, "9", "27", "27",
                               "28"))},
      {"an IPL square too few", 3, 5, 9, 18, "27", "107",
       refused_at(10, formatted(kSquareSumRange, "IPL", trees3, nodes5, "18", "108",
                                "108", "107"))},
      {"the least square sum of heights adding up to 12", 3, 5, 12, 23, "48", "179", ""},
      {"the greatest", 3, 5, 12, 23, "50", "179", ""},
      {"the bound, odd where the sum is even", 3, 5, 12, 23, "51", "179",
       refused_at(9, formatted(kSquareSumParity, "height", trees3, nodes5, "12", "51"))},
      {"an IPL square sum of the other parity", 3, 5, 12, 22, "50", "163",
       refused_at(10, formatted(kSquareSumParity, "IPL", trees3, nodes5, "22", "163"))},
      {"below the least", 3, 5, 12, 23, "47", "179",
       refused_at(9, formatted(kSquareSumRange, "height", trees3, nodes5, "12", "48",
                               "51", "47"))},
      {"past the greatest", 3, 5, 12, 23, "52", "179",
       refused_at(9, formatted(kSquareSumRange, "height", trees3, nodes5, "12", "48",
                               "51", "52"))},
      {"one tree: its value squared", 1, 5, 4, 7, "16", "49", ""},
      {"one tree, not its value squared", 1, 5, 4, 7, "15", "49",
       refused_at(9, formatted(kSquareSumRange, "height", "1 tree", nodes5, "4", "16",
                               "16", "15"))},
      {"two paths of 2^31 - 1 nodes: IPLs squared past 2^123", 2, 2147483647, 4294967294,
       4611686011984936962, "9223372028264841218",
       "10633823936568766070357288991556894722", ""},
  };
  for (const auto &c : cases) {
    // The record has no tables, so the square sums can be judged only by their bounds and parity.
    // With tables they would also be compared with the rows.
    const std::string input =
        record("kind p\nnodes " + std::to_string(c.nodes) + "\ntrees " +
               std::to_string(c.trees) + "\nseed 1\nfirst-tree 0\nheight-sum " +
               std::to_string(c.height_sum) + "\nipl-sum " + std::to_string(c.ipl_sum) +
               "\nheight-square-sum " + c.height_squares + "\nipl-square-sum " +
               c.ipl_squares + "\nend\n");
    // The means are worked out in doubles from the sums alone. The square sums never reach the
    // plain output and only decide whether the record is accepted.
    const double r = c.trees, ipl_mean = c.ipl_sum / r;
    const std::string out =
        c.refusal.empty() ? averages(c.height_sum / r, ipl_mean, ipl_mean + 2.0 * c.nodes)
                          : "";
    expect_golden(kMerge, {c.what, {}, input, out, c.refusal, c.refusal.empty() ? 0 : 1});
  }
}

// Trees of one node from morvex-uniform's sequence of a seed: their first
// tree and R as given, every height 1 and IPL 0.
std::string uniform_record(const char *kind, int trees, int seed, long long first,
                           int version = 2) {
  const std::string r = std::to_string(trees);
  return "morvex-tallies " + std::to_string(version) + "\nkind " + kind +
         "\nnodes 1\ntrees " + r + "\nseed " + std::to_string(seed) + "\nfirst-tree " +
         std::to_string(first) + "\nheight-sum " + r + "\nipl-sum 0\n" +
         (version == 2 ? "height-square-sum " + r + "\nipl-square-sum 0\n" : "") +
         "end\n";
}

// morvex-uniform's records: the kind names the model, so they never mix
// with morvex's; N reaches 2^48; the parts of one run, split by their first
// tree, merge, and parts that overlap are refused.
TEST(MorvexMerge, RecordsOfMorvexUniform) {
  // Trees 0 to 4 of seed 3. The part after it holds trees 5 to 7, so that together they are one
  // unbroken run of 8 trees.
  const std::string part0 = uniform_record("uniform-p", 5, 3, 0);
  const std::string part1 = uniform_record("uniform-p", 3, 3, 5);
  // What any number of one-node trees prints: height 1, IPL 0 and EPL 0 + 2 * 1 = 2. As the counts
  // do not show in it, the cases that must refuse a merge matter as much as those that print.
  const std::string one_node = averages(1, 0, 2);
  // 2^48 in digits, the greatest N these kinds may have. It is used both in a record at the limit
  // and as the upper bound in the message for one past it.
  const std::string n48 = "281474976710656";
  // The complete tree of 2^48 nodes: height 49, IPL 46 2^48 + 50.
  const std::string complete48 =
      "morvex-tallies 2\nkind uniform-b\nnodes " + n48 +
      "\ntrees 1\nseed 1\nfirst-tree 7\nheight-sum 49\nipl-sum 12947848928690226\n"
      "height-square-sum 2401\nipl-square-sum 167646791880184633132831867931076\nend\n";
  // The number is past 2^53, where doubles are 2 apart, but it is even and so held exactly. The
  // expected mean is the true one and not a rounded neighbour.
  const double ipl48 = 12947848928690226.0;
  const golden_case cases[] = {
      {"two parts of one run", {}, part1 + part0, one_node, "", 0},
      {"a part of version 1 beside one of version 2",
       {},
       uniform_record("uniform-p", 5, 3, 0, 1) + part1,
       one_node,
       "",
       0},
      {"the same trees of another seed",
       {},
       part0 + uniform_record("uniform-p", 5, 4, 0),
       one_node,
       "",
       0},
      {"parts that overlap: trees 4 and 5 twice",
       {},
       part0 + part1 + uniform_record("uniform-p", 2, 3, 4),
       "",
       refused(formatted(kSharedTrees, "standard input:23", "standard input:1",
                         "uniform-p", 1ULL, 3)),
       1},
      {"a run of one seed within another part",
       {},
       part0 + uniform_record("uniform-p", 1, 3, 2),
       "",
       refused(formatted(kSharedTrees, "standard input:12", "standard input:1",
                         "uniform-p", 1ULL, 3)),
       1},
      {"uniform shapes are not morvex's shapes",
       {},
       uniform_record("uniform-b", 5, 3, 0) +
           record(
               "kind b\nnodes 2\ntrees 1\nseed 1\nfirst-tree 0\nheight-sum 2\nipl-sum 1\n"
               "height-square-sum 4\nipl-square-sum 1\nend\n"),
       "",
       refused(formatted(kMismatch, "standard input:12", "kind b, N = 2, without tables",
                         "standard input:1", "kind uniform-b, N = 1, without tables")),
       1},
      {"nor search trees of uniform permutations morvex's",
       {},
       part0 + record("kind p\nnodes 1\ntrees 1\nseed 1\nfirst-tree 0\nheight-sum 1\n"
                      "ipl-sum 0\nheight-square-sum 1\nipl-square-sum 0\nend\n"),
       "",
       refused(formatted(kMismatch, "standard input:12", "kind p, N = 1, without tables",
                         "standard input:1", "kind uniform-p, N = 1, without tables")),
       1},
      {"the complete tree of 2^48 nodes",
       {},
       complete48,
       averages(49, ipl48, ipl48 + 2 * 281474976710656.0),
       "",
       0},
      {"N past 2^48",
       {},
       "morvex-tallies 2\nkind uniform-p\nnodes 281474976710657\n",
       "",
       refused_at(3,
                  formatted(kFieldRange, "nodes", "1", n48.c_str(), "'281474976710657'")),
       1},
      {"a first tree past 10^17",
       {},
       "morvex-tallies 1\nkind uniform-p\nnodes 1\ntrees 1\nseed 1\nfirst-tree "
       "100000000000000001\n",
       "",
       refused_at(6, formatted(kFieldRange, "first-tree", "0", "100000000000000000",
                               "'100000000000000001'")),
       1},
      {"an IPL below the complete tree's at 2^48 nodes; paths pass 2^63",
       {},
       complete48.substr(0, complete48.find("ipl-sum")) + "ipl-sum 5\n",
       "",
       refused_at(8, formatted(kSumAtLeast, "IPL", "1 tree", (n48 + " nodes").c_str(),
                               "12947848928690226", "5")),
       1},
  };
  // Both accepted and refused records are in this table, so the status and both streams are given
  // with each case.
  for (const golden_case &c : cases) expect_golden(kMerge, c);
}

// -T: the record of the one run the records are the parts of, which its
// own -T writes: a record alone, or parts of one seed with no trees missing
// between them, in any order, records of no trees beside them left out.
// Records that are not one run's are refused, naming where.
TEST(MorvexMerge, TalliesOfTheOneRun) {
  // Trees 0 to 4, 5 to 7 and, in `whole`, 0 to 7 of the same seed. The merge of the first two has
  // to write the third byte for byte, first tree and sums included.
  const std::string part0 = uniform_record("uniform-p", 5, 3, 0);
  const std::string part1 = uniform_record("uniform-p", 3, 3, 5);
  const std::string whole = uniform_record("uniform-p", 8, 3, 0);
  // The trees 7 to 2147483653, as many as an int can count. The case that adds tree 2147483654 has
  // no gap and no overlap, so the total of 2147483648 trees is the one reason left to refuse it.
  const std::string most = uniform_record("uniform-b", 2147483647, 1, 7);
  // The order on the command line does not matter: trees 8 and 9 followed by trees 5 to 7 become
  // one record from tree 5 with R = 5. A record of no trees is passed over even when its seed is
  // another, but two of them alone leave no run to choose. Version 1 with tables can be written as
  // version 2 because the square sums follow from the rows.
  const golden_case cases[] = {
      {"a record alone", {"-T"}, part1, part1, "", 0},
      {"two parts of one run", {"-T"}, part0 + part1, whole, "", 0},
      {"two parts in the other order", {"-T"}, part1 + part0, whole, "", 0},
      {"a record of no trees beside them",
       {"-T"},
       part1 + uniform_record("uniform-p", 0, 9, 2) + part0,
       whole,
       "",
       0},
      {"a lone record of no trees", {"-T"}, kNoTreesP5, kNoTreesP5, "", 0},
      {"version 1 with tables: the same record in version 2",
       {"-T"},
       as_version_1(kGoodP5Tables),
       kGoodP5Tables,
       "",
       0},
      {"the most trees one run holds", {"-T"}, most, most, "", 0},
      {"parts of two seeds",
       {"-T"},
       part0 + uniform_record("uniform-p", 3, 4, 5),
       "",
       formatted(
           morvex_merge_text::kNotOneRun,
           formatted(kOtherSeed, "standard input:12", 4, "standard input:1", 3).c_str()),
       1},
      {"tree 5 missing",
       {"-T"},
       part0 + uniform_record("uniform-p", 3, 3, 6),
       "",
       formatted(
           morvex_merge_text::kNotOneRun,
           formatted(kTreesMissing, 5ULL, 5ULL, "standard input:1", "standard input:12")
               .c_str()),
       1},
      {"a run that starts past tree 0",
       {"-T"},
       uniform_record("uniform-p", 2, 3, 8) + part1,
       uniform_record("uniform-p", 5, 3, 5),
       "",
       0},
      {"two records of no trees",
       {"-T"},
       kNoTreesP5 + kNoTreesP5,
       "",
       formatted(morvex_merge_text::kNotOneRun,
                 formatted(kRecordsOfNoTrees, 2LL).c_str()),
       1},
      {"more trees than one run holds",
       {"-T"},
       most + uniform_record("uniform-b", 1, 1, 2147483654),
       "",
       formatted(morvex_merge_text::kNotOneRun,
                 formatted(kTreesOfNoRun, 2147483648LL).c_str()),
       1},
      {"version 1 without tables: no square sums to write",
       {"-T"},
       as_version_1(kGoodP5),
       "",
       morvex_merge_text::kSquaresUnknown,
       1},
      {"-T with more letters is no option",
       {"-Tx"},
       part0,
       "",
       morvex_merge_text::kUsage,
       1},
  };
  for (const golden_case &c : cases) expect_golden(kMerge, c);
  // morvex's own records: a run's record is itself, and two of its runs
  // (two seeds, since runs of one seed share trees) are not one run.
  const std::string a = morvex_out({"b", "-N30", "-r40", "-s1", "-T", "-h"});
  // Seed 2 is used since a second run of seed 1 would be refused for its shared trees before the
  // question of one run came up.
  const std::string b = morvex_out({"b", "-N30", "-r40", "-s2", "-T", "-h"});
  EXPECT_EQ(merge(a, {"-T"}).out, a);
  // Only the status is checked, as the wording for records of two seeds is already in the table
  // above.
  EXPECT_EQ(merge(a + b, {"-T"}).status, 1);
}

// -r R -s S [-o F]: the records are exactly the run asked for, with and
// without -T.  morvex's parts are seeded S, S + 1, ... (wrapped to the int
// range) and hold R trees in all; morvex-uniform's are of seed S and hold
// the trees F .. F + R - 1 each once.  Leftovers of an earlier run, parts
// missing or short, another seed's part and trees given to two parts are
// refused, naming the record.
TEST(MorvexMerge, TheRunAskedFor) {
  const std::string dir = testing::TempDir();
  // An earlier run of four parts of 250 trees, two of whose files a run of
  // two parts of 500 wrote over.
  std::vector<std::string> parts;
  // The files hold seeds 100 to 103 with 500, 500, 250 and 250 trees. Seeds 100 and 101 make up a
  // whole run of 1000, and the other two are what the earlier run left behind. All four together
  // are 1500 trees, which is why that number is accepted below.
  for (int i = 0; i < 4; i++) {
    parts.push_back(dir + "/morvex_merge_run_part-" + std::to_string(i));
    const std::string trees = i < 2 ? "-r500" : "-r250";
    const std::string bytes =
        morvex_out({"p", "-N1000", trees, "-s" + std::to_string(100 + i), "-T"});
    FILE *f = fopen(parts.back().c_str(), "w");
    ASSERT_NE(f, nullptr);
    fputs(bytes.c_str(), f);
    fclose(f);
  }
  const auto at = [&](int part) { return parts[(size_t)part] + ":1"; };
  const auto p = [](int trees, int seed) {
    return morvex_out(
        {"p", "-N5", "-r" + std::to_string(trees), "-s" + std::to_string(seed), "-T"});
  };
  // Trees 0 to 499, with 500 to 999 in the next record. They are the two halves of the run of 1000
  // trees from tree 0 that most of the uniform cases ask for.
  const std::string u0 = uniform_record("uniform-p", 500, 3, 0);
  const std::string u1 = uniform_record("uniform-p", 500, 3, 500);
  const std::string u_whole = uniform_record("uniform-p", 1000, 3, 0);
  const std::string one_node = averages(1, 0, 2);
  // Gives the values as arguments of their own, while other cases join them to the letter, so both
  // ways of writing an option are covered. Without `first` there is no -o at all, which leaves the
  // program to its default.
  const auto run = [](const char *trees, const char *seed, const char *first = nullptr) {
    std::vector<std::string> args = {"-r", trees, "-s", seed};
    if (first != nullptr) args.insert(args.end(), {"-o", first});
    return args;
  };
  // The place of the record that starts at this line of standard input.
  const auto in = [](long line) { return kStdin + ":" + std::to_string(line); };
  // For -r 1000 -s 100 the seeds 100 and 101 already hold 1000 trees, so the part of seed 102 is
  // one too many, and the message gives the total with it, 500 + 500 + 250 = 1250. A gap is told
  // by the record after it: without seed 102 it is the file of seed 103 that is named. For seeds
  // that wrap, -2147483648 is the one that follows 2147483647. In the uniform cases the gap is
  // given as tree numbers, 499 trees from tree 500 leaving tree 999 missing.
  const golden_case cases[] = {
      {"morvex's parts of seeds 1 and 2 in either order", run("7", "1"),
       p(3, 2) + p(4, 1), merge(p(3, 2) + p(4, 1)).out, "", 0},
      {"the leftovers of an earlier run among the files",
       {"-r", "1000", "-s", "100", parts[0], parts[1], parts[2], parts[3]},
       "",
       "",
       refused(formatted(kRunPartBeyond, at(2).c_str(), 1000, 100, 102, 1250LL)),
       1},
      {"the same with -T and the values in the options' own arguments",
       {"-T", "-r1000", "-s100", parts[0], parts[1], parts[2], parts[3]},
       "",
       "",
       refused(formatted(kRunPartBeyond, at(2).c_str(), 1000, 100, 102, 1250LL)),
       1},
      {"all four files as a run of 1500",
       {"-r1500", "-s100", parts[3], parts[2], parts[1], parts[0]},
       "",
       run_program(kMerge, parts).out,
       "",
       0},
      {"a part short: 1500 of 1501 trees",
       {"-r1501", "-s100", parts[0], parts[1], parts[2], parts[3]},
       "",
       "",
       refused(formatted(kRunPartsShort, at(3).c_str(), 100, 103, 1500LL, 1501)),
       1},
      {"the part of seed 102 missing",
       {"-r1250", "-s100", parts[0], parts[1], parts[3]},
       "",
       "",
       refused(formatted(kRunPartMissing, 102, at(3).c_str())),
       1},
      {"the first part missing",
       {"-r1000", "-s100", parts[1], parts[2], parts[3]},
       "",
       "",
       refused(formatted(kRunPartMissing, 100, at(1).c_str())),
       1},
      {"another seed's part beside a whole run", run("7", "1"),
       p(3, 1) + p(4, 2) + p(2, 9), "",
       refused(formatted(kRunPartBeyond, in(23).c_str(), 7, 1, 9, 9LL)), 1},
      {"seeds wrapped past 2147483647", run("7", "2147483647"),
       p(4, -2147483648) + p(3, 2147483647),
       merge(p(4, -2147483648) + p(3, 2147483647)).out, "", 0},
      {"a record of no trees among the parts", run("7", "1"), p(3, 1) + p(0, 5) + p(4, 2),
       "", refused(formatted(kRunRecordOfNoTrees, in(12).c_str(), 7)), 1},
      {"-o for morvex's kinds", run("7", "1", "4"), p(3, 1) + p(4, 2), "",
       refused(formatted(kRunNotFromZero, in(1).c_str(), "p", 4ULL)), 1},
      {"a run of no trees: its one record", run("0", "5"), p(0, 5),
       morvex_out({"p", "-N5", "-r0", "-s5"}), "", 0},
      {"a run of no trees: a record of another seed", run("0", "5"), p(0, 6), "",
       refused(formatted(kRunOtherSeed, in(1).c_str(), 6, 5)), 1},
      {"a run of no trees: a record of trees", run("0", "5"), p(2, 5), "",
       refused(formatted(kRunOtherTrees, in(1).c_str(), 2, 0)), 1},
      {"a run of no trees: two records", run("-1", "5"), p(-1, 5) + p(-1, 5), "",
       refused(formatted(kRunOneRecord, in(12).c_str(), -1)), 1},
      {"a run of no trees: a uniform record from another first tree", run("0", "3", "5"),
       uniform_record("uniform-p", 0, 3, 4), "",
       refused(formatted(kRunOtherFirstTree, in(1).c_str(), 4ULL, 5ULL)), 1},
      {"morvex-uniform's two parts in either order", run("1000", "3"), u1 + u0, one_node,
       "", 0},
      {"the same with -T: the record of the run", with(run("1000", "3"), "-T"), u1 + u0,
       u_whole, "", 0},
      {"a run from tree 40 with -o", run("1000", "3", "40"),
       uniform_record("uniform-p", 1000, 3, 40), one_node, "", 0},
      {"a uniform run short of one tree: 999 of 1000", run("1000", "3"),
       u0 + uniform_record("uniform-p", 499, 3, 500), "",
       refused(formatted(kRunTreesMissingAfter, 999ULL, 999ULL, in(12).c_str())), 1},
      {"trees 0 to 9 missing", run("1000", "3"),
       uniform_record("uniform-p", 490, 3, 10) + u1, "",
       refused(formatted(kRunTreesMissingBefore, 0ULL, 9ULL, in(1).c_str())), 1},
      {"trees 400 to 499 missing", run("1000", "3"),
       u1 + uniform_record("uniform-p", 400, 3, 0), "",
       refused(formatted(kRunTreesMissingBetween, 400ULL, 499ULL, in(12).c_str(),
                         in(1).c_str())),
       1},
      {"another seed's part among them", run("1000", "3"),
       u0 + uniform_record("uniform-p", 500, 4, 0) + u1, "",
       refused(formatted(kRunOtherSeed, in(12).c_str(), 4, 3)), 1},
      {"trees given to two parts", run("1000", "3"),
       uniform_record("uniform-p", 501, 3, 0) + u1, "",
       refused(
           formatted(kSharedTrees, in(12).c_str(), in(1).c_str(), "uniform-p", 1ULL, 3)),
       1},
      {"trees past the run's last", run("1000", "3"),
       u0 + u1 + uniform_record("uniform-p", 5, 3, 1000), "",
       refused(
           formatted(kRunTreesOutside, in(23).c_str(), 1000ULL, 1004ULL, 0ULL, 999ULL)),
       1},
      {"trees before the run's first", run("1000", "3", "500"), u0 + u1, "",
       refused(formatted(kRunTreesOutside, in(1).c_str(), 0ULL, 499ULL, 500ULL, 1499ULL)),
       1},
      {"-r without -s",
       {"-r", "1000"},
       u0,
       "",
       morvex_merge_text::kRunOptionsTogether,
       1},
      {"-o without -r and -s",
       {"-o5"},
       u0,
       "",
       morvex_merge_text::kRunOptionsTogether,
       1},
      {"-r with no value", {"-s3", "-r"}, u0, "", morvex_merge_text::kUsage, 1},
      {"-r past the int range",
       {"-r2147483648", "-s3"},
       u0,
       "",
       formatted(morvex_merge_text::kOptionValue, 'r', "-2147483648", "2147483647",
                 "2147483648"),
       1},
      {"-s with a letter",
       {"-r5", "-s3x"},
       u0,
       "",
       formatted(morvex_merge_text::kOptionValue, 's', "-2147483648", "2147483647", "3x"),
       1},
      {"-o negative",
       {"-r5", "-s3", "-o", "-1"},
       u0,
       "",
       formatted(morvex_merge_text::kOptionValue, 'o', "0", "100000000000000000", "-1"),
       1},
  };
  // The files have to stay until the table is done, since several cases read the same ones.
  for (const golden_case &c : cases) expect_golden(kMerge, c);
  for (const std::string &path : parts) remove(path.c_str());
}

// -t: a header line, then the heights' rows and the IPLs', each with the
// run's kind, N and R and the measure's exact sum, square sum, mean and
// standard error; one row a measure without tables.
TEST(MorvexMerge, TheMergedTalliesAsTsv) {
  // Each expected output starts with the header, which is printed once however many records are
  // merged.
  const std::string header = morvex_merge_text::kTsvHeader;
  // Heights 3 and 4, IPLs 6 and 7: each mean 3.5 or 6.5, each standard
  // error sqrt(0.5 / 2) = 0.5.
  const std::string sums = "p\t5\t2\theight\t7\t25\t3.5\t0.5\t";
  // Both row beginnings stop after the standard error, so a case adds either a value and its count
  // or, without tables, a single tab between two empty fields.
  const std::string ipl_sums = "p\t5\t2\tipl\t13\t85\t6.5\t0.5\t";
  // A path of 2^31 - 1 nodes and the tree of height one less, whose IPL is
  // one less: in doubles Q - S^2 / R loses every digit of the variance.
  const std::string wide = record(
      "kind p\nnodes 2147483647\ntrees 2\nseed 1\nfirst-tree 0\nheight-sum 4294967293\n"
      "ipl-sum 4611686011984936961\nheight-square-sum 9223372023969873925\n"
      "ipl-square-sum 10633823936568766065745602979571957761\nend\n");
  // The second record is the first with another seed: the character at index 45 is the digit after
  // "seed ", after 17 + 7 + 8 + 8 bytes of lines and 5 more. With the same seed it would be
  // refused for its shared trees. The four heights 3 3 4 4 have the variance 1 / 3 and so the
  // standard error sqrt(1 / 12), or 0.2886. One tree has a mean but no variance, and no trees have
  // neither. An unknown square sum is an empty field and its standard error nan.
  const golden_case cases[] = {
      {"a record without tables",
       {"-t"},
       kGoodP5,
       header + sums + "\t\n" + ipl_sums + "\t\n",
       "",
       0},
      {"with tables: a row a value",
       {"-t"},
       kGoodP5Tables,
       header + sums + "3\t1\n" + sums + "4\t1\n" + ipl_sums + "6\t1\n" + ipl_sums +
           "7\t1\n",
       "",
       0},
      {"two records, their tables' counts added",
       {"-t"},
       kGoodP5Tables + kGoodP5Tables.substr(0, 45) + "2" + kGoodP5Tables.substr(46),
       header + "p\t5\t4\theight\t14\t50\t3.5\t0.28867513459481287\t3\t2\n" +
           "p\t5\t4\theight\t14\t50\t3.5\t0.28867513459481287\t4\t2\n" +
           "p\t5\t4\tipl\t26\t170\t6.5\t0.28867513459481287\t6\t2\n" +
           "p\t5\t4\tipl\t26\t170\t6.5\t0.28867513459481287\t7\t2\n",
       "",
       0},
      {"one tree: no standard error",
       {"-t"},
       uniform_record("uniform-b", 1, 3, 0),
       header + "uniform-b\t1\t1\theight\t1\t1\t1\tnan\t\t\n" +
           "uniform-b\t1\t1\tipl\t0\t0\t0\tnan\t\t\n",
       "",
       0},
      {"no trees: no mean",
       {"-t"},
       kNoTreesP5,
       header + "p\t5\t-3\theight\t0\t0\tnan\tnan\t\t\n" +
           "p\t5\t-3\tipl\t0\t0\tnan\tnan\t\t\n",
       "",
       0},
      {"version 1 without tables: square sums unknown",
       {"-t"},
       as_version_1(kGoodP5),
       header + "p\t5\t2\theight\t7\t\t3.5\tnan\t\t\n" +
           "p\t5\t2\tipl\t13\t\t6.5\tnan\t\t\n",
       "",
       0},
      {"standard errors of values near 2^31 and 2^62, exact",
       {"-t"},
       wide,
       header +
           "p\t2147483647\t2\theight\t4294967293\t9223372023969873925\t2147483646.5\t0."
           "5\t\t\n" +
           "p\t2147483647\t2\tipl\t4611686011984936961\t106338239365687660657456029795719"
           "57761\t2305843005992468480\t0.5\t\t\n",
       "",
       0},
      {"with the check of the run asked for",
       {"-t", "-r2", "-s1"},
       kGoodP5,
       header + sums + "\t\n" + ipl_sums + "\t\n",
       "",
       0},
      {"-t and -T together", {"-t", "-T"}, kGoodP5, "", morvex_merge_text::kUsage, 1},
  };
  for (const golden_case &c : cases) expect_golden(kMerge, c);
}

// Two records of one kind, N and seed hold the same first trees: merged,
// those would count twice.  Records of no trees hold none to share.
TEST(MorvexMerge, TreesCountedTwice) {
  // Runs of one seed start with the same trees, so the 3 trees of `fewer_of_a` are the first 3 of
  // these 10. Seed 2 gives others and may stand beside them.
  const std::string a = morvex_out({"p", "-N5", "-r10", "-s1", "-T"});
  const std::string b = morvex_out({"p", "-N5", "-r10", "-s2", "-T"});
  const std::string fewer_of_a = morvex_out({"p", "-N5", "-r3", "-s1", "-T"});
  const std::string none = morvex_out({"p", "-N5", "-r0", "-s1", "-T"});
  // The file holds the same record as `a`, so that the same trees can come from two places: a file
  // and standard input, or one file named twice.
  const std::string path = testing::TempDir() + "/morvex_merge_twice.tallies";
  FILE *f = fopen(path.c_str(), "w");
  ASSERT_NE(f, nullptr);
  fputs(a.c_str(), f);
  fclose(f);
  // The record read later comes first in the message, whatever its size. Kind, N and seed are
  // fixed, because the cases here repeat trees of seed 1 with 5 nodes only.
  const auto again = [](const std::string &later, const std::string &earlier) {
    return refused(formatted(kSharedTrees, later.c_str(), earlier.c_str(), "p", 5ULL, 1));
  };
  // Where the two places are one and the same, as for a file named twice, a message with a single
  // place is expected. The last case puts two records of no trees around one of ten: all three
  // have the same seed, and it still prints what the run of ten prints.
  const golden_case cases[] = {
      {"one record twice",
       {},
       a + b + a,
       "",
       again("standard input:23", "standard input:1"),
       1},
      {"the first trees of a seed again, fewer of them",
       {},
       b + a + fewer_of_a,
       "",
       again("standard input:23", "standard input:12"),
       1},
      {"the later read is named, whichever holds more trees",
       {},
       fewer_of_a + a,
       "",
       again("standard input:12", "standard input:1"),
       1},
      {"a file named twice",
       {path, path},
       "",
       "",
       refused(formatted(kSameRecordTwice, (path + ":1").c_str(), "p", 5ULL, 1)),
       1},
      {"a file and standard input",
       {path, "-"},
       a,
       "",
       again("standard input:1", path + ":1"),
       1},
      {"records of no trees of the same seed share nothing",
       {},
       none + a + none,
       morvex_out({"p", "-N5", "-r10", "-s1"}),
       "",
       0},
  };
  for (const golden_case &c : cases) expect_golden(kMerge, c);
  remove(path.c_str());
}

// A part that failed before writing leaves an empty file: its trees would go
// missing from the means, so the merge names it and prints nothing.
TEST(MorvexMerge, EmptyInputs) {
  // Four part files are written, and the third is opened and closed without a byte, as a failed
  // program would leave it.
  const std::string dir = testing::TempDir();
  std::vector<std::string> paths;
  for (int part = 0; part < 4; part++) {
    paths.push_back(dir + "/morvex_merge_part" + std::to_string(part));
    FILE *f = fopen(paths.back().c_str(), "w");
    ASSERT_NE(f, nullptr);
    // Part 2 stays empty. The others are good records of different seeds, so nothing but the empty
    // file can be the reason for a refusal.
    if (part != 2)
      fputs(morvex_out({"p", "-N20", "-r250", "-s" + std::to_string(part), "-T"}).c_str(),
            f);
    fclose(f);
  }
  // No line number is expected, since an empty input has no line to point to.
  const auto empty = [](const std::string &name) {
    return refused(formatted(kEmptyInput, name.c_str()));
  };
  // An empty input is refused even when the inputs around it are good. When "-" is named twice,
  // the first reading takes the record up to the end of the input and the second finds nothing.
  // Without the refusal the mistake would pass unseen.
  const golden_case cases[] = {
      {"one part of four emptied", paths, "", "", empty(paths[2]), 1},
      {"an empty standard input among files",
       {paths[0], "-", paths[1]},
       "",
       "",
       empty(kStdin),
       1},
      {"standard input read twice: the second time it is empty",
       {"-", "-"},
       kGoodP5,
       "",
       empty(kStdin),
       1},
  };
  for (const golden_case &c : cases) expect_golden(kMerge, c);
  for (const std::string &path : paths) remove(path.c_str());
}

// Used for an expected text in which one escape stands for each of many equal bytes. With `times`
// at 0 it is empty.
std::string repeated(const std::string &text, int times) {
  std::string out;
  for (int i = 0; i < times; i++) out += text;
  return out;
}

// Input quoted in a message reaches the terminal as printable ASCII only:
// control bytes and bytes from 0x7f up as \xhh, the backslash doubled.
TEST(MorvexMerge, QuotedInputIsEscaped) {
  const std::string dir = testing::TempDir();  // a plain name, which stays as it is
  // A file name is input too: this one holds an escape byte and a bell, which a terminal would
  // take for a command to set its title. The file has to exist and be empty, so that the merge
  // gets far enough to name it.
  const std::string named_empty = dir + "/morvex_merge_\x1b]0;title\a";
  FILE *f = fopen(named_empty.c_str(), "w");
  ASSERT_NE(f, nullptr);
  fclose(f);
  // The longest line has 5 + 57 = 62 bytes, and its 57 control bytes become four characters each,
  // 228 in the message, so the quote has to have room for far more than the line it comes from. An
  // escape has two hex digits in each case, so the tab followed by 1 reads as \x09 and then 1.
  // That line has no space and gets another message than the one with a space and a bad count.
  const golden_case cases[] = {
      {"a terminal's escape sequence and a backslash",
       {},
       "\x1b[2J\x1b]0;x\x07\\\x7f\n",
       "",
       refused_at(1, formatted(kNotRecord, "'\\x1b[2J\\x1b]0;x\\x07\\\\\\x7f'")),
       1},
      {"the longest line, every byte a control byte",
       {},
       record("kind " + std::string(57, '\x9b') + "\n"),
       "",
       refused_at(2,
                  formatted(kNotKind, ("'kind " + repeated("\\x9b", 57) + "'").c_str())),
       1},
      {"a number with a carriage return",
       {},
       record("kind p\nnodes 5\r\n"),
       "",
       refused_at(3, formatted(kFieldRange, "nodes", "1", "2147483647", "'5\\x0d'")),
       1},
      {"a table line with a tab",
       {},
       record(kHeadP5 + kSumsP5 + "heights\n3\t1\n"),
       "",
       refused_at(12, formatted(kNotTableLine, "height", "ipls", "'3\\x091'")),
       1},
      {"a table line with a control byte after its space",
       {},
       record(kHeadP5 + kSumsP5 + "heights\n3 \x01\n"),
       "",
       refused_at(12, formatted(kNotTableRow, "height", "'3 \\x01'")),
       1},
      {"a file name with an escape sequence and a bell",
       {named_empty},
       "",
       "",
       refused(
           formatted(kEmptyInput, (dir + "/morvex_merge_\\x1b]0;title\\x07").c_str())),
       1},
      {"a file that cannot be read, named with a control byte",
       {"/nonexistent/\x1b[31m"},
       "",
       "",
       refused(
           formatted(kCannotRead, "/nonexistent/\\x1b[31m", "No such file or directory")),
       1},
  };
  for (const golden_case &c : cases) expect_golden(kMerge, c);
  remove(named_empty.c_str());
}

// The merged averages, morvex's texts, in UTF-8 on terminals of a UTF-8
// locale and as the Latin-1 bytes on those of the C locale and on pipes;
// the merge's own messages, ASCII, the same everywhere.
TEST(MorvexMerge, TextsOnTerminals) {
  // The averages of the record used below: 7 / 2, 13 / 2 and 6.5 + 2 * 5. The same text is
  // expected in each setting, changed only in how it is encoded and passed on.
  const std::string latin1 = averages(3.5, 6.5, 16.5);
  const std::string err =
      refused(formatted(kCannotRead, "/nonexistent", "No such file or directory"));
  // The expected output differs in two ways that are checked apart: the encoding, which is UTF-8
  // only where a terminal and a UTF-8 locale come together, and what a terminal does to the text
  // on its way. Pipes get the Latin-1 bytes even under a UTF-8 locale, so programs that read the
  // output see one form.
  const struct {
    const char *what;
    run_limits limits;
    std::string out;
  } cases[] = {
      {"a UTF-8 terminal", on_terminals(kUtf8Locale),
       as_terminal_receives(latin1_as_utf8(latin1.data(), latin1.size()))},
      {"a terminal of the C locale", on_terminals(kPlainLocale),
       as_terminal_receives(latin1)},
      {"pipes under a UTF-8 locale", on_pipes(kUtf8Locale), latin1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const run_result r = run_program(kMerge, {}, kGoodP5, c.limits);
    EXPECT_EQ(visible_bytes(r.out), visible_bytes(c.out));
    EXPECT_EQ(r.status, 0);
    // A second run for the error stream, as the first one writes nothing there that could be
    // compared.
    const run_result refusal = run_program(kMerge, {"/nonexistent"}, "", c.limits);
    // Only the terminal matters here and not the locale, because the message is plain ASCII and
    // has the same bytes in either encoding.
    EXPECT_EQ(refusal.err, c.limits.stderr_on_terminal ? as_terminal_receives(err) : err);
  }
}

// Records of no trees: a negative R merged with others of no trees prints
// what morvex prints for the total; with trees beside them they count none.
TEST(MorvexMerge, NoTrees) {
  // Both records have seed 1 and kind p with 5 nodes, as kGoodP5 has too. With trees in them they
  // would be refused for sharing, so the merges below also show that records of no trees are left
  // out of that check.
  const std::string zero = morvex_out({"p", "-N5", "-r0", "-s1", "-T"});
  const std::string minus = morvex_out({"p", "-N5", "-r-3", "-s1", "-T"});
  // With R = 0 the means are 0 / 0. The number given is N.
  EXPECT_EQ(merge(zero + zero).out, nan_averages(5));
  // The R of the two adds up to -3 + 0 = -3, and the sign shows in the output: 0 divided by -3 is
  // -0 where 0 / 0 is nan. The run that serves as the reference therefore needs the same negative
  // R.
  EXPECT_EQ(merge(minus + zero).out, morvex_out({"p", "-N5", "-r-3"}));
  // A negative R beside real trees may not lower their number. If it did, 2 - 3 = -1 trees would
  // divide the sums.
  EXPECT_EQ(merge(minus + kGoodP5).out, merge(kGoodP5).out);
  EXPECT_EQ(merge(kGoodP5).out, averages(3.5, 6.5, 16.5));
}

}  // namespace

namespace {

// `parts` records of uniform-b, N = 2^35, each of `rows` trees of height
// 40 whose IPLs are the least that height allows plus the tree's place
// among all the records' trees, so that no two share a value and the
// merged IPL table holds parts x rows rows.
std::string records_of_distinct_ipls(int parts, int64_t rows) {
  // The large N gives height 40 room for millions of different IPLs, which a table of so many rows
  // needs. All the trees have one height, so the height table stays a single row and the IPL table
  // alone decides how much memory is used.
  const uint64_t nodes = uint64_t{1} << 35, height = 40;
  const unsigned __int128 least = ipl_bounds_of_height(nodes, height).least;
  std::string input;
  // Each part uses its number as the seed, so that no two records share trees and the merge has no
  // reason to refuse them but their size.
  for (int part = 0; part < parts; part++) {
    unsigned __int128 sum = 0, squares = 0;
    std::string ipls;
    // The place among all the trees is part * rows + j: with 400,000 rows, part 1 starts at
    // 400,000, right after the last value of part 0. The values ascend within a record, as a table
    // must. Each is near 1.1 * 10^12, so the sum of 600,000 stays near 6.8 * 10^17 and fits long
    // long, while their squares add up to about 7.7 * 10^29 and need the 128-bit sum.
    for (int64_t j = 0; j < rows; j++) {
      const unsigned __int128 ipl = least + (unsigned __int128)(part * rows + j);
      sum += ipl;
      squares += ipl * ipl;
      ipls += std::to_string((long long)ipl) + " 1\n";
    }
    const unsigned __int128 h = height;
    // The sums have to agree with the tables, or the reader would refuse the record before its
    // size mattered. For 600,000 rows the height table is "40 600000", with the sum 24000000 and
    // the square sum 960000000. The IPL squares are written with u128_decimal because they do not
    // fit long long.
    input += "morvex-tallies 2\nkind uniform-b\nnodes " + std::to_string(nodes) +
             "\ntrees " + std::to_string(rows) + "\nseed " + std::to_string(part) +
             "\nfirst-tree 0\nheight-sum " + std::to_string((long long)(h * rows)) +
             "\nipl-sum " + std::to_string((long long)sum) + "\nheight-square-sum " +
             std::to_string((long long)(h * h * rows)) + "\nipl-square-sum " +
             u128_decimal(squares) + "\nheights\n" + std::to_string(height) + " " +
             std::to_string(rows) + "\nipls\n" + ipls + "end\n";
  }
  return input;
}

// One merge in a group: `parts` records of `rows` rows each, and the group's limit in MiB, which
// the test shifts by 20 to get bytes.
struct group_case {
  const char *what;
  int parts;
  int64_t rows;
  unsigned long long limit_mib;
  bool refused;  // else the bytes of the merge without a limit
};

// Records of large tables merged in a memory group: refused with the
// merge's message, or run to the end as without one, never killed.
// Ten records of 600,000 rows grow the merged IPL table to 6 million rows,
// 96 MB: a merge that read the memory at hand once and forgot what it had
// taken since would fill the group and be killed.  Two of 400,000 rows
// peak near 31 MiB: 24 MiB refuses them and 36 MiB holds them, where a
// merge that weighed its tables without the record's beside them, or
// whose heap kept the pages of tables it freed, would be killed.  (A
// sanitizer's shadow memory alone fills such a group.)
TEST(MorvexMergeLimits, RefusedOrRunInAGroup) {
  SKIP_WHEN_SANITIZED();
  // The rows merged are 10 * 600,000 = 6 million in the first case and 800,000 in the other two.
  // The last two take the same input on both sides of its need, so one shows that the merge
  // refuses in time and the other that it does not refuse too early.
  const group_case cases[] = {
      {"ten records of 600,000 rows in 64 MiB", 10, 600000, 64, true},
      {"two records of 400,000 rows in 24 MiB", 2, 400000, 24, true},
      {"two records of 400,000 rows in 36 MiB", 2, 400000, 36, false},
  };
  for (const group_case &c : cases) {
    SCOPED_TRACE(c.what);
    // The group is made anew for each case and lives until the end of the round, past both runs,
    // so its directory is there as long as the program needs it.
    const memory_cgroup group(c.limit_mib << 20);
    SKIP_WITHOUT_CGROUP(group);
    const std::string input = records_of_distinct_ipls(c.parts, c.rows);
    // The group is handed over with the run's limits. The run without a limit further down gets
    // none and serves as the reference.
    run_limits limits;
    limits.cgroup = group.directory();
    const run_result r = run_program(kMerge, {}, input, limits);
    // A program killed for using too much memory ends by a signal and not with a status, so this
    // is checked first in both outcomes.
    EXPECT_EQ(r.signal, 0);
    if (!c.refused) {
      const run_result free_run = run_program(kMerge, {}, input);
      ASSERT_EQ(free_run.status, 0) << free_run.err;
      EXPECT_EQ(r.status, 0) << r.err;
      // Compared inside EXPECT_TRUE because EXPECT_EQ would print both texts when they differ, and
      // these have hundreds of thousands of lines.
      EXPECT_TRUE(r.out == free_run.out) << "not the bytes of the run without a limit";
      EXPECT_EQ(r.err, "");
      continue;
    }
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    // The middle of the message depends on where in the input the memory ran short, so only the
    // beginning and the end are fixed. The length is compared before the tail is taken, since a
    // shorter message would make the start position wrap round below 0.
    const std::string tail = " fit the memory at hand\n";
    EXPECT_EQ(r.err.rfind("morvex-merge: standard input:", 0), 0u) << r.err;
    EXPECT_TRUE(r.err.size() > tail.size() &&
                r.err.compare(r.err.size() - tail.size(), tail.size(), tail) == 0)
        << r.err;
  }
}

}  // namespace

namespace {

const std::string kUniform = MORVEX_UNIFORM_PATH;

// A directory of its own for the plan and its part files, and the current
// directory while it lives, as morvex-parallel runs the merge in its own.
class scratch_directory {
 public:
  // mkdtemp writes the name it chose over the X's, so it needs a string it may change, and the
  // path is taken from that string afterwards. The old current directory is read before the
  // change. From then on relative names such as "plan" mean files in here, for the test and for
  // the programs it starts.
  scratch_directory() {
    std::string pattern = testing::TempDir() + "/morvex_merge_plan_XXXXXX";
    if (mkdtemp(&pattern[0]) == nullptr) ADD_FAILURE() << "mkdtemp";
    path_ = pattern;
    before_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
  }
  // The way back comes first, so that the process does not stand in a directory that is being
  // removed. Removal takes the plan and the part files along, and the tests need no clean-up of
  // their own.
  ~scratch_directory() {
    std::filesystem::current_path(before_);
    std::filesystem::remove_all(path_);
  }
  // A copy would go back and remove the directory a second time, the first of them while the other
  // was still in use.
  scratch_directory(const scratch_directory &) = delete;
  scratch_directory &operator=(const scratch_directory &) = delete;

 private:
  // The directory made here, and the one to return to.
  std::filesystem::path path_, before_;
};

// Returns nothing because ASSERT_NE may only be used in a function of type void. When it fails it
// ends this function and not the test that called it. fwrite gets the length, so an empty text
// gives an empty file.
void write_file(const std::string &path, const std::string &text) {
  FILE *f = fopen(path.c_str(), "w");
  ASSERT_NE(f, nullptr) << path;
  fwrite(text.data(), 1, text.size(), f);
  fclose(f);
}

// A file that cannot be opened reads as empty text without a failure here, and it is the caller's
// comparison that then fails.
std::string file_text(const std::string &path) {
  std::string text;
  FILE *f = fopen(path.c_str(), "r");
  if (f == nullptr) return text;
  char block[4096];
  size_t got;
  while ((got = fread(block, 1, sizeof block, f)) > 0) text.append(block, got);
  fclose(f);
  return text;
}

// The counterpart of morvex_out for any of the three programs. A status other than 0 is noted as a
// failure, with the program's error text, and the output is returned all the same.
std::string program_out(const std::string &program,
                        const std::vector<std::string> &args) {
  const run_result r = run_program(program, args);
  EXPECT_EQ(r.status, 0) << visible_bytes(r.err);
  return r.out;
}

// Starts with one empty field, and each tab opens another, so n tabs give n + 1 fields and empty
// ones are kept. A line "name\t4\t22" gives three. The caller tells the two forms of a plan line
// apart by that number.
std::vector<std::string> fields_of(const std::string &line) {
  std::vector<std::string> fields(1);
  for (char c : line) {
    if (c == '\t')
      fields.emplace_back();
    else
      fields.back().push_back(c);
  }
  return fields;
}

// A run split into parts as morvex-parallel splits it: the program's plan
// (`args` and -P) into "plan", and each part's tallies, from the program
// with `args` and the part's -r, -s (and -o) and -T, into the file the part
// is named; the names in the plan's order.
std::vector<std::string> run_in_parts(const std::string &program,
                                      const std::vector<std::string> &args, int parts) {
  // Works in the current directory, so a scratch_directory has to be alive when it is called.
  const std::string plan = program_out(program, with(args, "-P" + std::to_string(parts)));
  write_file("plan", plan);
  std::vector<std::string> names;
  // The first line is the plan's head. The lines after it are one part each: file name, R, seed
  // and, in a plan of first trees, the first tree.
  std::istringstream lines(plan.substr(plan.find('\n') + 1));
  std::string line;
  while (std::getline(lines, line)) {
    const std::vector<std::string> f = fields_of(line);
    // `args` still holds the whole run's -r and -s. The part's own are added after them, which
    // counts on the program taking the last value given for an option.
    std::vector<std::string> part = args;
    part.push_back("-r" + f[1]);
    part.push_back("-s" + f[2]);
    // Only a plan of first trees has a fourth field. In a plan of seeds the parts differ by seed
    // and have no first tree to pass on.
    if (f.size() == 4) part.push_back("-o" + f[3]);
    part.push_back("-T");
    write_file(f[0], program_out(program, part));
    names.push_back(f[0]);
  }
  return names;
}

// Like `with`, it copies the first list and leaves the caller's as it was. The order is kept, so
// options can be put before the files.
std::vector<std::string> joined(std::vector<std::string> a,
                                const std::vector<std::string> &b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A plan of seeds merges as its part files merge with -r and -s named one
// by one, in each output; with -T its output is the part files one after
// the other.
TEST(MorvexMergePlan, SeedsAsTheFilesNamed) {
  // Each plan holds one run split by seeds. The second case begins at 2147483646 and has four
  // parts, so its seeds are 2147483646, 2147483647, -2147483648 and -2147483647. The last has as
  // many parts as trees, and the third a single part.
  const struct {
    std::vector<std::string> args;  // with -r and -s, which the plan splits
    int parts;
    std::string trees, seed;
  } cases[] = {
      {{"p", "-N30"}, 3, "10", "5"},
      {{"b", "-N20", "-h"}, 4, "7", "2147483646"},  // seeds past INT_MAX wrap
      {{"p", "-N9", "-h"}, 1, "25", "-1"},
      {{"b", "-N5"}, 6, "6", "1"},  // a tree a part
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args) + " -P" + std::to_string(c.parts));
    // Each case gets a directory of its own, so no part file of an earlier one can be taken for
    // one of this plan.
    const scratch_directory dir;
    const std::vector<std::string> names =
        run_in_parts(kMorvex, joined(c.args, {"-r" + c.trees, "-s" + c.seed}), c.parts);
    ASSERT_EQ(names.size(), (size_t)c.parts);
    // The part files joined in the plan's order. Parts of different seeds are no single record, so
    // this is what -T has to write for such a plan.
    std::string all;
    for (const std::string &name : names) all += file_text(name);
    const std::vector<std::string> run = {"-r", c.trees, "-s", c.seed};
    // The reference is the same merge without a plan: the run given by -r and -s and each file
    // named on the command line.
    const std::string results = program_out(kMerge, joined(run, names));
    const struct {
      std::vector<std::string> args;
      std::string out;
    } outputs[] = {
        {{"-P", "plan"}, results},
        {{"-Pplan"}, results},
        {{"-t", "-P", "plan"}, program_out(kMerge, joined(joined({"-t"}, run), names))},
        {{"-P", "plan", "-T"}, all},
    };
    // The plan is read in each of these runs and the files stay as they are, so the order of the
    // outputs does not matter.
    for (const auto &o : outputs) {
      SCOPED_TRACE(testing::PrintToString(o.args));
      const run_result r = run_program(kMerge, o.args);
      EXPECT_EQ(r.status, 0) << visible_bytes(r.err);
      EXPECT_EQ(r.err, "");
      EXPECT_EQ(visible_bytes(r.out), visible_bytes(o.out));
    }
    // The plan on standard input.
    EXPECT_EQ(run_program(kMerge, {"-P", "-"}, file_text("plan")).out, results);
  }
}

// A plan of first trees merges into what the one run prints, and with -T
// into its record.
TEST(MorvexMergePlan, FirstTreesAsTheOneRun) {
  // Here the parts continue one sequence of trees, so the reference is the run itself and not a
  // merge of named files. The last case starts at tree 10^17 - 10 and holds 5 trees, close below
  // the greatest first tree a record may state.
  const struct {
    std::vector<std::string> args;  // the whole run's
    int parts;
  } cases[] = {
      {{"b", "-N100", "-r10", "-s3"}, 3},
      {{"p", "-N40", "-r9", "-s-2", "-o1000", "-h"}, 4},
      {{"b", "-N7", "-r5", "-s1", "-o99999999999999990", "-h"}, 5},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args) + " -P" + std::to_string(c.parts));
    const scratch_directory dir;
    // The names are not needed, since the merge finds the files through the plan.
    run_in_parts(kUniform, c.args, c.parts);
    const struct {
      std::vector<std::string> args;
      std::string out;
    } outputs[] = {
        {{"-P", "plan"}, program_out(kUniform, c.args)},
        {{"-T", "-P", "plan"}, program_out(kUniform, with(c.args, "-T"))},
    };
    // With -T the expected text is the record that the whole run writes by itself, so the merge
    // has to put the parts back into one record with the first tree of the first part.
    for (const auto &o : outputs) {
      SCOPED_TRACE(testing::PrintToString(o.args));
      const run_result r = run_program(kMerge, o.args);
      EXPECT_EQ(r.status, 0) << visible_bytes(r.err);
      EXPECT_EQ(r.err, "");
      EXPECT_EQ(visible_bytes(r.out), visible_bytes(o.out));
    }
  }
}

// What -P refuses: its arguments as usage errors, the plan with the
// reader's reason, and the parts with the merge's, named by their files.
TEST(MorvexMergePlan, Refusals) {
  using morvex_merge_text::kUsage;
  const scratch_directory dir;
  // The run of 10 trees is split into parts of 4, 3 and 3 trees with the seeds 22, 23 and 24. The
  // altered plans below repeat these numbers under the same head, so that each differs from a good
  // plan in one point.
  const std::vector<std::string> names =
      run_in_parts(kMorvex, {"p", "-N20", "-r10", "-s22"}, 3);
  ASSERT_EQ(names.size(), 3u);
  const std::string plan = file_text("plan");
  // The plan's first line with its line feed, kept so that the altered plans still state the right
  // number of parts and trees.
  const std::string head = plan.substr(0, plan.find('\n') + 1);
  // Replaces what stands before " parts" by another version number and leaves the rest as it was.
  write_file("broken head", "morvex-plan 2" + plan.substr(plan.find(" parts")));
  // Cuts the plan off where the third file's name begins, which leaves the head and two whole part
  // lines.
  write_file("two of three", plan.substr(0, plan.rfind(names[2])));
  // The middle part is given a file in a directory that does not exist, while its trees and seed
  // stay right, so the missing file is the only reason to refuse.
  write_file("no part file", head + names[0] + "\t4\t22\nelsewhere/part 1\t3\t23\n" +
                                 names[2] + "\t3\t24\n");
  // The second part is named again in place of the third. The numbers of trees still add up to 10,
  // and it takes the records themselves to show that the same trees come twice.
  write_file("more trees", head + names[0] + "\t4\t22\n" + names[1] + "\t3\t23\n" +
                               names[1] + "\t3\t23\n");
  write_file("no parts", program_out(kMorvex, {"p", "-N20", "-r0", "-s1", "-P3"}));
  write_file("empty part", "");
  // The empty file stands where the second part belongs, between two good ones, as a part that
  // failed would leave it.
  write_file("empty part plan",
             head + names[0] + "\t4\t22\nempty part\t3\t23\n" + names[2] + "\t3\t24\n");
  // The file holds a good record of 2 trees, where the plan gives the part 3. The parts then add
  // up to 4 + 3 + 2 = 9 trees of 10, which is what the message says.
  write_file("fewer trees", program_out(kMorvex, {"p", "-N20", "-r2", "-s24", "-T"}));
  write_file("fewer trees plan",
             head + names[0] + "\t4\t22\n" + names[1] + "\t3\t23\nfewer trees\t3\t24\n");
  // The reader of plans has its own pattern for a place, so this is kept apart from refused_at,
  // which uses that of the tallies.
  const auto plan_refused = [](const char *name, long line, const std::string &why) {
    return refused(formatted(run_plan_text::kAt, name, line, why.c_str()));
  };
  const golden_case cases[] = {
      {"-P with -r", {"-P", "plan", "-r10"}, "", "", kUsage, 1},
      {"-P with -s and -o", {"-s22", "-o0", "-P", "plan"}, "", "", kUsage, 1},
      {"-P with a file", {"-P", "plan", names[0]}, "", "", kUsage, 1},
      {"-P with standard input as a file", {"-", "-P", "plan"}, "", "", kUsage, 1},
      {"-P with nothing after it", {"-P"}, "", "", kUsage, 1},
      {"-P twice", {"-P", "plan", "-P", "plan"}, "", "", kUsage, 1},
      {"-P with -t and -T", {"-t", "-T", "-P", "plan"}, "", "", kUsage, 1},
      {"a plan that is not there",
       {"-P", "nowhere"},
       "",
       "",
       refused(
           formatted(run_plan_text::kCannotRead, "nowhere", "No such file or directory")),
       1},
      {"a plan that is a directory",
       {"-P", "."},
       "",
       "",
       refused(formatted(run_plan_text::kCannotRead, ".", "Is a directory")),
       1},
      {"the tallies of a part for a plan",
       {"-P", names[0]},
       "",
       "",
       plan_refused(names[0].c_str(), 1, run_plan_text::kNotHead),
       1},
      {"a plan head broken",
       {"-P", "broken head"},
       "",
       "",
       plan_refused("broken head", 1, formatted(run_plan_text::kVersion, "2")),
       1},
      {"part lines fewer than the parts",
       {"-P", "two of three"},
       "",
       "",
       refused(formatted(run_plan_text::kTooFewParts, "two of three", 2L, 3)),
       1},
      {"a plan of no parts",
       {"-P", "no parts"},
       "",
       "",
       refused(formatted(morvex_merge_text::kNoParts, "no parts")),
       1},
      {"a plan of no parts with -T",
       {"-T", "-P", "no parts"},
       "",
       "",
       refused(formatted(morvex_merge_text::kNoParts, "no parts")),
       1},
      {"a part file missing",
       {"-T", "-P", "no part file"},
       "",
       "",
       refused(formatted(kCannotRead, "elsewhere/part 1", "No such file or directory")),
       1},
      {"an empty part file",
       {"-T", "-P", "empty part plan"},
       "",
       "",
       refused(formatted(kEmptyInput, "empty part")),
       1},
      {"a part of fewer trees",
       {"-P", "fewer trees plan"},
       "",
       "",
       refused(formatted(kRunPartsShort, "fewer trees:1", 22, 24, 9LL, 10)),
       1},
      {"a part file named twice",
       {"-T", "-P", "more trees"},
       "",
       "",
       refused(formatted(kSameRecordTwice, (names[1] + ":1").c_str(), "p", 20ULL, 23)),
       1},
  };
  for (const golden_case &c : cases) expect_golden(kMerge, c);
}

// A part named "-" is the file of that name, not standard input.
TEST(MorvexMergePlan, APartNamedDash) {
  const scratch_directory dir;
  // The record is written to a file that is really called "-", and the plan gives that name for
  // its one part.
  const std::string part = program_out(kMorvex, {"p", "-N8", "-r5", "-s3", "-T"});
  write_file("-", part);
  const std::string plan = program_out(kMorvex, {"p", "-N8", "-r5", "-s3", "-P1"});
  // Keeps the head that morvex wrote and replaces the part's line, so that the name is the one
  // thing changed.
  write_file("plan", plan.substr(0, plan.find('\n') + 1) + "-\t5\t3\n");
  // Standard input holds a line that is no record. If the merge took "-" for standard input it
  // would be refused, and the record in the output shows that the file was read.
  const run_result r = run_program(kMerge, {"-T", "-P", "plan"}, "not tallies\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, part);
}

// A plan of 20000 parts, far past what an argument list holds, merges as
// the one run of all their trees; the part files hold the record of a run
// of one tree of one node, of seed 1 + i for part i.
TEST(MorvexMergePlan, TwentyThousandParts) {
  // One directory holds all 20000 part files, and it is removed with them at the end.
  const scratch_directory dir;
  const int parts = 20000;
  const std::string plan =
      program_out(kMorvex, {"p", "-N1", "-r20000", "-s1", "-P" + std::to_string(parts)});
  write_file("plan", plan);
  // Starting the program 20000 times would take long, so one record serves for all the parts. A
  // tree of one node has the same height and IPL whatever the seed, so only the seed line has to
  // differ.
  const std::string one = program_out(kMorvex, {"p", "-N1", "-r1", "-s1", "-T"});
  // The line feeds on both sides make sure that a whole line is found and not the beginning of a
  // longer number.
  const size_t seed_at = one.find("\nseed 1\n");
  ASSERT_NE(seed_at, std::string::npos);
  std::string all;
  std::istringstream lines(plan.substr(plan.find('\n') + 1));
  std::string line;
  int count = 0;
  while (std::getline(lines, line)) {
    const std::vector<std::string> f = fields_of(line);
    // The record up to the seed line, the part's seed from the plan's third field, and the rest.
    // The result is what morvex would write for that part.
    const std::string record = one.substr(0, seed_at) + "\nseed " + f[2] + "\n" +
                               one.substr(seed_at + strlen("\nseed 1\n"));
    write_file(f[0], record);
    all += record;
    count++;
  }
  // A plan with fewer lines would still merge into something, so the number is checked before the
  // results are compared.
  ASSERT_EQ(count, parts);
  const run_result results = run_program(kMerge, {"-P", "plan"});
  EXPECT_EQ(results.status, 0) << results.err;
  // The 20000 parts have to print what the undivided run prints. This holds a merge by -P to the
  // one run and not just to a merge of the same files.
  EXPECT_EQ(results.out, program_out(kMorvex, {"p", "-N1", "-r20000", "-s1"}));
  const run_result tallies = run_program(kMerge, {"-T", "-P", "plan"});
  EXPECT_EQ(tallies.status, 0) << tallies.err;
  // As the expected text is 20000 records long, a difference is only reported and not printed.
  EXPECT_TRUE(tallies.out == all) << "not the part files one after the other";
}

}  // namespace
