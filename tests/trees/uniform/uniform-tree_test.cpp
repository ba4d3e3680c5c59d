// uniform-tree: the split laws against their exact probabilities, drawn
// alone and one after another from a subtree's stream; the alias tables'
// probabilities and the rejection's bounds against exact values; the
// Catalan weights against an independent evaluation; and the walker's
// measures against a plain recursion over the same draws.
#include "uniform-tree.h"

#include <math.h>

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "uniform-tree-readout.h"

namespace {

using uniform_tree::tree_key;

// C_j / 4^j for j = 0..n, by a(j+1) = a(j) (2j+1) / (2(j+2)) in long double.
std::vector<long double> catalan_over_4(uint64_t n) {
  std::vector<long double> a(n + 1);
  a[0] = 1.0L;
  for (uint64_t j = 0; j < n; j++) a[j + 1] = a[j] * (2.0L * j + 1) / (2.0L * (j + 2));
  return a;
}

// The exact law of the left size of `size` nodes, in `bins` classes of k
// (bin_of(k) the class); Pearson's statistic of `draws` draws of `draw`
// against it, classes expecting fewer than 5 pooled, and the limit of
// its mean plus 5 standard deviations.
struct chi_square {
  double statistic, limit;
};

template <typename Draw, typename BinOf>
chi_square split_chi_square(char kind, uint64_t size, int draws, Draw draw, BinOf bin_of,
                            int bins) {
  std::vector<long double> expected(bins, 0.0L);
  const std::vector<long double> a = catalan_over_4(kind == 'b' ? size : 0);
  for (uint64_t k = 0; k < size; k++)
    expected[bin_of(k)] +=
        kind == 'b' ? a[k] * a[size - 1 - k] / (4 * a[size]) : 1.0L / size;
  std::vector<long long> seen(bins, 0);
  for (int i = 0; i < draws; i++) seen[bin_of(draw(tree_key{7, (uint64_t)i}))]++;
  double statistic = 0, pooled_e = 0, pooled_o = 0;
  int classes = 0;
  for (int b = 0; b < bins; b++) {
    const double e = (double)(expected[b] * draws), o = (double)seen[b];
    if (e < 5) {
      pooled_e += e;
      pooled_o += o;
      continue;
    }
    statistic += (o - e) * (o - e) / e;
    classes++;
  }
  if (pooled_e > 0) {
    statistic += (pooled_o - pooled_e) * (pooled_o - pooled_e) / pooled_e;
    classes++;
  }
  const int degrees = std::max(classes - 1, 1);
  return {statistic, degrees + 5 * sqrt(2.0 * degrees)};
}

// Every size and path: the alias tables (b up to kAliased), the rejection
// (b beyond, and at small sizes through its own entry), the uniform index
// (p, from 32-bit words below 2^32 nodes and from 64-bit words beyond).
TEST(UniformTree, SplitsFollowTheirExactLaws) {
  const uint64_t aliased = uniform_tree::kAliased;
  const struct {
    char kind;
    uint64_t size;
    bool rejection;
  } cases[] = {
      {'b', 2, false},   {'b', 3, false},       {'b', 5, false},
      {'b', 8, false},   {'b', 128, false},     {'b', 129, false},
      {'b', 301, false}, {'b', aliased, false}, {'b', aliased + 1, false},
      {'b', 2, true},    {'b', 3, true},        {'b', 4, true},
      {'b', 5, true},    {'b', 8, true},        {'b', 13, true},
      {'b', 300, true},  {'p', 2, false},       {'p', 3, false},
      {'p', 7, false},   {'p', 1000, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(1, c.kind) + " " + std::to_string(c.size) +
                 (c.rejection ? " by rejection" : ""));
    const uint64_t first = 1000 * c.size;  // any interval of that size
    const chi_square x = split_chi_square(
        c.kind, c.size, 400000,
        [&](tree_key key) {
          return c.rejection ? uniform_tree::shape_split_by_rejection(key, first, c.size)
                             : uniform_tree::draw_split(c.kind, key, first, c.size);
        },
        [](uint64_t k) { return (int)k; }, (int)c.size);
    EXPECT_LT(x.statistic, x.limit);
  }
}

// Beyond 2^32 nodes kind p takes 64-bit words: k in ten classes of equal
// width (their probabilities equal to 10^-12 at this size).
TEST(UniformTree, PermutationSplitsBeyond32Bits) {
  const uint64_t size = (uint64_t{1} << 40) + 12345;
  const chi_square x = split_chi_square(
      'p', 10, 200000,
      [&](tree_key key) {
        const uint64_t k = uniform_tree::draw_split('p', key, 99, size);
        return (uint64_t)((unsigned __int128)k * 10 / size);
      },
      [](uint64_t k) { return (int)k; }, 10);
  EXPECT_LT(x.statistic, x.limit);
}

/* One stream gives many draws: every draw after the first of each of
 * 100000 streams, so that the words are taken across the blocks' edges, and
 * sizes that alternate between a small one and the one tested, so that
 * draws of either kind of words follow each other (rejections take three
 * 64-bit words, alias draws two or three 32-bit ones, p one). */
TEST(UniformTree, StreamedSplitsFollowTheirExactLaws) {
  const uint64_t aliased = uniform_tree::kAliased;
  const struct {
    char kind;
    uint64_t size;
  } cases[] = {{'b', 3},           {'b', 17},   {'b', aliased},
               {'b', aliased + 1}, {'b', 3001}, {'p', 3},
               {'p', 10},          {'p', 4096}, {'b', uniform_tree::kStreamNodes}};
  const int streams = 100000, draws_each = 8;
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(1, c.kind) + " " + std::to_string(c.size));
    std::vector<uint64_t> seen;
    for (int s = 0; s < streams; s++) {
      uniform_tree::subtree_draws draws({5, (uint64_t)s}, 77, uniform_tree::kStreamNodes);
      for (int d = 0; d < draws_each; d++) {
        const uint64_t k = draws.split(c.kind, c.size);
        if (d > 0) seen.push_back(k);
        draws.split(c.kind, d % 2 == 0 ? 3 : 900);
      }
    }
    size_t next = 0;
    const chi_square x = split_chi_square(
        c.kind, c.size, (int)seen.size(), [&](tree_key) { return seen[next++]; },
        [](uint64_t k) { return (int)k; }, (int)c.size);
    EXPECT_LT(x.statistic, x.limit);
  }
}

