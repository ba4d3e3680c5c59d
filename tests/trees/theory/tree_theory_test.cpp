// The theory module against theory recomputed here by other means: exact
// integers for every n <= 40 (and brute-force enumeration for the smallest
// n), the direct recurrence against the convolutions, the closed forms
// against their sums and recurrences, kind b's splits against bin-tree's
// own sampler.
#include <math.h>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "b-model.h"
#include "bin-tree.h"
#include "closed-forms.h"
#include "exact_counts.h"
#include "height-levels.h"
#include "ipl-distribution.h"
#include "tree-theory.h"

namespace {

using namespace theory_parts;

constexpr int kExactLargest = 40;

// Agreement to `digits` significant digits (to 10^-digits when exact is 0).
void expect_digits(long double value, long double exact, int digits,
                   const std::string &what) {
  const long double tolerance = powl(10.0L, -digits) * std::max(fabsl(exact), 1.0L);
  EXPECT_LE(fabsl(value - exact), tolerance)
      << what << ": " << (double)value << " against " << (double)exact;
}

// The draws r that bin-tree's sampler sends to each split: draws[n][j].
std::vector<std::vector<int>> sampler_draws(int largest) {
  EXPECT_EQ(init_bin_tree_gen(largest), 1);
  std::vector<std::vector<int>> draws(largest + 1);
  for (int n = 2; n <= largest; n++) {
    draws[n].assign(n, 0);
    for (int r = 0; r < 32768; r++) draws[n][bin_tree_split(n, r / 32767.0)]++;
  }
  return draws;
}

struct exact_case {
  theory_model model;
  exact_model counts;
  int ipl_up_to;  // the exact IPL distributions' largest n (their cost grows as n^6)
};

std::vector<exact_case> exact_cases() {
  const std::vector<std::vector<int>> draws = sampler_draws(kExactLargest);
  return {
      {THEORY_UNIFORM_PERMUTATIONS, permutation_counts(kExactLargest), kExactLargest},
      {THEORY_UNIFORM_SHAPES, shape_counts(kExactLargest), kExactLargest},
      {THEORY_B_MODEL,
       draw_counts(kExactLargest, [draws](int n, int j) { return draws[n][j]; }), 16},
  };
}

void expect_distribution(const std::vector<double> &p,
                         const std::vector<big_number> &weight, const big_number &total,
                         const std::string &what) {
  // The module leaves out heights below about 1e-20 (its last entry takes them).
  for (size_t v = 0; v < std::max(p.size(), weight.size()); v++) {
    const long double exact =
        v < weight.size() ? big_number::ratio(weight[v], total) : 0.0L;
    const long double got = v < p.size() ? p[v] : 0.0;
    // The heights' come from differences of tails rounded to 1e-16; the
    // IPLs' are sums of terms >= 0, each rounded to its own scale.
    EXPECT_LE(fabsl(got - exact), 1e-14L + 1e-12L * exact)
        << what << ", value " << v << ": " << (double)got << " against " << (double)exact;
  }
}

// Weights of the trees of height exactly h, from those of height <= h.
std::vector<big_number> height_weights(const exact_results &e) {
  std::vector<big_number> w;
  for (size_t h = 0; h < e.height_at_most.size(); h++)
    w.push_back(h == 0 ? e.height_at_most[0]
                       : e.height_at_most[h] - e.height_at_most[h - 1]);
  return w;
}

TEST(TheoryExact, EveryModelUpTo40NodesAgreesTo12Digits) {
  for (const exact_case &c : exact_cases()) {
    const std::vector<exact_results> exact =
        exact_measures(c.counts, kExactLargest, c.ipl_up_to);
    for (int n = 1; n <= kExactLargest; n++) {
      const std::string what =
          std::string(theory_model_name(c.model)) + " at " + std::to_string(n) + " nodes";
      const exact_results &e = exact[n];
      theory_value height, ipl;
      std::vector<double> heights;
      ASSERT_EQ(theory_height_distribution(c.model, n, &heights, &height), THEORY_OK);
      ASSERT_EQ(theory_value_of(c.model, THEORY_IPL, n, &ipl), THEORY_OK);
      EXPECT_EQ(height.method, THEORY_EXACT);
      EXPECT_EQ(ipl.method, THEORY_EXACT);
      expect_digits(height.mean, e.height_mean, 12, what + ", mean height");
      expect_digits(height.sd, e.height_sd, 12, what + ", sd of the height");
      expect_digits(ipl.mean, e.ipl_mean, 12, what + ", mean IPL");
      expect_digits(ipl.sd, e.ipl_sd, 12, what + ", sd of the IPL");
      expect_distribution(heights, height_weights(e), e.total, what + ", heights");
      if (n <= c.ipl_up_to) {
        std::vector<double> ipls;
        ASSERT_EQ(theory_ipl_distribution(c.model, n, &ipls), THEORY_OK);
        expect_distribution(ipls, e.ipl, e.total, what + ", IPLs");
      }
    }
  }
}

// The exact integers themselves against every tree: all orders of up to 8
// keys, all shapes of up to 12 nodes.
TEST(TheoryExact, CountsAreThoseOfEveryTree) {
  const struct {
    exact_model counts;
    int largest;
    enumerated_counts (*enumerate)(int);
  } cases[] = {{permutation_counts(8), 8, enumerate_permutations},
               {shape_counts(12), 12, enumerate_shapes}};
  for (const auto &c : cases) {
    const std::vector<exact_results> exact =
        exact_measures(c.counts, c.largest, c.largest);
    for (int n = 1; n <= c.largest; n++) {
      SCOPED_TRACE(n);
      const enumerated_counts seen = c.enumerate(n);
      uint64_t at_most = 0;
      for (size_t h = 0; h < exact[n].height_at_most.size(); h++) {
        at_most += h < seen.height.size() ? seen.height[h] : 0;
        EXPECT_EQ(exact[n].height_at_most[h], big_number(at_most)) << "height " << h;
      }
      ASSERT_EQ(exact[n].ipl.size(), seen.ipl.size());
      for (size_t v = 0; v < seen.ipl.size(); v++)
        EXPECT_EQ(exact[n].ipl[v], big_number(seen.ipl[v])) << "IPL " << v;
    }
  }
}

// The convolutions against the term-by-term recurrence over the same
// splits, probability by probability.
TEST(TheoryHeights, ConvolutionsMatchTheDirectRecurrenceAt2000Nodes) {
  const int n = 2000;
  const struct {
    product_splits splits;
    void (*dense)(int, split_model *);
  } cases[] = {{product_splits::uniform_permutations, uniform_permutation_splits},
               {product_splits::uniform_shapes, uniform_shape_splits}};
  for (const auto &c : cases) {
    std::vector<double> by_fft, direct;
    ASSERT_TRUE(product_height_tails(c.splits, n, &by_fft));
    split_model model;
    c.dense(n, &model);
    ASSERT_TRUE(split_height_tails(model, n, &direct));
    const height_moments f = moments_of_tails(by_fft), d = moments_of_tails(direct);
    expect_digits(f.mean, d.mean, 10, "mean height");
    EXPECT_LE(fabs(f.sd - d.sd), 1e-10 * d.sd) << f.sd << " against " << d.sd;
    const std::vector<double> pf = distribution_of_tails(by_fft);
    const std::vector<double> pd = distribution_of_tails(direct);
    for (size_t h = 0; h < std::max(pf.size(), pd.size()); h++) {
      const double a = h < pf.size() ? pf[h] : 0.0, b = h < pd.size() ? pd[h] : 0.0;
      // 1e-13: the direct sums' own rounding, the split probabilities of a
      // size adding up to 1 within some 1e-16 times the size.
      EXPECT_LE(fabs(a - b), 1e-10 * b + 1e-13) << "P(height = " << h << ")";
    }
  }
}

TEST(TheoryHeights, KnownMeansAt1000Nodes) {
  theory_value permutations, shapes;
  ASSERT_EQ(
      theory_value_of(THEORY_UNIFORM_PERMUTATIONS, THEORY_HEIGHT, 1000, &permutations),
      THEORY_OK);
  ASSERT_EQ(theory_value_of(THEORY_UNIFORM_SHAPES, THEORY_HEIGHT, 1000, &shapes),
            THEORY_OK);
  EXPECT_NEAR(permutations.mean, 22.03950602, 5e-9);
  EXPECT_NEAR(shapes.mean, 105.42019048, 5e-9);
}

/* The closed forms where their sums give way to series (n = 128): each
 * step across it must be the term it adds; and the series agree with the
 * sums taken in full, there and far beyond. */
TEST(TheoryClosedForms, SeriesContinueTheSums) {
  for (long long n : {126LL, 127LL, 128LL, 129LL}) {
    SCOPED_TRACE(n);
    const long double m = n + 1;
    EXPECT_NEAR((double)((harmonic_number(n + 1) - harmonic_number(n)) * m), 1.0, 1e-15);
    EXPECT_NEAR((double)((harmonic_number_2(n + 1) - harmonic_number_2(n)) * m * m), 1.0,
                1e-13);
  }
  for (long long n : {126LL, 127LL, 128LL, 129LL, 100000LL, 2147483646LL}) {
    const long double m = n + 1;
    EXPECT_NEAR((double)(central_binomial_ratio(n + 1) / central_binomial_ratio(n) *
                         (2 * m - 1) / (2 * m)),
                1.0, 1e-17)
        << n;
  }
  for (long long n : {127LL, 128LL, 100000LL}) {
    long double h = 0, h2 = 0, ratio = 1;
    for (long long k = n; k >= 1; k--) {
      h += 1.0L / k;
      h2 += 1.0L / ((long double)k * k);
    }
    for (long long k = 1; k <= n; k++) ratio *= (2.0L * k) / (2.0L * k - 1);
    expect_digits(harmonic_number(n), h, 15, "H_n");
    expect_digits(harmonic_number_2(n), h2, 15, "H2_n");
    expect_digits(central_binomial_ratio(n), ratio, 14, "4^n / C(2n, n)");
  }
}

/* The ideals' IPL moments against their recurrences over sizes in long
 * double, up to 1500 nodes: permutations with every root rank 1/n, shapes
 * with the sums over all shapes scaled by 4^n. */
TEST(TheoryClosedForms, IplMomentsFollowTheirRecurrences) {
  const int largest = 1500;
  std::vector<long double> e(largest + 1), e2(largest + 1);  // permutations: E, E[IPL^2]
  std::vector<long double> c(largest + 1), s1(largest + 1),
      s2(largest + 1);  // shapes / 4^n
  c[0] = 1;
  for (int n = 1; n <= largest; n++) {
    const long double m = n - 1;
    long double sum = 0, square = 0, cc = 0, cs = 0, ss = 0, s2c = 0;
    for (int k = 0; k < n; k++) {
      const int r = n - 1 - k;
      sum += e[k];
      square += e2[k] + e2[r] + 2 * e[k] * e[r] + 2 * m * (e[k] + e[r]) + m * m;
      cc += c[k] * c[r];
      cs += s1[k] * c[r];
      ss += s1[k] * s1[r];
      s2c += s2[k] * c[r];
    }
    e[n] = m + 2 * sum / n;
    e2[n] = square / n;
    c[n] = cc / 4;
    s1[n] = 2 * cs / 4 + m * c[n];
    s2[n] = (2 * s2c + 2 * ss + 4 * m * cs) / 4 + m * m * c[n];
    if (n % 250 != 0 && n > 3) continue;
    SCOPED_TRACE(n);
    const ipl_moments p = uniform_permutation_ipl(n), s = uniform_shape_ipl(n);
    expect_digits(p.mean, e[n], 13, "permutations, mean");
    expect_digits(p.variance, e2[n] - e[n] * e[n], 12, "permutations, variance");
    expect_digits(s.mean, s1[n] / c[n], 13, "shapes, mean");
    const long double mean = s1[n] / c[n];
    expect_digits(s.variance, s2[n] / c[n] - mean * mean, 12, "shapes, variance");
  }
}

// Kind b's splits are those bin-tree's sampler takes for each of the 32768
// draws, for sizes made one at a time and four at a time.
TEST(TheoryBModel, SplitsAreThoseTheSamplerTakes) {
  const int largest = 2003;
  const std::vector<std::vector<int>> draws = sampler_draws(largest);
  split_model model;
  ASSERT_EQ(theory_b_model_splits(largest, &model), THEORY_OK);
  for (int n = 2; n <= largest; n += n < 100 ? 1 : 97) {
    SCOPED_TRACE(n);
    std::vector<double> p(n, 0.0);
    for (size_t e = model.first[n]; e < model.first[n + 1]; e++) {
      EXPECT_GT(model.entries[e].probability, 0.0);
      p[model.entries[e].left] = model.entries[e].probability;
    }
    for (int j = 0; j < n; j++) EXPECT_EQ(p[j], draws[n][j] / 32768.0) << "split " << j;
  }
  deinit_bin_tree_gen();
}

/* Past the exact range each value is the asymptotic form, its constants
 * fitted to the exact values at the top of the range; one decade below the
 * top the forms lie off the exact values by the distances documented for
 * them (docs/performance.md, tree-theory.cpp), each to the half unit of
 * its last digit there: a change to a form or to its constants that moves
 * them shows here, where at the top they meet by construction. */
TEST(TheoryAsymptotic, FormsLieTheDocumentedDistanceADecadeBelowTheTop) {
  const struct {
    theory_model model;
    theory_measure measure;
    double mean_percent, mean_half_unit, sd_percent, sd_half_unit;
  } cases[] = {
      {THEORY_UNIFORM_PERMUTATIONS, THEORY_HEIGHT, -0.083, 0.0005, +1.8, 0.05},
      {THEORY_UNIFORM_SHAPES, THEORY_HEIGHT, -0.33, 0.005, -0.008, 0.0005},
      {THEORY_B_MODEL, THEORY_HEIGHT, -0.91, 0.005, -0.18, 0.005},
      {THEORY_B_MODEL, THEORY_IPL, +0.23, 0.005, +0.16, 0.005},
  };
  for (const auto &c : cases) {
    const long long n = theory_exact_limit(c.model, c.measure) / 10;
    SCOPED_TRACE(std::string(theory_model_name(c.model)) + " " +
                 theory_measure_name(c.measure) + " at " + std::to_string(n));
    theory_value exact, form;
    ASSERT_EQ(theory_value_of(c.model, c.measure, n, &exact), THEORY_OK);
    ASSERT_EQ(exact.method, THEORY_EXACT);
    ASSERT_EQ(theory_asymptotic_value(c.model, c.measure, n, &form), THEORY_OK);
    EXPECT_NEAR(100 * (form.mean / exact.mean - 1), c.mean_percent, c.mean_half_unit);
    EXPECT_NEAR(100 * (form.sd / exact.sd - 1), c.sd_percent, c.sd_half_unit);
  }
}

// Beyond the top of an exact range a value is the form's; the ideals' IPL
// is exact at every n.
TEST(TheoryAsymptotic, MethodsBeyondTheExactRanges) {
  const long long top = theory_exact_limit(THEORY_B_MODEL, THEORY_HEIGHT);
  theory_value exact, beyond, form;
  ASSERT_EQ(theory_value_of(THEORY_B_MODEL, THEORY_HEIGHT, top, &exact), THEORY_OK);
  ASSERT_EQ(theory_value_of(THEORY_B_MODEL, THEORY_HEIGHT, top + 1, &beyond), THEORY_OK);
  ASSERT_EQ(theory_asymptotic_value(THEORY_B_MODEL, THEORY_HEIGHT, top + 1, &form),
            THEORY_OK);
  EXPECT_EQ(exact.method, THEORY_EXACT);
  EXPECT_EQ(beyond.method, THEORY_ASYMPTOTIC);
  EXPECT_EQ(beyond.mean, form.mean);
  EXPECT_GT(beyond.mean, exact.mean);
  for (theory_model model : {THEORY_UNIFORM_SHAPES, THEORY_UNIFORM_PERMUTATIONS}) {
    theory_value v;
    ASSERT_EQ(theory_value_of(model, THEORY_HEIGHT, THEORY_LARGEST_N, &v), THEORY_OK);
    EXPECT_EQ(v.method, THEORY_ASYMPTOTIC);
    ASSERT_EQ(theory_value_of(model, THEORY_IPL, THEORY_LARGEST_N, &v), THEORY_OK);
    EXPECT_EQ(v.method, THEORY_EXACT);
    EXPECT_TRUE(isfinite(v.mean) && isfinite(v.sd) && v.sd > 0);
    EXPECT_EQ(theory_asymptotic_value(model, THEORY_IPL, 1000, &v), THEORY_BAD_ARGUMENT);
  }
}

TEST(TheoryApi, RefusesSizesOutsideItsRange) {
  theory_value v;
  std::vector<double> p;
  for (long long n : {0LL, -1LL, THEORY_LARGEST_N + 1}) {
    EXPECT_EQ(theory_value_of(THEORY_UNIFORM_SHAPES, THEORY_IPL, n, &v),
              THEORY_BAD_ARGUMENT);
    EXPECT_EQ(theory_height_distribution(THEORY_B_MODEL, n, &p, &v), THEORY_BAD_ARGUMENT);
  }
  EXPECT_EQ(theory_height_distribution(
                THEORY_UNIFORM_SHAPES,
                theory_exact_limit(THEORY_UNIFORM_SHAPES, THEORY_HEIGHT) + 1, &p, &v),
            THEORY_NOT_EXACT);
  EXPECT_EQ(theory_ipl_distribution(
                THEORY_UNIFORM_PERMUTATIONS,
                theory_ipl_distribution_limit(THEORY_UNIFORM_PERMUTATIONS) + 1, &p),
            THEORY_NOT_EXACT);
  std::vector<theory_value> values;
  EXPECT_EQ(theory_values_of_kind('x', 10, &values), THEORY_BAD_ARGUMENT);
  ASSERT_EQ(theory_values_of_kind('b', 10, &values), THEORY_OK);
  ASSERT_EQ(values.size(), 4u);
  EXPECT_EQ(values[0].model, THEORY_B_MODEL);
  EXPECT_EQ(values[1].measure, THEORY_IPL);
  EXPECT_EQ(values[3].model, THEORY_UNIFORM_SHAPES);
}

}  // namespace
