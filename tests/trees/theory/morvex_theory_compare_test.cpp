// morvex-theory -c on real runs' tallies: every line against the same
// run's tables (morvex -h, morvex-uniform -h) and morvex-theory's own
// values, recomputed here, and the row of -T -c against the lines;
// several inputs merged as one run; models that
// are wrong, and the known biases of both kinds, told apart by z-scores
// beyond 5; and every refusal, with its message and status 1.
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "formatted.h"
#include "morvex-texts.h"
#include "morvex-theory-texts.h"
#include "run_program.h"
#include "tallies-texts.h"

namespace {

const std::string kTheory = MORVEX_THEORY_PATH;
const std::string kMorvex = MORVEX_PATH;
const std::string kUniform = MORVEX_UNIFORM_PATH;

std::string output_of(const std::string &program, const std::vector<std::string> &args,
                      const std::string &input = "") {
  const run_result r = run_program(program, args, input);
  EXPECT_EQ(r.status, 0) << program << ": " << r.err;
  return r.out;
}

// The lines of a tab-separated table, each by the names of its header.
std::vector<std::map<std::string, std::string>> rows_of(const std::string &table) {
  std::istringstream in(table);
  std::string line;
  std::vector<std::string> names;
  std::vector<std::map<std::string, std::string>> rows;
  while (std::getline(in, line)) {
    std::vector<std::string> fields;
    std::istringstream split(line);
    for (std::string field; std::getline(split, field, '\t');) fields.push_back(field);
    if (names.empty()) {
      names = fields;
      continue;
    }
    EXPECT_EQ(fields.size(), names.size()) << line;
    std::map<std::string, std::string> row;
    for (size_t i = 0; i < names.size() && i < fields.size(); i++)
      row[names[i]] = fields[i];
    rows.push_back(row);
  }
  return rows;
}

double number(const std::map<std::string, std::string> &row, const char *name) {
  const auto it = row.find(name);
  EXPECT_NE(it, row.end()) << name;
  return it == row.end() ? NAN : strtod(it->second.c_str(), nullptr);
}

// The trees, mean and standard error of one table of morvex -h's output,
// two passes over its rows.
struct table_statistics {
  long double trees = 0, mean = 0, standard_error = 0;
};

table_statistics statistics_of(const std::string &run, const char *heading) {
  std::istringstream in(run);
  std::string line;
  std::vector<std::pair<long double, long double>> rows;
  bool inside = false;
  while (std::getline(in, line)) {
    if (line + "\n" == morvex_text::kHeightTable ||
        line + "\n" == morvex_text::kIplTable) {
      inside = line + "\n" == heading;
    } else if (inside) {
      long long value, count;
      EXPECT_EQ(sscanf(line.c_str(), "%lld %lld", &value, &count), 2) << line;
      rows.push_back({(long double)value, (long double)count});
    }
  }
  table_statistics s;
  for (const auto &row : rows) {
    s.trees += row.second;
    s.mean += row.first * row.second;
  }
  s.mean /= s.trees;
  long double squares = 0;
  for (const auto &row : rows)
    squares += row.second * (row.first - s.mean) * (row.first - s.mean);
  s.standard_error = sqrtl(squares / (s.trees - 1) / s.trees);
  return s;
}

/* The row of -T -c against the verdict's lines: N, the trees, the means
 * and errors, and each model's theory mean, z-score and method, the same
 * digits under the names made of the model and the measure, the models in
 * the verdict's order. */
void expect_row_of_verdict(const std::string &row_form, const std::string &verdict) {
  const auto rows = rows_of(row_form), lines = rows_of(verdict);
  ASSERT_EQ(rows.size(), 1u) << row_form;
  const auto &row = rows[0];
  ASSERT_FALSE(lines.empty());
  const std::string header = row_form.substr(0, row_form.find('\n'));
  std::string names = "N\ttrees\theight\theight-se\tipl\tipl-se";
  for (const auto &line : lines) {
    const std::string &measure = line.at("measure");
    const std::string column = line.at("model") + "-" + measure;
    names += "\t" + column + "\t" + column + "-z\t" + column + "-method";
    EXPECT_EQ(row.at(measure), line.at("mean")) << column;
    EXPECT_EQ(row.at(measure + "-se"), line.at("se")) << column;
    EXPECT_EQ(row.at(column), line.at("theory-mean")) << column;
    EXPECT_EQ(row.at(column + "-z"), line.at("z")) << column;
    EXPECT_EQ(row.at(column + "-method"), line.at("method")) << column;
  }
  EXPECT_EQ(header, names);
  EXPECT_EQ(row.at("N"), lines[0].at("nodes"));
  EXPECT_EQ(row.at("trees"), lines[0].at("trees"));
}

/* Every line of the verdict of a run's tallies against the run's tables
 * and against morvex-theory's values at its N: the same trees, means and
 * errors to rounding, the theory's very digits, and the z-score by the
 * exact sd over sqrt(R) where the theory is exact, else by the measured
 * error.  Both programs that write tallies, all four kinds. */
TEST(MorvexTheoryCompare, EveryLineAgreesWithTheRunsTables) {
  const struct {
    const std::string *program;
    const char *kind, *kind_word;
    int nodes, trees, seed;
  } cases[] = {{&kMorvex, "p", "p", 50, 3000, 3},
               {&kMorvex, "b", "b", 40, 3000, 4},
               {&kUniform, "b", "uniform-b", 60, 2000, 5},
               {&kUniform, "p", "uniform-p", 70, 2000, 6}};
  for (const auto &c : cases) {
    const std::vector<std::string> run = {c.kind, "-N" + std::to_string(c.nodes),
                                          "-r" + std::to_string(c.trees),
                                          "-s" + std::to_string(c.seed)};
    std::vector<std::string> with_tables = run, with_tallies = run;
    with_tables.push_back("-h");
    with_tallies.push_back("-T");
    const std::string tables = output_of(*c.program, with_tables);
    const std::string tallies = output_of(*c.program, with_tallies);
    const std::string verdict = output_of(kTheory, {"-c"}, tallies);
    const auto theory =
        rows_of(output_of(kTheory, {c.kind, "-N" + std::to_string(c.nodes)}));
    const auto lines = rows_of(verdict);
    ASSERT_EQ(verdict.substr(0, verdict.find('\n') + 1), theory_text::kVerdictHeader);
    ASSERT_EQ(lines.size(), theory.size()) << verdict;
    for (size_t i = 0; i < lines.size(); i++) {
      const auto &line = lines[i];
      const std::string what =
          std::string(c.kind_word) + " " + line.at("model") + " " + line.at("measure");
      EXPECT_EQ(line.at("model"), theory[i].at("model")) << what;
      EXPECT_EQ(line.at("measure"), theory[i].at("measure")) << what;
      EXPECT_EQ(line.at("kind"), c.kind_word) << what;
      EXPECT_EQ(line.at("nodes"), std::to_string(c.nodes)) << what;
      EXPECT_EQ(line.at("trees"), std::to_string(c.trees)) << what;
      EXPECT_EQ(line.at("theory-mean"), theory[i].at("mean")) << what;
      EXPECT_EQ(line.at("theory-sd"), theory[i].at("sd")) << what;
      EXPECT_EQ(line.at("method"), theory[i].at("method")) << what;
      const table_statistics s =
          statistics_of(tables, line.at("measure") == "height" ? morvex_text::kHeightTable
                                                               : morvex_text::kIplTable);
      ASSERT_EQ(s.trees, c.trees) << what;
      EXPECT_NEAR(number(line, "mean"), (double)s.mean, 1e-11 * (double)s.mean) << what;
      EXPECT_NEAR(number(line, "se"), (double)s.standard_error,
                  1e-10 * (double)s.standard_error)
          << what;
      const double error = line.at("method") == "exact"
                               ? number(line, "theory-sd") / sqrt((double)c.trees)
                               : (double)s.standard_error;
      const double z = ((double)s.mean - number(line, "theory-mean")) / error;
      EXPECT_NEAR(number(line, "z"), z, 1e-5 * fabs(z) + 1e-9) << what;
    }
    expect_row_of_verdict(output_of(kTheory, {"-T", "-c"}, tallies), verdict);
  }
}

std::string write_file(const std::string &name, const std::string &text) {
  char pattern[] = "/tmp/morvex-theory-compare-XXXXXX";
  const int fd = mkstemp(pattern);
  EXPECT_GE(fd, 0);
  EXPECT_EQ(write(fd, text.data(), text.size()), (ssize_t)text.size()) << name;
  close(fd);
  return pattern;
}

// Files, standard input and "-" among the files merge as one run: the
// verdict of two parts is that of their records read in one stream.
TEST(MorvexTheoryCompare, SeveralInputsAreOneRun) {
  const std::string a = output_of(kMorvex, {"p", "-N30", "-r500", "-s1", "-T"});
  const std::string b = output_of(kMorvex, {"p", "-N30", "-r700", "-s2", "-T"});
  const std::string file_a = write_file("a", a), file_b = write_file("b", b);
  const std::string as_one = output_of(kTheory, {"-c"}, a + b);
  EXPECT_EQ(rows_of(as_one).at(0).at("trees"), "1200");
  EXPECT_EQ(output_of(kTheory, {"-c", file_a, file_b}), as_one);
  EXPECT_EQ(output_of(kTheory, {"-c", file_a, "-"}, b), as_one);
  EXPECT_NE(output_of(kTheory, {"-c", file_a}), as_one);
  unlink(file_a.c_str());
  unlink(file_b.c_str());
}

// The z-score of one line of a verdict.
double z_of(const std::string &verdict, const std::string &model,
            const std::string &measure) {
  for (const auto &row : rows_of(verdict))
    if (row.at("model") == model && row.at("measure") == measure) return number(row, "z");
  ADD_FAILURE() << "no " << model << " " << measure << " in " << verdict;
  return NAN;
}

/* A wrong model is far beyond 5 standard errors, a right one within 4.5
 * (fixed seeds): kind b's trees judged as search trees; kind b's model
 * against uniform shapes, its IPL 1.7 % short at 100 nodes, the model itself
 * right; kind p's swap-with-any shuffle at 10 keys, 0.8 % short of the
 * IPL of uniform permutations, and right at 1000. */
TEST(MorvexTheoryCompare, WrongModelsAreFarRightOnesNear) {
  const std::string shapes = output_of(kMorvex, {"b", "-N100", "-r20000", "-s1", "-T"});
  EXPECT_GT(
      z_of(output_of(kTheory, {"p", "-c"}, shapes), "uniform-permutations", "height"), 5);
  const std::string b_verdict = output_of(kTheory, {"-c"}, shapes);
  EXPECT_LT(z_of(b_verdict, "uniform-shapes", "ipl"), -5) << b_verdict;
  EXPECT_LT(fabs(z_of(b_verdict, "b-model", "ipl")), 4.5) << b_verdict;
  EXPECT_LT(fabs(z_of(b_verdict, "b-model", "height")), 4.5) << b_verdict;
  const std::string small = output_of(kMorvex, {"p", "-N10", "-r1000000", "-s1", "-T"});
  const std::string small_verdict = output_of(kTheory, {"-c"}, small);
  EXPECT_LT(z_of(small_verdict, "uniform-permutations", "ipl"), -5) << small_verdict;
  const std::string large = output_of(kMorvex, {"p", "-N1000", "-r4000", "-s1", "-T"});
  const std::string large_verdict = output_of(kTheory, {"-c"}, large);
  EXPECT_LT(fabs(z_of(large_verdict, "uniform-permutations", "ipl")), 4.5)
      << large_verdict;
  EXPECT_LT(fabs(z_of(large_verdict, "uniform-permutations", "height")), 4.5)
      << large_verdict;
}

// Records written by hand: no run of the kind writes them, or no theory
// reaches them.
const char kVersion1WithoutTables[] =
    "morvex-tallies 1\nkind p\nnodes 10\ntrees 5\nseed 1\nheight-sum 25\nipl-sum "
    "120\nend\n";
// Two trees of 2^40 nodes, heights 100 and 102, IPLs 5 10^13 each.
const char kBeyondTheTheory[] =
    "morvex-tallies 2\nkind uniform-p\nnodes 1099511627776\ntrees 2\nseed 1\n"
    "first-tree 0\nheight-sum 202\nipl-sum 100000000000000\nheight-square-sum 20404\n"
    "ipl-square-sum 5000000000000000000000000000\nend\n";

TEST(MorvexTheoryCompare, RefusalsOfTalliesAndArguments) {
  const std::string two_keys = output_of(kMorvex, {"p", "-N2", "-r5", "-s1", "-T"});
  const std::string two_shapes = output_of(kMorvex, {"b", "-N2", "-r5", "-s1", "-T"});
  const std::string one_tree = output_of(kMorvex, {"p", "-N20", "-r1", "-s1", "-T"});
  const std::string no_trees = output_of(kMorvex, {"p", "-N20", "-r0", "-s1", "-T"});
  const std::string usage = theory_text::kUsage;
  const std::string standard_input = tallies_text::kStandardInput;
  const golden_case cases[] = {
      {"two keys: every tree of height 2 and IPL 1, no spread, z 0",
       {"-c"},
       two_keys,
       std::string(theory_text::kVerdictHeader) +
           "uniform-permutations\theight\tp\t2\t5\t2\t0\t2\t0\texact\t0\n"
           "uniform-permutations\tipl\tp\t2\t5\t1\t0\t1\t0\texact\t0\n",
       "",
       0},
      {"two keys as one row",
       {"-T", "-c"},
       two_keys,
       "N\ttrees\theight\theight-se\tipl\tipl-se\tuniform-permutations-height\t"
       "uniform-permutations-height-z\tuniform-permutations-height-method\t"
       "uniform-permutations-ipl\tuniform-permutations-ipl-z\t"
       "uniform-permutations-ipl-method\n"
       "2\t5\t2\t0\t1\t0\t2\t0\texact\t1\t0\texact\n",
       "",
       0},
      {"kind b's two models as one row, -m picking one",
       {"b", "-m", "uniform-shapes", "-T", "-c"},
       two_shapes,
       "N\ttrees\theight\theight-se\tipl\tipl-se\tuniform-shapes-height\t"
       "uniform-shapes-height-z\tuniform-shapes-height-method\tuniform-shapes-ipl\t"
       "uniform-shapes-ipl-z\tuniform-shapes-ipl-method\n"
       "2\t5\t2\t0\t1\t0\t2\t0\texact\t1\t0\texact\n",
       "",
       0},
      {"-T with -c and -h",
       {"p", "-h", "-T", "-c"},
       two_keys,
       "",
       theory_text::kCompareAlone,
       1},
      {"a file that is not there",
       {"-c", "/nonexistent/tallies"},
       "",
       "",
       formatted(theory_text::kTalliesFault,
                 formatted(tallies_text::kCannotRead, "/nonexistent/tallies",
                           "No such file or directory")
                     .c_str()),
       1},
      {"no tallies on standard input",
       {"-c"},
       "",
       "",
       formatted(theory_text::kTalliesFault,
                 formatted(tallies_text::kEmptyInput, standard_input.c_str()).c_str()),
       1},
      {"the text of people, not tallies",
       {"-c"},
       "Altura\n",
       "",
       formatted(theory_text::kTalliesFault,
                 formatted(tallies_text::kAt, standard_input.c_str(), 1L,
                           formatted(tallies_text::kNotRecord, "'Altura'").c_str())
                     .c_str()),
       1},
      {"one tree", {"-c"}, one_tree, "", formatted(theory_text::kTooFewTrees, 1LL), 1},
      {"no trees", {"-c"}, no_trees, "", formatted(theory_text::kTooFewTrees, 0LL), 1},
      {"version 1 without tables",
       {"-c"},
       kVersion1WithoutTables,
       "",
       theory_text::kNoSquareSums,
       1},
      {"beyond the theory's N",
       {"-c"},
       kBeyondTheTheory,
       "",
       formatted(theory_text::kBeyondTheory, 1099511627776ULL, 2147483647LL),
       1},
      {"-N with -c", {"p", "-N5", "-c"}, two_keys, "", theory_text::kCompareAlone, 1},
      {"-h with -c", {"p", "-h", "-c"}, two_keys, "", theory_text::kCompareAlone, 1},
      {"-c with a letter glued", {"-cx"}, two_keys, "", usage, 1},
      {"a kind that is neither", {"x", "-c"}, two_keys, "", usage, 1},
      {"an option but no kind and no -c", {"-N5"}, "", "", usage, 1},
  };
  for (const golden_case &c : cases) expect_golden(kTheory, c);
}

}  // namespace
