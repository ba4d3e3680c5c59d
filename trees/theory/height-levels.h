/* The height of random binary trees of n nodes through the recurrence over
 * levels.  With T_k(s) = P(height of s nodes > k): T_k(0) = 0, T_0(s) = 1
 * for s >= 1, and for s >= 1, m = s - 1, a split putting j nodes on the left
 * with probability w(s, j),
 *   T_{k+1}(s) = sum_j w(s, j) (T_k(j) + T_k(m-j) - T_k(j) T_k(m-j)),
 * every term >= 0.  Exactly T_k(s) = 0 for s <= k and T_k(s) = 1 for
 * s >= 2^k; each level is computed only for the sizes between.
 *
 * Two ways:
 *   - product splits w(s, j) = c_j c_{m-j} / Z_s make each level one
 *     convolution over all sizes, taken by FFT (FFTW) in O(n log n):
 *     uniform permutations (c = 1, Z_s = s) and uniform shapes
 *     (c_j = C_j / 4^j, Z_s = 4 c_s).  The convolutions work on the tails
 *     T, not on the distribution functions 1 - T, whose rounding would be
 *     of the size of the sums.
 *   - any split model, term by term: O(sum over sizes of their splits) a
 *     level.
 *
 * A level's tails below 1e-18 of its tail at n are taken as 0 at the small
 * sizes (each moves the next level's tails by at most twice that, and by
 * far less where the sizes' share of the splits is small), and sizes whose
 * tails all round to 1 make every larger size's next tail round to 1 as
 * well.  The levels end once the rest of the tails at n can no longer move
 * the mean or the variance by 1e-17 of themselves.
 *
 * Accuracy against the same recurrence by FFT in long double: 1e-15 of the
 * mean and 2e-14 of the standard deviation at n = 10^6 (uniform
 * permutations), 6e-15 and 7e-14 at 10^5 (uniform shapes).  For that the
 * convolutions of uniform permutations are split into blocks of output
 * sizes each at most 4 times its smallest, so that each size's rounding is
 * of its own scale, and the few first terms of uniform shapes, the largest,
 * are added directly. */
#ifndef TREE_THEORY_HEIGHT_LEVELS_H
#define TREE_THEORY_HEIGHT_LEVELS_H

#include <vector>

#include "split-model.h"

namespace theory_parts {

enum class product_splits { uniform_permutations, uniform_shapes };

/* tail[k] = T_k(n) for k = 0..K, K the last level that counts; n >= 1.
 * Returns false when the memory it needs cannot be had or would not fit
 * the memory at hand: product_height_bytes, its tables, buffers and
 * longest FFT plan, compared before any is taken, and each further plan
 * compared again before it is made. */
bool product_height_tails(product_splits splits, int n, std::vector<double> *tail);
unsigned long long product_height_bytes(product_splits splits, int n);

// The same from a split model holding the sizes up to n (n <= model.largest);
// the memory it needs beside the model, for `entries` splits of the sizes
// up to n, is split_height_bytes.
bool split_height_tails(const split_model &model, int n, std::vector<double> *tail);
unsigned long long split_height_bytes(unsigned long long entries, int n);

struct height_moments {
  double mean, sd;
};
// From the tails: mean = sum T_k, and the variance from sums of terms >= 0.
height_moments moments_of_tails(const std::vector<double> &tail);

// P(height = h) for h = 0..K+1 (the last takes T_K, all that lies beyond).
std::vector<double> distribution_of_tails(const std::vector<double> &tail);

}  // namespace theory_parts

#endif
