// see closed-forms.h.  Only this file holds the harmonic numbers H(n) and
// H2(n) and the central binomial ratio: added term by term, small terms
// first, below n = 128, and from their asymptotic series from there on,
// whose first omitted term is then below 1e-20 of the value.
#include "closed-forms.h"

#include <math.h>

namespace theory_parts {

namespace {

constexpr long double kPi = 3.141592653589793238462643383279502884L;
constexpr long double kEulerGamma = 0.577215664901532860606512090082402431L;
constexpr long double kZeta2 = 1.644934066848226436472415166646025189L;  // pi^2 / 6

/* From this n on the sums and the ratio are taken from their asymptotic
 * series, whose first omitted terms are then below 1e-20 of the value;
 * below it they are added term by term, the small terms first. */
constexpr long long kSeriesFrom = 128;

}  // namespace

long double harmonic_number(long long n) {
  if (n < kSeriesFrom) {
    long double sum = 0;
    for (long long k = n; k >= 1; k--) sum += 1.0L / k;
    return sum;
  }
  // Euler-Maclaurin: ln n + gamma + 1/(2n) - 1/(12n^2) + 1/(120n^4) - ...
  const long double x = 1.0L / n, x2 = x * x;
  const long double series =
      x2 * (-1.0L / 12 + x2 * (1.0L / 120 + x2 * (-1.0L / 252 + x2 * (1.0L / 240))));
  return logl((long double)n) + kEulerGamma + x / 2 + series;
}

long double harmonic_number_2(long long n) {
  if (n < kSeriesFrom) {
    long double sum = 0;
    for (long long k = n; k >= 1; k--) sum += 1.0L / ((long double)k * k);
    return sum;
  }
  // zeta(2) less the tail sum over k > n of 1/k^2, by Euler-Maclaurin:
  // 1/n - 1/(2n^2) + 1/(6n^3) - 1/(30n^5) + 1/(42n^7) - 1/(30n^9).
  const long double x = 1.0L / n, x2 = x * x;
  const long double tail =
      x *
      (1 + x * (-0.5L + x * (1.0L / 6 +
                             x2 * (-1.0L / 30 + x2 * (1.0L / 42 + x2 * (-1.0L / 30))))));
  return kZeta2 - tail;
}

long double central_binomial_ratio(long long n) {
  if (n < kSeriesFrom) {
    long double ratio = 1;  // prod 2k / (2k - 1)
    for (long long k = 1; k <= n; k++) ratio *= (2.0L * k) / (2.0L * k - 1);
    return ratio;
  }
  // sqrt(pi n) Gamma(n + 1) / (Gamma(n + 1/2) sqrt(n)), the latter's series
  // in 1/n up to its seventh term.
  const long double x = 1.0L / n;
  const long double series =
      1 + x * (1.0L / 8 +
               x * (1.0L / 128 +
                    x * (-5.0L / 1024 +
                         x * (-21.0L / 32768 + x * (399.0L / 262144 +
                                                    x * (869.0L / 4194304 +
                                                         x * (-39325.0L / 33554432)))))));
  return sqrtl(kPi * n) * series;
}

ipl_moments uniform_permutation_ipl(long long n) {
  const long double h = harmonic_number(n), h2 = harmonic_number_2(n);
  const long double m = (long double)n, m1 = m + 1;
  return {2 * m1 * h - 4 * m, 7 * m * m - 4 * m1 * m1 * h2 - 2 * m1 * h + 13 * m};
}

ipl_moments uniform_shape_ipl(long long n) {
  const long double r = central_binomial_ratio(n);
  const long double m = (long double)n, m1 = m + 1;
  const long double cubic = (((10 * m + 27) * m + 23) * m + 6) / 3;
  return {m1 * r - 3 * m - 1, cubic - m1 * (m + 2) * r / 2 - m1 * m1 * r * r};
}

}  // namespace theory_parts
