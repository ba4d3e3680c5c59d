/* What the two ideals that morvex-uniform draws must give: the exact mean
 * and variance of the IPL in closed form and the exact moments of the
 * height where they can be computed, both from the theory module, and the
 * IPL's moments by a recursion of the suite's own to check the closed
 * forms against. */
#ifndef TESTS_VALIDITY_UNIFORM_EXPECTATIONS_H
#define TESTS_VALIDITY_UNIFORM_EXPECTATIONS_H

struct exact_moments {
  long double mean, variance;
};

// IPL of uniform shapes ('b') or of search trees of uniform random
// permutations ('p') of n nodes, n >= 1, in the module's closed forms.
exact_moments uniform_ipl_moments(char kind, long long n);

// Their height: exact from the theory module (trees/theory) up to
// kLargestExactHeight nodes, where the exact distribution costs more than a
// test may take (uniform shapes: some 12 sqrt(n) levels of an FFT over every
// size, about 10 s at 10^5; search trees: 0.6 s at 10^5, over a minute at
// 10^7). Beyond, at 10^7 nodes only: search trees' exact values, computed
// once by `morvex-theory p -N 10000000` (67 s, 890 MB); shapes' asymptotic
// form, within 1.2 levels of the exact mean at 10^4 (its constants are
// measured at 10^5) against a standard deviation of 2434 levels at 10^7.
// False at any other size.
constexpr long long kLargestExactHeight = 100000;
bool uniform_height_moments(char kind, long long n, exact_moments *height);

// The IPL's mean and variance by the split recursion over sizes 0..n, in
// long double, independent of the closed forms: E[I_m] = m - 1 + 2 sum_k
// p_m(k) E[I_k], and the second moment likewise; O(n^2).
exact_moments uniform_ipl_by_split_recursion(char kind, int n);

// Var(IPL) / n^3 of uniform shapes as n grows: 10/3 - pi.
long double uniform_shape_ipl_variance_limit();

#endif
