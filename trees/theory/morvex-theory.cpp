/* morvex-theory: what theory says of the height and IPL of one random tree
 * of N nodes, for comparing morvex's measurements with, and the comparison
 * itself.
 *
 *   morvex-theory {b|p} [-N nodes] [-m model] [-h [-r trees | -T]]
 *   morvex-theory [b|p] [-m model] [-T] -c [TALLIES...]
 *
 * Without -h: a header line and one tab-separated line per model and
 * measure (model, measure, mean, sd, method).  With -h: the exact
 * distributions of one model in the form of morvex -h (its averages lines
 * and tables, morvex's Latin-1 texts, as UTF-8 on a UTF-8 terminal), each
 * probability turned into a count of R trees; with -T, for programs, the
 * probabilities themselves in a tab-separated table (model, N, measure,
 * value, probability) with a header line, every value of non-zero
 * probability.  With -c: the tallies of morvex -T or morvex-uniform -T
 * (files, or standard input for none and for "-") merged as one run, and
 * for its height and IPL a header line and one line per model: the
 * measured mean and its standard error from the exact sums, the model's
 * mean and sd at the tallies' N, and the z-score (measured-mean.h); the
 * models those of the tallies' kind, or of the kind given.  With -T -c the
 * same verdict as one row under a header, for scripts.  Every value is
 * computed before the first line is written, so that a run refused for
 * its memory prints only its message.  Options take their value glued
 * (-N500) or as the next argument (-N 500); the last of a repeated option
 * counts; the arguments after -c are all tallies. */
#include <errno.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "formatted.h"
#include "measured-mean.h"
#include "morvex-texts.h"
#include "morvex-theory-texts.h"
#include "tally-merge.h"
#include "terminal-text.h"
#include "tree-theory.h"