// C_j / 4^j by the same recurrence in __float128 (113 bits), for exact
// values to compare the tables with.
std::vector<__float128> catalan_over_4_exactly(uint64_t n) {
  std::vector<__float128> a(n + 1);
  a[0] = 1;
  for (uint64_t j = 0; j < n; j++)
    a[j + 1] = a[j] * (2 * (__float128)j + 1) / (2 * ((__float128)j + 2));
  return a;
}

// The probabilities the alias tables realise, from their thresholds, within
// the relative 2^-57 the manual states of every exact one, summing to 1.
TEST(UniformTree, AliasTablesRealiseTheExactLaw) {
  const uint64_t n = uniform_tree::kAliased;
  const std::vector<__float128> a = catalan_over_4_exactly(n);
  for (uint64_t m = 2; m <= n; m++) {
    long double sum = 0;
    for (uint64_t k = 0; k < m; k++) {
      const __float128 exact = a[k] * a[m - 1 - k] / (4 * a[m]);
      const long double realised = uniform_tree::aliased_shape_probability(m, k);
      sum += realised;
      const double error = (double)(((__float128)realised - exact) / exact);
      ASSERT_LT(fabs(error), 0x1p-57) << m << " " << k;
    }
    EXPECT_NEAR((double)(sum - 1), 0, 1e-17) << m;
  }
}

/* The rejection's bounds on its keep probability hold with room to spare
 * (each is moved out by 2^-40 of itself, far beyond any rounding): at every
 * cell of every size to 3000, and at the cells near the ends, near the
 * table's edge (255, 256) and in the middle of sizes to 2^48. */
