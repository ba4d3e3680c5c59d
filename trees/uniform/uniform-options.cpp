// see uniform-options.h.  Only this file holds morvex-uniform's table of
// letters and the range of each number it takes.
#include "uniform-options.h"

#include <limits.h>

#include "decimal.h"
#include "option-reader.h"
#include "run-plan.h"
#include "uniform-tree.h"

namespace {

// A number of at most 17 digits' magnitude: anything larger reads as
// beyond every limit below.
constexpr long long kCap = 100000000000000000LL;

// 0: no digits (the setting stays); 1: a number in *value.
int read_number(const char *text, long long *value) {
  return read_decimal(text, kCap, value) > 0 ? 1 : 0;
}

uniform_options_result read_value(char letter, const char *text, uniform_settings *s) {
  long long v;
  if (!read_number(text, &v)) return UNIFORM_OPTIONS_OK;
  switch (letter) {
    case 'N':
      if (v < 1 || (unsigned long long)v > uniform_tree::kMaxNodes)
        return UNIFORM_OPTIONS_NODES_RANGE;
      s->nodes = (uint64_t)v;
      return UNIFORM_OPTIONS_OK;
    case 'r':
      if (v < INT_MIN || v > INT_MAX) return UNIFORM_OPTIONS_USAGE;
      s->trees = (int)v;
      return UNIFORM_OPTIONS_OK;
    case 's':
      if (v < INT_MIN || v > INT_MAX) return UNIFORM_OPTIONS_USAGE;
      s->seed = (int)v;
      s->seed_given = true;
      return UNIFORM_OPTIONS_OK;
    case 'j':
      if (v < 1 || v > kMaxThreads) return UNIFORM_OPTIONS_THREADS_RANGE;
      s->threads = (int)v;
      return UNIFORM_OPTIONS_OK;
    case 'P':
      if (v < 1 || v > run_plan::kMaxParts) return UNIFORM_OPTIONS_USAGE;
      s->plan_parts = (int)v;
      return UNIFORM_OPTIONS_OK;
    default:  // 'o'
      if (v < 0 || (unsigned long long)v > kMaxFirstTree)
        return UNIFORM_OPTIONS_FIRST_RANGE;
      s->first_tree = (uint64_t)v;
      return UNIFORM_OPTIONS_OK;
  }
}

bool set_flag(char letter, uniform_settings *s) {
  switch (letter) {
    case 'h':
      s->table = true;
      return true;
    case 'T':
      s->tally_output = true;
      return true;
    case 'q':
      s->query = true;
      return true;
    default:
      return false;
  }
}

// Unlike morvex's table, this one refuses a letter outside it, and a lone
// "-", even with nothing after them.
constexpr option_letters kUniformLetters{"hTq", "NrsjoP", true};

}  // namespace

uniform_settings default_uniform_settings(int seed, int threads) {
  return uniform_settings{'\0',  100,   1000,  seed,  0, threads,
                          false, false, false, false, 0};
}

uniform_options_result read_uniform_options(int argc, const char *const *argv,
                                            uniform_settings *s) {
  uniform_options_result refusal = UNIFORM_OPTIONS_USAGE;
  const auto take = [s, &refusal](char letter, const char *value) {
    if (value == nullptr) return set_flag(letter, s);
    refusal = read_value(letter, value, s);
    return refusal == UNIFORM_OPTIONS_OK;
  };
  const option_reading r =
      read_option_letters(argc, argv, kUniformLetters, &s->kind, take);
  if (r == option_reading::read) return UNIFORM_OPTIONS_OK;
  return r == option_reading::value_refused ? refusal : UNIFORM_OPTIONS_USAGE;
}
