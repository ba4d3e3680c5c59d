// The longest-repeat search: the classic cases, zero bytes, ties, and both
// index widths checked against a brute-force answer on many small texts.
#include <stdlib.h>

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "longest-repeat.h"
#include "random15.h"

namespace {

// Runs both find functions over the same texts and compares them with brute_force_repeat, a slow
// answer worked out here without them. repeat_of takes either function through this signature and
// turns its start and length into the repeated bytes, so the tests compare strings, not positions.
// The fixed table is put to the brute force as well, which checks it against answers written by
// hand before the random and structured texts rely on it.
typedef int (*search_fn)(const unsigned char *, size_t, size_t *, size_t *);

std::string repeat_of(search_fn search, const std::string &text) {
  // For a text shorter than 198 bytes, a search that reports OK without storing its results fails
  // the bound check below, since 99 + 99 runs past the end.
  size_t start = 99, length = 99;
  const int rc = search((const unsigned char *)text.data(), text.size(), &start, &length);
  EXPECT_EQ(rc, LONGEST_REPEAT_OK);
  if (rc != LONGEST_REPEAT_OK) return "<failed>";
  EXPECT_LE(start + length, text.size());
  // An empty repeat could sit anywhere, so its start is pinned to 0.
  if (length == 0) {
    EXPECT_EQ(start, 0u);
  }
  return text.substr(start, length);
}

// Independent answer: for each length from the longest down, count every
// zero-free substring; the first length with a repeated one wins, and the map
// (ordered like memcmp, bytes unsigned) gives the smallest.
std::string brute_force_repeat(const std::string &text) {
  // Two occurrences start at different places, so a repeat has at most size - 1 bytes: "aaaa"
  // gives "aaa". The test for an empty text keeps the unsigned size - 1 from wrapping round.
  for (size_t length = text.size() > 0 ? text.size() - 1 : 0; length > 0; length--) {
    std::map<std::string, int> seen;
    for (size_t i = 0; i + length <= text.size(); i++) {
      const std::string piece = text.substr(i, length);
      if (piece.find('\0') == std::string::npos) seen[piece]++;
    }
    // In "cdcdabab" no piece of three bytes repeats; at length 2 both "ab" and "cd" count 2, and
    // "ab" is met first.
    for (const auto &entry : seen)
      if (entry.second >= 2) return entry.first;
  }
  return "";
}

// The fingerprint search on a fixed number of threads, as a search_fn.
template <unsigned kThreads>
int with_threads(const unsigned char *text, size_t n, size_t *start, size_t *length) {
  return find_longest_repeat_threads(text, n, kThreads, start, length);
}

// Every way the module can search: the choice find_longest_repeat makes,
// the suffix array alone at both widths, and the fingerprint search on one,
// two, three and seven threads.
const struct {
  const char *name;
  search_fn search;
} kSearches[] = {
    {"as chosen", find_longest_repeat},
    {"suffix array", find_longest_repeat_sorted},
    {"wide suffix array", find_longest_repeat_wide},
    {"1 thread", with_threads<1>},
    {"2 threads", with_threads<2>},
    {"3 threads", with_threads<3>},
    {"7 threads", with_threads<7>},
};

struct fixed_case {
  const char *what;
  std::string text;
  std::string repeat;
};

// Texts holding a zero byte are built with an explicit length, as a plain literal would end at
// that byte. The 0xff literal is split because a hex escape would take the following letters a as
// further digits.
const fixed_case kCases[] = {
    {"banana", "banana", "ana"},
    {"banana with a final line feed", "banana\n", "ana"},
    {"overlapping occurrences", "aaaa", "aaa"},
    {"a and b both repeat, a sorts first", "bbaa", "a"},
    {"no byte repeats", "abc", ""},
    {"empty input", "", ""},
    {"one byte", "x", ""},
    {"two equal bytes", "xx", "x"},
    {"overlap of a longer period", "abababa", "ababa"},
    {"the repeat stops at a zero byte though the bytes after it repeat too",
     std::string("abc\0xyzabc\0xyz", 14), "abc"},
    {"zero bytes alone never repeat", std::string("\0\0\0\0", 4), ""},
    {"a zero byte between two equal halves", std::string("hello\0hello", 11), "hello"},
    {"a repeat that holds line feeds", "one\ntwo\n--one\ntwo\n", "one\ntwo\n"},
    {"a tie: the smaller repeat comes later in the text", "cdcdabab", "ab"},
    {"a tie decided by a zero-free prefix before a zero byte",
     std::string("zz\0ab\0zz\0ab", 11), "ab"},
    {"bytes compare unsigned: 0xff sorts after a",
     "\xff\xff"
     "aa",
     "a"},
    {"Latin-1 bytes repeat like any other", "\xe9t\xe9\xe9t\xe9", "\xe9t\xe9"},
    {"a repeat at the very end of the text", "xyzabqab", "ab"},
};

TEST(LongestRepeat, FixedCasesEverySearch) {
  for (const fixed_case &c : kCases) {
    SCOPED_TRACE(c.what);
    for (const auto &s : kSearches)
      EXPECT_EQ(repeat_of(s.search, c.text), c.repeat) << s.name;
    EXPECT_EQ(brute_force_repeat(c.text), c.repeat);
  }
}

TEST(LongestRepeat, BadArgumentsLeaveTheResultsAlone) {
  const unsigned char text[] = "aa";
  size_t start = 7, length = 8;
  EXPECT_EQ(find_longest_repeat(nullptr, 2, &start, &length),
            LONGEST_REPEAT_BAD_ARGUMENT);
  EXPECT_EQ(find_longest_repeat(text, 2, nullptr, &length), LONGEST_REPEAT_BAD_ARGUMENT);
  EXPECT_EQ(find_longest_repeat_wide(text, 2, &start, nullptr),
            LONGEST_REPEAT_BAD_ARGUMENT);
  // This must come before the next search, which is given valid arguments and stores its results:
  // a null text is accepted when its size is 0.
  EXPECT_EQ(start, 7u);
  EXPECT_EQ(length, 8u);
  EXPECT_EQ(find_longest_repeat(nullptr, 0, &start, &length), LONGEST_REPEAT_OK);
  EXPECT_EQ(length, 0u);
}

TEST(LongestRepeat, ComlenStopsAtZeroMismatchAndLimit) {
  const unsigned char p[] = "abc\0abc";
  const unsigned char q[] = "abc\0abd";
  EXPECT_EQ(comlen(p, q, 8), 3u);          // the zero byte of p ends the count
  EXPECT_EQ(comlen(p + 4, q + 4, 3), 2u);  // mismatch
  EXPECT_EQ(comlen(p, p, 2), 2u);          // the limit
  EXPECT_EQ(comlen(p, q, 0), 0u);
}

// A random text over `alphabet`, sometimes with a copied block so that long
// repeats, overlaps and ties appear more often than chance gives them.
std::string random_text(const std::string &alphabet, size_t length) {
  std::string text;
  for (size_t i = 0; i < length; i++) text += alphabet[random15() % alphabet.size()];
  if (length >= 4 && random15() % 2 == 0) {
    const size_t from = random15() % length;
    const size_t to = random15() % length;
    // The span is bounded by the later of the two places, so both blocks stay inside the text:
    // with length 10, from 2 and to 7 it is 1 to 3. substr copies the block first, so overlapping
    // places do no harm, and the length of the text is unchanged.
    const size_t span = 1 + random15() % (length - (from > to ? from : to));
    text.replace(to, span, text.substr(from, span));
  }
  return text;
}

TEST(LongestRepeat, AgreesWithBruteForceOnSmallTexts) {
  const std::string alphabets[] = {
      std::string("a\0", 2),
      std::string("ab\0", 3),
      "ab",
      "abc",
      std::string("ab\n\0\xff", 5),
      std::string("\0\x01\x80\xfe\xff", 5),
      "abcdefgh",
  };
  srand(20261218);
  int checked = 0;
  for (const std::string &alphabet : alphabets) {
    for (int round = 0; round < 1500; round++) {
      const std::string text = random_text(alphabet, random15() % 41);
      const std::string expected = brute_force_repeat(text);
      for (const auto &s : kSearches) {
        // Each threaded search starts its team of threads: these take every
        // third text, which still puts thousands through them.
        if (s.search != find_longest_repeat && s.search != find_longest_repeat_wide &&
            round % 3 != 0)
          continue;
        const std::string got = repeat_of(s.search, text);
        if (got != expected) {
          ADD_FAILURE() << s.name << ": text " << testing::PrintToString(text)
                        << " expected " << testing::PrintToString(expected) << " got "
                        << testing::PrintToString(got);
          return;
        }
      }
      checked++;
    }
  }
  EXPECT_EQ(checked, 7 * 1500);
}

// Longer structured texts, where the sorting library's own special paths
// (long runs, periodic blocks) are taken: each is checked against the
// brute force too.
TEST(LongestRepeat, AgreesWithBruteForceOnStructuredTexts) {
  std::vector<std::string> texts;
  texts.push_back(std::string(300, 'a'));
  texts.push_back(std::string(150, 'a') + std::string(1, '\0') + std::string(150, 'a'));
  std::string fib_a = "a", fib_b = "ab";
  while (fib_b.size() < 400) {
    const std::string next = fib_b + fib_a;
    fib_a = fib_b;
    fib_b = next;
  }
  texts.push_back(fib_b);
  std::string periodic;
  for (int i = 0; i < 40; i++) periodic += std::string("abcab\0c", 7);
  texts.push_back(periodic);
  srand(7);
  for (int i = 0; i < 20; i++) {
    const std::string block = random_text(std::string("ab\0", 3), 60);
    texts.push_back(block + random_text("abc", 30) + block + block.substr(0, 30));
  }
  for (const std::string &text : texts) {
    SCOPED_TRACE(testing::PrintToString(text));
    const std::string expected = brute_force_repeat(text);
    for (const auto &s : kSearches)
      EXPECT_EQ(repeat_of(s.search, text), expected) << s.name;
  }
}

}  // namespace

