// The shared command-line grammar: what each argument does under a table
// that ignores bare unknown letters (morvex's) and one that refuses them
// (morvex-uniform's), and what reaches the program's take().
#include "option-reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One command line with everything the reader reports about it: its verdict and the calls it made
// to take() up to the point where it stopped.
struct reading_case {
  const char *what;
  std::vector<std::string> args;  // after the program name
  bool refuse_bare_unknown;
  option_reading reading;
  std::string taken;  // "letter=value;" for each take(), "letter;" for a flag
};

// Flags a and b; valued letters N and w; take() refuses the value "bad".
TEST(OptionReader, EachArgumentAsTheGrammarSays) {
  // In the row with "-N" and "12" apart, the bare -N passes without a call to take(), and "12"
  // then fails for having no dash. A bare -N also passes under the refusing table, since N is a
  // known letter.
  const reading_case cases[] = {
      {"no kind", {}, false, option_reading::refused, ""},
      {"an empty kind", {""}, false, option_reading::refused, ""},
      {"a kind other than b or p", {"x"}, false, option_reading::refused, ""},
      {"only the kind's first character counts", {"pq"}, false, option_reading::read, ""},
      {"options before the kind", {"-N1", "b"}, false, option_reading::refused, ""},
      {"flags ignore what follows them",
       {"b", "-a", "-bxyz"},
       false,
       option_reading::read,
       "a;b;"},
      {"values glued to their letters",
       {"p", "-N12", "-w x y"},
       false,
       option_reading::read,
       "N=12;w= x y;"},
      {"a value in its own argument",
       {"b", "-N", "12"},
       false,
       option_reading::not_option,
       ""},
      {"a letter with nothing after it",
       {"b", "-N", "-a"},
       true,
       option_reading::read,
       "a;"},
      {"a bare unknown letter, ignored",
       {"b", "-x", "-a"},
       false,
       option_reading::read,
       "a;"},
      {"a lone dash, ignored", {"b", "-", "-a"}, false, option_reading::read, "a;"},
      {"a bare unknown letter, refused",
       {"b", "-x", "-a"},
       true,
       option_reading::refused,
       ""},
      {"a lone dash, refused", {"b", "-"}, true, option_reading::refused, ""},
      {"an unknown letter with a value",
       {"b", "-x5"},
       false,
       option_reading::refused,
       ""},
      {"letters are case-sensitive", {"b", "-n5"}, false, option_reading::refused, ""},
      {"a refused value stops the reading",
       {"b", "-Nbad", "-a"},
       false,
       option_reading::value_refused,
       "N=bad;"},
      {"the first bad argument stops it",
       {"b", "-a", "x", "-b"},
       false,
       option_reading::not_option,
       "a;"},
  };
  // Indexed by refuse_bare_unknown, so false picks the first table and true the second. They must
  // differ in nothing but that flag.
  const option_letters letters[] = {{"ab", "Nw", false}, {"ab", "Nw", true}};
  for (const reading_case &c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<const char *> argv{"program"};
    // The loop variable has to be a reference: the pointers stored here must point into c.args,
    // which outlives the call, and not into a copy that dies with each step.
    for (const std::string &a : c.args) argv.push_back(a.c_str());
    std::string taken;
    char kind = '\0';
    // Records the call before judging it, so a refused value still shows: "-Nbad" leaves "N=bad;"
    // and the "-a" after it adds nothing. A null value marks a flag.
    const auto take = [&taken](char letter, const char *value) {
      taken += letter;
      if (value != nullptr) taken += std::string("=") + value;
      taken += ';';
      return value == nullptr || std::string(value) != "bad";
    };
    const option_reading reading = read_option_letters(
        (int)argv.size(), argv.data(), letters[c.refuse_bare_unknown], &kind, take);
    EXPECT_EQ(reading, c.reading);
    EXPECT_EQ(taken, c.taken);
    // The kind is compared only after a complete reading. This also guards args[0], which the row
    // without arguments does not have.
    if (reading == option_reading::read) {
      EXPECT_EQ(kind, c.args[0][0]);
    }
  }
}

}  // namespace
