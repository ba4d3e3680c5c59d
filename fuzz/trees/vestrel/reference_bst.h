/* The fuzz targets' own binary search tree: keys inserted one by one from the
 * root, equal keys to the right, nodes kept in insertion order.  Written
 * apart from vestrel so that the targets compare against an independent
 * build.  Cost: depth of the tree per insertion. */
#ifndef FUZZ_TREES_REFERENCE_BST_H
#define FUZZ_TREES_REFERENCE_BST_H

#include <vector>

struct ref_node {
  int key;
  int left = -1, right = -1;  // indexes into the tree's vector, -1 when empty
  int depth = 0;              // the root at 0
};

inline std::vector<ref_node> reference_tree(const int *keys, int count) {
  std::vector<ref_node> tree;
  for (int i = 0; i < count; i++) {
    tree.push_back({keys[i]});
    const int fresh = (int)tree.size() - 1;
    if (fresh == 0) continue;
    int at = 0;
    for (;;) {
      int &link = keys[i] < tree[at].key ? tree[at].left : tree[at].right;
      if (link < 0) {
        link = fresh;
        tree[fresh].depth = tree[at].depth + 1;
        break;
      }
      at = link;
    }
  }
  return tree;
}

#endif
