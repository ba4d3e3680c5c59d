/* Arguments and inputs no user means to give, shared by the programs' tables
 * of bad input: 100 KB of one character, and every byte value twice over. */
#ifndef TESTS_HOSTILE_INPUT_H
#define TESTS_HOSTILE_INPUT_H

#include <string>

inline const std::string kHundredKB(100000, 'x');
inline const std::string kHundredKBDigits(100000, '9');
inline const std::string kHundredKBSpaces(100000, ' ');
inline const std::string kHundredKBZeros(100000, '0');
inline const std::string kAllBytesTwice = [] {
  std::string bytes;
  for (int round = 0; round < 2; round++)
    for (int b = 0; b < 256; b++) bytes += (char)b;
  return bytes;
}();

#endif
