// random15.h's index from 15-bit draws: how many draws each range takes and
// the index they give, on draws scripted through scripted_rand.h.
#include "random15.h"

#include <gtest/gtest.h>

#include <vector>

#include "scripted_rand.h"

namespace {

struct index_case {
  int range;
  std::vector<int> draws;  // the values the source yields, in order
  int index;
};

// One draw and floor(range * r / 32768) up to 32768 positions; two draws,
// r1 * 32768 + r2 over 2^30, up to 2^30; three draws, 45 bits, beyond.
TEST(RandomIndex, TakesAsManyDrawsAsTheRangeNeeds) {
  const index_case cases[] = {
      {1, {32767}, 0},
      {100, {32767}, 99},              // never reaches the range
      {3, {10923}, 1},                 // 3 * 10923 / 32768 = 1.00003
      {32768, {12345}, 12345},         // the largest range of one draw
      {32769, {0, 0}, 0},              // the smallest range of two
      {32769, {32767, 32767}, 32768},  // the last position is reachable
      {100000, {16384, 0}, 50000},     // half-way
      {100000, {1, 2}, 3},             // 100000 * 32770 / 2^30 = 3.05
      {1 << 30, {32767, 32767}, (1 << 30) - 1},
      {(1 << 30) + 1, {32767, 32767, 32767}, 1 << 30},
      {2147483647, {16384, 0, 0}, 1073741823},  // 2^31-1 times one half
      {2147483647, {32767, 32767, 32767}, 2147483646},
  };
  for (const index_case &c : cases) {
    script_rand(c.draws, 0);
    EXPECT_EQ(random_index(c.range), c.index) << "range " << c.range;
    EXPECT_EQ(scripted_draws(), (long)c.draws.size()) << "range " << c.range;
  }
  unscript_rand();
}

// Above 32768 positions every index is reachable: each of the 32769 slots
// of the smallest two-draw range is hit by some first draw and second draw.
TEST(RandomIndex, EveryPositionOfATwoDrawRangeIsReachable) {
  const int range = 32769;
  std::vector<bool> hit(range, false);
  for (int r1 = 0; r1 < 32768; r1++)
    for (int r2 : {0, 32767}) {
      script_rand({r1, r2});
      const int j = random_index(range);
      ASSERT_GE(j, 0);
      ASSERT_LT(j, range);
      hit[j] = true;
    }
  unscript_rand();
  for (int j = 0; j < range; j++) EXPECT_TRUE(hit[j]) << j;
}

}  // namespace
