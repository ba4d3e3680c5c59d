/* bin-tree: split tables, split search and the measuring sampler.
 *
 * A shape exists only as the order of the recursive calls: a subtree of
 * `size` >= 2 nodes draws one random value r (0..32767), picks the size of
 * its left subtree from the split table of `size`, and recurses left then
 * right.
 *
 * The uniform real u = r / 32767.0 takes only 32768 values, so a table need
 * not hold its doubles: entry k (k < size - 1) is kept as the count m_k of
 * values r with r / 32767.0 <= t[k], decided by that very comparison, and
 * the split of r (the smallest k with u <= t[k]) is the smallest k with
 * r < m_k, or size - 1 when there is none.  That is the same split for every
 * r, in 2 bytes an entry instead of 8.  The doubles are made entry by entry
 * in their one order of operations (four tables at once, split-entries.h
 * tells how) and turned into counts as they are made;
 * the inspection functions and the drawing's root scan make them again when
 * they need them.  All tables of sizes 2..N live in one block of
 * N(N-1)/2 counts (about N^2 bytes), so a size whose tables cannot be had
 * fails at the one request, or before it when the memory at hand cannot
 * hold it, instead of while the tables are being filled. */
#include "bin-tree.h"

#include <limits.h>
#include <math.h>
#include <stdint.h>
#include <stdlib.h>

#include "huge-pages.h"
#include "memory-budget.h"
#include "module-random.h"
#include "split-entries.h"
#include "tree-measure.h"

