// The plan writer and reader: their formats and reasons, how many parts a
// run splits into, the figures no program's arguments reach (first trees
// past 32 bits, byte counts past 2^63 - 1, a memory at hand that cannot be
// read), what the writer writes read back, and the plans the reader refuses.
#include "run-plan.h"

#include <limits.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fixed_texts.h"
#include "formatted.h"
#include "memory_stream.h"
#include "run-plan-texts.h"

namespace {

TEST(RunPlan, FixedTexts) {
  // The conversions bind the callers: a line number and the count of lines found are long (%ld),
  // while a number of parts is int. The head and part lines are read by key and tab, so a change
  // to them must be made in the reader too.
  expect_fixed_texts({
      {run_plan_text::kHead,
       "morvex-plan 1 parts %d split %s kind %c nodes %lld mode %s output %s trees %d "
       "seed %d "
       "seed-from %s "
       "first-tree %llu threads %d part-memory %llu memory-at-hand %s\n"},
      {run_plan_text::kSeedPart, "part %d of %d (-r%d -s%d)\t%d\t%d\n"},
      {run_plan_text::kFirstTreePart, "part %d of %d (-r%d -s%d -o%llu)\t%d\t%d\t%llu\n"},
      {run_plan_text::kAt, "%s:%ld: %s"},
      {run_plan_text::kEmpty, "%s: empty, not a plan"},
      {run_plan_text::kCannotRead, "%s: cannot read the plan: %s"},
      {run_plan_text::kTooFewParts, "%s: %ld part lines for %d parts"},
      {run_plan_text::kNotHead, "not a plan head"},
      {run_plan_text::kVersion,
       "a plan of version '%s', which this reader does not know"},
      {run_plan_text::kHeadKey, "the plan head wants '%s' here, not '%s'"},
      {run_plan_text::kHeadValue, "the plan head's '%s' wants %s, not '%s'"},
      {run_plan_text::kWholeNumber, "a whole number from %s to %s"},
      {run_plan_text::kOneOf, "%s or '%s'"},
      {run_plan_text::kAfterHead, "words after the plan head's last value"},
      {run_plan_text::kLineTooLong, "line too long"},
      {run_plan_text::kNulByte, "a NUL byte in the line"},
      {run_plan_text::kCut, "the plan is cut short inside its line"},
      {run_plan_text::kNoName, "a part line without its name"},
      {run_plan_text::kPartFields, "a part line wants %s after its name, not '%s'"},
      {run_plan_text::kSeedFields, "its trees and its seed, a tab before each"},
      {run_plan_text::kFirstTreeFields,
       "its trees, its seed and its first tree, a tab before each"},
      {run_plan_text::kTooManyParts, "a line after the %d parts of the plan"},
      {run_plan_text::kNamesTooLarge, "the part names do not fit the memory at hand"},
  });
}

TEST(RunPlan, PartCount) {
  using run_plan::mode;
  // The result is the smaller of the parts asked for and the trees, so 5 parts of 2 trees give 2.
  // It is 0 when the trees are zero or negative, and for drawing and settings whatever the tree
  // count.
  const struct {
    int requested, trees;
    mode m;
    int parts;
  } cases[] = {
      {3, 10, mode::averages, 3}, {5, 2, mode::table, 2},
      {1, 1, mode::averages, 1},  {run_plan::kMaxParts, INT_MAX, mode::table, 999999},
      {4, 0, mode::averages, 0},  {4, -5, mode::table, 0},
      {4, 10, mode::drawing, 0},  {4, 10, mode::settings, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.requested) + " of " + std::to_string(c.trees));
    EXPECT_EQ(run_plan::part_count(c.requested, c.trees, c.m), c.parts);
  }
}

// A head with fixed values for the tests that spell out the text; their expected strings repeat
// these values, so change both together. The node count is 2^48, which shows any narrowing to 32
// bits. Nothing ties parts to trees here: ByteCounts asks for 0 parts of 5 trees to get the head
// line alone.
run_plan::head plan_of(int parts, int trees, uint64_t first_tree) {
  run_plan::head h;
  h.parts = parts;
  h.kind = 'b';
  h.nodes = 281474976710656;
  h.mode = run_plan::mode::table;
  h.tally_output = true;
  h.trees = trees;
  h.seed = -3;
  h.seed_given = false;
  h.first_tree = first_tree;
  h.threads = 8;
  h.part_memory = 0;
  h.memory_at_hand = 0;
  return h;
}

