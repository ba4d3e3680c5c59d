/* measured-mean: the mean of a measure over R trees and its standard error,
 * from the exact sums a run's tallies keep (the sum of the values and the
 * sum of their squares), and the z-score of a theory value against it.
 *
 * The standard error is sqrt((Q - S^2 / R) / (R - 1) / R) for the sum S and
 * the sum of squares Q, the sample's standard deviation over sqrt(R).  Its
 * numerator is formed exactly, as R Q - S^2 in 256-bit integers (R Q needs
 * up to 191 bits), so that no cancellation is lost however close the values
 * are; then one conversion to long double, the one division by R^2 (R - 1)
 * (itself exact before its conversion), and the square root.  The mean is S
 * rounded once to long double and divided by R.  No state, no output. */
#ifndef MEASURED_MEAN_H
#define MEASURED_MEAN_H

#include <stdint.h>

struct measured_mean {
  long double mean;
  long double standard_error;
};

enum measured_status {
  MEASURED_OK,
  MEASURED_TOO_FEW_TREES,  // R < 2: no standard error
  MEASURED_INCONSISTENT,   // Q < S^2 / R, which no R values can have
};

/* The mean and standard error (output *out) of R = `trees` values whose sum
 * is `sum` and sum of squares `square_sum`. */
measured_status measured_mean_of(int64_t trees, unsigned __int128 sum,
                                 unsigned __int128 square_sum, measured_mean *out);

/* The z-score of the theory mean `theory_mean` against the measured mean:
 * (mean - theory_mean) / error, where error is `theory_sd` / sqrt(R) when
 * `theory_sd_is_exact` (under the theory's own hypothesis the exact
 * standard error, free of the sampling noise of the measured one) and the
 * measured standard error otherwise.  0 when the two means are equal, and
 * an infinity of the difference's sign when the error is 0 but they are
 * not. */
long double z_score(const measured_mean &measured, int64_t trees, double theory_mean,
                    double theory_sd, bool theory_sd_is_exact);

#endif
