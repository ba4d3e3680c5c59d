// see program_output.h.  Only this file holds the generous time bound of
// the suite's runs (near 10^6 nodes they take a quarter of a minute, more
// under the sanitizers) and the reading of a run's tallies, which must be
// exactly one record of at least one tree.
#include "program_output.h"

#include <stdio.h>
#include <stdlib.h>

#include "run_program.h"
#include "tallies.h"

namespace {

// Runs near 10^6 nodes take a quarter of a minute here, several under the
// sanitizers.
run_limits patient() {
  run_limits limits;
  limits.timeout_seconds = 900;
  return limits;
}

std::map<long long, long long> table_of(const std::vector<tally_entry> &rows) {
  std::map<long long, long long> table;
  for (const tally_entry &e : rows) table[e.value] = e.count;
  return table;
}

}  // namespace

morvex_run run_tallied(const std::string &program, const std::vector<std::string> &args) {
  std::vector<std::string> tallied = args;
  tallied.push_back("-T");
  run_result r = run_program(program, tallied, "", patient());
  morvex_run run;
  if (r.status != 0 || r.out.empty()) return run;
  FILE *in = fmemopen(&r.out[0], r.out.size(), "r");
  if (in == nullptr) return run;
  long line = 0;
  run_tallies t, after;
  std::string why;
  run.ok = read_tallies(in, &t, &line, &why) == TALLY_READ &&
           read_tallies(in, &after, &line, &why) == TALLY_NO_MORE && t.trees > 0;
  fclose(in);
  if (!run.ok) return run;
  run.height_mean = (double)t.height_sum / t.trees;
  run.ipl_mean = (double)t.ipl_sum / t.trees;
  run.heights = table_of(t.heights);
  run.ipls = table_of(t.ipls);
  return run;
}

morvex_run run_morvex(const std::vector<std::string> &args) {
  return run_tallied(MORVEX_PATH, args);
}

double run_lumetra(long long n) {
  const run_result r = run_program(LUMETRA_PATH, {std::to_string(n)}, "", patient());
  if (r.status != 0 || r.out.empty()) return -1;
  return atof(r.out.c_str());
}

double z_score(double observed, double expected, double standard_error) {
  return (observed - expected) / standard_error;
}