// Returns the exact bytes write_plan puts out, with no file on disk.
std::string written(const run_plan::head &h, run_plan::split how) {
  memory_stream out;
  run_plan::write_plan(out.file(), h, how);
  return out.text();
}

// The parts' first trees count on from the run's past 32 bits, and all of
// INT_MAX trees are shared out.
TEST(RunPlan, FirstTreesPast32Bits) {
  // 2147483647 trees split into 1073741824 and 1073741823, the larger first. The second part
  // starts at 99999999999999999 + 1073741824 = 100000001073741823. In this kind of split all parts
  // share the seed -3 and differ by -o instead.
  EXPECT_EQ(
      written(plan_of(2, INT_MAX, 99999999999999999ull), run_plan::split::first_trees),
      "morvex-plan 1 parts 2 split first-trees kind b nodes 281474976710656 mode table "
      "output tallies "
      "trees 2147483647 seed -3 "
      "seed-from clock first-tree 99999999999999999 threads 8 part-memory 0 "
      "memory-at-hand 0\n"
      "part 0 of 2 (-r1073741824 -s-3 -o99999999999999999)\t1073741824\t-3\t"
      "99999999999999999\n"
      "part 1 of 2 (-r1073741823 -s-3 -o100000001073741823)\t1073741823\t-3\t"
      "100000001073741823\n");
}

// Byte counts past 2^63 - 1 are printed as 2^63 - 1; an unknown memory at
// hand as "unknown".
TEST(RunPlan, ByteCounts) {
  // ULLONG_MAX as the memory at hand means unknown; one less is an ordinary count and is held to
  // 2^63 - 1. The last row lies just below that limit and must come out unchanged.
  const struct {
    unsigned long long part_memory, at_hand;
    const char *printed;  // the head's last fields
  } cases[] = {
      {0, ULLONG_MAX, "part-memory 0 memory-at-hand unknown"},
      {ULLONG_MAX - 1, ULLONG_MAX - 1,
       "part-memory 9223372036854775807 memory-at-hand 9223372036854775807"},
      {(unsigned long long)INT64_MAX - 1, 12345,
       "part-memory 9223372036854775806 memory-at-hand 12345"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.printed);
    run_plan::head h = plan_of(0, 5, 0);
    h.part_memory = c.part_memory;
    h.memory_at_hand = c.at_hand;
    EXPECT_EQ(written(h, run_plan::split::seeds),
              "morvex-plan 1 parts 0 split seeds kind b nodes 281474976710656 mode table "
              "output tallies "
              "trees 5 seed -3 seed-from "
              "clock first-tree 0 threads 8 " +
                  std::string(c.printed) + "\n");
  }
}

// Everything read_plan hands back, kept together so that one call can be checked field by field.
// After a refusal, why holds the reason and names may hold the part names read so far.
struct read_back {
  bool read = false;
  run_plan::head h{};
  run_plan::split how = run_plan::split::seeds;
  std::vector<std::string> names;
  std::string why;
};

// The text is taken by value because fmemopen wants a buffer that is not const. names_fit is null
// by default, which makes an empty function and leaves the names unweighed.
read_back read_text(std::string text,
                    const std::function<bool(unsigned long long)> &names_fit = nullptr) {
  read_back r;
  // An empty text has no first character to point at, so it goes in as a null buffer of size 0.
  // The stream must still open, or the empty plan's own reason could not be tested.
  FILE *in = fmemopen(text.empty() ? nullptr : &text[0], text.size(), "r");
  if (in == nullptr) {
    ADD_FAILURE() << "fmemopen";
    return r;
  }
  // "PLAN" stands in the place of a file name and begins the reasons expected below.
  r.read = run_plan::read_plan(in, "PLAN", &r.h, &r.how, &r.names, &r.why, names_fit);
  fclose(in);
  return r;
}

// The names write_plan gives its parts: the text before each part line's tab.
std::vector<std::string> names_written(const std::string &plan) {
  // Meant for write_plan's own output, where every part line has its tab and its line feed. If the
  // last line feed were absent, npos + 1 would be 0 and the walk would begin again at the head. A
  // plan of no parts ends right after its head and gives an empty list.
  std::vector<std::string> names;
  size_t at = plan.find('\n') + 1;
  while (at < plan.size()) {
    names.push_back(plan.substr(at, plan.find('\t', at) - at));
    at = plan.find('\n', at) + 1;
  }
  return names;
}

