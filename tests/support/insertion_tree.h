/* The height and internal path length of the search tree of distinct keys
 * inserted one by one from the root, worked out the plain way, for the
 * tests that enumerate insertion orders against theory. */
#ifndef TESTS_INSERTION_TREE_H
#define TESTS_INSERTION_TREE_H

#include <algorithm>
#include <vector>

struct insertion_measures {
  int height;     // levels: one key has height 1
  long long ipl;  // the sum of the depths, the root at depth 0
};

// Keys 0..n-1 in the order of `keys`, each inserted below the ones before.
inline insertion_measures insert_in_order(const std::vector<int> &keys) {
  const int n = (int)keys.size();
  std::vector<int> left(n, -1), right(n, -1);
  insertion_measures m{n > 0 ? 1 : 0, 0};
  for (int i = 1; i < n; i++) {
    int node = keys[0], depth = 1;
    for (;;) {
      int &child = keys[i] < node ? left[node] : right[node];
      if (child < 0) {
        child = keys[i];
        break;
      }
      node = child;
      depth++;
    }
    m.ipl += depth;
    m.height = std::max(m.height, depth + 1);
  }
  return m;
}

#endif
