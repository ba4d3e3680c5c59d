// bin-tree: the split tables bit for bit, the split search against a linear
// scan, and the sampler driven by chosen random values.
#include "bin-tree.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include <vector>

#include <gtest/gtest.h>

#include "scripted_rand.h"
#include "split-entries.h"

namespace {

class BinTree : public ::testing::Test {
 protected:
  void TearDown() override {
    deinit_bin_tree_gen();
    unscript_rand();
  }
  static void build(int n) { ASSERT_EQ(init_bin_tree_gen(n), 1); }
  // The double table of a size as the module makes it again; empty when not held.
  static std::vector<double> table_of(int size) {
    std::vector<double> t(size > 0 ? size : 0, -1.0);
    if (bin_tree_split_table(size, t.data()) != 1) t.clear();
    return t;
  }
  // Height and IPL of one shape of n nodes drawn from the given values.
  static std::pair<int, int> sample(int n, const std::vector<int> &values, int then = 0) {
    script_rand(values, then);
    int height = -2, ipl = -2;
    random_tree_params(n, &height, &ipl);
    return {height, ipl};
  }
};

TEST_F(BinTree, RefusesSizesOfOneOrLess) {
  for (int n : {1, 0, -5}) EXPECT_EQ(init_bin_tree_gen(n), 0) << n;
  double untouched[2] = {-1.0, -1.0};
  EXPECT_EQ(bin_tree_split_table(2, untouched), 0);
  EXPECT_EQ(untouched[0], -1.0);
}

TEST_F(BinTree, TablesOfSizesTwoToFiveMatchTheirFormulas) {
  build(5);
  const std::vector<std::vector<double>> expected = {
      {0.5, 2.0},
      {0.4, 0.644301, 2.0},
      {0.357143, 0.523369, 0.689595, 2.0},
      {0.333333, 0.469902, 0.575032, 0.711601, 2.0},
  };
  for (int j = 2; j <= 5; j++) {
    const std::vector<double> t = table_of(j);
    ASSERT_EQ((int)t.size(), j);
    for (int k = 0; k < j; k++)
      EXPECT_NEAR(t[k], expected[j - 2][k], 5e-7) << j << " " << k;
  }
}

// Recomputes one table in the stated order of operations, independently.
std::vector<double> reference_table(int j) {
  std::vector<double> t(j);
  t[0] = (double)(j + 1) / (double)(4 * j - 2);
  const double a = ((double)(j + 1) * 0.141047396) * sqrt((double)j);
  for (int k = 1; k <= j - 2; k++) {
    const double p = (double)(k + 1) * (double)(j - k);
    const double sk = k == 1 ? 1.0 : sqrt((double)k);
    const double sr = j - 1 - k == 1 ? 1.0 : sqrt((double)(j - 1 - k));
    volatile double divisor = p * sk;  // volatile: no contraction across steps
    divisor = divisor * sr;
    t[k] = t[k - 1] + a / divisor;
  }
  t[j - 1] = 2.0;
  return t;
}

TEST_F(BinTree, TablesAreBitForBitTheStatedComputation) {
  build(400);
  for (int j : {2, 3, 11, 47, 109, 227, 400}) {
    EXPECT_EQ(table_of(j), reference_table(j)) << j;
  }
}

// The build makes four tables at once, one to a vector lane: each lane
// must give the very doubles of its table made alone, in every position
// of the group, including the entries past the smallest table's.
TEST(SplitEntries, AGroupMakesEachTableBitForBit) {
  const int largest = 4103;
  std::vector<double> roots(largest + 1);
  roots[1] = 1.0;
  for (int m = 2; m <= largest; m++) roots[m] = sqrt((double)m);
  std::vector<int> firsts;
  for (int j = 2; j <= 70; j++) firsts.push_back(j);
  for (int j : {1021, 4100}) firsts.push_back(j);
  for (int j : firsts) {
    std::vector<std::vector<double>> made(split_entries::kGroupSize);
    for (int lane = 0; lane < split_entries::kGroupSize; lane++)
      made[lane].assign(j + lane, -1.0);
    split_entries::visit_group(
        j, roots.data(),
        [&made](int k, split_entries::entry_pair low, split_entries::entry_pair high) {
          made[0][k] = low[0];
          made[1][k] = low[1];
          made[2][k] = high[0];
          made[3][k] = high[1];
        },
        [&made, j](int size, int k, double t) { made[size - j][k] = t; });
    for (int lane = 0; lane < split_entries::kGroupSize; lane++) {
      made[lane].back() = 2.0;
      EXPECT_EQ(made[lane], reference_table(j + lane)) << j << " + " << lane;
    }
  }
}

TEST_F(BinTree, TablesIncreaseAndEndAtTwo) {
  build(2000);
  for (int j = 2; j <= 2000; j++) {
    const std::vector<double> t = table_of(j);
    EXPECT_EQ(t[0], (double)(j + 1) / (double)(4 * j - 2));
    for (int k = 1; k < j; k++) ASSERT_LT(t[k - 1], t[k]) << j << " " << k;
    EXPECT_EQ(t[j - 1], 2.0);
    if (j >= 3) {
      EXPECT_LT(t[j - 2], 0.775) << j;
    }
  }
  EXPECT_NEAR(1.0 - table_of(1000)[998], 0.2255, 5e-4);
}

TEST_F(BinTree, FailedBuildKeepsTheTablesHeld) {
  build(4);
  EXPECT_EQ(init_bin_tree_gen(2147483647), 0);
  ASSERT_EQ(table_of(4).size(), 4u);
  EXPECT_EQ(table_of(4)[0], 5.0 / 14.0);
  EXPECT_EQ(bin_tree_split(4, 0.0), 0);
}

TEST_F(BinTree, DeinitIsHarmlessWithoutTables) {
  deinit_bin_tree_gen();
  deinit_bin_tree_gen();
  EXPECT_TRUE(table_of(2).empty());
  build(3);
  deinit_bin_tree_gen();
  deinit_bin_tree_gen();
  EXPECT_TRUE(table_of(3).empty());
  EXPECT_EQ(bin_tree_split(3, 0.5), -1);
}

// Size 2 splits at r = 16384: either way the shape has height 2 and IPL 1.
TEST_F(BinTree, TwoNodesAlwaysGiveHeightTwoAndIplOne) {
  build(2);
  for (int r : {0, 16383, 16384, 32767}) {
    EXPECT_EQ(sample(2, {r}), std::make_pair(2, 1)) << r;
    EXPECT_EQ(scripted_draws(), 1);
  }
}

// Root of three nodes: split 0 up to r = 13106, 1 up to 21111, 2 above.
// Split 1 is the balanced shape, which draws only the root's value.
TEST_F(BinTree, ThreeNodeThresholds) {
  build(3);
  const struct {
    int r;
    int height, ipl;
    long draws;
  } cases[] = {
      {0, 3, 3, 2},     {13106, 3, 3, 2}, {13107, 2, 2, 1},
      {21111, 2, 2, 1}, {21112, 3, 3, 2}, {32767, 3, 3, 2},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(sample(3, {c.r}), std::make_pair(c.height, c.ipl)) << c.r;
    EXPECT_EQ(scripted_draws(), c.draws) << c.r;
  }
}

TEST_F(BinTree, ZeroAndOneNodeNeedNoTableNorDraws) {
  EXPECT_EQ(sample(0, {}), std::make_pair(0, 0));
  EXPECT_EQ(scripted_draws(), 0);
  EXPECT_EQ(sample(1, {}), std::make_pair(1, 0));
  EXPECT_EQ(scripted_draws(), 0);
}

// r = 0 always empties the left subtree and r = 32767 (u = 1.0) fills it:
// either way every shape is a path.
TEST_F(BinTree, ExtremeValuesGivePaths) {
  build(50);
  for (int n : {2, 7, 50}) {
    EXPECT_EQ(sample(n, {}, 0), std::make_pair(n, n * (n - 1) / 2));
    EXPECT_EQ(sample(n, {}, 32767), std::make_pair(n, n * (n - 1) / 2));
    EXPECT_EQ(scripted_draws(), n - 1);
  }
}

// A uniform real equal to entry 0 selects the empty left subtree: with every
// later value 0 the shape is then a path of n nodes; the next split would
// give a shorter one.
TEST_F(BinTree, ExactEqualityWithEntryZeroSelectsIt) {
  build(2341);
  const struct {
    int size, r;
  } cases[] = {{11, 9362},  {47, 8456},  {109, 8305},
               {227, 8246}, {529, 8215}, {2341, 8197}};
  for (const auto &c : cases) {
    ASSERT_EQ(table_of(c.size)[0], c.r / 32767.0) << c.size;
    EXPECT_EQ(sample(c.size, {c.r}, 0).first, c.size) << c.size;
    EXPECT_LT(sample(c.size, {c.r + 1}, 0).first, c.size) << c.size;
  }
}

// A subtree below the root of the same size splits the same way.
TEST_F(BinTree, ExactEqualityBelowTheRoot) {
  build(12);
  // Root of 12 with r = 0: empty left subtree, right subtree of 11 nodes.
  EXPECT_EQ(sample(12, {0, 9362}, 0).first, 12);
}

// The split of every uniform real, found in the held counts, against the
// smallest entry of the double table not below it, at small sizes and at
// the largest sizes of a large build.
TEST_F(BinTree, SplitSearchFindsTheSmallestEntryNotBelowU) {
  build(5000);
  std::vector<int> sizes;
  for (int size = 2; size <= 300; size++) sizes.push_back(size);
  for (int size : {1000, 2341, 4095, 4999, 5000}) sizes.push_back(size);
  for (int size : sizes) {
    const std::vector<double> t = table_of(size);
    int k = 0;  // grows with r
    for (int r = 0; r < 32768; r++) {
      const double u = r / 32767.0;
      while (u > t[k]) k++;
      ASSERT_EQ(bin_tree_split(size, u), k) << size << " " << r;
    }
  }
  EXPECT_EQ(bin_tree_split(5001, 0.5), -1);
}

// A real that no draw yields is searched in the doubles themselves.
TEST_F(BinTree, SplitOfAnyRealIsTheSmallestEntryNotBelowIt) {
  build(400);
  const std::vector<double> t = table_of(400);
  for (int k : {0, 1, 57, 398}) {
    EXPECT_EQ(bin_tree_split(400, t[k]), k) << k;
    EXPECT_EQ(bin_tree_split(400, nextafter(t[k], 0.0)), k) << k;
    EXPECT_EQ(bin_tree_split(400, nextafter(t[k], 1.0)), k + 1) << k;
  }
  EXPECT_EQ(bin_tree_split(400, -0.25), 0);
  EXPECT_EQ(bin_tree_split(400, 1.5), 399);
}

// The counts are floor(t * 32767.0) + 1, which is the count of quotients
// r / 32767.0 not above t only because every quotient times 32767.0 rounds
// back to r and the double just below it gives less.
TEST(SplitCounts, EveryQuotientRoundsBackToItsValue) {
  for (int r = 0; r < 32768; r++) {
    const double q = r / 32767.0;
    ASSERT_EQ(q * 32767.0, (double)r) << r;
    if (r > 0) {
      ASSERT_LT(nextafter(q, 0.0) * 32767.0, (double)r) << r;
    }
  }
}

TEST_F(BinTree, SameSeedSameShapes) {
  build(300);
  std::vector<std::pair<int, int>> first, second;
  for (auto *run : {&first, &second}) {
    srand(42);
    for (int i = 0; i < 100; i++) {
      int h, ipl;
      random_tree_params(300, &h, &ipl);
      ASSERT_GE(h, 1);
      ASSERT_LE(h, 300);
      ASSERT_LE(ipl, 300 * 299 / 2);
      run->push_back({h, ipl});
    }
  }
  EXPECT_EQ(first, second);
}

// The full path length is what morvex reports.  A shape whose IPL passes
// INT_MAX needs tables of more than 65,536 sizes, beyond a test's memory, so
// the accumulator is checked on paths and random shapes and its width by type.
TEST_F(BinTree, FullIplFollowsEveryDraw) {
  static_assert(sizeof(bin_tree_full_ipl()) == sizeof(long long),
                "a path of 65,537 nodes has IPL 2^31 + 32768");
  build(300);
  EXPECT_EQ(sample(300, {}, 32767).second, 300 * 299 / 2);
  EXPECT_EQ(bin_tree_full_ipl(), 300 * 299 / 2);
  srand(7);
  for (int i = 0; i < 50; i++) {
    int h, ipl;
    random_tree_params(300, &h, &ipl);
    ASSERT_EQ(bin_tree_full_ipl(), ipl);
  }
  FILE *sink = fopen("/dev/null", "w");
  ASSERT_NE(sink, nullptr);
  script_rand({}, 0);
  int h, ipl;
  draw_random_tree(40, &h, &ipl, "1", "1", "x", sink);
  fclose(sink);
  EXPECT_EQ(ipl, 40 * 39 / 2);
  EXPECT_EQ(bin_tree_full_ipl(), 40 * 39 / 2);
  sample(301, {});
  EXPECT_EQ(bin_tree_full_ipl(), -1);
}

TEST_F(BinTree, CallsOutsideTheTableDrawNothing) {
  build(5);
  EXPECT_EQ(sample(6, {}), std::make_pair(-1, -1));
  EXPECT_EQ(sample(-3, {}), std::make_pair(-1, -1));
  EXPECT_EQ(scripted_draws(), 0);
}

}  // namespace
