/* What the tests of uniform-tree read out of its draws beyond what a walk
 * uses (uniform-tree.h): the rejection of kind 'b' at any size, the bounds
 * of its keep probability, what the alias tables realise, and the Catalan
 * weights both are made of. */
#ifndef UNIFORM_TREE_READOUT_H
#define UNIFORM_TREE_READOUT_H

#include <stdint.h>

#include "uniform-tree.h"

namespace uniform_tree {

// Kind 'b' by the rejection that the draws use above kAliased nodes, at any
// size from 2: for tests of that path at small sizes.
uint64_t shape_split_by_rejection(tree_key key, uint64_t first, uint64_t size);

// The keep probability of the rejection for a proposal of the cell j
// (0 <= j <= (size-1)/2, size >= 2) and the bounds between which it must
// lie, below which a proposal is kept and from which it is refused without
// it: for tests that the bounds hold.
struct keep_bounds {
  double lower, keep, upper;
};
keep_bounds rejection_keep_bounds(uint64_t size, uint64_t j);

// The probability that the alias tables of kind 'b' give to the split k of
// a node of `size` nodes (2 <= size <= kAliased, 0 <= k < size), worked
// out exactly from their thresholds: for tests of their accuracy.
long double aliased_shape_probability(uint64_t size, uint64_t k);

// C_j / 4^j times (j + 1)^(3/2): the Catalan weight over its power law,
// decreasing from 1 (j = 0) towards 1/sqrt(pi).  Relative error below 2^-51.
double catalan_weight_ratio(uint64_t j);

}  // namespace uniform_tree

#endif
