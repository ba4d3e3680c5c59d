/* What each tree model must give, for the validity suite: the exact
 * distributions and moments of height and internal path length (IPL) of
 * kind b's model and the uniform ideals, from the theory module
 * (trees/theory), and the search trees of a swap-with-any shuffle,
 * enumerated for tiny n or sampled here with an index over the full range. */
#ifndef TESTS_VALIDITY_THEORY_H
#define TESTS_VALIDITY_THEORY_H

#include <map>
#include <vector>

#include "tree-theory.h"

// An exact distribution of a measure: value -> probability.
using distribution = std::map<long long, long double>;

struct exact_measures {
  distribution height, ipl;  // filled only by the small-n functions
  long double height_mean = 0, height_variance = 0;
  long double ipl_mean = 0, ipl_variance = 0;
};

// A model's height and IPL at n from the theory module: the distributions
// too when `with_distributions` (n within the module's exact IPL
// distributions), else the moments alone.
exact_measures model_measures(theory_model model, int n, bool with_distributions = false);

// The same for a split model of the module's form (split-model.h), n small.
exact_measures split_model_measures(const split_model &splits, int n);

// The mean and variance of a distribution.
void distribution_moments(const distribution &d, long double *mean,
                          long double *variance);

// Kind b's split model for sizes up to n, as the module reads it from
// bin-tree's split tables.
split_model b_model_split_model(int n);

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
