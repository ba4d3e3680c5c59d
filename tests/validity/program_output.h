/* Running morvex, morvex-uniform and lumetra for the validity suite, and
 * reading what they print: the tallies (-T) of the tree programs, read by
 * the tallies reader, never their texts for people. */
#ifndef TESTS_VALIDITY_PROGRAM_OUTPUT_H
#define TESTS_VALIDITY_PROGRAM_OUTPUT_H

#include <map>
#include <string>
#include <vector>

struct morvex_run {
  bool ok = false;                       // exited with 0 and wrote one record of tallies
  double height_mean = 0, ipl_mean = 0;  // the exact sums over R
  std::map<long long, long long> heights, ipls;  // with -h only
};

// Runs `program` (morvex or morvex-uniform) with `args` and -T, and reads
// its one record: its means, and with -h its tables.
morvex_run run_tallied(const std::string &program, const std::vector<std::string> &args);

// The same for morvex.
morvex_run run_morvex(const std::vector<std::string> &args);

// lumetra's one line for n, or a negative number when it failed.
double run_lumetra(long long n);

// (observed - expected) / standard error.
double z_score(double observed, double expected, double standard_error);

#endif
