// see exact_counts.h.  Only this file holds big_number's arithmetic (limbs
// of 32 bits, least significant first, no sign) and the enumeration of
// every insertion order and shape of tiny n that the counts are checked
// against.
#include "exact_counts.h"

#include <math.h>

#include <algorithm>

#include "insertion_tree.h"

// Zero gets no limbs at all, the same form trim() leaves, so operator== can compare the vectors.
// 2^32 + 5 becomes {5, 1}.
big_number::big_number(uint64_t value) {
  while (value != 0) {
    limb_.push_back((uint32_t)value);
    value >>= 32;
  }
}

void big_number::trim() {
  while (!limb_.empty() && limb_.back() == 0) limb_.pop_back();
}

big_number &big_number::operator+=(const big_number &b) {
  if (limb_.size() < b.limb_.size()) limb_.resize(b.limb_.size(), 0);
  uint64_t carry = 0;
  for (size_t i = 0; i < limb_.size(); i++) {
    // Two limbs and a carry of at most 1 fit in 33 bits, so the 64-bit sum cannot overflow.
    carry += (uint64_t)limb_[i] + (i < b.limb_.size() ? b.limb_[i] : 0);
    limb_[i] = (uint32_t)carry;
    carry >>= 32;
  }
  if (carry != 0) limb_.push_back((uint32_t)carry);
  return *this;
}

// Needs *this >= b: the loop covers only the limbs of *this, and a borrow out of the last one is
// dropped.
big_number &big_number::operator-=(const big_number &b) {
  int64_t borrow = 0;
  for (size_t i = 0; i < limb_.size(); i++) {
    int64_t d = (int64_t)limb_[i] - (i < b.limb_.size() ? b.limb_[i] : 0) - borrow;
    borrow = d < 0;
    // d is at least -2^32, so adding 2^32 after a borrow brings it back into a limb's range: 0 - 1
    // gives 4294967295 and borrow 1.
    limb_[i] = (uint32_t)(d + (borrow << 32));
  }
  // High limbs may have become zero. 2^32 - 1 leaves {4294967295, 0}, which operator== and
  // operator< would take for a different, longer number.
  trim();
  return *this;
}

big_number big_number::operator*(const big_number &b) const {
  big_number product;
  if (limb_.empty() || b.limb_.empty()) return product;
  product.limb_.assign(limb_.size() + b.limb_.size(), 0);
  for (size_t i = 0; i < limb_.size(); i++) {
    uint64_t carry = 0;
    for (size_t j = 0; j < b.limb_.size(); j++) {
      // At most (2^32 - 1)^2 + 2 (2^32 - 1) = 2^64 - 1, so the carry just fits.
      carry += (uint64_t)limb_[i] * b.limb_[j] + product.limb_[i + j];
      product.limb_[i + j] = (uint32_t)carry;
      carry >>= 32;
    }
    // Assigned, not added: no earlier row has reached this limb.
    product.limb_[i + b.limb_.size()] = (uint32_t)carry;
  }
  product.trim();
  return product;
}

// Whole limbs of zeros go in first, then the remaining 0 to 31 bits are shifted with a carry; bits
// must not be negative. 1 shifted by 33 gives {0, 2}. Zero returns early, since padding it would
// leave leading zeros.
big_number big_number::shifted_left(int bits) const {
  big_number out;
  if (limb_.empty()) return out;
  out.limb_.assign(bits / 32, 0);
  const int rest = bits % 32;
  uint64_t carry = 0;
  for (uint32_t l : limb_) {
    const uint64_t v = ((uint64_t)l << rest) | carry;
    out.limb_.push_back((uint32_t)v);
    carry = v >> 32;
  }
  if (carry != 0) out.limb_.push_back((uint32_t)carry);
  return out;
}

bool big_number::operator<(const big_number &b) const {
  // More limbs means a larger number only because leading zeros are never kept.
  if (limb_.size() != b.limb_.size()) return limb_.size() < b.limb_.size();
  for (size_t i = limb_.size(); i-- > 0;)
    if (limb_[i] != b.limb_[i]) return limb_[i] < b.limb_[i];
  return false;
}

// The top three limbs as a long double, times 2^exponent.
long double big_number::scaled(int *exponent) const {
  long double top = 0;
  // The top limb is not zero, so three limbs hold at least 65 significant bits, and dropping the
  // rest changes the value by less than one part in 2^64.
  const size_t from = limb_.size() > 3 ? limb_.size() - 3 : 0;
  for (size_t i = limb_.size(); i-- > from;) top = top * 4294967296.0L + limb_[i];
  *exponent = 32 * (int)from;
  return top;
}

long double big_number::ratio(const big_number &a, const big_number &b) {
  int ea, eb;
  const long double ma = a.scaled(&ea), mb = b.scaled(&eb);
  // The exponents are subtracted apart from the division, so two numbers far beyond a long
  // double's range still give an ordinary quotient.
  return ldexpl(ma / mb, ea - eb);
}

