// see measured-mean.h.  Only this file holds the 256-bit products and
// difference that form R * (square sum) - sum^2 exactly, before the one
// rounding to long double.
#include "measured-mean.h"

#include <math.h>

namespace {

typedef unsigned __int128 u128;

// high * 2^128 + low.
struct u256 {
  u128 high, low;
};

constexpr u128 kLow64 = ~(uint64_t)0;

u256 product(u128 a, u128 b) {
  const u128 a0 = a & kLow64, a1 = a >> 64, b0 = b & kLow64, b1 = b >> 64;
  const u128 p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
  // At most 3 (2^64 - 1): no carry is lost.
  const u128 middle = (p01 & kLow64) + (p10 & kLow64) + (p00 >> 64);
  return {p11 + (p01 >> 64) + (p10 >> 64) + (middle >> 64),
          (middle << 64) | (p00 & kLow64)};
}

bool less(const u256 &a, const u256 &b) {
  return a.high != b.high ? a.high < b.high : a.low < b.low;
}

// a - b for a >= b.
u256 difference(const u256 &a, const u256 &b) {
  return {a.high - b.high - (a.low < b.low ? 1 : 0), a.low - b.low};
}

long double as_long_double(const u256 &x) {
  return ldexpl((long double)x.high, 128) + (long double)x.low;
}

}  // namespace

measured_status measured_mean_of(int64_t trees, unsigned __int128 sum,
                                 unsigned __int128 square_sum, measured_mean *out) {
  if (trees < 2) return MEASURED_TOO_FEW_TREES;
  const u128 r = (u128)trees;
  const u256 scaled_squares = product(r, square_sum);
  const u256 sum_squared = product(sum, sum);
  if (less(scaled_squares, sum_squared)) return MEASURED_INCONSISTENT;
  // R^2 (R - 1) < 2^189; R^2 < 2^126 fits one word.
  const u256 divisor = product(r * r, r - 1);
  const long double variance_of_mean =
      as_long_double(difference(scaled_squares, sum_squared)) / as_long_double(divisor);
  out->mean = (long double)sum / (long double)trees;
  out->standard_error = sqrtl(variance_of_mean);
  return MEASURED_OK;
}

long double z_score(const measured_mean &measured, int64_t trees, double theory_mean,
                    double theory_sd, bool theory_sd_is_exact) {
  const long double error = theory_sd_is_exact
                                ? (long double)theory_sd / sqrtl((long double)trees)
                                : measured.standard_error;
  const long double difference = measured.mean - (long double)theory_mean;
  if (difference == 0) return 0;
  if (error == 0) return difference > 0 ? INFINITY : -INFINITY;
  return difference / error;
}
