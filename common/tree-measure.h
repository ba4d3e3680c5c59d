/* Arithmetic shared by the tree modules for their measures.
 *
 * A measure is a plain int.  A path length of a degenerate tree of more than
 * 65,536 nodes passes INT_MAX; the modules count it in full in a long long
 * and report the int saturated at INT_MAX, which callers can recognise as
 * "too large to count in an int". */
#ifndef TOOLKIT_TREE_MEASURE_H
#define TOOLKIT_TREE_MEASURE_H

#include <limits.h>

/* A path length counted in full (>= 0) as the int a measure reports. */
static inline int saturated_path_length(long long full) {
  return full > INT_MAX ? INT_MAX : (int)full;
}

#endif
