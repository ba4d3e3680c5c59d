/* Unsigned 128-bit integers in decimal, which printf cannot write: the
 * tables of trees whose IPLs pass 64 bits, and the exact sums of squares
 * of the tallies.  The digits as "%llu" writes a smaller number: no sign,
 * no leading zero, "0" for zero. */
#ifndef TOOLKIT_WIDE_DECIMAL_H
#define TOOLKIT_WIDE_DECIMAL_H

#include <string>

// 2^128 - 1 has 39 digits.
inline std::string u128_decimal(unsigned __int128 value) {
  char digits[39];
  int n = 0;
  do {
    digits[n++] = (char)('0' + (int)(value % 10));
    value /= 10;
  } while (value != 0);
  std::string text;
  while (n > 0) text += digits[--n];
  return text;
}

#endif