// What write_plan writes reads back as the same head, split and names.
TEST(RunPlan, ReadsBackWhatItWrites) {
  using run_plan::mode;
  using run_plan::split;
  // The heads are filled by position, in the order parts, kind, nodes, mode, tally_output, trees,
  // seed, seed_given, first_tree, threads, part_memory, memory_at_hand; a field added or moved in
  // the struct must be matched here. Byte counts stay within 2^63 - 1 or are ULLONG_MAX for
  // unknown, because anything between is printed as the limit and would not read back equal.
  // UINT64_MAX - INT_MAX is the largest first tree to which INT_MAX trees can be added without
  // wrapping.
  const struct {
    const char *what;
    run_plan::head h;
    split how;
  } cases[] = {
      {"seeds",
       {3, 'p', 1000, mode::averages, true, 10, 2147483646, true, 0, 1, 4096, 8192},
       split::seeds},
      {"first trees",
       {4, 'b', 50, mode::table, false, 9, -7, false, 12, 8, 0, ULLONG_MAX},
       split::first_trees},
      {"no parts",
       {0, 'p', 0, mode::drawing, false, 5, 1, true, 0, 1, 0, 0},
       split::seeds},
      {"settings, nodes below zero",
       {0, 'b', LLONG_MIN, mode::settings, true, INT_MIN, INT_MIN, false, 0, INT_MIN, 0,
        0},
       split::first_trees},
      {"the greatest figures",
       {7, 'b', LLONG_MAX, mode::table, true, INT_MAX, INT_MAX, true,
        UINT64_MAX - INT_MAX, INT_MAX, (unsigned long long)INT64_MAX,
        (unsigned long long)INT64_MAX},
       split::first_trees},
      {"seeds wrapping past INT_MAX",
       {5, 'p', 1, mode::averages, true, 5, INT_MAX - 1, true, 0, 2, 1, 1},
       split::seeds},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const std::string plan = written(c.h, c.how);
    const read_back r = read_text(plan);
    // Stops the test at the first refusal, since the fields of a head that was not read say
    // nothing.
    ASSERT_TRUE(r.read) << r.why;
    // Writing the result again compares the whole text, but a field lost by both writer and reader
    // would still match. The comparisons with the original head below catch that.
    EXPECT_EQ(written(r.h, r.how), plan);
    EXPECT_EQ(r.h.parts, c.h.parts);
    EXPECT_EQ(r.h.kind, c.h.kind);
    EXPECT_EQ(r.h.nodes, c.h.nodes);
    EXPECT_EQ(r.h.mode, c.h.mode);
    EXPECT_EQ(r.h.tally_output, c.h.tally_output);
    EXPECT_EQ(r.h.trees, c.h.trees);
    EXPECT_EQ(r.h.seed, c.h.seed);
    EXPECT_EQ(r.h.seed_given, c.h.seed_given);
    EXPECT_EQ(r.h.first_tree, c.h.first_tree);
    EXPECT_EQ(r.h.threads, c.h.threads);
    EXPECT_EQ(r.h.part_memory, c.h.part_memory);
    EXPECT_EQ(r.h.memory_at_hand, c.h.memory_at_hand);
    EXPECT_EQ(r.how, c.how);
    // The expected names are cut from the plan's text, not taken from the reader, so both sides
    // are found independently.
    EXPECT_EQ(r.names, names_written(plan));
    EXPECT_EQ(r.names.size(), (size_t)c.h.parts);
  }
}

std::string at(long line, const std::string &reason) {
  return formatted(run_plan_text::kAt, "PLAN", line, reason.c_str());
}
// The reason for a wrong key: the one wanted, then the word found, which is empty when the line
// ends early or a second space follows the first.
std::string head_key(long line, const char *key, const char *found) {
  return at(line, formatted(run_plan_text::kHeadKey, key, found));
}
std::string head_value(const char *key, const std::string &wants, const char *found) {
  return at(1, formatted(run_plan_text::kHeadValue, key, wants.c_str(), found));
}
// The bounds are text because they run from -9223372036854775808 up to 18446744073709551615, more
// than any one 64-bit integer type holds.
std::string numbers(const char *least, const char *most) {
  return formatted(run_plan_text::kWholeNumber, least, most);
}