TEST(UniformTree, RejectionBoundsHoldTheKeepProbability) {
  auto check = [](uint64_t m, uint64_t j) {
    const uniform_tree::keep_bounds b = uniform_tree::rejection_keep_bounds(m, j);
    EXPECT_LT(b.lower * (1 + 0x1p-42), b.keep) << m << " " << j;
    EXPECT_LT(b.keep * (1 + 0x1p-42), b.upper) << m << " " << j;
    EXPECT_LE(b.keep, 1.0) << m << " " << j;
  };
  for (uint64_t m = 2; m <= 3000; m++)
    for (uint64_t j = 0; j <= (m - 1) / 2; j++) check(m, j);
  for (uint64_t m : {uint64_t{1} << 20, (uint64_t{1} << 33) + 1,
                     uniform_tree::kMaxNodes - 1, uniform_tree::kMaxNodes})
    for (uint64_t j : {uint64_t{0}, uint64_t{1}, uint64_t{255}, uint64_t{256},
                       uint64_t{10000}, (m - 1) / 2 - 1, (m - 1) / 2})
      check(m, j);
}

/* A million nodes: the left size in classes of doubling width from either
 * end (k and size-1-k apart), so the Stirling weights, the closed-form
 * envelope and its cell masses are all tested where they are used. */
TEST(UniformTree, LargeShapeSplitsFollowTheExactLaw) {
  const uint64_t size = 1000000;
  auto bin_of = [](uint64_t k) {
    const uint64_t near = std::min(k, size - 1 - k);
    const int scale = near == 0 ? 0 : 64 - __builtin_clzll(near);  // 1 + floor(log2)
    return k == near ? scale : 40 + scale;
  };
  const chi_square x = split_chi_square(
      'b', size, 400000,
      [](tree_key key) { return uniform_tree::draw_split('b', key, 12345, size); },
      bin_of, 80);
  EXPECT_LT(x.statistic, x.limit);
}

// The ratio C_j / 4^j (j+1)^(3/2) from the table and from Stirling's
// series, within 2^-50 of the long double recurrence, either side of their
// boundary and far beyond it.
TEST(UniformTree, CatalanWeightsAreAccurate) {
  const uint64_t n = 5000;
  const std::vector<long double> a = catalan_over_4(n);
  for (uint64_t j = 0; j <= n; j++) {
    const long double exact = a[j] * (j + 1.0L) * sqrtl(j + 1.0L);
    EXPECT_NEAR(uniform_tree::catalan_weight_ratio(j) / exact, 1.0L, 0x1p-50) << j;
  }
  EXPECT_EQ(uniform_tree::catalan_weight_ratio(0), 1.0);
  // Far out, w(j) = (1 + 3/(8j) + O(j^-2)) / sqrt(pi).
  const double far = 0x1p47;
  EXPECT_NEAR(uniform_tree::catalan_weight_ratio(uint64_t{1} << 47),
              (1 + 3 / (8 * far)) / sqrt(M_PI), 3e-16);
}

// A draw depends on the tree and the interval alone: the same again, and
// another for a neighbouring tree, seed or interval.  Two draws of a
// uniform index of 10^6 agree by chance once in 10^6; a stream's, of 4000,
// once in 4000.
TEST(UniformTree, DrawsAreAFunctionOfTreeAndInterval) {
  const uint64_t size = 1000000;
  int differing_trees = 0, differing_seeds = 0, differing_intervals = 0;
  for (uint64_t t = 0; t < 100; t++) {
    const uint64_t k = uniform_tree::draw_split('p', {3, t}, 10, size);
    EXPECT_EQ(k, uniform_tree::draw_split('p', {3, t}, 10, size));
    differing_trees += k != uniform_tree::draw_split('p', {3, t + 1}, 10, size);
    differing_seeds += k != uniform_tree::draw_split('p', {4, t}, 10, size);
    differing_intervals += k != uniform_tree::draw_split('p', {3, t}, 11, size);
  }
  EXPECT_GE(differing_trees, 99);
  EXPECT_GE(differing_seeds, 99);
  EXPECT_GE(differing_intervals, 99);
}

TEST(UniformTree, StreamsAreAFunctionOfTreeAndInterval) {
  auto draws_of = [](tree_key key, uint64_t first, uint64_t size) {
    uniform_tree::subtree_draws d(key, first, size);
    std::vector<uint64_t> ks;
    for (int i = 0; i < 40; i++) ks.push_back(d.split(i % 2 == 0 ? 'p' : 'b', 4000));
    return ks;
  };
  const std::vector<uint64_t> ks = draws_of({3, 8}, 100, 4000);
  EXPECT_EQ(ks, draws_of({3, 8}, 100, 4000));
  for (const auto &other : {draws_of({3, 9}, 100, 4000), draws_of({4, 8}, 100, 4000),
                            draws_of({3, 8}, 101, 4000), draws_of({3, 8}, 100, 3999)}) {
    int differing = 0;
    for (size_t i = 0; i < ks.size(); i++) differing += ks[i] != other[i];
    EXPECT_GE(differing, 35);
  }
  // Lane 1 of an interval is not its lane 0.
  int differing_lanes = 0;
  for (uint64_t t = 0; t < 100; t++) {
    uniform_tree::subtree_draws d({3, t}, 100, 4000);
    differing_lanes +=
        d.split('p', 4000) != uniform_tree::draw_split('p', {3, t}, 100, 4000);
  }
  EXPECT_GE(differing_lanes, 95);
}