namespace {

struct theory_settings {
  char kind = 0;
  long long nodes = 100;
  long long trees = 1000;
  bool tables = false;
  bool machine_form = false;  // -T: -h's probabilities, or -c's row
  bool trees_given = false;
  bool model_given = false;
  theory_model model = THEORY_UNIFORM_PERMUTATIONS;
  bool nodes_given = false;
  bool compare = false;              // -c
  std::vector<std::string> tallies;  // the inputs of -c, none for standard input
};

[[noreturn]] void usage_and_fail() {
  fputs(theory_text::kUsage, stderr);
  exit(1);
}

[[noreturn]] void fail_with(const std::string &message) {
  fputs(message.c_str(), stderr);
  exit(1);
}

// A whole number from 1 to THEORY_LARGEST_N: digits only, nothing else.
long long whole_number(const char *option, const char *text) {
  long long value = 0;
  size_t digits = 0;
  for (const char *c = text; *c != '\0'; c++, digits++) {
    // Leading zeros add nothing; past them ten digits already pass an int.
    if (*c < '0' || *c > '9' || value > THEORY_LARGEST_N) {
      value = -1;
      break;
    }
    value = 10 * value + (*c - '0');
  }
  if (digits == 0 || value < 1 || value > THEORY_LARGEST_N)
    fail_with(formatted(theory_text::kBadCount, option, text));
  return value;
}

/* The value of option argv[*i] ("-N500", or "-N" and the next argument);
 * *i moves past what it used. */
const char *option_value(int argc, char **argv, int *i) {
  const char *arg = argv[*i];
  if (arg[2] != '\0') return arg + 2;
  if (*i + 1 >= argc) fail_with(formatted(theory_text::kNoValue, arg));
  return argv[++*i];
}

// The kind is optional before -c, which takes it from the tallies.
theory_settings read_settings(int argc, char **argv) {
  theory_settings s;
  const bool kind_given =
      argc >= 2 && (strcmp(argv[1], "b") == 0 || strcmp(argv[1], "p") == 0);
  if (!kind_given && (argc < 2 || argv[1][0] != '-')) usage_and_fail();
  if (kind_given) s.kind = argv[1][0];
  for (int i = kind_given ? 2 : 1; i < argc && !s.compare; i++) {
    const char *arg = argv[i];
    if (arg[0] != '-' || arg[1] == '\0') usage_and_fail();
    const std::string option(arg, 2);
    switch (arg[1]) {
      case 'N':
        s.nodes = whole_number("-N", option_value(argc, argv, &i));
        s.nodes_given = true;
        break;
      case 'r':
        s.trees = whole_number("-r", option_value(argc, argv, &i));
        s.trees_given = true;
        break;
      case 'm': {
        const char *name = option_value(argc, argv, &i);
        if (!theory_model_named(name, &s.model))
          fail_with(formatted(theory_text::kBadModel, name));
        s.model_given = true;
        break;
      }
      case 'h':
        if (arg[2] != '\0') usage_and_fail();
        s.tables = true;
        break;
      case 'T':
        if (arg[2] != '\0') usage_and_fail();
        s.machine_form = true;
        break;
      case 'c':
        if (arg[2] != '\0') usage_and_fail();
        s.compare = true;
        s.tallies.assign(argv + i + 1, argv + argc);
        break;
      default:
        usage_and_fail();
    }
  }
  if (!s.compare && !kind_given) usage_and_fail();
  if (s.compare && (s.nodes_given || s.tables || s.trees_given))
    fail_with(theory_text::kCompareAlone);
  if (s.trees_given && !s.tables) fail_with(theory_text::kTreesWithoutTables);
  if (s.machine_form && !s.compare && (!s.tables || s.trees_given))
    fail_with(theory_text::kMachineFormAlone);
  return s;
}

void flush_or_fail() {
  if (fflush(stdout) != 0 || ferror(stdout)) fail_with(theory_text::kWriteError);
}

[[noreturn]] void fail_on(theory_status status, theory_model model,
                          theory_measure measure, long long nodes) {
  if (status == THEORY_NOT_EXACT)
    fail_with(formatted(theory_text::kNotExact, theory_model_name(model),
                        theory_exact_limit(model, THEORY_HEIGHT)));
  fail_with(formatted(theory_text::kNoMemory, theory_model_name(model),
                      theory_measure_name(measure), nodes));
}

std::vector<theory_model> models_shown(const theory_settings &s) {
  if (s.model_given) return {s.model};
  return theory_models_of_kind(s.kind);
}

/* The values of the models shown at `nodes`, each model's height then its
 * IPL; a failure ends the program.  All are worked out before any is
 * printed, so that a run that cannot have the memory it needs prints
 * nothing but its message. */
std::vector<theory_value> values_shown(const theory_settings &s, long long nodes) {
  std::vector<theory_value> values;
  for (theory_model model : models_shown(s))
    for (theory_measure measure : {THEORY_HEIGHT, THEORY_IPL}) {
      theory_value v;
      const theory_status status = theory_value_of(model, measure, nodes, &v);
      if (status != THEORY_OK) fail_on(status, model, measure, nodes);
      values.push_back(v);
    }
  return values;
}

void print_values(const theory_settings &s) {
  const std::vector<theory_value> values = values_shown(s, s.nodes);
  fputs(theory_text::kHeader, stdout);
  for (const theory_value &v : values)
    printf(theory_text::kValueLine, theory_model_name(v.model),
           theory_measure_name(v.measure), v.mean, v.sd, theory_method_name(v.method));
  flush_or_fail();
}

/* Counts of `trees` trees from the probabilities p: each within one of
 * p[v] trees, the counts adding up to trees exactly (the largest
 * remainders of p[v] trees get the units the whole parts leave). */
std::vector<long long> counts_of(const std::vector<double> &p, long long trees) {
  long double total = 0;
  for (double q : p) total += q;
  std::vector<long long> count(p.size());
  std::vector<long double> rest(p.size());
  long long given = 0;
  for (size_t v = 0; v < p.size(); v++) {
    const long double share = total > 0 ? p[v] / total * trees : 0;
    count[v] = (long long)floorl(share);
    rest[v] = share - count[v];
    given += count[v];
  }
  std::vector<size_t> order(p.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&rest](size_t a, size_t b) { return rest[a] > rest[b]; });
  for (size_t i = 0; given < trees && i < order.size(); i++, given++) count[order[i]]++;
  return count;
}

void print_table(const text_stream &out, const char *heading,
                 const std::vector<double> &p, long long trees) {
  put_text(out, heading);
  const std::vector<long long> count = counts_of(p, trees);
  for (size_t v = 0; v < count.size(); v++)
    if (count[v] > 0) printf("%zu %lld\n", v, count[v]);
}

// -h -T: the rows of one measure's probabilities.
void print_probabilities(theory_model model, long long nodes, theory_measure measure,
                         const std::vector<double> &p) {
  for (size_t v = 0; v < p.size(); v++)
    if (p[v] > 0)
      printf(theory_text::kProbabilityLine, theory_model_name(model), nodes,
             theory_measure_name(measure), v, p[v]);
}

