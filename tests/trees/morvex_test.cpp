// morvex command line and averages mode: golden cases compared byte for
// byte, and seeded runs recomputed through the modules in this process.
#include <stdio.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fixed_texts.h"
#include "formatted.h"
#include "morvex-texts.h"
#include "morvex_expected.h"
#include "run_program.h"

namespace {

const std::string kMorvex = MORVEX_PATH;
// kUsageKind answers a missing or bad kind, an unknown letter with a value, and a value out of
// range or too long. kUsageDash answers an argument after the kind that does not begin with a
// dash.
const std::string kUsageKind = morvex_text::kUsage;
const std::string kUsageDash = morvex_text::kUsageNotOption;
const std::string kBinTreeError = morvex_text::kBinTreeInitError;
const std::string kVestrelError = morvex_text::kVestrelInitError;

// The program's texts are these bytes: the one place they are spelled out
// in the tests, so a change to a text fails here.
TEST(MorvexGolden, FixedTexts) {
  // Literals are broken after a hex escape because the escape takes in every hex digit that
  // follows: in "\xf3" "dulo" the d would otherwise join the number. Each accented letter is a
  // single byte, so saving these texts as UTF-8 would change them.
  expect_fixed_texts({
      {morvex_text::kUsage,
       "Uso: morvex {bp} -[dch] -[srN]n\xfa"
       "mero -[ltn]string\n"},
      {morvex_text::kUsageNotOption,
       "Uso: morvex {b]} -[dch] -[srN]n\xfa"
       "mero -[ltn]string\n"},
      {morvex_text::kBinTreeInitError,
       "Erro ao inicializar m\xf3"
       "dulo bin-tree\n"},
      {morvex_text::kVestrelInitError,
       "Erro ao inicializar m\xf3"
       "dulo vestrel\n"},
      {morvex_text::kAllocationError,
       "Erro de aloca\xe7"
       "\xe3"
       "o de mem\xf3"
       "ria\n"},
      {morvex_text::kWriteError,
       "Erro ao escrever na sa\xed"
       "da padr\xe3"
       "o\n"},
      {morvex_text::kMeanHeight,
       "Altura m\xe9"
       "dia: %f\n"},
      {morvex_text::kMeanIpl,
       "IPL m\xe9"
       "dio: %f\n"},
      {morvex_text::kMeanEpl,
       "EPL m\xe9"
       "dio: %f\n"},
      {morvex_text::kHeightTable, "Tabela de alturas\n"},
      {morvex_text::kIplTable, "Tabela de IPLs\n"},
      {morvex_text::kDrawnHeight, "Altura: %d\n"},
      {morvex_text::kDrawnIpl, "IPL: %lld\n"},
      {morvex_text::kProgress,
       "\r%d/%d \xe1"
       "rvores"},
      {morvex_text::kExactSumOverflow, "Erro: as somas exatas passam de 64 bits\n"},
  });
}

TEST(MorvexGolden, UsageAndErrors) {
  // Each row expects an empty stdout, one message on stderr and status 1. In the row "-x5", "7"
  // the second argument alone would give the other usage text, so the message shows which argument
  // stopped the reading. In "-N", "20" the bare -N is passed over and the 20 is what fails. Kind b
  // needs at least 2 nodes and kind p at least 1; 2147483647 is a valid number, but the module
  // cannot get its memory.
  const golden_case cases[] = {
      {"no argument", {}, "", "", kUsageKind, 1},
      {"unknown kind", {"x"}, "", "", kUsageKind, 1},
      {"empty kind", {""}, "", "", kUsageKind, 1},
      {"an option before the kind", {"-N10", "b"}, "", "", kUsageKind, 1},
      {"a bare word after the kind", {"b", "20"}, "", "", kUsageDash, 1},
      {"a value in its own argument", {"b", "-N", "20"}, "", "", kUsageDash, 1},
      {"an unknown letter with a value", {"b", "-x5"}, "", "", kUsageKind, 1},
      {"letters are case-sensitive", {"p", "-n5", "-R5"}, "", "", kUsageKind, 1},
      {"the first bad argument stops the reading",
       {"b", "-x5", "7"},
       "",
       "",
       kUsageKind,
       1},
      {"a number past the int range", {"p", "-N2147483648"}, "", "", kUsageKind, 1},
      {"a number below the int range", {"p", "-r-2147483649"}, "", "", kUsageKind, 1},
      {"a node label of 20 characters",
       {"p", "-n12345678901234567890"},
       "",
       "",
       kUsageKind,
       1},
      {"a level separation of 14 characters",
       {"p", "-l12345678901234"},
       "",
       "",
       kUsageKind,
       1},
      {"a tree separation of 14 characters",
       {"b", "-t12345678901234"},
       "",
       "",
       kUsageKind,
       1},
      {"kind b refuses one node", {"b", "-N1"}, "", "", kBinTreeError, 1},
      {"kind b refuses a negative size", {"b", "-N-4"}, "", "", kBinTreeError, 1},
      {"kind b: tables that cannot be had",
       {"b", "-N2147483647"},
       "",
       "",
       kBinTreeError,
       1},
      {"kind p refuses zero nodes", {"p", "-N0"}, "", "", kVestrelError, 1},
      {"kind p refuses a negative size", {"p", "-N-3"}, "", "", kVestrelError, 1},
      {"kind p: a pool that cannot be had",
       {"p", "-N2147483647"},
       "",
       "",
       kVestrelError,
       1},
  };
  for (const golden_case &c : cases) expect_golden(kMorvex, c);
}

TEST(MorvexGolden, Averages) {
  // The arguments of averages are mean height, mean IPL and mean EPL, where EPL is IPL + 2N: two
  // nodes give 1 + 4 = 5. Rows without -N rely on the default of 100. With no trees the division
  // is 0.0 / 0, a NaN, while -3 trees give 0.0 / -3 = -0.0, whose sign is printed; adding 10 to it
  // gives a plain 10 for the EPL.
  const golden_case cases[] = {
      {"both shapes of two nodes have height 2 and IPL 1",
       {"b", "-N2", "-r4"},
       "",
       averages(2, 1, 5),
       "",
       0},
      {"a tree of one key", {"p", "-N1"}, "", averages(1, 0, 2), "", 0},
      {"one key, one tree", {"p", "-N1", "-r1", "-s9"}, "", averages(1, 0, 2), "", 0},
      {"two keys: every tree has height 2",
       {"p", "-N2", "-r33"},
       "",
       averages(2, 1, 5),
       "",
       0},
      {"no trees: 0.0 / 0", {"b", "-r0"}, "", nan_averages(100), "", 0},
      {"no trees, kind p", {"p", "-r0", "-N7"}, "", nan_averages(7), "", 0},
      {"a negative count gives negative zeros",
       {"p", "-r-3", "-N5"},
       "",
       averages(-0.0, -0.0, 10),
       "",
       0},
      {"no trees of one key, the smallest size of kind p",
       {"p", "-N1", "-r0"},
       "",
       nan_averages(1),
       "",
       0},
  };
  for (const golden_case &c : cases) expect_golden(kMorvex, c);
}

// 32768 keys are the most a shuffle serves with one draw per key; one key
// more takes two draws per key.  The runs on either side of the boundary.
// At 32768 keys: heights 110, IPLs 1754328 in all.
const std::string kAverages32768 = averages(110 / 3.0, 584776, 584776 + 2 * 32768);

TEST(MorvexGolden, OneDrawPerKeyUpTo32768Keys) {
  // The table rows agree with the means above them: heights 34 and 35 give 34.5, and IPLs 563146
  // and 577683 add up to 1140829, half of which is 570414.5. These figures depend on the order of
  // the random draws, so a change to how keys are shuffled shows up here even when the trees
  // remain valid.
  const golden_case cases[] = {
      {"averages at 32768 keys",
       {"p", "-N32768", "-r3", "-s5"},
       "",
       kAverages32768,
       "",
       0},
      {"tables at 32768 keys",
       {"p", "-h", "-N32768", "-r2", "-s11"},
       "",
       averages(34.5, 570414.5, 570414.5 + 2 * 32768) + morvex_text::kHeightTable +
           "34 1\n35 1\n" + morvex_text::kIplTable + "563146 1\n577683 1\n",
       "",
       0},
      {"averages at 32769 keys, two draws per key: heights 103, IPLs 1746595 in all",
       {"p", "-N32769", "-r3", "-s5"},
       "",
       averages(103 / 3.0, 1746595 / 3.0, 1746595 / 3.0 + 2 * 32769),
       "",
       0},
  };
  for (const golden_case &c : cases) expect_golden(kMorvex, c);

  // A drawing reports its height and IPL on stderr, and only those are compared here. The LL
  // suffix is needed because kDrawnIpl prints with %lld.
  const run_result drawing = run_program(kMorvex, {"p", "-d", "-N32768", "-s4"});
  EXPECT_EQ(drawing.status, 0);
  EXPECT_EQ(drawing.err, formatted(morvex_text::kDrawnHeight, 33) +
                             formatted(morvex_text::kDrawnIpl, 561228LL));
}

// Two argument lists that must give the same bytes.
TEST(MorvexGolden, EquivalentCommandLines) {
  // Every pair passes -s, since without it the seed comes from the clock and two runs would
  // differ. The 19-letter label and the 13-character level separation are the longest taken; one
  // character more is refused in UsageAndErrors. In -hN5 and -dfoo the first letter is a flag and
  // the rest of the argument is dropped, so N keeps its default of 100.
  const struct {
    const char *what;
    std::vector<std::string> a, b;
  } cases[] = {
      {"only the first character of the kind counts", {"pq", "-s3"}, {"p", "-s3"}},
      {"bst is kind b", {"bst", "-s3", "-N30"}, {"b", "-s3", "-N30"}},
      {"a letter without a value is ignored", {"b", "-x", "-N", "-s4"}, {"b", "-s4"}},
      {"a lone dash is ignored", {"p", "-", "-s4"}, {"p", "-s4"}},
      {"text without a number keeps N", {"p", "-Nabc", "-s5"}, {"p", "-s5"}},
      {"a number ends at the first non-digit",
       {"p", "-N12abc", "-s5"},
       {"p", "-N12", "-s5"}},
      {"white space and a plus sign before a number",
       {"p", "-N +12", "-s 5"},
       {"p", "-N12", "-s5"}},
      {"a later option overrides an earlier one",
       {"b", "-N5", "-N40", "-r9", "-s2"},
       {"b", "-N40", "-r9", "-s2"}},
      {"drawing settings change nothing outside the drawing",
       {"p", "-c", "-l1cm", "-t2cm", "-n%d", "-s8"},
       {"p", "-s8"}},
      {"drawing settings change nothing for kind b",
       {"b", "-c", "-lx", "-t3mm", "-nabcdefghijklmnopqrs", "-s8"},
       {"b", "-s8"}},
      {"labels of exactly the array's capacity are taken",
       {"p", "-l1234567890123", "-s1"},
       {"p", "-s1"}},
      {"a word value of white space only keeps the setting",
       {"p", "-n  ", "-s1"},
       {"p", "-s1"}},
      {"-hN5 sets the table flag and leaves N at 100",
       {"p", "-hN5", "-r20", "-s6"},
       {"p", "-h", "-N100", "-r20", "-s6"}},
      {"-dfoo sets the drawing flag", {"b", "-dfoo", "-s6"}, {"b", "-d", "-s6"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const run_result a = run_program(kMorvex, c.a), b = run_program(kMorvex, c.b);
    // Both runs must succeed, or two command lines refused with the same message would count as
    // equivalent.
    EXPECT_EQ(a.status, 0);
    EXPECT_EQ(a.err, b.err);
    EXPECT_EQ(a.out, b.out);
    EXPECT_EQ(b.status, 0);
  }
}

TEST(MorvexGolden, SameSeedSameOutput) {
  for (const char *kind : {"b", "p"}) {
    // Two separate processes with the same arguments, so equal output means that nothing but the
    // seed feeds the random draws.
    const run_result a = run_program(kMorvex, {kind, "-s77", "-N60", "-r50"});
    const run_result b = run_program(kMorvex, {kind, "-s77", "-N60", "-r50"});
    EXPECT_EQ(a.out, b.out) << kind;
    EXPECT_EQ(a.status, 0);
  }
}

// A reader that stops early, as `morvex ... | head -c 42` does: the next write
// into the closed pipe ends morvex by SIGPIPE, as a shell's pipeline expects,
// with no message and no measures.  Each drawing is far longer than the
// first line read and the pipe's page.
TEST(MorvexGolden, AClosedPipeEndsTheRunBySigpipe) {
  // Holds the default separations of 5mm, so a change to those defaults fails here. Its length is
  // also the last field of each row, the number of bytes to read before the pipe is closed.
  const std::string first_line = "\\pstree[levelsep=5mm, treesep=5mm]{\\Tc*{2pt}}{\n";
  // 141 is 128 + 13, the status a shell reports for a process ended by SIGPIPE. The sizes must
  // stay large: a drawing that fits in the pipe could be written whole before the reader closes,
  // and the run would then end normally with its measures on stderr.
  const golden_case cases[] = {
      {"a search tree of 20000 keys",
       {"p", "-d", "-N20000", "-s1"},
       "",
       first_line,
       "",
       141,
       first_line.size()},
      {"a shape of 2000 nodes",
       {"b", "-d", "-N2000", "-s1"},
       "",
       first_line,
       "",
       141,
       first_line.size()},
  };
  for (const golden_case &c : cases) expect_golden(kMorvex, c);
}

// The means of a seeded run, recomputed here from the modules with the same
// seed: the driver seeds once and adds up exactly what the modules report.
TEST(MorvexAverages, MatchTheModulesForTheSameSeed) {
  // Covers both kinds with positive and negative seeds; a two-node tree of kind b is the smallest
  // that kind accepts.
  const struct {
    char kind;
    int nodes, trees, seed;
  } cases[] = {
      {'b', 100, 1000, 1}, {'b', 37, 250, 20261218}, {'b', 2, 10, -1},
      {'p', 100, 1000, 1}, {'p', 50, 200, 31337},    {'p', 1000, 20, -77},
  };
  for (const auto &c : cases) {
    // Heights and IPLs are whole numbers, and sums of this size are exact in a double, so rounding
    // enters only at the division.
    double heights = 0, ipls = 0;
    for (const tree_measures &m : module_trees(c.kind, c.nodes, c.trees, c.seed)) {
      heights += m.height;
      ipls += m.ipl;
    }
    // The sums are doubles, so dividing by the int tree count keeps the fraction. EPL needs no sum
    // of its own: each tree's EPL exceeds its IPL by 2N, and so does the mean.
    const std::string expected =
        averages(heights / c.trees, ipls / c.trees, ipls / c.trees + 2.0 * c.nodes);
    const run_result r = run_program(
        kMorvex, {std::string(1, c.kind), "-N" + std::to_string(c.nodes),
                  "-r" + std::to_string(c.trees), "-s" + std::to_string(c.seed)});
    EXPECT_EQ(r.out, expected) << c.kind << " seed " << c.seed;
    EXPECT_EQ(r.status, 0);
  }
}

}  // namespace