// The texts that bound the fingerprint search's work, at sizes that take
// its filter, its sample of windows (past a million of them) and its
// several passes: on every thread count, the suffix array's repeat, and the
// same first position whatever the count.
TEST(LongestRepeat, HardTextsGiveOneAnswerOnEveryThreadCount) {
  srand(29);
  auto letters = [](size_t count, const char *alphabet, size_t size) {
    std::string t;
    for (size_t i = 0; i < count; i++) t += alphabet[random15() % size];
    return t;
  };
  std::string fibonacci_a = "a", fibonacci = "ab";
  while (fibonacci.size() < 300000) {
    const std::string next = fibonacci + fibonacci_a;
    fibonacci_a = fibonacci;
    fibonacci = next;
  }
  const std::string block = letters(3000, "acgt", 4);
  std::string copies;  // one block many times, each copy after its own mark
  for (int i = 0; i < 100; i++) copies += letters(4, "0123456789", 10) + block;
  std::string planted = letters(1200000, "acgt", 4);
  const std::string first = letters(700, "ab", 2), second = letters(700, "ab", 2);
  planted.replace(100000, 700, second);
  planted.replace(500000, 700, first);
  planted.replace(900000, 700, second);
  planted.replace(1100000, 700, first);
  const std::string long_period = letters(50000, "abcdefghijklmnopqrstuvwxyz", 26);
  const std::string half = letters(200000, "abcdefghijklmnopqrstuvwxyz", 26);
  const struct {
    const char *what;
    std::string text;
  } cases[] = {
      {"one byte, 1.2 MB", std::string(1200000, 'a')},
      {"period 13",
       [] {
         std::string t;
         while (t.size() < 600000) t += "abcdefghijklm";
         return t;
       }()},
      {"period 50000",
       long_period + long_period + long_period + long_period.substr(0, 1234)},
      {"a text followed by itself", half + half},
      {"zero bytes only", std::string(300000, '\0')},
      {"zero bytes among two letters",
       letters(400000, std::string("ab\0", 3).c_str(), 3)},
      {"two planted repeats of one length in random DNA: the smaller", planted},
      {"a Fibonacci string", fibonacci},
      {"one block a hundred times", copies},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const unsigned char *bytes = (const unsigned char *)c.text.data();
    size_t start = 0, length = 0;
    ASSERT_EQ(find_longest_repeat_wide(bytes, c.text.size(), &start, &length),
              LONGEST_REPEAT_OK);
    size_t first_start = 0;
    for (unsigned threads : {1u, 2u, 4u, 7u}) {
      SCOPED_TRACE(threads);
      size_t s = 0, l = 0;
      ASSERT_EQ(find_longest_repeat_threads(bytes, c.text.size(), threads, &s, &l),
                LONGEST_REPEAT_OK);
      ASSERT_EQ(l, length);
      EXPECT_EQ(c.text.compare(s, l, c.text, start, length), 0);
      if (threads == 1) first_start = s;
      EXPECT_EQ(s, first_start);
    }
  }
}
