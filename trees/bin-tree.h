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

/* Draws one random shape of n nodes, drawn as random_tree_params draws it
 * except that the root's split is taken by a linear scan that passes over an
 * entry equal to the uniform real (the split search stops at it).  While it
 * draws it writes the shape on `output` as LaTeX pst-tree markup: the root as
 * "\pstree[levelsep=L, treesep=T]{label}{\n", every subtree of two or more
 * nodes as "\pstree{label}{\n" ... "\n}", a one-node subtree as "label ",
 * an empty one as "\Tn "; the text ends with the root's "\n}", no line feed.
 * levelsep, treesep and nodetype are written verbatim (never used as
 * formats) and only borrowed for the call.  Then it stores the height and
 * IPL in *height and *ipl (output).  Write errors are not examined and the
 * stream is not flushed.  The recursion is as deep as the shape is high.
 * Calls outside the calling order draw no random number: n of 1 writes the
 * single root with two "\Tn " (height 1, IPL 0); n of 0 writes "\Tn"
 * (height 0, IPL 0); a negative n, n above the n of init_bin_tree_gen, or
 * n >= 2 with no table held writes nothing and stores -1 in both. */
void draw_random_tree(int n, int *height, int *ipl, const char *levelsep,
                      const char *treesep, const char *nodetype, FILE *output);

/* The internal path length of the shape the last call of random_tree_params
 * or draw_random_tree drew, in full: their int output saturates at INT_MAX,
 * which a shape of more than 65,536 nodes can pass.  -1 after a call that
 * drew nothing, 0 before any call. */
long long bin_tree_full_ipl(void);

/* For inspection: writes the split table of subtree size `size` into
 * table[0 .. size-1] (entry k the cumulative probability of a left subtree
 * of at most k nodes, the last entry 2.0), the doubles the held counts were
 * made from, bit for bit; made again on each call, in time linear in size.
 * @return 1 when written; 0, with nothing written, when no such table is held. */
int bin_tree_split_table(int size, double *table);

/* For inspection: the split the sampler takes for a subtree of `size` nodes
 * and the real u (the smallest k with u <= entry k of the table of `size`),
 * or -1 when no such table is held.  A uniform real r / 32767.0 is searched
 * in the held counts, as the sampler searches; any other u in the table's
 * doubles made again. */
int bin_tree_split(int size, double u);

#ifdef __cplusplus
}
#endif

#endif
