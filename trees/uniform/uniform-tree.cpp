/* The split laws of uniform-tree and the walker; see uniform-tree.h.
 *
 * Kind 'b': rejection from a continuous envelope.
 *
 * With a(j) = C_j / 4^j the law is P(k) = a(k) a(m-1-k) / (4 a(m)), and
 * a(j) = w(j) (j+1)^(-3/2) where w (catalan_weight_ratio) decreases from
 * w(0) = 1 towards 1/sqrt(pi) and is log-convex (w(j+1)^2 / w(j)^2 =
 * 1 - (3j+2) / (4(j+1)^3) increases with j).  So
 *   P(k) is proportional to w(k) w(m-1-k) g(k + 1/2),
 *   g(x) = (x + 1/2)^(-3/2) (m + 1/2 - x)^(-3/2),
 * and w(k) w(m-1-k) <= w(0) w(m-1) (a sum of a convex function at k and
 * m-1-k is largest at the ends).  g is log-convex too, so the mass Q(k) of
 * g over the cell [k, k+1) is at least its value at the midpoint,
 * g(k + 1/2).  A draw takes x with density proportional to g on [0, m),
 * k = floor(x), and keeps k with probability
 *   w(k) w(m-1-k) / w(m-1) * g(k + 1/2) / Q(k)   (at most 1),
 * which leaves P(k) exactly.  It keeps about 0.71 of the proposals for
 * large m and more for small m (0.85 at m = 3): about 1.3 blocks a draw.
 *
 * g has a closed-form integral: with M = m + 1 and x' = x + 1/2,
 *   phi(x') = (2x' - M) / sqrt(x' (M - x')),  d phi / dx' = M^2 g / 2,
 * and phi inverts as x' = M (1 + t) / 2, t = phi / sqrt(phi^2 + 4).  g is
 * symmetric about m/2, so x is drawn on the left half [0, m/2) from a
 * uniform phi in [phi(1/2), 0) and mirrored on a random bit; 1 + t is
 * formed as 4 / (s (s - phi)), s = sqrt(phi^2 + 4), without cancellation.
 * Q(k) is the difference of phi at the cell's ends, rewritten without
 * cancellation (see cell_mass).
 *
 * Accuracy: every factor above is formed with a relative error of a few
 * units of 2^-53; the position x is rounded to about 2^-53 x, which moves
 * the edge of cell k by that much.  So each P(k) is realised within a
 * relative error of about 2^-51 (k + 2) on the half where k is the
 * smaller side, a total variation of about 2 10^-16 sqrt(m) per split.  The
 * uniform variable of the proposal has 117 bits, so that the middle cells
 * of the largest sizes (probabilities near 2^-73) are resolved as finely.
 *
 * Kind 'b' up to kAliased nodes: Walker's alias method on the law folded
 * onto its left half (P(k) = P(m-1-k)), see aliased_shape_split.
 *
 * Kind 'p': Lemire's multiply-and-reject, exactly uniform: on a 32-bit
 * word below 2^32 nodes, on a 64-bit one from there on. */
#include "uniform-tree.h"

#include <math.h>
#include <string.h>

#include <Random123/philox.h>

#include "uniform-tree-readout.h"