/* Height and IPL by plain recursion over the draws as the header defines
 * them: a subtree of more than kStreamNodes nodes by draw_split; a subtree
 * of 3 to kStreamNodes whose parent is larger (or the whole tree), with
 * every node inside from its stream in walk order, the smaller child's
 * subtree before the larger's (the left when equal); no draw for 1 or 2
 * nodes. */
struct recursion {
  char kind;
  tree_key key;
  uniform_tree::measures m;

  void node(uint64_t depth) {
    m.height = std::max(m.height, depth + 1);
    m.ipl += depth;
  }
  void small_subtree(uint64_t size, uint64_t depth) {  // 0, 1 or 2 nodes
    for (uint64_t i = 0; i < size; i++) node(depth + i);
  }
  void streamed(uniform_tree::subtree_draws *draws, uint64_t size, uint64_t depth) {
    if (size <= 2) return small_subtree(size, depth);
    node(depth);
    const uint64_t k = draws->split(kind, size), right = size - 1 - k;
    streamed(draws, std::min(k, right), depth + 1);
    streamed(draws, std::max(k, right), depth + 1);
  }
  void subtree(uint64_t first, uint64_t size, uint64_t depth) {
    if (size <= 2) return small_subtree(size, depth);
    if (size <= uniform_tree::kStreamNodes) {
      uniform_tree::subtree_draws draws(key, first, size);
      return streamed(&draws, size, depth);
    }
    node(depth);
    const uint64_t k = uniform_tree::draw_split(kind, key, first, size);
    subtree(first, k, depth + 1);
    subtree(first + k + 1, size - 1 - k, depth + 1);
  }
};

uniform_tree::measures recursive_measures(char kind, tree_key key, uint64_t n) {
  recursion r{kind, key, {}};
  r.subtree(0, n, 0);
  return r.m;
}

TEST(UniformTree, WalkerMeasuresTheTreeOfTheDraws) {
  for (char kind : {'b', 'p'})
    for (uint64_t n : {1, 2, 3, 4, 5, 7, 50, 2000, 4096, 4097, 30000, 200000})
      for (uint64_t t = 0; t < 20; t++) {
        const uniform_tree::measures walked = uniform_tree::measure_tree(kind, {5, t}, n);
        const uniform_tree::measures direct = recursive_measures(kind, {5, t}, n);
        EXPECT_EQ(walked.height, direct.height) << kind << n << " " << t;
        EXPECT_TRUE(walked.ipl == direct.ipl) << kind << n << " " << t;
      }
}

// Parts handed away, again and again, and walked apart add up to the
// whole tree.
TEST(UniformTree, HandedAwayPartsAddUpToTheTree) {
  for (char kind : {'b', 'p'}) {
    const tree_key key{9, 1};
    const uint64_t n = 1000000;
    std::vector<uniform_tree::pending> parts{{0, n, 0}};
    uniform_tree::measures sum;
    int handed = 0;
    while (!parts.empty()) {
      uniform_tree::walker w(kind, key);
      w.start(parts.back());
      parts.pop_back();
      for (int step = 1; w.walk(1); step++) {
        uniform_tree::pending p;
        if (step % 4 == 0 && w.hand_away(&p)) {
          parts.push_back(p);
          handed++;
        }
      }
      sum.height = std::max(sum.height, w.result().height);
      sum.ipl += w.result().ipl;
    }
    EXPECT_GT(handed, 100) << kind;
    const uniform_tree::measures whole = uniform_tree::measure_tree(kind, key, n);
    EXPECT_EQ(sum.height, whole.height);
    EXPECT_TRUE(sum.ipl == whole.ipl);
  }
}

}  // namespace
