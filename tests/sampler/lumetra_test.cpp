// lumetra: golden cases for its arguments and messages, and its mean
// recomputed here by other means (the rotation from the first minimum of
// the prefix sums, a recursive parse) from the same unseeded random source.
#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fixed_texts.h"
#include "formatted.h"
#include "hostile_input.h"
#include "lumetra-texts.h"
#include "random15.h"
#include "run_program.h"

namespace {

const std::string kLumetra = LUMETRA_PATH;
const std::string kUsage = lumetra_text::kUsage;
const std::string kRange = formatted(lumetra_text::kCountOutOfRange, 135818791ll);

// The texts are these bytes: the one place they are spelled out in the
// tests, so a change to a text fails here.
TEST(LumetraGolden, FixedTexts) {
  expect_fixed_texts({
      {lumetra_text::kUsage, "usage: lumetra n\n"},
      {lumetra_text::kCountOutOfRange,
       "lumetra: n must be a whole number from 0 to %lld\n"},
      {lumetra_text::kNoWordMemory,
       "lumetra: out of memory for a word of %d characters\n"},
      {lumetra_text::kNoStackMemory, "lumetra: out of memory for the parse stack\n"},
      {lumetra_text::kWriteError, "lumetra: cannot write the result\n"},
  });
}

// The start of the one rotation of `word` that is a preorder code: just
// after the first place where the prefix sum ('1' up, '0' down) is lowest.
size_t code_start(const std::string &word) {
  long sum = 0, lowest = 0;
  size_t start = 0;
  for (size_t i = 0; i < word.size(); i++) {
    sum += word[i] == '1' ? 1 : -1;
    if (i == 0 || sum < lowest) {
      lowest = sum;
      start = i + 1;
    }
  }
  return start % word.size();
}

// Parses the subtree at `position` of the code read cyclically from `word`;
// returns how many characters it spans and adds its internal depths to `ipl`.
size_t parse(const std::string &word, size_t position, long long depth, long long &ipl) {
  if (word[position % word.size()] == '0') return 1;
  ipl += depth;
  const size_t left = parse(word, position + 1, depth + 1, ipl);
  return 1 + left + parse(word, position + 1 + left, depth + 1, ipl);
}

// One exchange for every position, with a position drawn from the whole
// word: one draw up to 32768 characters, two (30 bits) beyond.
void shuffle(std::string &word) {
  const size_t len = word.size();
  for (size_t j = 0; j < len; j++) {
    size_t r;
    if (len <= 32768) {
      r = (size_t)((double)len * random15() / 32768.0);
    } else {
      const unsigned long long high = (unsigned)random15();
      const unsigned long long x = high * 32768 + (unsigned)random15();
      r = (size_t)((len * x) >> 30);
    }
    std::swap(word[j], word[r]);
  }
}

// The line lumetra must print for n, computed in this process.  rand()
// before any srand() follows the sequence of srand(1), which lumetra's own
// generator starts from.  Beyond one draw per exchange the sorted word is
// shuffled once before the first trial.
std::string expected_line(int n) {
  srand(1);
  const size_t len = 2 * (size_t)n + 1;
  std::string word = std::string(n, '1') + std::string(n + 1, '0');
  if (len > 32768) shuffle(word);
  long long total = 0;
  for (int trial = 0; trial < 1000; trial++) {
    shuffle(word);
    long long ipl = 0;
    EXPECT_EQ(parse(word, code_start(word), 0, ipl), len)
        << "a tree spans the whole word";
    total += ipl;
  }
  char line[64];
  snprintf(line, sizeof line, "%f\n", (double)total / 1000.0);
  return line;
}

// n is read as atoi reads it; what that cannot read as a whole number in
// range is refused.
TEST(LumetraGolden, ArgumentsAndMessages) {
  const std::string one = "1.000000\n", zero = "0.000000\n";
  const golden_case cases[] = {
      {"no internal node", {"0"}, "", zero, "", 0},
      {"one internal node, IPL 0", {"1"}, "", zero, "", 0},
      {"both trees of two nodes have IPL 1", {"2"}, "", one, "", 0},
      {"a word without digits counts as 0", {"abc"}, "", zero, "", 0},
      {"an empty argument counts as 0", {""}, "", zero, "", 0},
      {"white space, a plus sign and trailing text", {" \t+2nodes"}, "", one, "", 0},
      {"a plus sign", {"+2"}, "", one, "", 0},
      {"white space before the number", {" \t2"}, "", one, "", 0},
      {"digits end at the first other character", {"2abc"}, "", one, "", 0},
      {"minus zero is zero", {"-0"}, "", zero, "", 0},
      {"a Latin-1 no-break space is no white space",
       {"\xa0"
        "2"},
       "",
       zero,
       "",
       0},
      {"100 KB of white space before the number",
       {kHundredKBSpaces + "2"},
       "",
       one,
       "",
       0},
      {"100 KB of leading zeros", {kHundredKBZeros + "2"}, "", one, "", 0},
      {"further arguments are ignored", {"2", "-5"}, "", one, "", 0},
      {"a further argument of 100 KB is ignored", {"2", kHundredKB}, "", one, "", 0},
      {"binary standard input is not read", {"2"}, kAllBytesTwice, one, "", 0},
      {"no argument", {}, "", "", kUsage, 1},
      {"a negative n", {"-1"}, "", "", kRange, 1},
      {"a negative n past 32 bits", {"-99999999999999999999"}, "", "", kRange, 1},
      {"one past the largest n", {"135818792"}, "", "", kRange, 1},
      {"past the int range", {"2147483648"}, "", "", kRange, 1},
      {"below the int range", {"-2147483649"}, "", "", kRange, 1},
      {"past 32 bits", {"4294967296"}, "", "", kRange, 1},
      {"an n past 64 bits", {"123456789012345678901234567890"}, "", "", kRange, 1},
      {"100 KB of digits", {kHundredKBDigits}, "", "", kRange, 1},
  };
  for (const golden_case &c : cases) expect_golden(kLumetra, c);
}

TEST(LumetraMean, ThreeNodesLieBetweenTheirTwoIplsAndRepeat) {
  const run_result first = run_program(kLumetra, {"3"});
  const run_result second = run_program(kLumetra, {"3"});
  ASSERT_EQ(first.status, 0);
  EXPECT_EQ(first.out, second.out);
  const double mean = atof(first.out.c_str());
  EXPECT_GT(mean, 2.0);
  EXPECT_LT(mean, 3.0);
}

TEST(LumetraMean, MatchesAnIndependentRecomputation) {
  for (int n : {3, 4, 5, 10, 99, 1000, 16384}) {
    SCOPED_TRACE(n);
    const run_result r = run_program(kLumetra, {std::to_string(n)});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, expected_line(n));
  }
}

