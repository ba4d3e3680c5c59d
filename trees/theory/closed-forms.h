/* The closed forms of the ideals' internal path length (IPL), and the
 * sums they are made of, in long double at every n from 1 to 2^31 - 1.
 *
 * Search trees of uniform random permutations of n keys:
 *   E = 2(n+1) H_n - 4n,
 *   Var = 7n^2 - 4(n+1)^2 H2_n - 2(n+1) H_n + 13n,
 * with H_n = sum 1/k and H2_n = sum 1/k^2 over k = 1..n.
 * Shapes uniform over all C_n shapes of n nodes, with r_n = 4^n / C(2n, n):
 *   E = (n+1) r_n - 3n - 1,
 *   Var = (10n^3 + 27n^2 + 23n + 6)/3 - (n+1)(n+2) r_n / 2 - (n+1)^2 r_n^2.
 * The variance of shapes comes from the sums over all shapes of n nodes of
 * the IPL and of its square, S1_n and S2_n: with m = n - 1 and every sum
 * over the left subtree's k nodes,
 *   S1_n = 2 sum S1_k C_{m-k} + m C_n,
 *   S2_n = 2 sum S2_k C_{m-k} + 2 sum S1_k S1_{m-k} + 4m sum S1_k C_{m-k} + m^2 C_n;
 * their generating functions are rational in z and sqrt(1 - 4z), whose
 * coefficients divided by C_n are polynomials in n, and in n times r_n,
 * giving the form above (the tests check it against S1 and S2 in exact
 * integers).
 *
 * Accuracy: each value to a few units of the long double's last place (about
 * 1e-18 relative), the variances' cancellation included (their leading terms
 * cancel to about 1/17 of themselves).  Cost: at most 128 terms. */
#ifndef TREE_THEORY_CLOSED_FORMS_H
#define TREE_THEORY_CLOSED_FORMS_H

namespace theory_parts {

// H_n = 1 + 1/2 + ... + 1/n, n >= 0.
long double harmonic_number(long long n);

// 1 + 1/4 + ... + 1/n^2, n >= 0.
long double harmonic_number_2(long long n);

// 4^n / C(2n, n), n >= 0: about sqrt(pi n).
long double central_binomial_ratio(long long n);

struct ipl_moments {
  long double mean, variance;
};

// n >= 1.
ipl_moments uniform_permutation_ipl(long long n);
ipl_moments uniform_shape_ipl(long long n);

}  // namespace theory_parts

#endif
