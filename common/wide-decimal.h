/* Unsigned 128-bit integers in decimal, which printf cannot write: the
 * tables of trees whose IPLs pass 64 bits, and the exact sums of squares
 * of the tallies.  The digits as "%llu" writes a smaller number: no sign,
 * no leading zero, "0" for zero; and their reader, for the formats whose
 * numbers are printed so. */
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

// The digits of a number as u128_decimal (or "%llu") writes it, up to the
// terminator: "0", or digits without a leading zero; false for anything
// else or a number past `limit`.
inline bool u128_parse(const char *digits, unsigned __int128 limit,
                       unsigned __int128 *value) {
  if (digits[0] < '0' || digits[0] > '9') return false;
  if (digits[0] == '0' && digits[1] != '\0') return false;
  unsigned __int128 magnitude = 0;
  for (const char *p = digits; *p != '\0'; p++) {
    if (*p < '0' || *p > '9') return false;
    const unsigned digit = (unsigned)(*p - '0');
    if (magnitude > (limit - digit) / 10) return false;
    magnitude = magnitude * 10 + digit;
  }
  *value = magnitude;
  return true;
}

#endif
