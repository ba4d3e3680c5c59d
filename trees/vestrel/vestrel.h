/* vestrel: one binary search tree over int keys in a record that owns a fixed
 * pool of nodes.  A build (gen_random_bst or insert_array) replaces the tree
 * and counts its height and internal path length while it links the nodes;
 * builds allocate nothing, so one record serves any number of trees.
 *
 * insert_array hands each key and its tree to the insertion through ins_bst
 * and ins_num; gen_random_bst links its tree without them and then sets them
 * as its last insertion would have.  Every build writes them, so only one
 * build runs at a time in a process.  Random numbers come from the
 * process-wide source (srand/rand).  The header compiles as C and C++. */
#ifndef VESTREL_H
#define VESTREL_H

#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

/* A tree handle; the record's fields belong to the module. */
typedef struct bst_record bst_record;

/* The tree receiving the insertion in progress, and its key.  After a build
 * they keep the values of its last insertion. */
extern bst_record *ins_bst;
extern int ins_num;

/* A new empty tree.
 *   n  the capacity: the number of nodes of the pool, >= 1.
 * Returns the handle (height and IPL 0), or a null pointer when n <= 0 or
 * the pool (40 bytes a node) cannot be had or would not fit the memory at
 * hand; nothing is then held. */
bst_record *init_bst(int n);

/* Replaces the tree by the binary search tree of the keys 0..n-1 inserted in
 * a random order, n the capacity.
 *   t  a handle from init_bst, not released; never null.
 * The order is a shuffle of the identity in which each position, first to
 * last, is exchanged with one drawn from all n positions: one value from the
 * random source per position up to 32768 keys, two from 32769 keys on (three
 * beyond 2^30).  Allocates nothing; cannot fail. */
void gen_random_bst(bst_record *t);

/* Replaces the tree by the given keys inserted in that order; equal keys go
 * right.
 *   t      a handle from init_bst, not released; never null.
 *   count  how many keys: <= 0 leaves the tree empty; keys beyond the pool's
 *          n nodes are not inserted.
 *   keys   [0..count-1] the keys, only read; may be null when count <= 0.
 * Allocates nothing; cannot fail. */
void insert_array(bst_record *t, int count, const int *keys);

/* The measures of the last build; 0 on a fresh tree.
 *   t  a handle from init_bst, not released; never null.
 * get_bst_height returns the height in levels (0 when empty, 1 for one node).
 * get_bst_ipl returns the internal path length, the sum of the depths with
 * the root at 0, or INT_MAX when that does not fit an int (a random tree of
 * some 61 million keys or more, or more than 65,536 keys inserted in
 * ascending order). */
int get_bst_height(bst_record *t);
int get_bst_ipl(bst_record *t);

/* Writes the current tree as LaTeX pst-tree markup: one outer \pstree with
 * the options levelsep and treesep and the root's label, a nested \pstree for
 * every other inner node, a label and a space for a leaf, "\Tn " for an empty
 * subtree; the text ends with "}\n".  An empty tree is written as "\Tn\n".
 *   t            a handle from init_bst, not released; never null; only read.
 *   control_seq  0: every label is node_type verbatim; nonzero: node_type is
 *                a format applied to each key, when it is a safe one (below).
 *   node_type    the label or its format; never null.  A safe format holds
 *                exactly one conversion d, i, o, u, x or X, with the flags
 *                - + space 0 (and # with o, x and X only), a width and a
 *                precision of at most 254, and "%%" for a percent sign; any
 *                other node_type is written verbatim.  A label is cut at 254
 *                characters.
 *   levelsep     written verbatim; never null.
 *   treesep      written verbatim; never null.
 *   output       the stream written to; never null.
 * Allocates nothing.  Write errors are neither examined nor reported. */
void draw_bst(bst_record *t, int control_seq, const char *node_type, const char *levelsep,
              const char *treesep, FILE *output);

/* Releases the pool and the record.
 *   t  a handle from init_bst, not released; never null.  Invalid afterwards. */
void destroy_bst(bst_record *t);

#ifdef __cplusplus
}
#endif

#endif
