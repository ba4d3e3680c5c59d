/* bin-tree: random binary-tree shapes of n nodes, drawn top-down from split
 * tables whose probabilities are modelled on the uniform distribution over
 * all shapes of n nodes.
 *
 * The module keeps its tables and accumulators in module state: one table set
 * at a time, one sample at a time, not re-entrant.  Building costs time and
 * memory proportional to n^2 (about 4n^2 bytes); a sample allocates nothing.
 * Random numbers come from the process-wide source (srand/rand). */
#ifndef BIN_TREE_H
#define BIN_TREE_H

#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Builds the split tables of every subtree size 2..n.
 * @return 1 when they are ready; 0 when n <= 1 or memory runs out, in which
 *         case the tables held before the call (if any) are kept unchanged. */
int init_bin_tree_gen(int n);

/* Releases the tables.  Harmless with no table held, also when repeated. */
void deinit_bin_tree_gen(void);

/* Draws one random shape of n nodes and stores its height (levels) and
 * internal path length in *height and *ipl (output).
 * n of 0 or 1 needs no table; 2 <= n <= the n of init_bin_tree_gen otherwise.
 * Outside that range nothing is drawn and both outputs are set to -1. */
void random_tree_params(int n, int *height, int *ipl);

/* For inspection: the split table of subtree size `size` (size doubles,
 * entry k the cumulative probability of a left subtree of at most k nodes,
 * the last entry 2.0), or a null pointer when no such table is held. */
const double *bin_tree_split_table(int size);

/* For inspection: the split the sampler takes for a subtree of `size` nodes
 * and the uniform real u in [0, 1] (the smallest k with u <= entry k of the
 * table of `size`), or -1 when no such table is held. */
int bin_tree_split(int size, double u);

#ifdef __cplusplus
}
#endif

#endif
