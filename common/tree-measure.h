/* Arithmetic shared by the tree modules for their measures.
 *
 * A measure is a plain int.  A path length of a degenerate tree of more than
 * 65,536 nodes passes INT_MAX; rather than overflow (undefined behaviour),
 * a path length saturates at INT_MAX, which callers can recognise as
 * "too large to count in an int". */
#ifndef TOOLKIT_TREE_MEASURE_H
#define TOOLKIT_TREE_MEASURE_H

#include <limits.h>

/* sum + depth, or INT_MAX when that would not fit; sum and depth are >= 0. */
static inline int add_depth_saturating(int sum, int depth) {
  return sum > INT_MAX - depth ? INT_MAX : sum + depth;
}

#endif
