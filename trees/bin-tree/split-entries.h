/* The entries of bin-tree's split tables, in their one order of operations.
 *
 * Entry 0 of the table of size j is (j + 1) / (4j - 2); entry k, for
 * 1 <= k <= j - 2, adds a / ((p * sqrt(k)) * sqrt(j - 1 - k)) to entry
 * k - 1, with a = ((j + 1) * c) * sqrt(j), p = (k + 1)(j - k) and c the
 * constant of the asymptotic Catalan form; entry j - 1 is 2.0 and is left to
 * the caller.  Every maker of a table goes through here, so every caller
 * sees the same doubles bit for bit.
 *
 * Each entry hangs on the one before it, so a table is a chain of dependent
 * additions, each waiting on a division.  visit_group makes four tables at
 * once, one to a lane of a two-double vector: the same operations in the
 * same order for each table, so the same doubles, while the four chains and
 * their divisions overlap. */
#ifndef TREES_SPLIT_ENTRIES_H
#define TREES_SPLIT_ENTRIES_H

#include <stdint.h>
#include <string.h>

namespace split_entries {

// 1/(4 sqrt(pi)) to nine decimals: the constant of the asymptotic Catalan form.
constexpr double kCatalanScale = 0.141047396;

inline double first_entry(int j) {
  return (double)(j + 1) / (double)(4 * (int64_t)j - 2);
}

// a of the table of size j, from root_j = sqrt(j).
inline double step_scale(int j, double root_j) {
  return ((double)(j + 1) * kCatalanScale) * root_j;
}

/* Entry k >= 1 of the table of size j, from entry k - 1, its table's a
 * and root(m) = sqrt(m), with root(1) = 1.0. */
template <class Root>
double next_entry(int j, int k, double previous, double a, const Root &root) {
  const double p = (double)((int64_t)(k + 1) * (j - k));
  return previous + a / ((p * root(k)) * root(j - 1 - k));
}

/* Calls visit(k, t[k]) for the entries k = 0..j-2 of the table of size j
 * in increasing order, while it returns true; root as for next_entry. */
template <class Root, class Visit>
void visit_entries(int j, const Root &root, const Visit &visit) {
  double t = first_entry(j);
  if (!visit(0, t)) return;
  const double a = step_scale(j, root(j));
  for (int k = 1; k <= j - 2; k++) {
    t = next_entry(j, k, t, a, root);
    if (!visit(k, t)) return;
  }
}

// Two tables' entries of the same k, the smaller table's in lane 0.
typedef double entry_pair __attribute__((vector_size(16)));

constexpr int kGroupSize = 4;  // tables a group makes at once

/* Below this size every p of a group is an integer below 2^53, so the
 * group's double product (k + 1) * (j - k) is exactly the integer product
 * the single table converts.  The tables of all sizes up to that one would
 * take N(N - 1) bytes, about 2^52. */
constexpr int kGroupSizeLimit = 1 << 26;

inline entry_pair pair_of(double low, double high) {
  const entry_pair pair = {low, high};
  return pair;
}

inline entry_pair pair_at(const double *values) {
  entry_pair pair;
  memcpy(&pair, values, sizeof pair);  // any alignment
  return pair;
}

/* The tables of the sizes j..j+3 (j + 3 < kGroupSizeLimit) at once.  For
 * k = 0..j-2 calls visit_common(k, low, high), low holding entry k of the
 * tables of sizes j and j + 1 and high those of j + 2 and j + 3; then, for
 * each table of size s > j, visit_rest(s, k, t[k]) for its entries
 * k = j-1..s-2.  roots[m] is sqrt(m) for m = 1..j+3, roots[1] = 1.0. */
template <class Common, class Rest>
void visit_group(int j, const double *roots, const Common &visit_common,
                 const Rest &visit_rest) {
  entry_pair t[2], a[2], right_factor[2];  // right_factor: j - k of each table
  for (int half = 0; half < 2; half++) {
    const int low = j + 2 * half, high = low + 1;
    t[half] = pair_of(first_entry(low), first_entry(high));
    a[half] = pair_of(step_scale(low, roots[low]), step_scale(high, roots[high]));
    right_factor[half] = pair_of(low - 1, high - 1);
  }
  visit_common(0, t[0], t[1]);
  double left_factor = 2.0;  // k + 1
  for (int k = 1; k <= j - 2; k++) {
    const entry_pair left = pair_of(left_factor, left_factor);
    const entry_pair root_k = pair_of(roots[k], roots[k]);
    for (int half = 0; half < 2; half++) {
      const entry_pair p = left * right_factor[half];  // exact, as said above
      // sqrt(s - 1 - k) of the table s = j + 2 half and of the one after it
      const entry_pair right_root = pair_at(roots + (j + 2 * half - 1 - k));
      t[half] = t[half] + a[half] / ((p * root_k) * right_root);
      right_factor[half] = right_factor[half] - 1.0;
    }
    visit_common(k, t[0], t[1]);
    left_factor += 1.0;
  }
  const auto root = [roots](int m) { return roots[m]; };
  for (int lane = 1; lane < kGroupSize; lane++) {
    const int size = j + lane;
    double entry = t[lane / 2][lane % 2];
    for (int k = j - 1; k <= size - 2; k++) {
      entry = next_entry(size, k, entry, a[lane / 2][lane % 2], root);
      visit_rest(size, k, entry);
    }
  }
}

}  // namespace split_entries

#endif
