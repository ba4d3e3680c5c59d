#include "uniform-options.h"

#include <limits.h>

#include "decimal.h"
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

bool takes_number(char letter) {
  return letter == 'N' || letter == 'r' || letter == 's' || letter == 'j' ||
         letter == 'o';
}

}  // namespace

uniform_settings default_uniform_settings(int seed, int threads) {
  return uniform_settings{'\0', 100, 1000, seed, 0, threads, false, false, false, false};
}

uniform_options_result read_uniform_options(int argc, const char *const *argv,
                                            uniform_settings *s) {
  if (argc < 2 || (argv[1][0] != 'b' && argv[1][0] != 'p')) return UNIFORM_OPTIONS_USAGE;
  s->kind = argv[1][0];
  for (int i = 2; i < argc; i++) {
    const char *arg = argv[i];
    if (arg[0] != '-') return UNIFORM_OPTIONS_USAGE;
    const char letter = arg[1];
    if (set_flag(letter, s)) continue;
    if (!takes_number(letter)) return UNIFORM_OPTIONS_USAGE;
    const uniform_options_result r = read_value(letter, arg + 2, s);
    if (r != UNIFORM_OPTIONS_OK) return r;
  }
  return UNIFORM_OPTIONS_OK;
}