// The first n beyond a word of 100000 characters: the word is sized to n,
// and the total passes 32 bits.  The recomputation above agrees with this
// line, but takes as long again as the program, so the line is kept here;
// the generator is lumetra's own, so it holds on every C library.
TEST(LumetraMean, LargeN) {
  const run_result r = run_program(kLumetra, {"50000"});
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "19667592.748000\n");
}

// A word of 32767 characters (n = 16383) is the longest a shuffle serves
// with one draw per character; one node more takes two draws per character
// and a shuffle before the first trial.  The lines on either side of the
// boundary; like the one above, they hold on every C library.
TEST(LumetraMean, OneDrawPerCharacterUpTo16383Nodes) {
  const golden_case cases[] = {
      {"the last n of one draw per character", {"16383"}, "", "3665085.172000\n", "", 0},
      {"the first n of two draws per character",
       {"16384"},
       "",
       "3632074.660000\n",
       "",
       0},
  };
  for (const golden_case &c : cases) expect_golden(kLumetra, c);
}

// The lines the sampler has printed at the sizes that bound its paths: the
// largest n of a 100000-character word and twice it, each drawing two
// draws an exchange, and the literal line at n = 10000 (one draw an
// exchange, as the plain shuffle draws it).  The words' readings and the
// draws are made in blocks; these lines hold them to what one draw and one
// character at a time gave.
TEST(LumetraMean, LinesAtTheLargerSizes) {
  const golden_case cases[] = {
      {"one draw an exchange, 20001 characters",
       {"10000"},
       "",
       "1739308.476000\n",
       "",
       0},
      {"the largest n of a 100000-character word",
       {"49999"},
       "",
       "19815159.286000\n",
       "",
       0},
      {"a word of 200001 characters", {"100000"}, "", "55668385.990000\n", "", 0},
  };
  for (const golden_case &c : cases) expect_golden(kLumetra, c);
}

TEST(LumetraLimits, AWordThatCannotBeHadIsAClearError) {
  SKIP_WHEN_SANITIZED();
  run_limits limits;
  limits.address_space_bytes = 64ull << 20;  // the word of the largest n needs 259 MiB
  const run_result r = run_program(kLumetra, {"135818791"}, "", limits);
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, formatted(lumetra_text::kNoWordMemory, 271637583));
}

TEST(LumetraLimits, AFailedWriteIsReported) {
  run_limits limits;
  limits.output_file = "/dev/full";
  const run_result r = run_program(kLumetra, {"2"}, "", limits);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, lumetra_text::kWriteError);
}

}  // namespace
