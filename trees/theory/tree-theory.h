/* tree-theory: what theory says of the height and the internal path length
 * (IPL) of one random binary tree of n nodes, 1 <= n <= 2^31 - 1, under the
 * models morvex's kinds are compared with:
 *   - THEORY_B_MODEL: kind b's own shapes, each split drawn from bin-tree's
 *     split tables as morvex draws it;
 *   - THEORY_UNIFORM_SHAPES: shapes uniform over all C_n shapes (the ideal
 *     of kind b and of lumetra);
 *   - THEORY_UNIFORM_PERMUTATIONS: search trees of uniform random
 *     permutations of n keys (the ideal of kind p).
 * Height counts levels (one node has height 1), IPL sums the depths of the
 * nodes (the root at depth 0).
 *
 * Exact values: the IPL of both ideals in closed form at every n; the
 * heights from their whole distribution, by the recurrence over levels
 * (height-levels.h); kind b's IPL by its recurrence over sizes.  Each to
 * about 1e-13 of the mean and 1e-12 of the standard deviation, within the
 * limits of theory_exact_limit.  Beyond them a value is the leading
 * asymptotic form, with the constants that form leaves open measured on
 * the exact values at the top of the exact range:
 *   uniform permutations, height: mean alpha ln n - beta ln ln n + c
 *     (alpha = 4.31107..., the root >= 2 of alpha ln(2e / alpha) = 1, and
 *     beta = 3 alpha / (2 alpha - 2)); sd a constant;
 *   uniform shapes, height: mean 2 sqrt(pi n) + c, sd
 *     2 sqrt(pi (pi - 3) / 3) sqrt(n) + d (the theta law's);
 *   kind b, height: uniform shapes' mean and sd (exact up to their limit)
 *     plus kind b's difference from them at the top (kind b's splits tend
 *     to uniform shapes');
 *   kind b, IPL: uniform shapes' exact mean and sd, each times kind b's
 *     ratio to them at the top.
 *
 * Cost (timings in docs/performance.md): uniform permutations' heights
 * O(n log n) a level for some 6.7 ln n levels, uniform shapes' O(n log n)
 * a level for some 14 sqrt(n) levels, kind b's heights O(1700 n) a level,
 * its IPL O(n^2).  Memory O(n): some 100 bytes a node for uniform
 * permutations' heights and 150 for uniform shapes' (FFTW's plans
 * included), 24 bytes a split for kind b's heights; every need is compared
 * with the memory at hand before it is taken, and each of FFTW's plans
 * again before it is made (memory-budget.h).  Not re-entrant (FFTW's
 * planner, a value kept for the next call); prints nothing. */
#ifndef TREE_THEORY_H
#define TREE_THEORY_H

#include <vector>

#include "split-model.h"

enum theory_model { THEORY_B_MODEL, THEORY_UNIFORM_SHAPES, THEORY_UNIFORM_PERMUTATIONS };
enum theory_measure { THEORY_HEIGHT, THEORY_IPL };
enum theory_method { THEORY_EXACT, THEORY_ASYMPTOTIC };

enum theory_status {
  THEORY_OK,
  // n outside 1..THEORY_LARGEST_N (or a split model's sizes), a kind
  // other than 'b' and 'p', or an asymptotic form of a measure exact at
  // every n
  THEORY_BAD_ARGUMENT,
  THEORY_NO_MEMORY,  // the memory a computation needs cannot be had or would not fit
  THEORY_NOT_EXACT,  // an exact distribution asked beyond its limit
};

inline constexpr long long THEORY_LARGEST_N = 2147483647;

struct theory_value {
  theory_model model;
  theory_measure measure;
  double mean, sd;
  theory_method method;
};

// "b-model", "uniform-shapes", "uniform-permutations"; "height", "ipl";
// "exact", "asymptotic".
const char *theory_model_name(theory_model model);
const char *theory_measure_name(theory_measure measure);
const char *theory_method_name(theory_method method);
// 1 and *model set when `name` is a model's name, else 0.
int theory_model_named(const char *name, theory_model *model);

/* The models a kind is shown against, in their order: kind 'b' its own
 * model and uniform shapes, kind 'p' uniform permutations (its own
 * shuffle's trees agree with them from some 100 keys on and have no exact
 * theory of their own at large n).  Empty for any other kind. */
std::vector<theory_model> theory_models_of_kind(char kind);

// The largest n at which the measure of the model is exact.
long long theory_exact_limit(theory_model model, theory_measure measure);
// The largest n of the exact IPL distribution.
long long theory_ipl_distribution_limit(theory_model model);

/* The asymptotic form of one measure of one model at any n (as given
 * beyond the exact range; equal to the exact value at the top of the exact
 * range up to the rounding of its measured constants).  THEORY_BAD_ARGUMENT for
 * a measure that is exact at every n (the ideals' IPL).  Kind b's height
 * takes uniform shapes' at n, exact up to their limit, at its cost. */
theory_status theory_asymptotic_value(theory_model model, theory_measure measure,
                                      long long n, theory_value *out);

// The mean and sd of one measure of one model at n, exact or asymptotic.
theory_status theory_value_of(theory_model model, theory_measure measure, long long n,
                              theory_value *out);

/* For a kind ('b' or 'p') and n: every model of theory_models_of_kind, its
 * height then its IPL.  Stops at the first failure, *out holding the values
 * before it; THEORY_BAD_ARGUMENT for an unknown kind. */
theory_status theory_values_of_kind(char kind, long long n,
                                    std::vector<theory_value> *out);

/* The exact height distribution at n <= theory_exact_limit(model,
 * THEORY_HEIGHT): p[h] = P(height = h), h = 0..; heights whose
 * probability lies below about 1e-20 are left out (p sums to 1 all the
 * same, the last entry taking them), and *value (may be null) gets the
 * height's mean and sd. */
theory_status theory_height_distribution(theory_model model, long long n,
                                         std::vector<double> *p, theory_value *value);

// The exact IPL distribution at n <= theory_ipl_distribution_limit(model):
// p[v] = P(IPL = v), v = 0..n(n-1)/2.
theory_status theory_ipl_distribution(theory_model model, long long n,
                                      std::vector<double> *p);

/* Any split model (split-model.h): kind b's up to n (O(n^2) time, 16 bytes
 * a positive split), and the exact height and IPL distributions of a split
 * model's trees of n <= model.largest nodes (the IPL's for small n: about
 * n^6 / 720 products). */
theory_status theory_b_model_splits(int n, split_model *model);
theory_status theory_split_height_distribution(const split_model &model, int n,
                                               std::vector<double> *p, double *mean,
                                               double *sd);
theory_status theory_split_ipl_distribution(const split_model &model, int n,
                                            std::vector<double> *p);

#endif
