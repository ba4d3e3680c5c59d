/* Exact theory of small split models, in unbounded integers, for checking
 * the theory module: every tree of n nodes carries an integer weight, the
 * weights of the trees of n nodes add up to W(n), and a split of n nodes
 * into j and m - j (m = n - 1) multiplies the weights of its two subtrees by
 * an integer w(n, j):
 *   uniform permutations  w = C(m, j), W(n) = n!   (the orders of the keys)
 *   uniform shapes        w = 1,       W(n) = C_n  (the shapes)
 *   a 32768-draw model    w = c(n, j) 2^(15(n-2) - D(j) - D(m-j)),
 *                         W(n) = 2^(15(n-1)), D(s) = 15 max(s - 1, 0),
 *                         c(n, j) the draws r of 0..32767 that split n so.
 * Probabilities, means and variances are then ratios of integers, computed
 * exactly and rounded once at the end. */
#ifndef TESTS_TREES_THEORY_EXACT_COUNTS_H
#define TESTS_TREES_THEORY_EXACT_COUNTS_H

#include <stdint.h>

#include <functional>
#include <vector>

// An unsigned integer of any size.
class big_number {
 public:
  big_number(uint64_t value = 0);
  big_number &operator+=(const big_number &b);
  big_number &operator-=(const big_number &b);  // *this >= b
  big_number operator*(const big_number &b) const;
  big_number shifted_left(int bits) const;
  bool operator==(const big_number &b) const { return limb_ == b.limb_; }
  bool operator<(const big_number &b) const;
  // a / b rounded to long double (relative error below 1e-18); b > 0.
  static long double ratio(const big_number &a, const big_number &b);

 private:
  void trim();
  long double scaled(int *exponent) const;
  std::vector<uint32_t> limb_;  // least significant first, no leading zeros
};

big_number operator+(big_number a, const big_number &b);
big_number operator-(big_number a, const big_number &b);

// w(n, j) of a model, n >= 2, 0 <= j < n.
using split_weight = std::function<big_number(int n, int j)>;

struct exact_model {
  std::vector<big_number> total;  // W(n), n = 0..largest
  split_weight weight;
};

exact_model permutation_counts(int largest);
exact_model shape_counts(int largest);
// draws(n, j): the number of draws r that split a subtree of n nodes into j and n-1-j.
exact_model draw_counts(int largest, const std::function<int(int n, int j)> &draws);

struct exact_results {
  big_number total;  // W(n)
  // height_at_most[k] = weight of the trees of n nodes with height <= k, k = 0..n.
  std::vector<big_number> height_at_most;
  // ipl[v] = weight of the trees with IPL v, v = 0..n(n-1)/2 (when asked).
  std::vector<big_number> ipl;
  long double height_mean, height_sd, ipl_mean, ipl_sd;
};

// The trees of every n = 0..largest of the model; the IPL distributions too
// for n <= ipl_up_to (their cost grows as n^6).
std::vector<exact_results> exact_measures(const exact_model &model, int largest,
                                          int ipl_up_to);

// By enumeration: every order of n <= 8 keys inserted into a search tree,
// every shape of n <= 12 nodes; counts by height and by IPL.
struct enumerated_counts {
  std::vector<uint64_t> height, ipl;  // height[h], ipl[v]
};
enumerated_counts enumerate_permutations(int n);
enumerated_counts enumerate_shapes(int n);

#endif