namespace {

using split_entries::entry_pair;
using split_entries::kGroupSize;
using split_entries::kGroupSizeLimit;
using split_entries::visit_entries;
using split_entries::visit_group;

uint16_t *prob_table = nullptr;  // every size's counts: size j at split_counts(j)
int N = 0;                       // size the held tables were built for

/* The tables of the sizes 2..kSmallSize again, each in kSmallWidth counts
 * padded with a count no r reaches, so the split of a small size is the
 * number of its counts at most r over a fixed width: no loop whose end
 * depends on the size, and no branch on r.  These sizes are most of the
 * subtrees a sampled shape has. */
constexpr int kSmallWidth = 8;
constexpr int kSmallSize = kSmallWidth + 1;
constexpr uint16_t kUnreached = 0xffff;  // above every r of 0..32767
uint16_t small_counts[kSmallSize + 1][kSmallWidth];

/* A subtree still to be sampled, of at least 2 nodes, and the depth of its
 * root.  Pending subtrees are disjoint, so at most n / 2 of them wait. */
struct pending_subtree {
  int size;
  int depth;
};
pending_subtree *pending = nullptr;  // room for N / 2 + 1 of them
int rtree_height = 0;
// The path length of the shape being drawn, in full: a shape of more than
// 65,536 nodes can pass INT_MAX, where the int outputs saturate.
long long rtree_ipl = 0;

// The counts of the table of size j in a block: j - 1 of them, after those of
// sizes 2..j-1.
uint16_t *counts_in(uint16_t *block, int j) {
  return block + (size_t)(j - 1) * (size_t)(j - 2) / 2;
}

const uint16_t *split_counts(int j) {
  return counts_in(prob_table, j);
}

// Counts in all split tables of sizes 2..n, or 0 when their bytes do not fit a size_t.
size_t table_counts(int n) {
  uint64_t count = (uint64_t)n * ((uint64_t)n - 1) / 2;
  uint64_t bytes;
  if (__builtin_mul_overflow(count, (uint64_t)sizeof(uint16_t), &bytes) ||
      bytes > SIZE_MAX)
    return 0;
  return (size_t)count;
}

// sqrt(m) as the build's roots hold it (roots[1] = 1.0 is sqrt(1.0) exactly),
// for the tables made again after the build.
struct computed_root {
  double operator()(int m) const { return sqrt((double)m); }
};

/* The first k of the table of size j whose entry t[k] holds(t[k]), made
 * again entry by entry up to it; j - 1 (the entry 2.0) when none does. */
template <class Holds>
int first_entry_where(int j, const Holds &holds) {
  int split = j - 1;
  visit_entries(j, computed_root(), [&holds, &split](int k, double t) {
    if (holds(t)) split = k;
    return !holds(t);
  });
  return split;
}

/* The count of r in 0..32767 with r / 32767.0 <= t, for t in [0, 1), is
 * floor(t * 32767.0) + 1.  The product is rounded monotonically in t, and
 * for every r the quotient q = r / 32767.0 times 32767.0 rounds back to r
 * exactly while the double just below q gives less than r (the tests check
 * all 32768 values).  So q_(m-1) <= t < q_m puts the product in [m-1, m). */
inline int count_at_most(double t) {
  return (int)(t * 32767.0) + 1;
}

typedef int count_pair __attribute__((vector_size(8)));

// count_at_most of both lanes, by the same truncation toward zero.
inline count_pair counts_at_most(entry_pair t) {
  return __builtin_convertvector(t * 32767.0, count_pair) + 1;
}

// In the fill functions roots[m] = sqrt(m), roots[1] = 1.0, up to the largest size
// filled.
void fill_split_counts(uint16_t *counts, int j, const double *roots) {
  visit_entries(
      j, [roots](int m) { return roots[m]; },
      [counts](int k, double t) {
        counts[k] = (uint16_t)count_at_most(t);
        return true;
      });
}

// The counts of the tables of sizes j..j+3, made together.
void fill_group_of_split_counts(uint16_t *block, int j, const double *roots) {
  uint16_t *counts[kGroupSize];
  for (int lane = 0; lane < kGroupSize; lane++) counts[lane] = counts_in(block, j + lane);
  visit_group(
      j, roots,
      [&counts](int k, entry_pair low, entry_pair high) {
        const count_pair low_counts = counts_at_most(low);
        const count_pair high_counts = counts_at_most(high);
        counts[0][k] = (uint16_t)low_counts[0];
        counts[1][k] = (uint16_t)low_counts[1];
        counts[2][k] = (uint16_t)high_counts[0];
        counts[3][k] = (uint16_t)high_counts[1];
      },
      [&counts, j](int size, int k, double t) {
        counts[size - j][k] = (uint16_t)count_at_most(t);
      });
}

// Every table of sizes 2..n into block, four at a time while they fit the group.
void fill_all_split_counts(uint16_t *block, int n, const double *roots) {
  int j = 2;
  for (; j + kGroupSize - 1 <= n && j + kGroupSize - 1 < kGroupSizeLimit; j += kGroupSize)
    fill_group_of_split_counts(block, j, roots);
  for (; j <= n; j++) fill_split_counts(counts_in(block, j), j, roots);
}

/* The smallest k with r < counts[k], or size - 1 when there is none.
 * The first and the last split are the likeliest (each about a quarter of
 * all draws) and take one comparison each; the rest is a binary search of
 * the middle counts without branches, since its turns are unpredictable. */
int split_of(int size, unsigned r) {
  if (size <= kSmallSize) {
    const uint16_t *counts = small_counts[size];
    int split = 0;
    for (int i = 0; i < kSmallWidth; i++) split += counts[i] <= r;
    return split;
  }
  const uint16_t *counts = split_counts(size);
  if (r < counts[0]) return 0;
  if (r >= counts[size - 2]) return size - 1;
  // The answer lies in counts[1 .. size-2], and counts[size-2] exceeds r.
  const uint16_t *base = counts + 1;
  size_t len = (size_t)size - 2;
  while (len > 1) {
    const size_t half = len / 2;
    base = base[half - 1] <= r ? base + half : base;
    len -= half;
  }
  return (int)(base - counts);
}

void reach_depth(int depth) {
  if (depth + 1 > rtree_height) rtree_height = depth + 1;
}

/* Samples a shape of n >= 2 nodes in preorder (a node's draw, then its
 * left subtree's, then its right subtree's), with the pending right
 * subtrees on a stack instead of the call stack.  Children of fewer than 2
 * nodes draw nothing and are never pushed.  The path length is the sum over
 * all nodes of their subtree's size less one (each node counts once for
 * every ancestor), and the deepest node is a child of the deepest subtree
 * of 2 or more nodes, so neither needs a visit to a leaf. */
void sample_shape(int n) {
  pending_subtree *top = pending;
  pending_subtree subtree = {n, 0};
  long long ipl = 0;
  int deepest = 0;
  for (;;) {
    ipl += subtree.size - 1;
    if (subtree.depth > deepest) deepest = subtree.depth;
    const int left = split_of(subtree.size, (unsigned)module_random15());
    const int right = subtree.size - 1 - left;
    const int depth = subtree.depth + 1;
    if (right >= 2) *top++ = {right, depth};
    if (left >= 2) {
      subtree = {left, depth};
    } else {
      if (top == pending) break;
      subtree = *--top;
    }
  }
  rtree_ipl = ipl;
  rtree_height = deepest + 2;
}

// The held tables of sizes up to kSmallSize into small_counts, padded.
void copy_small_tables() {
  for (int size = 2; size <= kSmallSize && size <= N; size++)
    for (int k = 0; k < kSmallWidth; k++)
      small_counts[size][k] = k < size - 1 ? split_counts(size)[k] : kUnreached;
}

bool holds_table_of(int size) {
  return size >= 2 && size <= N;
}

bool can_sample(int n) {
  return n == 0 || n == 1 || holds_table_of(n);
}

// The outputs of a call outside the calling order, which draws nothing.
void report_nothing_drawn(int *height, int *ipl) {
  rtree_ipl = -1;
  *height = -1;
  *ipl = -1;
}

// The int an output reports: the path length, or INT_MAX when it does not fit.
int saturated_ipl() {
  return saturated_path_length(rtree_ipl);
}

}  // namespace

