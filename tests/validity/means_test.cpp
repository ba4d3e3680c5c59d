// Large N: the means morvex and lumetra print against each model's exact
// expectation, or against an independent sample of the same model, as
// z-scores within 4.5 standard errors.  lumetra at n = 100000 and kind p
// at a million keys catch a shuffle index that reaches only 32768
// positions (z = 28 and 7; see the test of the test below).

#include <math.h>

#include <gtest/gtest.h>

#include "program_output.h"
#include "theory.h"

namespace {

constexpr double kLimit = 4.5;  // standard errors

// Kind b's means against the model's exact moments (the standard error from
// its exact variance).
TEST(LargeN, ShapeMeansMatchTheirSplitProbabilities) {
  const struct {
    int n, trees, seed;
  } cases[] = {{100, 100000, 1}, {1000, 40000, 2}, {2000, 20000, 3}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.n);
    const exact_measures exact = model_measures(THEORY_B_MODEL, c.n);
    const morvex_run run =
        run_morvex({"b", "-N" + std::to_string(c.n), "-r" + std::to_string(c.trees),
                    "-s" + std::to_string(c.seed)});
    ASSERT_TRUE(run.ok);
    const double height_z = z_score(run.height_mean, (double)exact.height_mean,
                                    sqrt((double)exact.height_variance / c.trees));
    const double ipl_z = z_score(run.ipl_mean, (double)exact.ipl_mean,
                                 sqrt((double)exact.ipl_variance / c.trees));
    EXPECT_LT(fabs(height_z), kLimit) << run.height_mean << " vs " << exact.height_mean;
    EXPECT_LT(fabs(ipl_z), kLimit) << run.ipl_mean << " vs " << exact.ipl_mean;
  }
}

// lumetra's mean of 1000 uniform shapes against the exact mean, the
// standard error from the exact variance.
TEST(LargeN, LumetraMatchesTheUniformMean) {
  for (long long n : {10LL, 1000LL, 30000LL, 100000LL}) {
    SCOPED_TRACE(n);
    theory_value ipl;
    ASSERT_EQ(theory_value_of(THEORY_UNIFORM_SHAPES, THEORY_IPL, n, &ipl), THEORY_OK);
    const double mean = run_lumetra(n);
    ASSERT_GE(mean, 0);
    const double z = z_score(mean, ipl.mean, ipl.sd / sqrt(1000.0));
    EXPECT_LT(fabs(z), kLimit) << mean << " vs " << ipl.mean;
  }
}

// Two independent samples of the same model: the difference of their means
// over its standard error, with the variance `variance` of one tree.
double two_sample_z(double mean_a, long long trees_a, double mean_b, long long trees_b,
                    double variance) {
  return z_score(mean_a, mean_b, sqrt(variance * (1.0 / trees_a + 1.0 / trees_b)));
}

/* Kind p against swap-with-any shuffles drawn here with an index over all
 * positions: with morvex's tables both samples' variances are known; past
 * them, the variance is the independent sample's. */
TEST(LargeN, SearchTreesMatchAFullRangeShuffle) {
  const int n = 1000, trees = 20000;
  const morvex_run run = run_morvex({"p", "-h", "-N1000", "-r20000", "-s4"});
  ASSERT_TRUE(run.ok);
  const std::vector<tree_sample> own = swap_with_any_trees(n, trees, 41);
  const sample_moments h = height_moments(own), i = ipl_moments(own);
  const sample_moments mh = table_moments(run.heights), mi = table_moments(run.ipls);
  EXPECT_EQ(mh.count, trees);
  EXPECT_LT(fabs(z_score(mh.mean, h.mean, sqrt((mh.variance + h.variance) / trees))),
            kLimit);
  EXPECT_LT(fabs(z_score(mi.mean, i.mean, sqrt((mi.variance + i.variance) / trees))),
            kLimit);
}

struct large_case {
  int n, morvex_trees, own_trees, seed;
};

void expect_matching_means(const large_case &c, const std::vector<tree_sample> &own) {
  const morvex_run run =
      run_morvex({"p", "-N" + std::to_string(c.n), "-r" + std::to_string(c.morvex_trees),
                  "-s" + std::to_string(c.seed)});
  ASSERT_TRUE(run.ok);
  const sample_moments h = height_moments(own), i = ipl_moments(own);
  EXPECT_LT(
      fabs(two_sample_z(run.height_mean, c.morvex_trees, h.mean, h.count, h.variance)),
      kLimit)
      << run.height_mean << " vs " << h.mean;
  EXPECT_LT(fabs(two_sample_z(run.ipl_mean, c.morvex_trees, i.mean, i.count, i.variance)),
            kLimit)
      << run.ipl_mean << " vs " << i.mean;
}

TEST(LargeN, SearchTreesOf100000Keys) {
  const large_case c{100000, 400, 2000, 5};
  expect_matching_means(c, swap_with_any_trees(c.n, c.own_trees, 51));
}

/* A million keys, as `morvex p -N1000000 -r100` runs them.  The same sample
 * tells the index that reaches only 32768 positions apart: its trees are
 * about two levels lower. */
TEST(LargeN, SearchTreesOfAMillionKeys) {
  const large_case c{1000000, 100, 300, 6};
  const std::vector<tree_sample> own = swap_with_any_trees(c.n, c.own_trees, 61);
  expect_matching_means(c, own);

  const std::vector<tree_sample> one_draw = swap_with_any_trees(c.n, 100, 62, true);
  const sample_moments h = height_moments(own), short_h = height_moments(one_draw);
  EXPECT_GT(fabs(two_sample_z(short_h.mean, short_h.count, h.mean, h.count, h.variance)),
            kLimit)
      << short_h.mean << " vs " << h.mean;
}

}  // namespace
