// Bad input for morvex, filmaro and gulpora: missing and empty arguments,
// signs, white space, non-digits, numbers past 32 bits, arguments of 100 KB,
// binary and empty standard input.  Each case gets the behaviour the program
// states, a refusal included, compared byte for byte or with a run of the
// equivalent well-formed command.  No case may end by a signal or run past
// its time bound.  lumetra's, tessam's and korvane's bad arguments are rows
// of those programs' own tables.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "hostile_input.h"
#include "morvex-texts.h"
#include "run_program.h"

namespace {

// Decides which fields of a bad_case are compared: fixed texts and a status, or the result of a
// second run of the same program.
enum class outcome {
  exact,    // out, err and status as given
  same_as,  // what the run of `same_args` (no input) gives
};

// A row is built through exact() or same() below, which fill the fields that their kind of outcome
// uses and leave the others empty.
struct bad_case {
  const char *what;
  std::vector<std::string> args;
  std::string input;
  outcome expect;
  std::vector<std::string> same_args;  // outcome::same_as
  std::string out, err;                // outcome::exact
  int status = 0;
};

// Builds a row with fixed expectations. Both texts are given whole, so an empty string demands
// that the stream stayed silent.
bad_case exact(const char *what, std::vector<std::string> args, std::string input,
               std::string out, std::string err, int status) {
  // The three empty braces stand for same_args, out and err, in the order of the declaration; a
  // field added to bad_case before status would shift them.
  bad_case c{what, std::move(args), std::move(input), outcome::exact, {}, {}, {}, status};
  c.out = std::move(out);
  c.err = std::move(err);
  return c;
}

// Builds a row judged by a reference run. The status of 0 is a filler, because expect_case takes
// the wanted status from that run.
bad_case same(const char *what, std::vector<std::string> args, std::string input,
              std::vector<std::string> same_args) {
  return {what,
          std::move(args),
          std::move(input),
          outcome::same_as,
          std::move(same_args),
          {},
          {},
          0};
}

// Puts the same bound of 30 seconds on the runs under test and on their references, so a program
// that hangs fails its row and does not block the suite.
run_result bounded_run(const std::string &program, const std::vector<std::string> &args,
                       const std::string &input) {
  run_limits limits;
  limits.timeout_seconds = 30;
  return run_program(program, args, input, limits);
}

// Runs one row and compares status, output and errors. A failed ASSERT returns from this function
// only, so the caller's loop goes on with the next row.
void expect_case(const std::string &program, const std::string &name, const bad_case &c) {
  SCOPED_TRACE(name + ": " + c.what);
  const run_result r = bounded_run(program, c.args, c.input);
  // A run that was cut off or killed has no result worth comparing, so these two checks come
  // first.
  ASSERT_FALSE(r.timed_out);
  ASSERT_EQ(r.signal, 0);
  switch (c.expect) {
    case outcome::exact:
      EXPECT_EQ(r.status, c.status);
      EXPECT_EQ(visible_bytes(r.out), visible_bytes(c.out)) << "standard output";
      EXPECT_EQ(visible_bytes(r.err), visible_bytes(c.err)) << "standard error";
      break;
    case outcome::same_as: {
      // The reference gets empty input whatever the row itself was fed. For the row with binary
      // input, equal results thus show that the input made no difference.
      const run_result want = bounded_run(program, c.same_args, "");
      // Without this check a crash in both runs could pass for agreement.
      ASSERT_EQ(want.signal, 0);
      EXPECT_EQ(r.status, want.status);
      EXPECT_EQ(visible_bytes(r.out), visible_bytes(want.out)) << "standard output";
      EXPECT_EQ(visible_bytes(r.err), visible_bytes(want.err)) << "standard error";
      break;
    }
  }
}

// The refusals that the Morvex rows expect on standard error, each with status 1. The first also
// answers numbers out of range and overlong texts, not just a bad kind; the second answers an
// argument that does not begin with a dash.
const std::string kUsageKind = morvex_text::kUsage;
const std::string kUsageDash = morvex_text::kUsageNotOption;
const std::string kBinTreeError = morvex_text::kBinTreeInitError;
const std::string kVestrelError = morvex_text::kVestrelInitError;

TEST(BadInput, Morvex) {
  // Small, seeded runs as the well-formed references.
  const std::vector<std::string> five{"p", "-N5", "-r3", "-s1"};
  // Leaves out -N, so a row compared with this one shows that its malformed number changed nothing
  // and the program's default stayed in force.
  const std::vector<std::string> hundred{"p", "-r3", "-s1"};
  // The limits are tried one step outside: 4294967296 is 2^32, and -2147483649 is one below the
  // smallest 32-bit int. By contrast -5 is a readable number, so it gets as far as the module and
  // is refused there with another text. The no-break space is split from the digit in the source
  // because a hexadecimal escape would otherwise take the 5 as part of itself.
  const bad_case cases[] = {
      exact("no argument at all", {}, "", "", kUsageKind, 1),
      exact("an empty kind", {""}, "", "", kUsageKind, 1),
      exact("a space before the kind", {" p"}, "", "", kUsageKind, 1),
      exact("an empty option argument", {"p", ""}, "", "", kUsageDash, 1),
      exact("a space before the dash", {"p", " -N5"}, "", "", kUsageDash, 1),
      same("a lone dash is ignored", {"p", "-", "-N5", "-r3", "-s1"}, "", five),
      same("a plus sign", {"p", "-N+5", "-r3", "-s1"}, "", five),
      same("white space before the number", {"p", "-N \t\n5", "-r3", "-s1"}, "", five),
      same("digits end at the first other character", {"p", "-N5abc", "-r3", "-s1"}, "",
           five),
      same("no digits leave N as it was", {"p", "-Nabc", "-r3", "-s1"}, "", hundred),
      same("two signs are no number", {"p", "-N--5", "-r3", "-s1"}, "", hundred),
      same("white space alone is no number", {"p", "-N   ", "-r3", "-s1"}, "", hundred),
      same("a Latin-1 no-break space is no white space",
           {"p",
            "-N\xa0"
            "5",
            "-r3", "-s1"},
           "", hundred),
      same("10,000 flag arguments",
           [] {
             // The list is built in a lambda called on the spot, since an initializer list cannot
             // repeat an element 10,000 times. The reference gives -d once, so repeating a flag
             // must change nothing.
             std::vector<std::string> args{"p", "-N5", "-s1"};
             args.insert(args.end(), 10000, "-d");
             return args;
           }(),
           "", {"p", "-d", "-N5", "-s1"}),
      exact("a minus sign reaches the module", {"p", "-N-5"}, "", "", kVestrelError, 1),
      exact("minus zero", {"p", "-N-0"}, "", "", kVestrelError, 1),
      exact("plus one is too few shapes", {"b", "-N+1"}, "", "", kBinTreeError, 1),
      exact("N past 32 bits", {"p", "-N4294967296"}, "", "", kUsageKind, 1),
      exact("R just below the int range", {"p", "-r-2147483649"}, "", "", kUsageKind, 1),
      exact("a seed of twenty digits", {"p", "-s99999999999999999999"}, "", "",
            kUsageKind, 1),
      exact("100 KB of digits", {"p", "-N" + kHundredKBDigits}, "", "", kUsageKind, 1),
      same("100 KB of white space before the number",
           {"p", "-N" + kHundredKBSpaces + "5", "-r3", "-s1"}, "", five),
      same("100 KB of leading zeros", {"p", "-N" + kHundredKBZeros + "5", "-r3", "-s1"},
           "", five),
      exact("a node label of 100 KB", {"p", "-n" + kHundredKB}, "", "", kUsageKind, 1),
      exact("a level separation of 100 KB", {"b", "-l" + kHundredKB}, "", "", kUsageKind,
            1),
      exact("a tree separation of 100 KB", {"b", "-t" + kHundredKB}, "", "", kUsageKind,
            1),
      exact("an unknown letter with 100 KB", {"p", "-" + kHundredKB}, "", "", kUsageKind,
            1),
      same("a kind of 100 KB: its first character counts",
           {"p" + kHundredKB, "-N5", "-r3", "-s1"}, "", five),
      same("a flag of 100 KB: its letter counts", {"p", "-d" + kHundredKB, "-N5", "-s1"},
           "", {"p", "-d", "-N5", "-s1"}),
      same("a label word ends at white space", {"p", "-d", "-nab cd", "-N5", "-s1"}, "",
           {"p", "-d", "-nab", "-N5", "-s1"}),
      same("a string conversion is no key format: written verbatim",
           {"p", "-d", "-c", "-n%s", "-N5", "-s1"}, "",
           {"p", "-d", "-n%s", "-N5", "-s1"}),
      same("%n is never handed to the formatter", {"p", "-d", "-c", "-n%n", "-N5", "-s1"},
           "", {"p", "-d", "-n%n", "-N5", "-s1"}),
      same("a width beyond any label", {"p", "-d", "-c", "-n%999999999d", "-N5", "-s1"},
           "", {"p", "-d", "-n%999999999d", "-N5", "-s1"}),
      same("a width taken from the arguments", {"p", "-d", "-c", "-n%*d", "-N5", "-s1"},
           "", {"p", "-d", "-n%*d", "-N5", "-s1"}),
      same("binary standard input is not read", {"p", "-N5", "-r3", "-s1"},
           kAllBytesTwice, five),
  };
  for (const bad_case &c : cases) expect_case(MORVEX_PATH, "morvex", c);
}

TEST(BadInput, Filmaro) {
  std::string bytes_one_to_255;
  // Starts at 1 because the zero byte ends a repeat: in two rounds of all 256 values, the longest
  // repeat without it is the 255 bytes from 1 to 255.
  for (int b = 1; b < 256; b++) bytes_one_to_255 += (char)b;
  // Copies of a repeat may overlap: "banana" gives "ana", from positions 1 and 3, and 100000 equal
  // bytes give 99999. Inputs with zero bytes are built with an explicit length, as a plain literal
  // would end at the first one.
  const bad_case cases[] = {
      exact("empty standard input", {}, "", "\n", "", 0),
      exact("a single byte", {}, "x", "\n", "", 0),
      exact("two zero bytes: a zero byte is never part of a repeat", {},
            std::string(2, '\0'), "\n", "", 0),
      exact("zero bytes between high bytes", {}, std::string("\0\xff\0\xff", 4), "\xff\n",
            "", 0),
      exact("every byte value twice: the repeat stops at the zero byte", {},
            kAllBytesTwice, bytes_one_to_255 + "\n", "", 0),
      exact("arguments are ignored", {"x", kHundredKB}, "banana", "ana\n", "", 0),
      exact("100 KB of one byte", {}, std::string(100000, 'a'),
            std::string(99999, 'a') + "\n", "", 0),
  };
  for (const bad_case &c : cases) expect_case(FILMARO_PATH, "filmaro", c);
}

// gulpora takes no arguments and reads nothing: whatever it is given, its
// stream begins the same.  The run is stopped after the second label.
TEST(BadInput, Gulpora) {
  // 6 + 9999 + 5 = 10010 bytes, ending with the last character of the second label.
  const std::string start = ".00 MB" + std::string(9999, '.') + "10 MB";
  const struct {
    const char *what;
    std::vector<std::string> args;
    std::string input;
  } cases[] = {
      {"an empty argument", {""}, ""},
      {"an argument of 100 KB", {kHundredKB}, ""},
      {"binary standard input", {}, kAllBytesTwice},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    run_limits limits;
    limits.timeout_seconds = 30;
    // Sets the stop at the length of the expected text, so the run ends as soon as there is enough
    // to compare.
    limits.stop_after_stdout_bytes = start.size();
    const run_result r = run_program(GULPORA_PATH, c.args, c.input, limits);
    // The run must have been ended by the byte limit. A program that quit early, for instance by
    // refusing its argument, fails here, and the message shows how it ended.
    ASSERT_TRUE(r.stopped) << "status " << r.status << ", signal " << r.signal;
    EXPECT_EQ(r.err, "");
    // More bytes than asked for may have arrived before the stop, so the length is only a lower
    // bound and the comparison below looks at the beginning alone.
    ASSERT_GE(r.out.size(), start.size());
    // Comparing to a plain truth value keeps ten thousand characters out of the failure message.
    EXPECT_TRUE(r.out.compare(0, start.size(), start) == 0);
  }
}

}  // namespace