// Each plan the reader refuses, and its reason.
TEST(RunPlan, RefusedPlans) {
  using namespace run_plan_text;
  // A head that agrees with the part lines a and b below, so each row can spoil one thing and the
  // reason must name just that.
  const std::string head =
      "morvex-plan 1 parts 2 split seeds kind p nodes 5 mode averages output tallies "
      "trees 4 seed 1 seed-from option first-tree 0 threads 1 part-memory 10 "
      "memory-at-hand unknown\n";
  // The same for a split by first trees, whose part lines need a third figure.
  const std::string uniform_head =
      "morvex-plan 1 parts 1 split first-trees kind b nodes 5 mode table output results "
      "trees 4 seed 1 seed-from clock first-tree 3 threads 1 part-memory 10 "
      "memory-at-hand 99\n";
  const std::string a = "part 0 of 2 (-r2 -s1)\t2\t1\n",
                    b = "part 1 of 2 (-r2 -s2)\t2\t2\n";
  // The head with one key's value replaced.
  const auto with_value = [&](const std::string &key, const std::string &value) {
    // Searching with a space on both sides keeps "seed" from matching inside "seeds" or
    // "seed-from". The match starts at the space before the key, so key.size() + 2 steps over the
    // key and both spaces to the value.
    const size_t from = head.find(" " + key + " ") + key.size() + 2;
    // A value ends at a space or at the line feed, so the last key, memory-at-hand, can be
    // replaced like the others.
    return head.substr(0, from) + value + head.substr(head.find_first_of(" \n", from)) +
           a + b;
  };
  const std::string minmax_int = numbers("-2147483648", "2147483647");
  // Position 22 in the misspelt row is where the key "split" begins, after "morvex-plan 1 parts 2
  // ". Control bytes are quoted in hex, so the fields 2, 1 and 0 with tabs between appear as
  // "2\x091\x090". The NUL row passes its length of 12, since a string built from the bare literal
  // would end at "part".
  const struct {
    const char *what;
    std::string plan, why;
  } cases[] = {
      {"empty", "", formatted(kEmpty, "PLAN")},
      {"tallies, not a plan", "morvex-tallies 2\nkind p\n", at(1, kNotHead)},
      {"an empty head line", "\n" + a, at(1, kNotHead)},
      {"another version", "morvex-plan 2 parts 0\n", at(1, formatted(kVersion, "2"))},
      {"the head cut after its version", "morvex-plan 1\n", head_key(1, "parts", "")},
      {"a key misspelt", with_value("split", "seeds").replace(22, 5, "splat"),
       head_key(1, "split", "splat")},
      {"two spaces", "morvex-plan 1  parts 0\n", head_key(1, "parts", "")},
      {"parts past the most", with_value("parts", "1000000"),
       head_value("parts", numbers("0", "999999"), "1000000")},
      {"parts below zero", with_value("parts", "-1"),
       head_value("parts", numbers("0", "999999"), "-1")},
      {"a leading zero", with_value("trees", "04"),
       head_value("trees", minmax_int, "04")},
      {"a plus sign", with_value("seed", "+1"), head_value("seed", minmax_int, "+1")},
      {"minus zero", with_value("seed", "-0"), head_value("seed", minmax_int, "-0")},
      {"a seed past an int", with_value("seed", "2147483648"),
       head_value("seed", minmax_int, "2147483648")},
      {"nodes past 2^63 - 1", with_value("nodes", "9223372036854775808"),
       head_value("nodes", numbers("-9223372036854775808", "9223372036854775807"),
                  "9223372036854775808")},
      {"a first tree past 2^64 - 1", with_value("first-tree", "18446744073709551616"),
       head_value("first-tree", numbers("0", "18446744073709551615"),
                  "18446744073709551616")},
      {"another split", with_value("split", "trees"),
       head_value("split", "'seeds' or 'first-trees'", "trees")},
      {"another kind", with_value("kind", "uniform-b"),
       head_value("kind", "'b' or 'p'", "uniform-b")},
      {"another mode", with_value("mode", "sums"),
       head_value("mode", "'averages', 'table', 'drawing' or 'settings'", "sums")},
      {"a memory at hand of neither", with_value("memory-at-hand", "none"),
       head_value(
           "memory-at-hand",
           formatted(kOneOf, numbers("0", "9223372036854775807").c_str(), "unknown"),
           "none")},
      {"part memory past 2^63 - 1", with_value("part-memory", "9223372036854775808"),
       head_value("part-memory", numbers("0", "9223372036854775807"),
                  "9223372036854775808")},
      {"a control byte quoted", with_value("output", "tall\x1bies"),
       head_value("output", "'tallies' or 'results'", "tall\\x1bies")},
      {"words after the head", head.substr(0, head.size() - 1) + " more\n" + a + b,
       at(1, kAfterHead)},
      {"the head without its line feed", head.substr(0, head.size() - 1), at(1, kCut)},
      {"fewer part lines than parts", head + a, formatted(kTooFewParts, "PLAN", 1L, 2)},
      {"no part lines", head, formatted(kTooFewParts, "PLAN", 0L, 2)},
      {"more part lines than parts", head + a + b + b,
       at(4, formatted(kTooManyParts, 2))},
      {"an empty line after the parts", head + a + b + "\n",
       at(4, formatted(kTooManyParts, 2))},
      {"a part line without a tab", head + a + "part 1 of 2\n", at(3, kNoName)},
      {"a part line that begins with its tab", head + "\t2\t1\n" + b, at(2, kNoName)},
      {"an empty part line", head + a + "\n", at(3, kNoName)},
      {"a part line cut short", head + a + b.substr(0, b.size() - 1), at(3, kCut)},
      {"a part line of no seed", head + "part 0\t2\n" + b,
       at(2, formatted(kPartFields, kSeedFields, "2"))},
      {"a seed part of a first tree", head + "part 0\t2\t1\t0\n" + b,
       at(2, formatted(kPartFields, kSeedFields, "2\\x091\\x090"))},
      {"a part's trees not a number", head + "part 0\tx\t1\n" + b,
       at(2, formatted(kPartFields, kSeedFields, "x\\x091"))},
      {"a first-trees part without its first tree", uniform_head + "part 0\t4\t1\n",
       at(2, formatted(kPartFields, kFirstTreeFields, "4\\x091"))},
      {"a NUL byte in a name", head + std::string("part\0 0\t2\t1\n", 12) + b,
       at(2, kNulByte)},
      {"a line past the longest",
       head + std::string(run_plan::kLongestPlanLine, 'x') + "\t2\t1\n" + b,
       at(2, kLineTooLong)},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const read_back r = read_text(c.plan);
    EXPECT_FALSE(r.read);
    // The full text is compared, so a plan refused for some other reason, or at another line,
    // fails too.
    EXPECT_EQ(r.why, c.why);
  }
  // The longest line is taken.
  const read_back longest =
      read_text(head + std::string(run_plan::kLongestPlanLine - 4, 'x') + "\t2\t1\n" + b);
  // The name of kLongestPlanLine - 4 characters plus the four of "\t2\t1" comes to exactly the
  // limit, so the line feed is not counted in it.
  EXPECT_TRUE(longest.read) << longest.why;
}