namespace uniform_tree {

namespace {

// An index uniform on [0, size) from `words`, by Lemire's multiply and
// reject: the product's high half, except for the (2^bits mod size) low
// halves that would bias it, which take the next word.  One 32-bit word
// for a size below 2^32, a 64-bit one beyond; a rejection is at most
// size / 2^bits likely.
template <typename Words>
inline uint64_t index_below_2_32(uint32_t bound, Words *words) {
  for (;;) {
    const uint64_t product = (uint64_t)words->next32() * bound;
    const uint32_t low = (uint32_t)product;
    if (low >= bound || low >= (uint32_t)(0 - bound) % bound) return product >> 32;
  }
}

template <typename Words>
uint64_t uniform_index(uint64_t size, Words *words) {
  if (size <= UINT32_MAX) return index_below_2_32((uint32_t)size, words);
  for (;;) {
    const unsigned __int128 product = (unsigned __int128)words->next64() * size;
    const uint64_t low = (uint64_t)product;
    if (low >= size || low >= (0 - size) % size) return (uint64_t)(product >> 64);
  }
}

/* w(j) for j < kTabulated, from a(j+1) = a(j) (2j+1) / (2(j+2)) in long
 * double (256 steps of relative error 2^-64 each) and a Newton square root,
 * evaluated by the compiler. */
constexpr int kTabulated = 256;

constexpr long double constant_sqrt(long double x) {
  long double r = x < 1 ? 1.0L : x;
  for (int i = 0; i < 100; i++) r = (r + x / r) / 2;
  return r;
}

struct weight_table {
  double w[kTabulated];
};

constexpr weight_table make_weight_table() {
  weight_table t{};
  long double a = 1.0L;  // C_j / 4^j
  for (int j = 0; j < kTabulated; j++) {
    const long double n = j + 1.0L;
    t.w[j] = (double)(a * n * constant_sqrt(n));
    a = a * (2.0L * j + 1) / (2.0L * (j + 2));
  }
  return t;
}

constexpr weight_table kWeights = make_weight_table();

constexpr double kInverseSqrtPi = 0.56418958354775628695;

/* Beyond the table, Stirling's series for ln(C(2j,j) / 4^j):
 *   -ln(pi j) / 2 - 1/(8j) + 1/(192 j^3) - 1/(640 j^5) + 17/(14336 j^7) - ...
 * the first omitted term below 10^-19 from j = 256 on; and
 * w(j) = C(2j,j)/4^j sqrt(j + 1). */
double series_weight(double j) {
  const double r = 1.0 / j, r2 = r * r;
  const double correction = r * (-1.0 / 8 + r2 * (1.0 / 192 - r2 * (1.0 / 640)));
  return kInverseSqrtPi * sqrt(1.0 + r) * exp(correction);
}

// Q(j) (M^2 / 2): phi at x' = j + 3/2 less phi at x' = j + 1/2, for j on
// the left half.  With u = 2j - m (= 2x' - M at the cell's left end) and
// p = x'(M - x') at either end,
//   phi_b - phi_a = (u+2)/sqrt(p_b) - u/sqrt(p_a)
//                 = M^2 (u+1) / (sqrt(p_a) sqrt(p_b) ((u+2) sqrt(p_a) + u sqrt(p_b))),
// the second form free of cancellation while u + 2 <= 0 (both terms of the
// sum negative), the first in the one middle cell of an odd m (u = -1).
double cell_mass(double j, double m) {
  const double u = 2 * j - m;
  const double root_a = sqrt((j + 0.5) * (m - j + 0.5));
  const double root_b = sqrt((j + 1.5) * (m - j - 0.5));
  const double scale = 2 / ((m + 1) * (m + 1));
  if (u + 2 > 0) return scale * (1 / root_a + 1 / root_b);
  return 2 * (u + 1) / (root_a * root_b * ((u + 2) * root_a + u * root_b));
}

// g(j + 1/2) = ((j+1)(m-j))^(-3/2).
double envelope_at_midpoint(double j, double m) {
  const double c = (j + 1) * (m - j);
  return 1 / (c * sqrt(c));
}

// The left half's cell of the proposal for a uniform u in (0, 1].
uint64_t left_cell(double phi_at_end, double u, double m, uint64_t last) {
  const double phi = phi_at_end * u;
  const double s = sqrt(phi * phi + 4);
  const double one_plus_t = 4 / (s * (s - phi));
  const double x = 0.5 * (m + 1) * one_plus_t - 0.5;
  const uint64_t j = x > 0 ? (uint64_t)x : 0;
  return j < last ? j : last;
}

/* Bounds of the keep probability from tables, which settle almost every
 * proposal without the weights, the envelope and the cell's mass.  On the
 * left half (j <= (m-1)/2):
 *   w(j) <= w(j) w(m-1-j) / w(m-1) <= w(j) (1 + 1/m),
 * the first as w decreases, the second from 1/sqrt(pi (n + 1/2)) <=
 * C(2n,n)/4^n <= 1/sqrt(pi (n + 1/4)), which gives w(m-1-j)^2 / w(m-1)^2
 * <= 1 + 3/(2m-1) since m-1-j >= (m-1)/2.  With g = g1 g2, g1(x) = (x +
 * 1/2)^(-3/2) and g2(x) = (m + 1/2 - x)^(-3/2) increasing, g2 lies between
 * g2(j) and g2(j+1) on the cell, so
 *   L(j) (1 - 3/(2m)) <= g(j + 1/2) / Q(j) <= L(j) (1 + 2/m),
 * L(j) = g1(j + 1/2) / (the integral of g1 over the cell), the ratios of g2
 * being (1 -+ 1/(2(m-j)))^(3/2) with m - j >= (m+1)/2.  L(j) <= 1 (g1 is
 * convex), and L(j) >= 1 - 2^-16 from j = 256 on (the midpoint rule's
 * error, at most g1''/24).  So the keep probability lies within
 *   [w(j) L(j) (1 - 3/(2m)), w(j) L(j) (1 + 1/m) (1 + 2/m)],
 * tabulated for j < kTabulated and bounded by [(1 - 2^-16)/sqrt(pi), w(255)]
 * beyond, and each bound is moved out by 2^-40 of itself: far more than
 * the rounding of the bounds (a few units of 2^-53) and of the keep
 * probability itself (below 2^-47).  So v below the lower bound is kept
 * and v from the upper on is refused exactly when the keep probability
 * would decide so: the bounds change no outcome, only what it costs.  They
 * are a relative 4.5/m apart for j < 256 and about 1.5 10^-3 beyond. */
struct keep_bound_table {
  double lower[kTabulated], upper[kTabulated];
};

constexpr keep_bound_table make_keep_bounds() {
  keep_bound_table t{};
  long double a = 1.0L;  // C_j / 4^j
  for (int j = 0; j < kTabulated; j++) {
    const long double n = j + 1.0L, w = a * n * constant_sqrt(n);
    // The integral of g1 over [j, j+1): 2 / (s_a s_b (s_a + s_b)).
    const long double s_a = constant_sqrt(j + 0.5L), s_b = constant_sqrt(j + 1.5L);
    const long double midpoint_over_integral =
        (s_a * s_b * (s_a + s_b) / 2) / (n * constant_sqrt(n));
    t.lower[j] = (double)(w * midpoint_over_integral * (1 - 0x1p-40L));
    t.upper[j] = (double)(w * midpoint_over_integral * (1 + 0x1p-40L));
    a = a * (2.0L * j + 1) / (2.0L * (j + 2));
  }
  return t;
}

constexpr keep_bound_table kKeepBounds = make_keep_bounds();
constexpr double kFarLower = (double)(kInverseSqrtPi * (1 - 0x1p-16L) * (1 - 0x1p-40L));
constexpr double kFarUpper = (double)(kWeights.w[kTabulated - 1] * (1 + 0x1p-40L));

// The bounds of the keep probability of cell j (on the left half) of m nodes.
struct keep_range {
  double lower, upper;
};

keep_range keep_range_of(uint64_t j, double m) {
  const bool tabulated = j < (uint64_t)kTabulated;
  const double lower = tabulated ? kKeepBounds.lower[j] : kFarLower;
  const double upper = tabulated ? kKeepBounds.upper[j] : kFarUpper;
  return {lower * (1 - 1.5 / m), upper * ((1 + 1 / m) * (1 + 2 / m))};
}

// The keep probability itself; end_weight is w(size - 1).
double keep_probability(uint64_t j, uint64_t size, double end_weight) {
  const double jd = (double)j, m = (double)size;
  const double weights =
      catalan_weight_ratio(j) * catalan_weight_ratio(size - 1 - j) / end_weight;
  return weights * envelope_at_midpoint(jd, m) / cell_mass(jd, m);
}

// Kind 'b' by rejection from `words`: three 64-bit words an attempt, the
// first two the proposal's uniform (117 bits) and the mirror bit, the third
// the uniform of the test.  Cost: about 1.4 attempts of a square root and a
// division each; the keep probability (two or three exponentials, a dozen
// divisions and roots) only between its bounds, in under 1 % of the
// attempts beyond 1024 nodes.
template <typename Words>
uint64_t rejection_shape_split(uint64_t size, Words *words) {
  const double m = (double)size;
  const double phi_at_end = -m / sqrt(0.5 * (m + 0.5));  // phi(1/2)
  const uint64_t last = (size - 1) / 2;                  // the left half's last cell
  double end_weight = 0;  // w(m-1), formed when first needed
  for (;;) {
    const uint64_t high = words->next64(), low = words->next64(), test = words->next64();
    const double u = (double)high * 0x1p-64 + ((double)(low >> 11) + 0.5) * 0x1p-117;
    const uint64_t j = left_cell(phi_at_end, u, m, last);  // u in (0, 1]
    const double v = (double)(test >> 11) * 0x1p-53;       // [0, 1)
    const keep_range range = keep_range_of(j, m);
    bool kept = v < range.lower;
    if (!kept && v < range.upper) {
      if (end_weight == 0) end_weight = catalan_weight_ratio(size - 1);
      kept = v < keep_probability(j, size, end_weight);
    }
    if (kept) return (low & 1) != 0 ? size - 1 - j : j;
  }
}

/* Sizes up to kAliased (about 94 % of the draws of a uniform shape) take
 * Walker's alias method on the law folded onto its left half: column j
 * (0 <= j < ceil(m/2)) carries P(j) + P(m-1-j), or P(j) alone in the
 * middle column of an odd m.  A draw takes a uniform c below 2 ceil(m/2),
 * whose half is the column and whose last bit the side; keeps the column
 * when a uniform 64-bit U is below its threshold T, else takes its alias;
 * and mirrors the result to m-1-j on the odd side (the middle column
 * mirrors onto itself).  U is compared 32 bits at a time, its high half
 * against T's and, only when they are equal (once in 2^32), its low half:
 * the same outcome as comparing the whole of U, in one 32-bit word mostly.
 * The columns' masses are formed in long double from a(j+1) = a(j) (2j+1)
 * / (2(j+2)) and kept as 64-bit thresholds; aliased_shape_probability
 * works out what that realises, within a relative 2^-57 of every P(k)
 * (the tests check it).  10 bytes a column, 2.6 MB in all, built once. */
constexpr uint64_t folded_columns(uint64_t m) {
  return (m + 1) / 2;
}

constexpr size_t all_columns() {
  size_t sum = 0;
  for (uint64_t m = 2; m <= kAliased; m++) sum += folded_columns(m);
  return sum;
}

struct alias_tables {
  static constexpr size_t kColumns = all_columns();
  size_t offset[kAliased + 1];  // size m's columns begin at offset[m]
  uint32_t high[kColumns];      // T's high half
  uint16_t alias[kColumns];
  uint32_t low[kColumns];  // T's low half, read once in 2^32 draws
  alias_tables();
};

// Columns whose q (mass times the number of columns) is 1 to rounding are
// their own alias with T = 2^64 - 1: U reaches T once in 2^64 draws and
// takes the alias, the column again.
void build_alias(const long double *a, uint64_t m, uint64_t *threshold, uint16_t *alias) {
  const uint64_t columns = folded_columns(m);
  long double q[kAliased / 2 + 1];
  int small[kAliased / 2 + 1], large[kAliased / 2 + 1], smalls = 0, larges = 0;
  for (uint64_t j = 0; j < columns; j++) {
    const long double p = a[j] * a[m - 1 - j] / (4 * a[m]);
    q[j] = (2 * j + 1 == m ? p : 2 * p) * (long double)columns;  // mean 1
    if (q[j] < 1)
      small[smalls++] = (int)j;
    else
      large[larges++] = (int)j;
  }
  while (smalls > 0 && larges > 0) {
    const int s = small[--smalls], l = large[--larges];
    threshold[s] = (uint64_t)(q[s] * 0x1p64L);
    alias[s] = (uint16_t)l;
    q[l] -= 1 - q[s];
    if (q[l] < 1)
      small[smalls++] = l;
    else
      large[larges++] = l;
  }
  while (larges > 0) small[smalls++] = large[--larges];
  while (smalls > 0) {
    const int s = small[--smalls];
    threshold[s] = UINT64_MAX;
    alias[s] = (uint16_t)s;
  }
}

alias_tables::alias_tables() {
  long double a[kAliased + 1];  // C_j / 4^j
  a[0] = 1.0L;
  for (uint64_t j = 0; j < kAliased; j++)
    a[j + 1] = a[j] * (2.0L * j + 1) / (2.0L * (j + 2));
  size_t next = 0;
  for (uint64_t m = 2; m <= kAliased; m++) {
    offset[m] = next;
    uint64_t threshold[kAliased / 2 + 1];
    build_alias(a, m, threshold, alias + next);
    for (uint64_t j = 0; j < folded_columns(m); j++) {
      high[next + j] = (uint32_t)(threshold[j] >> 32);
      low[next + j] = (uint32_t)threshold[j];
    }
    next += folded_columns(m);
  }
}

const alias_tables &shape_alias_tables() {
  static const alias_tables tables;
  return tables;
}

// All bits set when `condition` holds, none otherwise: a choice by mask,
// where the compiler would branch on a random bit and mispredict it half
// the time.
inline uint64_t mask_if(bool condition) {
  return 0 - (uint64_t)condition;
}

template <typename Words>
inline uint64_t aliased_shape_split(const alias_tables &t, uint64_t size, Words *words) {
  const uint64_t c = index_below_2_32((uint32_t)(2 * folded_columns(size)), words);
  const uint64_t column = c / 2;
  const size_t at = t.offset[size] + column;
  const uint32_t u_high = words->next32();
  bool own = u_high < t.high[at];
  if (u_high == t.high[at]) own = words->next32() < t.low[at];
  const uint64_t alias = t.alias[at];
  const uint64_t j = alias ^ ((column ^ alias) & mask_if(own));
  return j ^ ((j ^ (size - 1 - j)) & mask_if(c % 2 != 0));
}

template <typename Words>
uint64_t split_from(char kind, uint64_t size, Words *words) {
  if (kind != 'b') return uniform_index(size, words);
  if (size <= kAliased) return aliased_shape_split(shape_alias_tables(), size, words);
  return rejection_shape_split(size, words);
}

}  // namespace

void interval_words::form_next_block() {
  const r123::Philox4x64 philox;
  const r123::Philox4x64::ctr_type block =
      philox({{first_, size_, blocks_, lane_}}, {{key_.seed, key_.tree}});
  uint32_t *to = halves_ + kHalves * (blocks_ % 2);
  for (int w = 0; w < 4; w++) {
    to[2 * w] = (uint32_t)block.v[w];
    to[2 * w + 1] = (uint32_t)(block.v[w] >> 32);
  }
  blocks_++;
}

uint64_t draw_split(char kind, tree_key key, uint64_t first, uint64_t size) {
  interval_words words(key, first, size, 0);
  return split_from(kind, size, &words);
}

uint64_t subtree_draws::split(char kind, uint64_t size) {
  return split_from(kind, size, &words_);
}

uint64_t shape_split_by_rejection(tree_key key, uint64_t first, uint64_t size) {
  interval_words words(key, first, size, 0);
  return rejection_shape_split(size, &words);
}

keep_bounds rejection_keep_bounds(uint64_t size, uint64_t j) {
  const keep_range range = keep_range_of(j, (double)size);
  return {range.lower, keep_probability(j, size, catalan_weight_ratio(size - 1)),
          range.upper};
}

long double aliased_shape_probability(uint64_t size, uint64_t k) {
  const alias_tables &t = shape_alias_tables();
  const uint64_t columns = folded_columns(size);
  const uint64_t j = k < columns ? k : size - 1 - k;  // k's column
  long double mass = 0;                               // times 2^64 columns
  for (uint64_t c = 0; c < columns; c++) {
    const size_t at = t.offset[size] + c;
    const long double own = (long double)((uint64_t)t.high[at] << 32 | t.low[at]);
    if (c == j) mass += own;
    if (t.alias[at] == j) mass += 0x1p64L - own;
  }
  const long double side = 2 * j + 1 == size ? 1 : 0.5L;
  return mass * 0x1p-64L / (long double)columns * side;
}

double catalan_weight_ratio(uint64_t j) {
  return j < (uint64_t)kTabulated ? kWeights.w[j] : series_weight((double)j);
}

namespace {

/* A streamed subtree's walk.  Its splits depend on sizes alone, so a
 * pending node is its size and its depth below the subtree's root, packed
 * in 32 bits (both below 2^16).  Each popped node pushes its larger child,
 * then its smaller, so the smaller is walked next; every node walked is at
 * most half its parent or a deferred larger child whose own parent halved,
 * which bounds the stack by log2(kStreamNodes) + 2 entries (14), 16 with
 * the slot that a settled child is written to.  Children of 1 or 2 nodes
 * are settled at once: a child of c <= 2 nodes at depth d adds c - 1 to
 * the IPL, and reaches d + c levels, which counts for the height only when
 * it is the larger child (the larger, with 3 nodes or more, goes deeper). */
constexpr int kStreamStack = 16;
constexpr uint32_t kSizeBits = 16, kSizeMask = (1u << kSizeBits) - 1;
static_assert(kStreamNodes <= kSizeMask &&
                  uint64_t{1} << (kStreamStack - 3) >= kStreamNodes,
              "stream nodes");

template <char Kind>
void walk_streamed(tree_key key, pending root, measures *into) {
  interval_words words(key, root.first, root.size, 1);
  const alias_tables *tables = Kind == 'b' ? &shape_alias_tables() : nullptr;
  uint32_t stack[kStreamStack];
  int top = 0;
  stack[top++] = (uint32_t)root.size;
  uint64_t levels = 0, ipl = 0;  // below the root's depth; ipl below kStreamNodes^2
  while (top > 0) {
    const uint32_t node = stack[--top];
    const uint32_t size = node & kSizeMask;
    uint32_t k;
    if (Kind == 'p')
      k = (uint32_t)index_below_2_32(size, &words);
    else if (size <= kAliased)
      k = (uint32_t)aliased_shape_split(*tables, size, &words);
    else
      k = (uint32_t)rejection_shape_split(size, &words);
    const uint32_t small = k < size - 1 - k ? k : size - 1 - k, large = size - 1 - small;
    const uint32_t child = (node & ~kSizeMask) + (1u << kSizeBits);  // depth + 1
    stack[top] = child | large;
    top += large > 2;
    stack[top] = child | small;
    top += small > 2;
    ipl += size - 1 + (large == 2) + (small == 2);
    const uint64_t reach = large <= 2 ? (child >> kSizeBits) + large : 0;
    levels = reach > levels ? reach : levels;
  }
  // levels >= 2, since the walk ends at nodes whose larger child settles.
  const uint64_t height = root.depth + levels;
  if (height > into->height) into->height = height;
  into->ipl += ipl;
}

}  // namespace

void walker::settle(pending child) {
  if (child.size == 0) return;
  const uint64_t height = child.depth + child.size;  // 1 node: one level; 2: two
  if (height > result_.height) result_.height = height;
  result_.ipl += child.size - 1;
}

void walker::start(pending root) {
  if (root.size <= 2) {
    settle(root);
    current_.size = 0;
  } else {
    current_ = root;
  }
}

bool walker::walk(uint64_t steps) {
  while (steps > 0) {
    if (current_.size == 0) {
      if (top_ == 0) return false;
      current_ = stack_[--top_];
    }
    const pending s = current_;
    if (s.size <= kStreamNodes) {
      if (kind_ == 'b')
        walk_streamed<'b'>(key_, s, &result_);
      else
        walk_streamed<'p'>(key_, s, &result_);
      current_.size = 0;
      steps -= s.size < steps ? s.size : steps;
      continue;
    }
    steps--;
    result_.ipl += s.size - 1;
    const uint64_t k = draw_split(kind_, key_, s.first, s.size);
    pending small{s.first, k, s.depth + 1},
        large{s.first + k + 1, s.size - 1 - k, s.depth + 1};
    if (small.size > large.size) {
      const pending t = small;
      small = large;
      large = t;
    }
    if (large.size <= 2) {
      settle(small);
      settle(large);
      current_.size = 0;
    } else if (small.size <= 2) {
      settle(small);
      current_ = large;
    } else {
      stack_[top_++] = large;  // at most 48 deferred (see the class)
      current_ = small;
    }
  }
  return current_.size != 0 || top_ != 0;
}

bool walker::hand_away(pending *taken) {
  if (top_ == 0) return false;
  *taken = stack_[0];
  top_--;
  memmove(stack_, stack_ + 1, (size_t)top_ * sizeof stack_[0]);
  return true;
}

measures measure_tree(char kind, tree_key key, uint64_t nodes) {
  walker w(kind, key);
  w.start({0, nodes, 0});
  while (w.walk(uint64_t{1} << 20)) {
  }
  return w.result();
}

}  // namespace uniform_tree
