/* Reading what morvex and lumetra print, for the validity suite. */
#ifndef TESTS_VALIDITY_PROGRAM_OUTPUT_H
#define TESTS_VALIDITY_PROGRAM_OUTPUT_H

#include <map>
#include <string>
#include <vector>

struct morvex_run {
  bool ok = false;  // exited with 0 and the lines were found
  double height_mean = 0, ipl_mean = 0;
  std::map<long long, long long> heights, ipls;  // with -h only
};

// Runs morvex with `args` (its averages, or with -h its tables too).
morvex_run run_morvex(const std::vector<std::string> &args);

// lumetra's one line for n, or a negative number when it failed.
double run_lumetra(long long n);

// (observed - expected) / standard error.
double z_score(double observed, double expected, double standard_error);

#endif
