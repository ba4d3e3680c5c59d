/* Split models: a random binary tree of n nodes drawn top-down, a subtree
 * of `size` >= 2 nodes putting k of its other size - 1 nodes on its left
 * with a probability fixed for each size and k.  Kind b's own model is one
 * (its probabilities read from bin-tree's split tables); the tests build
 * others. */
#ifndef TREE_THEORY_SPLIT_MODEL_H
#define TREE_THEORY_SPLIT_MODEL_H

#include <stddef.h>

#include <vector>

struct split_entry {
  int left;            // nodes of the left subtree, 0..size-1
  double probability;  // > 0
};

/* The splits of every size 2..largest, each size's entries in increasing
 * left, only those of a positive probability; their probabilities add up
 * to 1 for each size.  Sizes 0 and 1 have no split. */
struct split_model {
  int largest = 1;
  std::vector<size_t> first;  // size s's entries are entries[first[s] .. first[s+1]-1]
  std::vector<split_entry> entries;
};

// An empty model of sizes up to 1, to which sizes are added in order.
void start_split_model(split_model *model);
// Appends the splits of size model->largest + 1 (probabilities > 0, left
// increasing), which becomes the largest.
void add_split_size(split_model *model, const std::vector<split_entry> &splits);

#endif
