// morvex drawing and table modes: golden cases, runs recomputed through the
// modules in this process with the same seed, drawings read back by the
// markup parser, the allocation failure, the progress line on a terminal,
// and the texts on terminals of a UTF-8 locale and of another.
#include <stdio.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bin-tree.h"
#include "formatted.h"
#include "morvex-texts.h"
#include "memory_stream.h"
#include "morvex_expected.h"
#include "pst_parse.h"
#include "run_program.h"
#include "tallies.h"
#include "terminal-text.h"
#include "terminal_runs.h"
#include "vestrel.h"

namespace {

const std::string kMorvex = MORVEX_PATH;
const std::string kAllocationError = morvex_text::kAllocationError;
const std::string kWriteError = morvex_text::kWriteError;
const std::string kDot = "\\Tc*{2pt}";
const std::string kHeights = morvex_text::kHeightTable, kIpls = morvex_text::kIplTable;

std::string measures(int height, long long ipl) {
  return formatted(morvex_text::kDrawnHeight, height) +
         formatted(morvex_text::kDrawnIpl, ipl);
}

std::string shape_opening(const std::string &label) {
  return "\\pstree[levelsep=5mm, treesep=5mm]{" + label + "}{\n";
}

TEST(MorvexModesGolden, Tables) {
  const std::string two_nodes = shape_opening(kDot);
  const golden_case cases[] = {
      {"both shapes of two nodes: height 2, IPL 1",
       {"b", "-h", "-N2", "-r4"},
       "",
       averages(2, 1, 5) + kHeights + "2 4\n" + kIpls + "1 4\n",
       "",
       0},
      {"one key",
       {"p", "-h", "-N1", "-r7"},
       "",
       averages(1, 0, 2) + kHeights + "1 7\n" + kIpls + "0 7\n",
       "",
       0},
      {"-hN5 sets the table flag",
       {"p", "-hN5", "-N1", "-r2"},
       "",
       averages(1, 0, 2) + kHeights + "1 2\n" + kIpls + "0 2\n",
       "",
       0},
      {"no trees: the not-a-number averages and two empty tables",
       {"b", "-h", "-r0"},
       "",
       nan_averages(100) + kHeights + kIpls,
       "",
       0},
      {"a negative count draws nothing",
       {"p", "-h", "-r-2", "-N4"},
       "",
       averages(-0.0, -0.0, 8) + kHeights + kIpls,
       "",
       0},
  };
  for (const golden_case &c : cases) expect_golden(kMorvex, c);
}

TEST(MorvexModesGolden, Drawings) {
  const golden_case cases[] = {
      {"one key: height 1, IPL 0",
       {"p", "-d", "-N1"},
       "",
       shape_opening(kDot) + "\\Tn \\Tn }\n",
       measures(1, 0),
       0},
      {"one key labelled by its key",
       {"p", "-d", "-N1", "-c", "-n%d"},
       "",
       shape_opening("0") + "\\Tn \\Tn }\n",
       measures(1, 0),
       0},
      {"a label format that is not one int conversion is written verbatim",
       {"p", "-d", "-N1", "-c", "-n%s%n"},
       "",
       shape_opening("%s%n") + "\\Tn \\Tn }\n",
       measures(1, 0),
       0},
      {"without -c a label is never a format",
       {"p", "-d", "-N1", "-n%d"},
       "",
       shape_opening("%d") + "\\Tn \\Tn }\n",
       measures(1, 0),
       0},
      {"separations are written as given",
       {"p", "-d", "-N1", "-l1.5cm", "-t%s"},
       "",
       "\\pstree[levelsep=1.5cm, treesep=%s]{" + kDot + "}{\n\\Tn \\Tn }\n",
       measures(1, 0),
       0},
      {"the drawing flag wins over the table flag",
       {"p", "-h", "-d", "-N1", "-c", "-n<%d>"},
       "",
       shape_opening("<0>") + "\\Tn \\Tn }\n",
       measures(1, 0),
       0},
  };
  for (const golden_case &c : cases) expect_golden(kMorvex, c);
}

// The counts grow as the trees' values arrive, so only a run whose values
// cannot be counted is refused: with the allocation message, nothing on
// standard output and status 1.  Under the smallest address-space limit
// that holds the split tables of 3000 nodes and a run without trees, the
// counts of 10,000 trees' IPLs (256 KB) cannot be had; a megabyte more and
// the same runs complete.
TEST(MorvexModesGolden, CountsThatCannotBeHad) {
  SKIP_WHEN_SANITIZED();
  const auto args = [](const char *trees, bool tallies) {
    std::vector<std::string> list{"b", "-h", "-N3000", "-s1", trees};
    if (tallies) list.push_back("-T");
    return list;
  };
  const auto run_under = [&](unsigned long long limit, const char *trees, bool tallies) {
    run_limits limits;
    limits.address_space_bytes = limit;
    return run_program(kMorvex, args(trees, tallies), "", limits);
  };
  constexpr unsigned long long kPage = 4096;
  unsigned long long holds = 256ull << 20, fails = 0;
  ASSERT_EQ(run_under(holds, "-r0", false).status, 0);
  while (holds - fails > kPage) {
    const unsigned long long middle = (holds + fails) / 2 / kPage * kPage;
    (run_under(middle, "-r0", false).status == 0 ? holds : fails) = middle;
  }
  for (bool tallies : {false, true}) {
    SCOPED_TRACE(tallies ? "-T" : "results");
    const run_result r = run_under(holds, "-r10000", tallies);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(visible_bytes(r.err), visible_bytes(kAllocationError));
    const run_result roomier = run_under(holds + (1ull << 20), "-r10000", tallies);
    EXPECT_EQ(roomier.status, 0) << visible_bytes(roomier.err);
    EXPECT_EQ(roomier.out, run_program(kMorvex, args("-r10000", tallies)).out);
  }
}

// Output that cannot be written, results, a drawing or a plan, is a failure:
// a message and status 1, and a drawing that was lost reports no measures.
TEST(MorvexModesGolden, LostOutputIsAnError) {
  const std::vector<std::string> runs[] = {{"p", "-N20", "-r3", "-s1"},
                                           {"b", "-h", "-N20", "-r3", "-s1"},
                                           {"p", "-d", "-N1"},
                                           {"b", "-d", "-N9"},
                                           {"p", "-N20", "-r10", "-P3"}};
  for (const std::vector<std::string> &args : runs) {
    SCOPED_TRACE(args[0] + " " + args[1]);
    run_limits limits;
    limits.output_file = "/dev/full";
    const run_result r = run_program(kMorvex, args, "", limits);
    EXPECT_EQ(visible_bytes(r.err), visible_bytes(kWriteError));
    EXPECT_EQ(r.status, 1);
  }
}

// Standard error that cannot be written fails a run that has something to
// tell there (a drawing's measures, a usage text), with status 1 as nothing
// else can say so; a run that tells it nothing is not failed by it.  The
// drawing on standard output is written in full all the same.
TEST(MorvexModesGolden, LostMessagesAreAnError) {
  struct lost_messages_case {
    const char *what;
    std::vector<std::string> args;
    bool drawing;
    int status;
  };
  const lost_messages_case cases[] = {
      {"a search tree drawn", {"p", "-d", "-N10", "-s1"}, true, 1},
      {"a shape drawn", {"b", "-d", "-N10", "-s1"}, true, 1},
      {"a usage error", {"x"}, false, 1},
      {"a module that refuses N", {"b", "-N1"}, false, 1},
      {"averages: nothing for standard error", {"p", "-N20", "-r3", "-s1"}, false, 0},
      {"tables: nothing for standard error", {"b", "-h", "-N20", "-r3", "-s1"}, false, 0},
  };
  for (const lost_messages_case &c : cases) {
    SCOPED_TRACE(c.what);
    run_limits limits;
    limits.error_file = "/dev/full";
    const run_result lost = run_program(kMorvex, c.args, "", limits);
    EXPECT_EQ(lost.status, c.status);
    const run_result kept = run_program(kMorvex, c.args);
    EXPECT_EQ(lost.out, kept.out);
    if (c.drawing) {
      EXPECT_EQ(parse_pst(lost.out).nodes.size(), 10u);
    }
  }
}

// ---- table mode recomputed ----

struct table_run {
  char kind;
  int nodes, trees, seed;
};

std::vector<std::string> args_of(const table_run &c, const char *mode) {
  std::vector<std::string> args{std::string(1, c.kind), "-N" + std::to_string(c.nodes),
                                "-r" + std::to_string(c.trees),
                                "-s" + std::to_string(c.seed)};
  if (mode) args.push_back(mode);
  return args;
}

// What the table mode prints for the run, from the modules in this process.
std::string expected_table_output(const table_run &c) {
  std::map<int, int> heights, ipls;
  double height_sum = 0, ipl_sum = 0;
  for (const tree_measures &m : module_trees(c.kind, c.nodes, c.trees, c.seed)) {
    height_sum += m.height;
    ipl_sum += m.ipl;
    heights[m.height]++;
    ipls[m.ipl]++;
  }
  std::string text = averages(height_sum / c.trees, ipl_sum / c.trees,
                              ipl_sum / c.trees + 2.0 * c.nodes);
  text += kHeights;
  for (auto [value, count] : heights)
    text += std::to_string(value) + " " + std::to_string(count) + "\n";
  text += kIpls;
  for (auto [value, count] : ipls)
    text += std::to_string(value) + " " + std::to_string(count) + "\n";
  return text;
}

TEST(MorvexTables, MatchTheModulesForTheSameSeed) {
  const table_run cases[] = {
      {'b', 100, 1000, 1}, {'b', 2, 10, 3},     {'b', 513, 300, -9}, {'p', 100, 1000, 1},
      {'p', 3, 500, 4},    {'p', 20000, 3, 77},  // IPLs that could span 2e8 values
  };
  for (const table_run &c : cases) {
    const run_result table = run_program(kMorvex, args_of(c, "-h"));
    EXPECT_EQ(table.out, expected_table_output(c)) << c.kind << c.nodes;
    EXPECT_EQ(table.err, "");
    EXPECT_EQ(table.status, 0);
    // The averages are those of the averages mode, line for line.
    const run_result plain = run_program(kMorvex, args_of(c, nullptr));
    EXPECT_EQ(table.out.substr(0, plain.out.size()), plain.out);
  }
}

// The one record of a run with -T, read by the tallies reader.
run_tallies tallies_of(const std::vector<std::string> &args) {
  run_result r = run_program(kMorvex, args);
  EXPECT_EQ(r.status, 0) << visible_bytes(r.err);
  run_tallies t;
  FILE *in = fmemopen(&r.out[0], r.out.size(), "r");
  if (in == nullptr) return t;
  long line = 0;
  std::string why;
  EXPECT_EQ(read_tallies(in, &t, &line, &why), TALLY_READ) << why;
  fclose(in);
  return t;
}

// Three keys: two shapes of height 2 or 3 and IPL 2 or 3; counts add up to R.
TEST(MorvexTables, ThreeKeys) {
  const run_tallies t = tallies_of({"p", "-h", "-N3", "-s2026", "-T"});
  ASSERT_TRUE(t.tables);
  for (const std::vector<tally_entry> *rows : {&t.heights, &t.ipls}) {
    ASSERT_EQ(rows->size(), 2u);
    EXPECT_EQ((*rows)[0].value, 2);
    EXPECT_EQ((*rows)[1].value, 3);
    EXPECT_EQ((*rows)[0].count + (*rows)[1].count, 1000);
  }
  // A height of 2 is exactly an IPL of 2.
  EXPECT_EQ(t.heights[0].count, t.ipls[0].count);
}

// ---- drawing mode ----

struct drawing_run {
  pst_tree tree;
  int height = -1, ipl = -1;
  run_result result;
};

drawing_run draw(const std::vector<std::string> &args) {
  drawing_run d;
  d.result = run_program(kMorvex, args);
  d.tree = parse_pst(d.result.out);
  long long ipl = -1;
  // The height's line, then the IPL's: each read with its own text.
  const std::string &err = d.result.err;
  const size_t second_line = err.find('\n') + 1;  // 0 when there is no line feed
  EXPECT_EQ(sscanf(err.c_str(), morvex_text::kDrawnHeight, &d.height), 1);
  EXPECT_EQ(sscanf(err.c_str() + second_line, morvex_text::kDrawnIpl, &ipl), 1);
  d.ipl = (int)ipl;
  EXPECT_EQ(d.result.err, measures(d.height, d.ipl));
  EXPECT_EQ(d.result.status, 0);
  return d;
}

// Random drawings of both kinds read back: N nodes, the search-tree order of
// the key labels, and the height and IPL that standard error reports.
TEST(MorvexDrawings, ReadBackOverSeedsAndSizes) {
  for (int n : {1, 2, 3, 4, 9, 33, 250, 1200}) {
    for (int seed = 1; seed <= 12; seed++) {
      const std::string size = "-N" + std::to_string(n),
                        s = "-s" + std::to_string(seed * 7919);
      SCOPED_TRACE(size + " " + s);
      if (n >= 2) {
        const drawing_run b = draw({"b", "-d", size, s});
        ASSERT_TRUE(b.tree.ok) << b.tree.error;
        EXPECT_EQ(b.tree.style, pst_style::shape);
        EXPECT_EQ((int)b.tree.nodes.size(), n);
        for (const pst_node &node : b.tree.nodes) ASSERT_EQ(node.label, kDot);
        EXPECT_EQ(b.tree.height(), b.height);
        EXPECT_EQ(b.tree.ipl(), b.ipl);
      }
      const drawing_run p = draw({"p", "-d", "-c", "-n%d", size, s});
      ASSERT_TRUE(p.tree.ok) << p.tree.error;
      EXPECT_EQ(p.tree.style, pst_style::search_tree);
      const std::vector<std::string> labels = p.tree.inorder_labels();
      ASSERT_EQ((int)labels.size(), n);
      for (int key = 0; key < n; key++) ASSERT_EQ(labels[key], std::to_string(key));
      EXPECT_EQ(p.tree.height(), p.height);
      EXPECT_EQ(p.tree.ipl(), p.ipl);
    }
  }
}

// The program's drawing is byte for byte what the drawers write for the same
// seed in this process, with the driver's texts in their places.
TEST(MorvexDrawings, MatchTheDrawersForTheSameSeed) {
  const struct {
    char kind;
    int nodes, seed;
    bool format;
    const char *label, *levelsep, *treesep;
  } cases[] = {
      {'b', 100, 1, false, "\\Tc*{2pt}", "5mm", "5mm"},
      {'b', 11, 42, false, "%s%d", "1cm", "2cm"},
      {'p', 100, 1, false, "\\Tc*{2pt}", "5mm", "5mm"},
      {'p', 60, 5, true, "k%03dx", "8mm", "1mm"},
      {'p', 60, 5, true, "%d%d", "5mm", "5mm"},
  };
  for (const auto &c : cases) {
    memory_stream drawn;
    FILE *out = drawn.file();
    int height, ipl;
    srand((unsigned)c.seed);
    if (c.kind == 'b') {
      ASSERT_EQ(init_bin_tree_gen(c.nodes), 1);
      draw_random_tree(c.nodes, &height, &ipl, c.levelsep, c.treesep, c.label, out);
      deinit_bin_tree_gen();
    } else {
      bst_record *t = init_bst(c.nodes);
      gen_random_bst(t);
      draw_bst(t, c.format, c.label, c.levelsep, c.treesep, out);
      height = get_bst_height(t);
      ipl = get_bst_ipl(t);
      destroy_bst(t);
    }
    const std::string expected = drawn.text();
    std::vector<std::string> args{
        std::string(1, c.kind),         "-d",
        "-N" + std::to_string(c.nodes), "-s" + std::to_string(c.seed),
        std::string("-n") + c.label,    std::string("-l") + c.levelsep,
        std::string("-t") + c.treesep};
    if (c.format) args.push_back("-c");
    const run_result r = run_program(kMorvex, args);
    EXPECT_EQ(r.out, expected) << c.kind << " " << c.label;
    EXPECT_EQ(r.err, measures(height, ipl));
    EXPECT_EQ(r.status, 0);
  }
}

TEST(MorvexDrawings, OnlyOneTreeWhateverTheOtherFlags) {
  const drawing_run plain = draw({"b", "-d", "-s31"});
  ASSERT_TRUE(plain.tree.ok) << plain.tree.error;
  EXPECT_EQ(plain.tree.nodes.size(), 100u);
  const struct {
    const char *what;
    std::vector<std::string> args;
  } cases[] = {
      {"-h as well draws only", {"b", "-d", "-h", "-s31"}},
      {"-r0 still draws one tree", {"b", "-d", "-r0", "-s31"}},
      {"the same seed draws the same tree", {"b", "-d", "-s31"}},
      {"-c plays no part for kind b", {"b", "-c", "-d", "-r5", "-s31"}},
  };
  for (const auto &c : cases) {
    const run_result r = run_program(kMorvex, c.args);
    EXPECT_EQ(r.out, plain.result.out) << c.what;
    EXPECT_EQ(r.err, plain.result.err) << c.what;
    EXPECT_EQ(r.status, 0);
  }
  for (const char *kind : {"p", "b"}) {
    const run_result a = run_program(kMorvex, {kind, "-d", "-N500", "-s9", "-c", "-n%d"});
    const run_result b = run_program(kMorvex, {kind, "-d", "-N500", "-s9", "-c", "-n%d"});
    EXPECT_EQ(a.out, b.out);
    EXPECT_EQ(a.err, b.err);
  }
}

// ---- progress on a terminal ----
// The timing of the line is tested against a clock the test controls
// (progress_test); here the program itself, on a real terminal.

// Standard error on a terminal of the C locale, which shows the Latin-1
// bytes as they are.
run_result run_on_terminal(const std::vector<std::string> &args,
                           const std::string &stop_when_shown = "") {
  run_limits limits;
  limits.stderr_on_terminal = true;
  limits.environment = {std::string("LC_ALL=") + kPlainLocale};
  limits.stop_when_stderr_has = stop_when_shown;
  return run_program(kMorvex, args, "", limits);
}

// "/<total> árvores", the progress line's text after its count.
std::string progress_unit(int total) {
  return formatted(morvex_text::kProgress, 0, total).substr(2);  // past the "\r0"
}

// A run far longer than the second of quiet on any machine shows its
// progress, and is stopped as soon as it does: no results are out yet.
TEST(MorvexProgress, ALongRunShowsItsProgressOnATerminal) {
  for (const std::vector<std::string> &args :
       {std::vector<std::string>{"p", "-N2000", "-s3", "-r2000000000"},
        std::vector<std::string>{"b", "-h", "-N600", "-s4", "-r2000000000"}}) {
    const run_result r = run_on_terminal(args, progress_unit(2000000000));
    EXPECT_TRUE(r.stopped) << visible_bytes(r.err);
    EXPECT_EQ(r.out, "");
    ASSERT_GE(r.err.size(), 2u);
    EXPECT_EQ(r.err[0], '\r') << visible_bytes(r.err);
    int done = 0;
    EXPECT_EQ(sscanf(r.err.c_str(), "\r%d/2000000000", &done), 1) << visible_bytes(r.err);
    EXPECT_GT(done, 0);
  }
}

// A run that ends within its second of quiet shows nothing.  A machine busy
// enough to hold a short run up past that second may show the line, which
// is then erased before the results: that holds at any speed.  The test's
// own clock, which spans the program's, tells whether the run was quick
// enough for the stricter check; when it was not, the test says it skipped
// that check rather than passing on the weaker one.
TEST(MorvexProgress, ShortRunsAndDrawingsShowNothing) {
  const run_result drawing = run_on_terminal({"p", "-d", "-N1"});
  EXPECT_EQ(drawing.err, as_terminal_receives(measures(1, 0)));
  const run_result quick = run_on_terminal({"p", "-N10", "-r10", "-s1"});
  EXPECT_EQ(quick.out, run_program(kMorvex, {"p", "-N10", "-r10", "-s1"}).out);
  EXPECT_TRUE(only_erased_progress(quick.err, progress_unit(10)))
      << visible_bytes(quick.err);
  SKIP_UNLESS_WITHIN_QUIET(quick);
  EXPECT_EQ(visible_bytes(quick.err), "") << quick.seconds << " s";
}

// ---- texts on terminals ----

/* On terminals of a UTF-8 locale morvex's texts arrive in UTF-8, on both
 * streams; on terminals of the C locale, and on pipes under a UTF-8
 * locale, as the Latin-1 bytes.  The numbers are the same either way, and
 * a drawing's labels, the user's own bytes, are never converted. */
TEST(MorvexTexts, Utf8OnAUtf8TerminalLatin1Elsewhere) {
  const std::string latin1_label = "-n\xe9";
  const struct {
    const char *what;
    std::vector<std::string> args;
    std::string out, err;  // as written, in Latin-1
    std::string utf8_out;  // what a UTF-8 terminal gets on standard output
  } cases[] = {
      {"averages and tables",
       {"p", "-h", "-N2", "-r3", "-s1"},
       averages(2, 1, 5) + kHeights + "2 3\n" + kIpls + "1 3\n",
       "",
       latin1_as_utf8(averages(2, 1, 5).c_str(), averages(2, 1, 5).size()) + kHeights +
           "2 3\n" + kIpls + "1 3\n"},
      {"a message on standard error",
       {"p", "-N0"},
       "",
       morvex_text::kVestrelInitError,
       ""},
      {"a usage text", {"b", "x"}, "", morvex_text::kUsageNotOption, ""},
      {"a drawing: the label is the user's, its byte unconverted",
       {"p", "-d", "-N1", latin1_label},
       shape_opening("\xe9") + "\\Tn \\Tn }\n",
       measures(1, 0),
       shape_opening("\xe9") + "\\Tn \\Tn }\n"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const run_result utf8 = run_program(kMorvex, c.args, "", on_terminals(kUtf8Locale));
    EXPECT_EQ(visible_bytes(utf8.out), visible_bytes(as_terminal_receives(c.utf8_out)));
    EXPECT_EQ(
        visible_bytes(utf8.err),
        visible_bytes(as_terminal_receives(latin1_as_utf8(c.err.data(), c.err.size()))));
    const run_result plain = run_program(kMorvex, c.args, "", on_terminals(kPlainLocale));
    EXPECT_EQ(visible_bytes(plain.out), visible_bytes(as_terminal_receives(c.out)));
    EXPECT_EQ(visible_bytes(plain.err), visible_bytes(as_terminal_receives(c.err)));
    const run_result piped = run_program(kMorvex, c.args, "", on_pipes(kUtf8Locale));
    EXPECT_EQ(visible_bytes(piped.out), visible_bytes(c.out));
    EXPECT_EQ(visible_bytes(piped.err), visible_bytes(c.err));
    EXPECT_EQ(utf8.status, plain.status);
    EXPECT_EQ(piped.status, plain.status);
  }
}

// The progress line's word on a UTF-8 terminal, erased over its characters.
TEST(MorvexTexts, TheProgressLineOnAUtf8Terminal) {
  run_limits limits;
  limits.stderr_on_terminal = true;
  limits.environment = {std::string("LC_ALL=") + kUtf8Locale};
  const std::string unit = progress_unit(2000000000);
  limits.stop_when_stderr_has = latin1_as_utf8(unit.data(), unit.size());
  const run_result r =
      run_program(kMorvex, {"p", "-N2000", "-s3", "-r2000000000"}, "", limits);
  EXPECT_TRUE(r.stopped) << visible_bytes(r.err);
  EXPECT_EQ(r.err.find('\xe1'), std::string::npos) << visible_bytes(r.err);
}

}  // namespace
