/* The exact distribution of the internal path length (IPL) of a split
 * model's trees of n nodes, for small n: with m = size - 1,
 *   P(IPL_size = v) = sum over splits k of w(size, k) times
 *                     sum_a P(IPL_k = a) P(IPL_{m-k} = v - m - a),
 * every term >= 0, so each probability is rounded to its own scale.  A size
 * s has s(s - 1)/2 + 1 values; the cost is about n^6 / 720 products for
 * dense splits (1.4e9 at n = 100), the memory n^3 / 6 doubles. */
#ifndef TREE_THEORY_IPL_DISTRIBUTION_H
#define TREE_THEORY_IPL_DISTRIBUTION_H

#include <vector>

#include "split-model.h"

namespace theory_parts {

// p[v] = P(IPL = v), v = 0..n(n-1)/2; n <= model.largest (any n for n <= 1).
bool split_ipl_distribution(const split_model &model, int n, std::vector<double> *p);

// The dense split models of the ideals, sizes up to n.
void uniform_permutation_splits(int n, split_model *model);
void uniform_shape_splits(int n, split_model *model);

}  // namespace theory_parts

#endif
