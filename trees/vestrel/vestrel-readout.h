/* What morvex and the module's tests may ask of vestrel beyond its contract
 * (vestrel.h), without the record: the size of a pool and a build's path
 * length in full.  The functions are hidden, so the delivered vestrel.o
 * keeps them local and still defines only its nine symbols; a program
 * linked from the module's own objects (morvex) calls them.  The header
 * compiles as C and C++. */
#ifndef VESTREL_READOUT_H
#define VESTREL_READOUT_H

#include "vestrel.h"

#ifdef __cplusplus
extern "C" {
#endif

#pragma GCC visibility push(hidden)

/* The bytes init_bst(n) takes, and weighs against the memory at hand before
 * it takes them: n + 1 nodes of 40 bytes (the node and its share of the
 * builds' scratch); 0 for n <= 0, which it refuses without taking any.
 * Exact for every int n: at most 2^31 * 40. */
unsigned long long bst_pool_bytes(int n);

/* The internal path length of the last build in full, whatever its size;
 * 0 on a fresh tree.  get_bst_ipl keeps its int for C callers and is
 * INT_MAX beyond it.
 *   t  a handle from init_bst, not released; never null; only read. */
long long bst_full_ipl(const bst_record *t);

#pragma GCC visibility pop

#ifdef __cplusplus
}
#endif

#endif