big_number operator+(big_number a, const big_number &b) {
  return a += b;
}

big_number operator-(big_number a, const big_number &b) {
  return a -= b;
}

namespace {

std::vector<std::vector<big_number>> binomials(int largest) {
  std::vector<std::vector<big_number>> c(largest + 1);
  for (int n = 0; n <= largest; n++) {
    c[n].assign(n + 1, big_number(1));
    // Pascal's rule on the finished row above; the ends of the row stay 1. c[4][2] = 3 + 3 = 6.
    for (int j = 1; j < n; j++) c[n][j] = c[n - 1][j - 1] + c[n - 1][j];
  }
  return c;
}

// W(n) = sum over j of w(n, j) W(j) W(n-1-j), W(0) = W(1) = 1.
std::vector<big_number> totals(int largest, const split_weight &weight) {
  std::vector<big_number> total(largest + 1, big_number(1));
  for (int n = 2; n <= largest; n++) {
    big_number sum;
    // Ascending n has both subtree totals ready. For permutations of 3 keys: 1*1*2 + 2*1*1 + 1*2*1
    // = 6.
    for (int j = 0; j < n; j++) sum += weight(n, j) * total[j] * total[n - 1 - j];
    total[n] = sum;
  }
  return total;
}

// sqrt(a / b) or a / b of a variance's numerator and denominator.
long double root_of_ratio(const big_number &a, const big_number &b) {
  return sqrtl(big_number::ratio(a, b));
}

}  // namespace

exact_model permutation_counts(int largest) {
  const auto c = binomials(largest);
  exact_model model;
  // The table is captured by value, because the model outlives this function.
  model.weight = [c](int n, int j) { return c[n - 1][j]; };
  model.total = totals(largest, model.weight);
  return model;
}

exact_model shape_counts(int largest) {
  exact_model model;
  model.weight = [](int, int) { return big_number(1); };
  model.total = totals(largest, model.weight);
  return model;
}

exact_model draw_counts(int largest, const std::function<int(int n, int j)> &draws) {
  const auto dyadic = [](int s) { return 15 * std::max(s - 1, 0); };
  exact_model model;
  model.weight = [draws, dyadic](int n, int j) {
    // Brings every split of n to the same power of two. The shift is 0 when one subtree is empty
    // and 15 otherwise, so never negative: for n = 4, j = 0 gives 30 - 0 - 30 = 0 and j = 1 gives
    // 30 - 0 - 15 = 15.
    const int shift = 15 * (n - 2) - dyadic(j) - dyadic(n - 1 - j);
    return big_number((uint64_t)draws(n, j)).shifted_left(shift);
  };
  model.total = totals(largest, model.weight);
  return model;
}

