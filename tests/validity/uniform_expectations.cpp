// see uniform_expectations.h.  Only this file holds the split weights of
// a subtree (built from the ratio of consecutive Catalan numbers, so that
// none is formed) and the recursion of the IPL's first two moments over
// them, in long double.
#include "uniform_expectations.h"

#include <math.h>

#include <vector>

#include "closed-forms.h"
#include "tree-theory.h"

exact_moments uniform_ipl_moments(char kind, long long n) {
  const theory_parts::ipl_moments m = kind == 'b'
                                          ? theory_parts::uniform_shape_ipl(n)
                                          : theory_parts::uniform_permutation_ipl(n);
  return {m.mean, m.variance};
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
