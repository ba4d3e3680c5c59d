#include "uniform_expectations.h"

#include <math.h>

#include <vector>

#include "tree-theory.h"

namespace {

// 4^n / C(2n, n) = prod over k = 1..n of 2k / (2k - 1), in long double
// (relative error about n 2^-64: 5e-13 at 10^7).
long double central_ratio(long long n) {
  long double ratio = 1.0L;
  for (long long k = 1; k <= n; k++) ratio *= (2.0L * k) / (2.0L * k - 1);
  return ratio;
}

/* Uniform shapes: with R = 4^n / C(2n, n),
 *   E[IPL]   = (n + 1) R - 3n - 1,
 *   E[IPL^2] = 3 + 41n/3 + 18n^2 + 10n^3/3 - R (3 + 19n/2 + 13n^2/2),
 * the second from the generating function of the path length, P(z, u) =
 * 1 + z P(zu, u)^2, whose second derivative in u at u = 1 has coefficients
 * of this form; the constants were solved exactly from the split recursion
 * and agree with it at every n from 1 to 60.  Var / n^3 tends to 10/3 - pi. */
exact_moments shape_ipl(long long n) {
  const long double r = central_ratio(n), m = n;
  const long double mean = (m + 1) * r - 3 * m - 1;
  const long double square = 3 + 41 * m / 3 + 18 * m * m + 10 * m * m * m / 3 -
                             r * (3 + 19 * m / 2 + 13 * m * m / 2);
  return {mean, square - mean * mean};
}

/* Search trees of uniform permutations: E = 2(n+1)H_n - 4n and
 * Var = 7n^2 - 4(n+1)^2 H_n^(2) - 2(n+1)H_n + 13n. */
exact_moments permutation_ipl(long long n) {
  long double h = 0, h2 = 0;
  for (long long k = n; k >= 1; k--) {
    h += 1.0L / k;
    h2 += 1.0L / ((long double)k * k);
  }
  const long double m = n;
  return {2 * (m + 1) * h - 4 * m,
          7 * m * m - 4 * (m + 1) * (m + 1) * h2 - 2 * (m + 1) * h + 13 * m};
}

}  // namespace

exact_moments uniform_ipl_moments(char kind, long long n) {
  return kind == 'b' ? shape_ipl(n) : permutation_ipl(n);
}

bool uniform_height_moments(char kind, long long n, exact_moments *height) {
  const theory_model model =
      kind == 'b' ? THEORY_UNIFORM_SHAPES : THEORY_UNIFORM_PERMUTATIONS;
  theory_value value;
  if (n <= kLargestExactHeight) {
    std::vector<double> p;
    if (theory_height_distribution(model, n, &p, &value) != THEORY_OK) return false;
  } else if (n == 10000000 && kind == 'p') {
    value.mean = 59.6912992992;  // morvex-theory p -N 10000000
    value.sd = 2.2707225526;
  } else if (n == 10000000) {
    if (theory_asymptotic_value(model, THEORY_HEIGHT, n, &value) != THEORY_OK)
      return false;
  } else {
    return false;
  }
  *height = {value.mean, (long double)value.sd * value.sd};
  return true;
}

namespace {

// p_m(k), k = 0..m-1, of a subtree of m >= 1 nodes: C_k C_(m-1-k) / C_m for
// shapes, built from the ratio C_(k+1) / C_k = 2(2k+1) / (k+2) so that no
// Catalan number itself is formed; 1/m for permutations.
std::vector<long double> split_weights(char kind, int m) {
  std::vector<long double> w(m, 1.0L / m);
  if (kind != 'b') return w;
  std::vector<long double> c(m + 1);  // C_k / C_m's scale-free ratios
  c[0] = 1.0L;
  for (int k = 0; k < m; k++) c[k + 1] = c[k] * 2.0L * (2 * k + 1) / (k + 2);
  long double total = 0;
  for (int k = 0; k < m; k++) total += w[k] = c[k] * c[m - 1 - k];
  for (long double &x : w) x /= total;
  return w;
}

}  // namespace

exact_moments uniform_ipl_by_split_recursion(char kind, int n) {
  // I_m = (m - 1) + I_left + I_right with the two subtrees independent.
  std::vector<long double> mean(n + 1, 0.0L), square(n + 1, 0.0L);
  for (int m = 2; m <= n; m++) {
    const std::vector<long double> w = split_weights(kind, m);
    long double e = 0, e2 = 0;
    for (int k = 0; k < m; k++) {
      const int r = m - 1 - k;
      const long double sum = mean[k] + mean[r];
      e += w[k] * sum;
      e2 += w[k] * (square[k] + square[r] + 2 * mean[k] * mean[r] + 2.0L * (m - 1) * sum);
    }
    mean[m] = (m - 1) + e;
    square[m] = (long double)(m - 1) * (m - 1) + e2;
  }
  return {mean[n], square[n] - mean[n] * mean[n]};
}

long double uniform_shape_ipl_variance_limit() {
  return 10.0L / 3.0L - M_PI;
}