extern "C" unsigned long long bin_tree_gen_bytes(int n) {
  if (n <= 1) return 0;
  const size_t counts = table_counts(n);
  if (counts == 0) return 0;
  const unsigned long long roots_bytes = ((unsigned long long)n + 1) * sizeof(double);
  const unsigned long long stack_entries = (unsigned long long)n / 2 + 1;
  return counts * sizeof(uint16_t) + roots_bytes +
         stack_entries * sizeof(pending_subtree);
}

extern "C" int init_bin_tree_gen(int n) {
  // Every table is filled at once: a size the memory cannot hold is refused
  // here rather than killed by the kernel while it is filled.
  const unsigned long long bytes = bin_tree_gen_bytes(n);
  if (bytes == 0 || !memory_budget_allows(bytes)) return 0;
  const size_t counts = table_counts(n);
  const size_t stack_entries = (size_t)n / 2 + 1;

  double *roots =
      (double *)malloc(((size_t)n + 1) * sizeof(double));  // only for the build
  pending_subtree *stack =
      (pending_subtree *)malloc(stack_entries * sizeof(pending_subtree));
  // Filled at once and in order, then searched at random.
  uint16_t *block = (uint16_t *)allocate_in_huge_pages(counts * sizeof(uint16_t));
  const bool built = roots != nullptr && stack != nullptr && block != nullptr;
  if (built) {
    roots[1] = 1.0;
    for (int m = 2; m <= n; m++) roots[m] = sqrt((double)m);
    fill_all_split_counts(block, n, roots);
  }
  free(roots);
  if (!built) {
    free(block);
    free(stack);
    return 0;
  }
  deinit_bin_tree_gen();  // tables still held give way to the new ones
  prob_table = block;
  pending = stack;
  N = n;
  copy_small_tables();
  return 1;
}

