/* The record behind a vestrel tree handle: shared by the module's own source
 * and by its tests, fuzz targets and benchmarks, which check the nodes
 * themselves; never by its callers, morvex among them (vestrel-readout.h
 * holds what morvex asks beyond vestrel.h). */
#ifndef VESTREL_RECORD_H
#define VESTREL_RECORD_H

#include "vestrel.h"

typedef struct bst_node {
  int key;
  struct bst_node *left;  /* keys less than key; null is an empty subtree */
  struct bst_node *right; /* keys greater than or equal to key */
} bst_node;

/* After a build of k keys: next_free == k, the tree's nodes are
 * pool[0..k-1], pool[i] holds the key inserted i-th, and root is pool[0]
 * (null when k == 0).  pool[k..n-1] belong to no tree. */
struct bst_record {
  bst_node *root;
  int n; /* capacity of the pool, at least 1 */
  int height;
  int ipl; /* the path length, or INT_MAX when it does not fit an int */
  int next_free;
  bst_node *pool;
  long long full_ipl; /* the path length in full, whatever its size */
};

#endif
