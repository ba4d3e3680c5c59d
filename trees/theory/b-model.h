/* Kind b's own model: the split probabilities morvex's kind b draws from,
 * read from bin-tree's split tables, and its exact IPL moments.
 *
 * A subtree of `size` >= 2 nodes takes one random value r of 0..32767 and
 * puts on its left the smallest k with r / 32767.0 <= t[k], t the size's
 * split table (its last entry 2.0 is never passed).  So k has the
 * probability (m_k - m_{k-1}) / 32768 exactly, m_k the number of r with
 * r / 32767.0 <= t[k] (m_{-1} = 0, m_{size-1} = 32768).  The entries are
 * made by bin-tree's own maker (split-entries.h), one table at a time and
 * bit for bit as the module makes them, so nothing needs bin-tree's n^2
 * bytes of tables: a size costs time linear in it and at most about 1700
 * entries of positive probability (the middle entries of a large size
 * differ by less than one value of r). */
#ifndef TREE_THEORY_B_MODEL_H
#define TREE_THEORY_B_MODEL_H

#include "closed-forms.h"
#include "split-model.h"

namespace theory_parts {

/* The splits of `count` sizes from `size` (>= 2) on, those of positive
 * probability, left increasing, into out[0..count-1] (out holds four
 * vectors, all cleared); roots[m] = sqrt(m) for m = 0..size+count-1.
 * count is 1, or 4 when
 * b_model_sizes_made_together says so (the tables made at once, one to a
 * vector lane: twice as fast, the same doubles). */
int b_model_sizes_made_together(int size, int n);
void b_model_splits_of_sizes(int size, int count, const double *roots,
                             std::vector<split_entry> *out);

/* The splits of every size up to n into *model.  Time about n^2 / 2
 * entries made; memory 16 bytes an entry of positive probability, room for
 * b_model_split_entries(n) of them taken at once (b_model_split_bytes);
 * false, with the memory checked before it is taken, when that cannot be
 * had. */
bool b_model_splits(int n, split_model *model);
unsigned long long b_model_split_bytes(int n);
// The most entries of positive probability of the sizes up to n.
unsigned long long b_model_split_entries(int n);

/* The mean and variance of the IPL of kind b's shapes of n >= 1 nodes, by
 * the recurrence over sizes (the subtrees independent given the split),
 * each size's splits made and used at once: time as b_model_splits,
 * memory 40 bytes a size.  false when that memory cannot be had. */
bool b_model_ipl(int n, ipl_moments *out);

}  // namespace theory_parts

#endif
