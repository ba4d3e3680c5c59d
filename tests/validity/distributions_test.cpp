// Small N: the frequencies of heights and IPLs morvex counts against each
// model's exact distribution, by chi-square; and the exact computations
// checked against known values and shown to reject the wrong model.
#include <math.h>

#include <algorithm>

#include <gtest/gtest.h>

#include "program_output.h"
#include "theory.h"

namespace {

constexpr double kSigmas = 5;  // limits of chi-square: its mean + 5 standard deviations
const int kTrees = 200000;

struct observed_tables {
  std::map<long long, long long> heights, ipls;
};

observed_tables morvex_tables(char kind, int n, int seed) {
  const morvex_run run =
      run_morvex({std::string(1, kind), "-h", "-N" + std::to_string(n),
                  "-r" + std::to_string(kTrees), "-s" + std::to_string(seed)});
  EXPECT_TRUE(run.ok);
  return {run.heights, run.ipls};
}

// The exact distribution of kind b of n nodes, from bin-tree's own splits.
exact_measures shape_model(int n) {
  return model_measures(THEORY_B_MODEL, n, true);
}

// The exact distribution of kind p of n keys: every sequence of one-draw indices.
exact_measures search_model(int n) {
  return enumerated_shuffle(n, one_draw_index_weights(n));
}

void expect_fits(const observed_tables &seen, const exact_measures &model) {
  const chi_square heights = chi_square_test(seen.heights, model.height);
  const chi_square ipls = chi_square_test(seen.ipls, model.ipl);
  EXPECT_LT(heights.statistic, heights.limit(kSigmas)) << heights.degrees << " degrees";
  EXPECT_LT(ipls.statistic, ipls.limit(kSigmas)) << ipls.degrees << " degrees";
}

// Known values, and the ideals' closed forms for the mean and variance of
// the IPL against their distributions, summed over the splits.
TEST(ExactModels, AgreeWithKnownValuesAt100Nodes) {
  const exact_measures shape = model_measures(THEORY_B_MODEL, 100, true);
  EXPECT_NEAR((double)shape.height_mean, 29.377, 0.0005);
  EXPECT_NEAR((double)shape.ipl_mean, 1465.14, 0.005);
  const exact_measures uniform = model_measures(THEORY_UNIFORM_SHAPES, 100, true);
  EXPECT_NEAR((double)uniform.height_mean, 29.975, 0.0005);
  EXPECT_NEAR((double)uniform.ipl_mean, 1491.42, 0.005);
  const exact_measures search = model_measures(THEORY_UNIFORM_PERMUTATIONS, 100, true);
  for (const exact_measures *e : {&uniform, &search}) {
    long double mean, variance;
    distribution_moments(e->ipl, &mean, &variance);
    EXPECT_NEAR((double)mean, (double)e->ipl_mean, 1e-9);
    EXPECT_NEAR((double)variance, (double)e->ipl_variance, 1e-7);
  }
}

// Small cases worked by hand: the 5 shapes of 3 nodes; a shuffle of 3 keys
// with uniform indices gives the orders 012, 021, 102, 120, 201, 210 in
// 4, 5, 5, 5, 4, 4 of its 27 sequences, and only 102 and 120 have height 2.
TEST(ExactModels, SmallCasesByHand) {
  const exact_measures shapes = model_measures(THEORY_UNIFORM_SHAPES, 3, true);
  EXPECT_NEAR((double)shapes.height.at(2), 0.2, 1e-15);
  EXPECT_NEAR((double)shapes.ipl.at(3), 0.8, 1e-15);
  const exact_measures shuffle = enumerated_shuffle(3, {1.0L / 3, 1.0L / 3, 1.0L / 3});
  EXPECT_NEAR((double)shuffle.height.at(2), 10.0 / 27, 1e-15);
  EXPECT_NEAR((double)shuffle.ipl.at(2), 10.0 / 27, 1e-15);
  EXPECT_NEAR((double)shuffle.height.at(3), 17.0 / 27, 1e-15);
}

TEST(SmallN, ShapesFollowTheirSplitProbabilities) {
  for (int n : {2, 5, 12}) {
    SCOPED_TRACE(n);
    expect_fits(morvex_tables('b', n, 11 + n), shape_model(n));
  }
}

TEST(SmallN, SearchTreesFollowEveryShuffleSequence) {
  for (int n : {2, 3, 4, 5}) {
    SCOPED_TRACE(n);
    expect_fits(morvex_tables('p', n, 21 + n), search_model(n));
  }
}

// The test rejects a wrong model: the other kind's distribution, a split
// off by one, an index that never reaches the last position.
TEST(SmallNTestOfTheTest, RejectsWrongModels) {
  const int n = 5;
  const observed_tables shapes = morvex_tables('b', n, 16);
  const observed_tables searches = morvex_tables('p', n, 26);
  const chi_square swapped = chi_square_test(shapes.ipls, search_model(n).ipl);
  EXPECT_GT(swapped.statistic, 100 * swapped.limit(kSigmas));
  const chi_square swapped_back =
      chi_square_test(searches.heights, shape_model(n).height);
  EXPECT_GT(swapped_back.statistic, 100 * swapped_back.limit(kSigmas));

  const split_model splits = b_model_split_model(n);
  split_model off_by_one;
  start_split_model(&off_by_one);
  for (int size = 2; size <= n; size++) {  // split k taken as k + 1, the last as 0
    std::vector<double> p(size, 0.0);
    for (size_t e = splits.first[size]; e < splits.first[size + 1]; e++)
      p[splits.entries[e].left] = splits.entries[e].probability;
    std::rotate(p.rbegin(), p.rbegin() + 1, p.rend());
    std::vector<split_entry> rotated;
    for (int k = 0; k < size; k++)
      if (p[k] > 0) rotated.push_back({k, p[k]});
    add_split_size(&off_by_one, rotated);
  }
  const chi_square shifted =
      chi_square_test(shapes.ipls, split_model_measures(off_by_one, n).ipl);
  EXPECT_GT(shifted.statistic, 10 * shifted.limit(kSigmas));

  std::vector<long double> short_index = one_draw_index_weights(n - 1);
  short_index.push_back(0.0L);
  const chi_square short_range =
      chi_square_test(searches.ipls, enumerated_shuffle(n, short_index).ipl);
  EXPECT_GT(short_range.statistic, 10 * short_range.limit(kSigmas));
}

}  // namespace
