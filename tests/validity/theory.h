/* What each tree model must give, computed exactly and independently of the
 * programs: the distributions and moments of height and internal path length
 * (IPL) of a model fixed by its split probabilities, the uniform ideals, and
 * the search trees of a swap-with-any shuffle, enumerated for tiny n or
 * sampled here with an index over the full range. */
#ifndef TESTS_VALIDITY_THEORY_H
#define TESTS_VALIDITY_THEORY_H

#include <map>
#include <vector>

// split[n][k]: the probability that a subtree of n nodes has k nodes on its
// left, for 2 <= n <= the table's size and 0 <= k < n.
using split_model = std::vector<std::vector<long double>>;

// The split probabilities of morvex's kind b: for each of the 32768 values
// r of a draw, the split bin-tree itself takes for u = r / 32767.  Builds
// bin-tree's tables of size n (and leaves them held).
split_model shape_model_splits(int n);

// Shapes uniform over all C_n shapes of n nodes: C_k C_{n-1-k} / C_n.
split_model uniform_shape_splits(int n);

// Search trees of uniform random permutations: every split 1/n.
split_model uniform_permutation_splits(int n);

// An exact distribution of a measure: value -> probability.
using distribution = std::map<long long, long double>;

struct exact_measures {
  distribution height, ipl;  // filled only by the small-n functions
  long double height_mean = 0, height_variance = 0;
  long double ipl_mean = 0, ipl_variance = 0;
};

// Height and IPL of trees of n nodes drawn top-down from `splits`: exact
// distributions for small n (both measures, by convolution), and for any n
// the moments (height from its exact distribution function, IPL by its
// first two moments).  Cost about n^2 times the height's spread.
exact_measures model_distributions(const split_model &splits, int n);
// `with_height` false skips the height, the costly part.
exact_measures model_moments(const split_model &splits, int n, bool with_height = true);

// The mean IPL of uniform shapes of n nodes, (n+1) 4^n / C(2n,n) - 3n - 1.
long double uniform_shape_mean_ipl(long long n);

// The mean IPL of search trees of uniform random permutations, 2(n+1)H_n - 4n.
long double uniform_permutation_mean_ipl(long long n);

// The limit of Var(IPL) / n^3 for uniform shapes: 10/3 - pi.
long double uniform_shape_ipl_variance_limit();

// The exact distributions of height and IPL of a search tree of the keys
// 0..n-1 inserted in the order of the swap-with-any shuffle whose index of
// step i is j with probability index_weight[j] (summing to 1): every one of
// the n^n sequences of indices enumerated.  n <= 7.
exact_measures enumerated_shuffle(int n, const std::vector<long double> &index_weight);

// The weights of the one-draw index of a range of n: the share of the 32768
// draws r with floor(n r / 32768) = j.
std::vector<long double> one_draw_index_weights(int n);

// Pearson's chi-square of `observed` counts against `expected`
// probabilities, values of small expectation pooled so that every class
// expects at least 5; an observed value the model forbids makes it infinite.
struct chi_square {
  double statistic;
  int degrees;
  // The statistic's mean plus `sigmas` of its standard deviations, sqrt(2 d).
  double limit(double sigmas) const;
};
chi_square chi_square_test(const std::map<long long, long long> &observed,
                           const distribution &expected);

// Height and IPL of one search tree of a swap-with-any shuffle of n keys.
struct tree_sample {
  int height;
  long long ipl;
};

// `trees` trees of `n` keys, shuffled with a 64-bit generator seeded with
// `seed` and an index drawn over all n positions; each tree measured from
// the insertion order alone (two stack scans, no tree built).  If
// `one_draw_index`, the index is floor(n r / 32768) of a 15-bit r instead,
// the index that can reach only 32768 positions.
std::vector<tree_sample> swap_with_any_trees(int n, int trees, unsigned long long seed,
                                             bool one_draw_index = false);

struct sample_moments {
  double mean, variance;  // variance with n - 1
  long long count;
};
sample_moments height_moments(const std::vector<tree_sample> &sample);
sample_moments ipl_moments(const std::vector<tree_sample> &sample);

// Moments of a table value -> count.
sample_moments table_moments(const std::map<long long, long long> &table);

#endif
