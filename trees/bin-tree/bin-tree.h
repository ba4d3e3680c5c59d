/* bin-tree: random binary-tree shapes of n nodes, drawn top-down from split
 * tables whose probabilities are modelled on the uniform distribution over
 * all shapes of n nodes.
 *
 * The module keeps its tables and accumulators in module state: one table set
 * at a time, one sample at a time, not re-entrant.  Building costs time and
 * memory proportional to n^2 (about n^2 bytes: each entry of a table is kept
 * as the 16-bit count of random values at or below it); a sample allocates
 * nothing.  Random numbers come from the process-wide source (srand/rand),
 * or, in morvex's own build of the module, from morvex's inline generator
 * (own_srand), which yields the same sequence. */
#ifndef BIN_TREE_H
#define BIN_TREE_H

#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Builds the split tables of every subtree size 2..n.
 *   n  the largest number of nodes of the shapes to come, >= 2.
 * Returns 1 when the tables are ready; 0 when n <= 1, or when the tables
 * (about n^2 bytes) cannot be had or would not fit the memory at hand.  On 0
 * the tables held before the call, if any, are kept unchanged. */
int init_bin_tree_gen(int n);

/* The bytes init_bin_tree_gen(n) takes, and weighs against the memory at
 * hand before it takes them: the split tables (about n^2 bytes), the build's
 * square roots and the sampler's stack.  0 when n <= 1 or when the tables
 * would pass a size_t, sizes init_bin_tree_gen refuses without taking any. */
unsigned long long bin_tree_gen_bytes(int n);

/* Releases the tables.  Harmless with no table held, also when repeated. */
void deinit_bin_tree_gen(void);

/* Draws one random shape and measures it, building nothing.
 *   n       its number of nodes: 0 or 1 at any time (no table needed, no
 *           draw); else 2 <= n <= the n of the tables held.
 *   height  out: its height in levels; never null.
 *   ipl     out: its internal path length (root at depth 0), INT_MAX when
 *           that does not fit an int (bin_tree_full_ipl has it in full);
 *           never null.
 * Outside the calling order (n < 0, n above the tables, n >= 2 with no table
 * held) nothing is drawn and both outputs are -1.  Allocates nothing. */
void random_tree_params(int n, int *height, int *ipl);

/* Draws one random shape as random_tree_params does, writing it as LaTeX
 * pst-tree markup while it draws: the root as
 * "\pstree[levelsep=L, treesep=T]{label}{\n", every subtree of two or more
 * nodes as "\pstree{label}{\n" ... "\n}", a one-node subtree as "label ",
 * an empty one as "\Tn "; the text ends with the root's "\n}", no line feed.
 * The root's split alone is taken by a linear scan that passes over an entry
 * equal to the uniform real, where the split search stops at it.
 *   n         as for random_tree_params; besides, n of 1 writes the single
 *             root with two "\Tn " (height 1, IPL 0) and n of 0 writes "\Tn"
 *             (height 0, IPL 0), drawing nothing.
 *   height    out: as for random_tree_params; never null.
 *   ipl       out: as for random_tree_params; never null.
 *   levelsep  written verbatim, never as a format; never null; borrowed.
 *   treesep   written verbatim; never null; borrowed.
 *   nodetype  every node's label, written verbatim; never null; borrowed.
 *   output    the stream written to; never null; not flushed.
 * Outside the calling order nothing is written and both outputs are -1.
 * Write errors are not examined.  The recursion is as deep as the shape is
 * high. */
void draw_random_tree(int n, int *height, int *ipl, const char *levelsep,
                      const char *treesep, const char *nodetype, FILE *output);

/* The internal path length of the shape the last call of random_tree_params
 * or draw_random_tree drew, in full (a shape of more than 65,536 nodes can
 * pass INT_MAX).  -1 after a call that drew nothing, 0 before any call. */
long long bin_tree_full_ipl(void);

/* For inspection: the split table of a size, made again, bit for bit as the
 * held counts were made from it, in time linear in size.
 *   size   2 <= size <= the n of the tables held.
 *   table  out: [0..size-1], entry k the cumulative probability of a left
 *          subtree of at most k nodes, the last entry 2.0; never null.
 * Returns 1 when written; 0, with nothing written, when no such table is
 * held. */
int bin_tree_split_table(int size, double *table);

/* For inspection: the split the sampler takes, the smallest k with
 * u <= entry k of the table of size.
 *   size  2 <= size <= the n of the tables held.
 *   u     a real; a uniform real r / 32767.0 is searched in the held counts,
 *         as the sampler searches, any other in the table made again.
 * Returns the split, 0..size-1, or -1 when no such table is held. */
int bin_tree_split(int size, double u);

#ifdef __cplusplus
}
#endif

#endif
