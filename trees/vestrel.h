/* vestrel: one binary search tree over int keys in a record that owns a fixed
 * pool of nodes.  A build (gen_random_bst or insert_array) replaces the tree
 * and counts its height and internal path length while it links the nodes;
 * builds allocate nothing, so one record serves any number of trees.
 *
 * Builds pass the target tree and the key through ins_bst and ins_num, so
 * only one build runs at a time in a process.  Random numbers come from the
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

/* A new empty tree whose pool holds n nodes.
 * @return the handle, or a null pointer when n <= 0 or memory runs out
 *         (nothing is then held). */
bst_record *init_bst(int n);

/* Replaces the tree by the binary search tree of the keys 0..n-1 inserted in
 * a random order: n draws from the random source shuffle the identity, each
 * position exchanged with one drawn from all n positions. */
void gen_random_bst(bst_record *t);

/* Replaces the tree by the keys keys[0..count-1] inserted in that order
 * (input, only read); equal keys go right.  count <= 0 leaves the tree empty;
 * keys beyond the pool's n nodes are not inserted. */
void insert_array(bst_record *t, int count, const int *keys);

/* Height (levels, 0 when empty) and internal path length (sum of the depths,
 * root at 0) of the last build; 0 on a fresh tree.  A path length that does
 * not fit an int reads INT_MAX. */
int get_bst_height(bst_record *t);
int get_bst_ipl(bst_record *t);

/* Writes the current tree as LaTeX pst-tree markup on `output`: one outer
 * \pstree with the options levelsep and treesep (written verbatim) and the
 * root's label, a nested \pstree for every other inner node, a label and a
 * space for a leaf, "\Tn " for an empty subtree; the text ends with "}\n".
 * With control_seq 0 every label is node_type verbatim.  With control_seq
 * nonzero node_type is a format applied to each key when it holds exactly
 * one conversion d, i, o, u, x or X (flags - + space 0, and # with o, x
 * and X only; a width and a
 * precision of at most 254 allowed; "%%" is a percent sign); a label is cut
 * at 254 characters.  Any other node_type is written verbatim as the label.
 * An empty tree is written as "\Tn\n".  The tree is only read; write errors
 * are not reported. */
void draw_bst(bst_record *t, int control_seq, const char *node_type, const char *levelsep,
              const char *treesep, FILE *output);

/* Releases the pool and the record; the handle is invalid afterwards. */
void destroy_bst(bst_record *t);

#ifdef __cplusplus
}
#endif

#endif
