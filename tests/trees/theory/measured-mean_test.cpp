// The mean and standard error from exact sums: against a two-pass
// recomputation over the values themselves, exact where doubles would
// cancel to nothing (sums of 10^16 times the spread), at the widest sums,
// and refusing what no run can have.  The z-score's two errors.
#include "measured-mean.h"

#include <math.h>
#include <stdint.h>

#include <random>
#include <vector>

#include <gtest/gtest.h>

namespace {

typedef unsigned __int128 u128;

// The standard error of the values, by the mean first and the squared
// deviations after it.
long double two_pass_standard_error(const std::vector<int64_t> &values) {
  long double mean = 0;
  for (int64_t v : values) mean += v;
  mean /= values.size();
  long double squares = 0;
  for (int64_t v : values) squares += (v - mean) * (v - mean);
  return sqrtl(squares / (values.size() - 1) / values.size());
}

TEST(MeasuredMean, AgreesWithTwoPassesOverTheValues) {
  std::mt19937_64 random(5);
  for (int64_t trees : {2L, 3L, 10L, 1000L}) {
    for (int64_t spread : {1L, 7L, 1000000L, 1000000000000L}) {
      std::vector<int64_t> values;
      u128 sum = 0, squares = 0;
      for (int64_t i = 0; i < trees; i++) {
        values.push_back((int64_t)(random() % (uint64_t)spread) + spread);
        sum += (u128)values.back();
        squares += (u128)values.back() * (u128)values.back();
      }
      measured_mean m;
      ASSERT_EQ(measured_mean_of(trees, sum, squares, &m), MEASURED_OK);
      long double mean = 0;
      for (int64_t v : values) mean += v;
      mean /= trees;
      EXPECT_NEAR((double)m.mean, (double)mean, 1e-15 * (double)mean);
      const long double expected = two_pass_standard_error(values);
      EXPECT_NEAR((double)m.standard_error, (double)expected,
                  1e-12 * (double)expected + 1e-300)
          << trees << " trees, spread " << spread;
    }
  }
}

TEST(MeasuredMean, ExactWhereTheSumsDwarfTheSpread) {
  // R - 1 values v and one v + 1: R Q - S^2 = R - 1 exactly, so the
  // standard error is 1 / R, and 0 when all are v.  A double of Q would
  // hold none of it.  The last case takes R Q past 2^128.
  struct {
    int64_t trees;
    u128 value;
  } cases[] = {{2, 1},
               {1000, (u128)1 << 40},
               {2147483647, (u128)1 << 40},
               {(int64_t)1 << 62, (u128)1 << 32}};
  for (const auto &c : cases) {
    const u128 r = (u128)c.trees;
    measured_mean m;
    ASSERT_EQ(measured_mean_of(c.trees, r * c.value, r * c.value * c.value, &m),
              MEASURED_OK);
    EXPECT_EQ(m.standard_error, 0) << c.trees;
    EXPECT_EQ(m.mean, (long double)c.value);
    const u128 sum = r * c.value + 1, squares = r * c.value * c.value + 2 * c.value + 1;
    ASSERT_EQ(measured_mean_of(c.trees, sum, squares, &m), MEASURED_OK);
    EXPECT_NEAR((double)(m.standard_error * c.trees), 1.0, 1e-15) << c.trees;
  }
}

TEST(MeasuredMean, RefusesTooFewTreesAndImpossibleSums) {
  measured_mean m;
  for (int64_t trees : {1L, 0L, -5L})
    EXPECT_EQ(measured_mean_of(trees, 3, 9, &m), MEASURED_TOO_FEW_TREES) << trees;
  // Four values summing to 10: 1, 2, 3, 4 have Q = 30; Q = S^2 / R = 25
  // only four equal values have; below it, none.
  EXPECT_EQ(measured_mean_of(4, 10, 30, &m), MEASURED_OK);
  EXPECT_NEAR((double)m.standard_error, sqrt(5.0 / 12), 1e-15);
  EXPECT_EQ(measured_mean_of(4, 10, 25, &m), MEASURED_OK);  // all values 2.5: no spread
  EXPECT_EQ(m.standard_error, 0);
  EXPECT_EQ(measured_mean_of(4, 10, 24, &m), MEASURED_INCONSISTENT);
  // The largest sums: S^2 near 2^256 against R Q.
  const u128 most = ~(u128)0;
  EXPECT_EQ(measured_mean_of(2, most, most, &m), MEASURED_INCONSISTENT);
}

TEST(ZScore, DividesByTheExactErrorOrTheMeasuredOne) {
  const measured_mean m{10.5L, 0.25L};
  // Exact sd 2 over 100 trees: error 0.2.
  EXPECT_NEAR((double)z_score(m, 100, 10.0, 2.0, true), 2.5, 1e-15);
  // Not exact: the measured error.
  EXPECT_NEAR((double)z_score(m, 100, 10.0, 2.0, false), 2.0, 1e-15);
  EXPECT_NEAR((double)z_score(m, 100, 11.0, 2.0, false), -2.0, 1e-15);
  EXPECT_EQ(z_score(m, 100, 10.5, 2.0, true), 0);
  // No spread at all: equal means agree, others are infinitely far.
  const measured_mean flat{2.0L, 0.0L};
  EXPECT_EQ(z_score(flat, 50, 2.0, 0.0, true), 0);
  EXPECT_EQ(z_score(flat, 50, 1.5, 0.0, true), INFINITY);
  EXPECT_EQ(z_score(flat, 50, 2.5, 0.0, false), -INFINITY);
}

}  // namespace
