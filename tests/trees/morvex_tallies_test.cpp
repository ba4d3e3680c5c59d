// morvex -T and -q, the two lines other programs read of a morvex run: the
// tallies record as golden cases, and the settings line against patterns,
// since its memory fields differ from run to run.
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "morvex-texts.h"
#include "run_program.h"

namespace {

const std::string kMorvex = MORVEX_PATH;

}  // namespace

TEST(MorvexTallies, Golden) {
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

// Whether `word` is what `pattern` asks for: "<n>" a decimal integer,
// "<n+>" one that is not 0, "<n->" one perhaps with a minus, "<n|unknown>"
// a decimal integer or "unknown"; any other pattern, itself.
bool word_matches(const std::string &word, const std::string &pattern) {
  if (pattern == "<n|unknown>") return word == "unknown" || word_matches(word, "<n>");
  if (pattern == "<n->")
    return word_matches(word[0] == '-' ? word.substr(1) : word, "<n>");
  if (pattern == "<n+>") return word_matches(word, "<n>") && word != "0";
  if (pattern != "<n>") return word == pattern;
  return !word.empty() && word.find_first_not_of("0123456789") == std::string::npos &&
         (word == "0" || word[0] != '0');
}

// A line of words, one space between them, against a line of patterns.
bool line_matches(const std::string &line, const std::string &patterns) {
  if (line.empty() || line.back() != '\n') return false;
  std::istringstream words(line.substr(0, line.size() - 1)), wanted(patterns);
  std::string word, pattern;
  while (wanted >> pattern)
    if (!(words >> word) || !word_matches(word, pattern)) return false;
  return !(words >> word) && line.find("  ") == std::string::npos && line[0] != ' ';
}

// -q: the settings as read, then the memory one run weighs before it takes
// any (nonzero where the module takes a block for N) and the memory at hand,
// which differs from run to run.
TEST(MorvexSettings, OneLineOfTheSettingsAsRead) {
  const std::string memory_fields = " memory-at-hand <n|unknown>";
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
  EXPECT_FALSE(line_matches("a 01\n", "a <n>"));
  EXPECT_FALSE(line_matches("a 1 b\n", "a <n>"));
  EXPECT_FALSE(line_matches("a  1\n", "a <n>"));
  EXPECT_FALSE(line_matches("a 0\n", "a <n+>"));
}
