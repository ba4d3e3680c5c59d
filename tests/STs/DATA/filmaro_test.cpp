// filmaro as a user runs it: golden cases over standard input bytes, a
// large input, an input larger than the address space allows, and a read
// error.
#include <errno.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include <gtest/gtest.h>

#include "filmaro-texts.h"
#include "fixed_texts.h"
#include "formatted.h"
#include "random15.h"
#include "run_program.h"

namespace {

const std::string kFilmaro = FILMARO_PATH;

// The texts are these bytes: the one place they are spelled out in the
// tests, so a change to a text fails here.
TEST(FilmaroGolden, FixedTexts) {
  expect_fixed_texts({
      {filmaro_text::kNoInputMemory, "filmaro: not enough memory to hold the input\n"},
      {filmaro_text::kNoIndexMemory, "filmaro: not enough memory to index the input\n"},
      {filmaro_text::kReadError, "filmaro: cannot read standard input: %s\n"},
      {filmaro_text::kInputTooLong, "filmaro: the input is too long to index\n"},
      {filmaro_text::kWriteError, "filmaro: cannot write standard output\n"},
  });
}

TEST(FilmaroGolden, PrintsTheLongestRepeat) {
  const golden_case cases[] = {
      {"banana", {}, "banana", "ana\n", "", 0},
      {"banana with a final line feed", {}, "banana\n", "ana\n", "", 0},
      {"overlapping occurrences", {}, "aaaa", "aaa\n", "", 0},
      {"a and b both repeat, a sorts first", {}, "bbaa", "a\n", "", 0},
      {"no byte repeats: an empty line", {}, "abc", "\n", "", 0},
      {"empty input: an empty line", {}, "", "\n", "", 0},
      {"one byte: an empty line", {}, "q", "\n", "", 0},
      {"zero bytes end the repeat",
       {},
       std::string("abc\0xyzabc\0xyz", 14),
       "abc\n",
       "",
       0},
      {"only zero bytes", {}, std::string("\0\0\0", 3), "\n", "", 0},
      {"a repeat holding line feeds",
       {},
       "one\ntwo\n--one\ntwo\n",
       "one\ntwo\n\n",
       "",
       0},
      {"Latin-1 bytes, compared unsigned",
       {},
       "\xe9t\xe9\xe9t\xe9"
       "aa",
       "\xe9t\xe9\n",
       "",
       0},
      {"arguments are ignored", {"-x", "y"}, "abcabc", "abc\n", "", 0},
  };
  for (const golden_case &c : cases) expect_golden(kFilmaro, c);
}

// Several MB of random letters around one planted block written twice; the
// letters around each copy differ, so the block is exactly the answer.
TEST(FilmaroRun, FindsAPlantedBlockInSeveralMegabytes) {
  srand(5);
  std::string text;
  auto letters = [&](size_t count) {
    for (size_t i = 0; i < count; i++) text += (char)('a' + random15() % 26);
  };
  std::string block;
  for (int i = 0; i < 5000; i++) block += (char)('a' + random15() % 26);
  letters(1500000);
  text += "X" + block + "Y";
  letters(1500000);
  text += "Z" + block + "W";
  letters(1000000);
  run_limits limits;
  limits.timeout_seconds = 30;
  const run_result r = run_program(kFilmaro, {}, text, limits);
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(r.out == block + "\n") << "got " << r.out.size() << " bytes";
}

// With the address space capped, the input is read but its index cannot be
// had (or, under a tighter cap, not even the input): one message, status 1,
// nothing written on standard output.  Random letters, whose repeats are
// short, so that the search must build its largest tables, whatever the
// number of processors: the suffix array's 8 bytes a byte, or the filter of
// the shortest lengths at 5.
TEST(FilmaroRun, ReportsMemoryThatCannotBeHad) {
  SKIP_WHEN_SANITIZED();
  srand(11);
  std::string input(64u << 20, 'q');
  for (char &c : input) c = (char)('a' + random15() % 26);
  struct {
    unsigned long long cap;
    const char *message;
  } const cases[] = {
      {300ull << 20, filmaro_text::kNoIndexMemory},
      {40ull << 20, filmaro_text::kNoInputMemory},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.cap);
    run_limits limits;
    limits.address_space_bytes = c.cap;
    const run_result r = run_program(kFilmaro, {}, input, limits);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.message);
  }
}

TEST(FilmaroRun, ReportsAReadError) {
  // A directory as standard input: every read fails with EISDIR.
  run_limits limits;
  limits.input_file = "/";
  const run_result r = run_program(kFilmaro, {}, "", limits);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, formatted(filmaro_text::kReadError, strerror(EISDIR)));
}

}  // namespace
