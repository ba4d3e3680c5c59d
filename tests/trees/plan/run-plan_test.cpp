// The plan writer: its formats, how many parts a run splits into, and the
// figures no program's arguments reach (first trees past 32 bits, byte
// counts past 2^63 - 1, a memory at hand that cannot be read).
#include "run-plan.h"

#include <limits.h>

#include <string>

#include <gtest/gtest.h>

#include "fixed_texts.h"
#include "memory_stream.h"
#include "run-plan-texts.h"

namespace {

TEST(RunPlan, FixedTexts) {
  expect_fixed_texts({
      {run_plan_text::kHead,
       "morvex-plan 1 parts %d split %s kind %c nodes %lld mode %s output %s trees %d "
       "seed %d "
       "seed-from %s "
       "first-tree %llu threads %d part-memory %llu memory-at-hand %s\n"},
      {run_plan_text::kSeedPart, "part %d of %d (-r%d -s%d)\t%d\t%d\n"},
      {run_plan_text::kFirstTreePart, "part %d of %d (-r%d -s%d -o%llu)\t%d\t%d\t%llu\n"},
  });
}

TEST(RunPlan, PartCount) {
  using run_plan::mode;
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

std::string written(const run_plan::head &h, run_plan::split how) {
  memory_stream out;
  run_plan::write_plan(out.file(), h, how);
  return out.text();
}

// The parts' first trees count on from the run's past 32 bits, and all of
// INT_MAX trees are shared out.
TEST(RunPlan, FirstTreesPast32Bits) {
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

}  // namespace