// The names grow only as far as the memory check allows, which is asked
// with the bytes they would take, each name's own block among them.
TEST(RunPlan, NamesWeighed) {
  // 5000 trees over 1000 parts give five trees to each, enough names for the list to grow many
  // times over.
  run_plan::head h = plan_of(1000, 5000, 0);
  const std::string plan = written(h, run_plan::split::seeds);
  unsigned long long most = 0;
  // Allows everything and records the largest amount asked for, which then serves as the measure
  // for the refusal below.
  const read_back all = read_text(plan, [&](unsigned long long bytes) {
    most = std::max(most, bytes);
    return true;
  });
  ASSERT_TRUE(all.read) << all.why;
  // Every name of 1000 parts is past the inner buffer of a string.
  EXPECT_GE(most, 1000 * (sizeof(std::string) + 16));
  // With half the amount allowed, the early requests pass and a later one is refused, so the check
  // has to be made while the names are growing and not just once at the start.
  const read_back refused =
      read_text(plan, [&](unsigned long long bytes) { return bytes < most / 2; });
  EXPECT_FALSE(refused.read);
  // Drops everything up to the first colon and space, because the line at which the names stop
  // fitting depends on how the list grows.
  EXPECT_EQ(refused.why.substr(refused.why.find(": ") + 2),
            run_plan_text::kNamesTooLarge);
  // Fewer than 1000 names shows that reading stopped at the refusal and did not first gather them
  // all.
  EXPECT_LT(refused.names.size(), 1000u);
}

}  // namespace