void print_tables(const theory_settings &s) {
  const theory_model model =
      s.model_given ? s.model : theory_models_of_kind(s.kind).front();
  std::vector<double> heights, ipls;
  theory_value height, ipl;
  theory_status status = theory_height_distribution(model, s.nodes, &heights, &height);
  if (status != THEORY_OK) fail_on(status, model, THEORY_HEIGHT, s.nodes);
  status = theory_value_of(model, THEORY_IPL, s.nodes, &ipl);
  if (status == THEORY_OK && s.nodes <= theory_ipl_distribution_limit(model))
    status = theory_ipl_distribution(model, s.nodes, &ipls);
  if (status != THEORY_OK) fail_on(status, model, THEORY_IPL, s.nodes);
  if (s.machine_form) {
    fputs(theory_text::kProbabilityHeader, stdout);
    print_probabilities(model, s.nodes, THEORY_HEIGHT, heights);
    print_probabilities(model, s.nodes, THEORY_IPL, ipls);
    flush_or_fail();
    return;
  }
  // morvex's own texts, in Latin-1, and so as UTF-8 on a UTF-8 terminal.
  const text_stream out = text_stream_for(stdout);
  print_text(out, morvex_text::kMeanHeight, height.mean);
  print_text(out, morvex_text::kMeanIpl, ipl.mean);
  print_text(out, morvex_text::kMeanEpl, ipl.mean + 2.0 * s.nodes);
  print_table(out, morvex_text::kHeightTable, heights, s.trees);
  print_table(out, morvex_text::kIplTable, ipls, s.trees);
  flush_or_fail();
}

// The kind whose models judge the trees of a tally kind.
char theory_kind_of(tally_kind kind) {
  return kind == tally_kind::b || kind == tally_kind::uniform_b ? 'b' : 'p';
}

// The merged tallies' mean height and IPL with their standard errors; a
// refusal ends the program.
void measure_tallies(const merged_tallies &m, measured_mean *height, measured_mean *ipl) {
  if (m.trees < 2) fail_with(formatted(theory_text::kTooFewTrees, (long long)m.trees));
  if (!m.squares) fail_with(theory_text::kNoSquareSums);
  // Valid records' sums are at least 0, and their square sums add up to
  // a consistent whole, which the check below only confirms.
  if (measured_mean_of(m.trees, (unsigned __int128)m.height_sum, m.height_square_sum,
                       height) != MEASURED_OK ||
      measured_mean_of(m.trees, (unsigned __int128)m.ipl_sum, m.ipl_square_sum, ipl) !=
          MEASURED_OK)
    fail_with(theory_text::kInconsistentSums);
}

/* -T -c: the verdict as one row under its header, the columns named by
 * the models in the order of the lines of the verdict; the same digits. */
void print_verdict_row(const merged_tallies &m, const measured_mean &height,
                       const measured_mean &ipl,
                       const std::vector<theory_value> &values) {
  fputs(theory_text::kRowHeaderStart, stdout);
  for (const theory_value &v : values) {
    const char *model = theory_model_name(v.model),
               *measure = theory_measure_name(v.measure);
    printf(theory_text::kRowHeaderModel, model, measure, model, measure, model, measure);
  }
  fputs(theory_text::kRowEnd, stdout);
  printf(theory_text::kRowStart, (long long)m.nodes, (long long)m.trees, height.mean,
         height.standard_error, ipl.mean, ipl.standard_error);
  for (const theory_value &v : values) {
    const measured_mean &measured = v.measure == THEORY_HEIGHT ? height : ipl;
    printf(theory_text::kRowModel, v.mean,
           z_score(measured, m.trees, v.mean, v.sd, v.method == THEORY_EXACT),
           theory_method_name(v.method));
  }
  fputs(theory_text::kRowEnd, stdout);
  flush_or_fail();
}

void print_verdict(const theory_settings &s) {
  merged_tallies m;
  std::string why;
  if (!merge_tally_inputs(s.tallies.empty() ? std::vector<std::string>{"-"} : s.tallies,
                          &m, &why))
    fail_with(formatted(theory_text::kTalliesFault, why.c_str()));
  measured_mean height, ipl;
  measure_tallies(m, &height, &ipl);
  if (m.nodes > (uint64_t)THEORY_LARGEST_N)
    fail_with(formatted(theory_text::kBeyondTheory, (unsigned long long)m.nodes,
                        THEORY_LARGEST_N));
  const long long nodes = (long long)m.nodes;
  theory_settings shown = s;
  if (shown.kind == 0) shown.kind = theory_kind_of(m.kind);
  const std::vector<theory_value> values = values_shown(shown, nodes);
  if (s.machine_form) {
    print_verdict_row(m, height, ipl, values);
    return;
  }
  fputs(theory_text::kVerdictHeader, stdout);
  for (const theory_value &v : values) {
    const measured_mean &measured = v.measure == THEORY_HEIGHT ? height : ipl;
    const long double z =
        z_score(measured, m.trees, v.mean, v.sd, v.method == THEORY_EXACT);
    printf(theory_text::kVerdictLine, theory_model_name(v.model),
           theory_measure_name(v.measure), tally_kind_word(m.kind), nodes,
           (long long)m.trees, measured.mean, measured.standard_error, v.mean, v.sd,
           theory_method_name(v.method), z);
  }
  flush_or_fail();
}

}  // namespace

int main(int argc, char **argv) {
  const theory_settings settings = read_settings(argc, argv);
  if (settings.compare)
    print_verdict(settings);
  else if (settings.tables)
    print_tables(settings);
  else
    print_values(settings);
  return 0;
}
