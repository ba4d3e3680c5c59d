/* bin-tree: split tables, split search and the measuring sampler.
 *
 * A shape exists only as the order of the recursive calls: a subtree of
 * `size` >= 2 nodes draws one uniform real, picks the size of its left
 * subtree from the split table of `size`, and recurses left then right.
 * All split tables of sizes 2..N live in one block of N(N+1)/2 - 1 doubles,
 * so a size whose tables cannot be had fails at the one request, or before
 * it when the memory at hand cannot hold it, instead of while the tables are
 * being filled. */
#include "bin-tree.h"

#include <limits.h>
#include <math.h>
#include <stdint.h>
#include <stdlib.h>

#include "memory-budget.h"
#include "random15.h"

namespace {

double **prob_table = nullptr;  // slot j -> split table of size j, 2 <= j <= N
double *table_block = nullptr;  // storage of every split table
int N = 0;                      // size the held tables were built for
double *sqr = nullptr;          // sqr[m] = sqrt(m); only during a build
int rtree_height = 0;
// The path length of the shape being drawn, in full: a shape of more than
// 65,536 nodes can pass INT_MAX, where the int outputs saturate.
long long rtree_ipl = 0;

// 1/(4 sqrt(pi)) to nine decimals: the constant of the asymptotic Catalan form.
constexpr double kCatalanScale = 0.141047396;

// Doubles in all split tables of sizes 2..n, or 0 when that does not fit a size_t.
size_t table_doubles(int n) {
  uint64_t count = (uint64_t)n * ((uint64_t)n + 1) / 2 - 1;
  uint64_t bytes;
  if (__builtin_mul_overflow(count, (uint64_t)sizeof(double), &bytes) || bytes > SIZE_MAX)
    return 0;
  return (size_t)count;
}

void fill_split_table(double *t, int j) {
  t[0] = (double)(j + 1) / (double)(4 * (int64_t)j - 2);
  const double a = ((double)(j + 1) * kCatalanScale) * sqr[j];
  for (int k = 1; k <= j - 2; k++) {
    const double p = (double)((int64_t)(k + 1) * (j - k));
    t[k] = t[k - 1] + a / ((p * sqr[k]) * sqr[j - 1 - k]);
  }
  t[j - 1] = 2.0;  // above every uniform real, so every search ends here at the latest
}

void release(double **slots, double *block) {
  free(block);
  free(slots);
}

// u in [0, 1], both ends reachable.
double uniform_real() { return (double)random15() / 32767.0; }

/* The smallest k with u <= t[k]; t strictly increasing with t[size-1] = 2.0.
 * The first and the last split are the likeliest (each about a quarter of
 * all draws, u <= t[0] and u > t[size-2]) and take one comparison each; the
 * rest is a binary search of the middle entries. */
int split_search(const double *t, int size, double u) {
  if (u <= t[0]) return 0;
  if (u > t[size - 2]) return size - 1;
  int lo = 1, hi = size - 2;  // the answer lies in lo..hi
  while (lo < hi) {
    const int mid = (lo + hi) / 2;
    if (u <= t[mid])
      hi = mid;
    else
      lo = mid + 1;
  }
  return lo;
}

void reach_depth(int depth) {
  if (depth + 1 > rtree_height) rtree_height = depth + 1;
}

void random_tree_paramsR(int size, int depth) {
  if (size == 0) return;
  rtree_ipl += depth;
  if (size == 1) {
    reach_depth(depth);
    return;
  }
  const int k = split_search(prob_table[size], size, uniform_real());
  random_tree_paramsR(k, depth + 1);
  random_tree_paramsR(size - 1 - k, depth + 1);
}

bool can_sample(int n) { return n == 0 || n == 1 || (n >= 2 && n <= N); }

// The int an output reports: the path length, or INT_MAX when it does not fit.
int saturated_ipl() { return rtree_ipl > INT_MAX ? INT_MAX : (int)rtree_ipl; }

}  // namespace

extern "C" int init_bin_tree_gen(int n) {
  if (n <= 1) return 0;
  const size_t doubles = table_doubles(n);
  if (doubles == 0) return 0;
  // Every table is filled at once: a size the memory cannot hold is refused
  // here rather than killed by the kernel while it is filled.
  if (!memory_budget_allows((doubles + 2 * ((size_t)n + 1)) * sizeof(double))) return 0;

  sqr = (double *)malloc(((size_t)n + 1) * sizeof(double));
  double **slots = (double **)calloc((size_t)n + 1, sizeof(double *));
  double *block = (double *)malloc(doubles * sizeof(double));
  if (sqr == nullptr || slots == nullptr || block == nullptr) {
    free(sqr);
    sqr = nullptr;
    release(slots, block);
    return 0;
  }

  double *next = block;
  for (int j = 2; j <= n; j++) {
    slots[j] = next;
    next += j;
  }
  sqr[1] = 1.0;
  for (int m = 2; m <= n; m++) sqr[m] = sqrt((double)m);
  for (int j = 2; j <= n; j++) fill_split_table(slots[j], j);
  free(sqr);
  sqr = nullptr;

  release(prob_table, table_block);  // a table still held gives way to the new one
  prob_table = slots;
  table_block = block;
  N = n;
  return 1;
}

extern "C" void deinit_bin_tree_gen(void) {
  release(prob_table, table_block);
  prob_table = nullptr;
  table_block = nullptr;
  N = 0;
}

extern "C" void random_tree_params(int n, int *height, int *ipl) {
  if (!can_sample(n)) {
    rtree_ipl = -1;
    *height = -1;
    *ipl = -1;
    return;
  }
  rtree_height = 0;
  rtree_ipl = 0;
  random_tree_paramsR(n, 0);
  *height = rtree_height;
  *ipl = saturated_ipl();
}

extern "C" long long bin_tree_full_ipl(void) { return rtree_ipl; }

extern "C" const double *bin_tree_split_table(int size) {
  if (size < 2 || size > N) return nullptr;
  return prob_table[size];
}

extern "C" int bin_tree_split(int size, double u) {
  if (size < 2 || size > N) return -1;
  return split_search(prob_table[size], size, u);
}

/* Drawing.  The shape is written while it is drawn, in the order of the
 * recursion, so nothing is stored; the measures are those of the sampler. */

namespace {

FILE *dtree_output = nullptr;
const char *dtree_nodetype = nullptr;  // borrowed from the caller for one drawing

/* The first index with u < t[i], strictly: an entry equal to u is passed
 * over, where split_search would stop at it.  Ends at size - 1 at the latest
 * since t[size-1] = 2.0 exceeds every uniform real. */
int root_scan(const double *t, double u) {
  int i = 0;
  while (!(u < t[i])) i++;
  return i;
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
  const int k = split_search(prob_table[size], size, uniform_real());
  draw_random_treeR(k, depth + 1);
  draw_random_treeR(size - 1 - k, depth + 1);
  fputs("\n}", dtree_output);
}

}  // namespace

extern "C" void draw_random_tree(int n, int *height, int *ipl, const char *levelsep,
                                 const char *treesep, const char *nodetype,
                                 FILE *output) {
  if (!can_sample(n)) {
    rtree_ipl = -1;
    *height = -1;
    *ipl = -1;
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
    const int k = n == 1 ? 0 : root_scan(prob_table[n], uniform_real());
    draw_random_treeR(k, 1);
    draw_random_treeR(n - 1 - k, 1);
    fputs("\n}", output);
  }
  *height = rtree_height;
  *ipl = saturated_ipl();
}
