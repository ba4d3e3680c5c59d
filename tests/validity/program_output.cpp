#include "program_output.h"

#include <stdlib.h>
#include <string.h>

#include "morvex-texts.h"
#include "run_program.h"

namespace {

// Runs near 10^6 nodes take a quarter of a minute here, several under the
// sanitizers.
run_limits patient() {
  run_limits limits;
  limits.timeout_seconds = 900;
  return limits;
}

// The text of a one-number format before its conversion: the label that
// precedes the number in the output.
std::string text_before_number(const char *format) {
  return std::string(format, strcspn(format, "%"));
}

// The number after `label` in `text`; false when the label is missing.
bool number_after(const std::string &text, const std::string &label, double *value) {
  const size_t at = text.find(label);
  if (at == std::string::npos) return false;
  *value = atof(text.c_str() + at + label.size());
  return true;
}

// The "value count" lines after `heading`, up to the next heading or the end.
std::map<long long, long long> table_after(const std::string &text,
                                           const std::string &heading) {
  std::map<long long, long long> table;
  size_t at = text.find(heading);
  if (at == std::string::npos) return table;
  at += heading.size();
  while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
    char *end;
    const long long value = strtoll(text.c_str() + at, &end, 10);
    const long long count = strtoll(end, &end, 10);
    table[value] = count;
    at = (size_t)(end - text.c_str()) + 1;
  }
  return table;
}

}  // namespace

morvex_run run_morvex(const std::vector<std::string> &args) {
  const run_result r = run_program(MORVEX_PATH, args, "", patient());
  morvex_run run;
  run.ok = r.status == 0 &&
           number_after(r.out, text_before_number(morvex_text::kMeanHeight),
                        &run.height_mean) &&
           number_after(r.out, text_before_number(morvex_text::kMeanIpl), &run.ipl_mean);
  run.heights = table_after(r.out, morvex_text::kHeightTable);
  run.ipls = table_after(r.out, morvex_text::kIplTable);
  return run;
}

double run_lumetra(long long n) {
  const run_result r = run_program(LUMETRA_PATH, {std::to_string(n)}, "", patient());
  if (r.status != 0 || r.out.empty()) return -1;
  return atof(r.out.c_str());
}

double z_score(double observed, double expected, double standard_error) {
  return (observed - expected) / standard_error;
}