extern "C" void deinit_bin_tree_gen(void) {
  free(prob_table);
  prob_table = nullptr;
  free(pending);
  pending = nullptr;
  N = 0;
}

extern "C" void random_tree_params(int n, int *height, int *ipl) {
  if (!can_sample(n)) {
    report_nothing_drawn(height, ipl);
    return;
  }
  rtree_height = n;  // 0 or 1 nodes: no split, and as many levels as nodes
  rtree_ipl = 0;
  if (n >= 2) sample_shape(n);
  *height = rtree_height;
  *ipl = saturated_ipl();
}

extern "C" long long bin_tree_full_ipl(void) {
  return rtree_ipl;
}

extern "C" int bin_tree_split_table(int size, double *table) {
  if (!holds_table_of(size)) return 0;
  visit_entries(size, computed_root(), [table](int k, double t) {
    table[k] = t;
    return true;
  });
  table[size - 1] = 2.0;
  return 1;
}

extern "C" int bin_tree_split(int size, double u) {
  if (!holds_table_of(size)) return -1;
  // A uniform real is searched as the sampler searches it, in the counts.
  if (u >= 0.0 && u <= 1.0) {
    const int r = (int)(u * 32767.0 + 0.5);
    if ((double)r / 32767.0 == u) return split_of(size, (unsigned)r);
  }
  // Any other real: the smallest k with u <= t[k], over the doubles made again.
  return first_entry_where(size, [u](double t) { return u <= t; });
}

/* Drawing.  The shape is written while it is drawn, in the order of the
 * recursion, so nothing is stored; the measures are those of the sampler. */

namespace {

FILE *dtree_output = nullptr;
const char *dtree_nodetype = nullptr;  // borrowed from the caller for one drawing

/* The first index i of the table of size n with u < t[i], strictly: an
 * entry equal to u is passed over, where the split search stops at it.  The
 * counts cannot tell the two apart, so the scan makes the doubles again, up
 * to the split and once per drawing (with a square root per entry, no more
 * than the drawing's own output costs).  Ends at n - 1 at the latest since
 * t[n-1] = 2.0 exceeds every uniform real. */
int root_scan(int n, double u) {
  return first_entry_where(n, [u](double t) { return u < t; });
}

void draw_random_treeR(int size, int depth) {
  if (size == 0) {
    fputs("\\Tn ", dtree_output);
    return;
  }
  if (size == 1) {
    reach_depth(depth);
    fprintf(dtree_output, "%s ", dtree_nodetype);
    rtree_ipl += depth;
    return;
  }
  rtree_ipl += depth;
  fprintf(dtree_output, "\\pstree{%s}{\n", dtree_nodetype);
  const int k = split_of(size, (unsigned)module_random15());
  draw_random_treeR(k, depth + 1);
  draw_random_treeR(size - 1 - k, depth + 1);
  fputs("\n}", dtree_output);
}

}  // namespace

extern "C" void draw_random_tree(int n, int *height, int *ipl, const char *levelsep,
                                 const char *treesep, const char *nodetype,
                                 FILE *output) {
  if (!can_sample(n)) {
    report_nothing_drawn(height, ipl);
    return;
  }
  dtree_output = output;
  dtree_nodetype = nodetype;
  rtree_height = 0;
  rtree_ipl = 0;
  if (n == 0) {
    fputs("\\Tn", output);  // the empty shape: nothing to open or close
  } else {
    rtree_height = 1;  // the root's own level: only a lone root has no deeper leaf
    fprintf(output, "\\pstree[levelsep=%s, treesep=%s]{%s}{\n", levelsep, treesep,
            nodetype);
    // One node has no split table and draws no number: both subtrees are empty.
    const int k = n == 1 ? 0 : root_scan(n, (double)module_random15() / 32767.0);
    draw_random_treeR(k, 1);
    draw_random_treeR(n - 1 - k, 1);
    fputs("\n}", output);
  }
  *height = rtree_height;
  *ipl = saturated_ipl();
}