std::vector<exact_results> exact_measures(const exact_model &model, int largest,
                                          int ipl_up_to) {
  std::vector<exact_results> out(largest + 1);
  const std::vector<big_number> &total = model.total;
  // The split weights once: w[n][j].
  std::vector<std::vector<big_number>> w(largest + 1);
  for (int n = 2; n <= largest; n++)
    for (int j = 0; j < n; j++) w[n].push_back(model.weight(n, j));

  // at_most[s] for level k: the weight of trees of s nodes with height <= k.
  std::vector<big_number> at_most(largest + 1);
  at_most[0] = big_number(1);
  for (int n = 0; n <= largest; n++) out[n].height_at_most.push_back(at_most[n]);
  for (int k = 1; k <= largest; k++) {
    // A separate vector, because level k must be built from subtrees of level k - 1 only; updating
    // in place would let higher subtrees in.
    std::vector<big_number> next(largest + 1);
    next[0] = big_number(1);
    for (int n = 1; n <= largest; n++) {
      // w has no splits for n = 1; a lone node has height 1 and weight 1.
      if (n == 1) {
        next[n] = big_number(1);
        continue;
      }
      big_number sum;
      // A tree has height <= k exactly when both subtrees have height <= k - 1. For shapes of 3
      // nodes, k = 2 leaves only the split 1 + 1, and k = 3 gives 2 + 1 + 2 = 5.
      for (int j = 0; j < n; j++) sum += w[n][j] * at_most[j] * at_most[n - 1 - j];
      next[n] = sum;
    }
    at_most = next;
    for (int n = 0; n <= largest; n++)
      if (k <= n) out[n].height_at_most.push_back(at_most[n]);
  }

  // Sums over the trees of IPL^0, IPL^1, IPL^2, each tree by its weight.
  std::vector<big_number> s1(largest + 1), s2(largest + 1);
  for (int n = 2; n <= largest; n++) {
    const big_number m((uint64_t)(n - 1));
    big_number first, second;
    for (int j = 0; j < n; j++) {
      const int r = n - 1 - j;
      const big_number &wl = total[j], &wr = total[r];
      const big_number both = w[n][j];
      const big_number cross = s1[j] * wr + wl * s1[r];
      // The root puts each of the other m nodes one level deeper, so a tree's IPL is l + r + m.
      // Summed over all pairs of subtrees, l + r gives cross and m gives m * wl * wr.
      first += both * (cross + m * wl * wr);
      // The same sum for (l + r + m)^2 = l^2 + r^2 + 2lr + 2m(l + r) + m^2, term by term.
      second += both * (s2[j] * wr + wl * s2[r] + big_number(2) * s1[j] * s1[r] +
                        big_number(2) * m * cross + m * m * wl * wr);
    }
    s1[n] = first;
    s2[n] = second;
  }

  // The IPL distributions: ipl[n][v] by the same splits.
  std::vector<std::vector<big_number>> ipl(std::min(largest, ipl_up_to) + 1);
  for (int n = 0; n < (int)ipl.size(); n++) {
    if (n <= 1) {
      ipl[n].assign(1, big_number(1));
      continue;
    }
    const int m = n - 1;
    // The largest IPL is a chain's, 0 + 1 + ... + (n - 1), so n = 4 needs the entries 0..6.
    ipl[n].assign((size_t)n * m / 2 + 1, big_number());
    for (int j = 0; j < n; j++)
      for (size_t a = 0; a < ipl[j].size(); a++) {
        const big_number left = w[n][j] * ipl[j][a];
        for (size_t b = 0; b < ipl[m - j].size(); b++)
          ipl[n][m + a + b] += left * ipl[m - j][b];
      }
  }

  for (int n = 1; n <= largest; n++) {
    exact_results &e = out[n];
    e.total = total[n];
    big_number first, second;  // sums over k of D_k and (2k + 1) D_k, D_k = W - A_k
    for (size_t k = 0; k < e.height_at_most.size(); k++) {
      // The mean height is the sum over k of P(height > k), and the mean square that of (2k + 1)
      // P(height > k). Shapes of 3 nodes have D = 5, 5, 4, 0: first = 14, mean 14/5; second = 5 +
      // 15 + 20 = 40.
      const big_number above = total[n] - e.height_at_most[k];
      first += above;
      second += big_number(2 * k + 1) * above;
    }
    e.height_mean = big_number::ratio(first, total[n]);
    const big_number square = total[n] * total[n];
    // The variance's numerator is subtracted in integers, so nothing cancels in rounding; it
    // cannot be negative, as operator-= requires. For those 5 shapes: 5 * 40 - 14^2 = 4, over 25,
    // sd 0.4.
    e.height_sd = root_of_ratio(total[n] * second - first * first, square);
    e.ipl_mean = big_number::ratio(s1[n], total[n]);
    e.ipl_sd = root_of_ratio(total[n] * s2[n] - s1[n] * s1[n], square);
    if (n < (int)ipl.size()) e.ipl = ipl[n];
  }
  return out;
}

namespace {

// A tree's height and IPL, of an insertion order or of a shape.
using measured_tree = insertion_measures;

void count(enumerated_counts *c, const measured_tree &t, int n) {
  // The first tree sizes both tables, so every call on one c must pass the same n.
  if (c->height.empty()) {
    c->height.assign(n + 1, 0);
    c->ipl.assign((size_t)n * (n - 1) / 2 + 1, 0);
  }
  c->height[t.height]++;
  c->ipl[t.ipl]++;
}

// Every shape of s nodes as its (height, IPL), built from the smaller ones.
std::vector<measured_tree> shapes_of(int s,
                                     std::vector<std::vector<measured_tree>> &known) {
  // Empty means not yet computed: even s = 0 has one shape, the empty tree.
  if (!known[s].empty()) return known[s];
  std::vector<measured_tree> all;
  if (s == 0) {
    all.push_back({0, 0});
  } else {
    for (int j = 0; j < s; j++) {
      const std::vector<measured_tree> left = shapes_of(j, known);
      const std::vector<measured_tree> right = shapes_of(s - 1 - j, known);
      for (const measured_tree &l : left)
        for (const measured_tree &r : right)
          all.push_back({1 + std::max(l.height, r.height), l.ipl + r.ipl + s - 1});
    }
  }
  known[s] = all;
  return all;
}

}  // namespace

enumerated_counts enumerate_permutations(int n) {
  enumerated_counts c;
  std::vector<int> keys(n);
  // Ascending keys are the first order; next_permutation stops after the last one, so any other
  // start would miss orders. The do loop counts this first order too.
  for (int i = 0; i < n; i++) keys[i] = i;
  do count(&c, insert_in_order(keys), n);
  while (std::next_permutation(keys.begin(), keys.end()));
  return c;
}

enumerated_counts enumerate_shapes(int n) {
  enumerated_counts c;
  std::vector<std::vector<measured_tree>> known(n + 1);
  for (const measured_tree &t : shapes_of(n, known)) count(&c, t, n);
  return c;
}
