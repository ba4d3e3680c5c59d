/* morvex-merge: reads the tallies that morvex -T and morvex-uniform -T
 * write (files, or standard input for none and for "-"), any number of
 * records of one kind and N, and prints what one run over all their trees
 * prints: the three averages lines and, for records with tables, the two
 * summed tables.  With -T it writes instead the record of that one run,
 * byte for byte what the run writes with -T, when the records are its
 * parts: of one seed and with no trees missing between them.  With -t it
 * writes the merged sums, means, standard errors and tables as TSV for
 * scripts.  With -r R -s S (and -o F) the records must be exactly the run
 * of R trees of seed S (run_asked in tally-merge.h), or they are refused.
 * With -P PLAN the inputs are the files of a plan's parts (run-plan.h), by
 * their names, and the run asked for is the plan's; -T of a plan of seeds
 * writes the parts' records as their files hold them, one after the other,
 * which is what the run's parts wrote, where no single record is their run.
 *
 * The records are checked and added up by tally-merge.h; each mean is the
 * exact sum rounded to a double once and divided by the total R, as
 * morvex-uniform divides its own.  A run of morvex adds its double sums
 * exactly up to 2^53, so below that the merge prints its bytes too; beyond
 * that it rounds at every addition, while the merge rounds the exact sum
 * once, so there the merge is the nearer of the two.  Nothing is printed
 * until every input has been read and checked. */
#include <errno.h>
#include <limits.h>
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <charconv>
#include <string>
#include <vector>

#include "morvex-merge-texts.h"
#include "formatted.h"
#include "morvex-texts.h"
#include "results.h"
#include "run-plan-texts.h"
#include "run-plan.h"
#include "tallies-texts.h"
#include "tallies.h"
#include "tally-merge.h"
#include "terminal-text.h"
#include "wide-decimal.h"

namespace {

using namespace morvex_merge_text;

[[noreturn]] void refuse(const text_stream &err, const std::string &why) {
  print_text(err, kRefused, why.c_str());
  exit(1);
}

// The record of the one run the records split, in the tallies writer's
// lines: the same bytes as that run's own -T.
void write_merged_tallies(const text_stream &err, const merged_tallies &m) {
  if (!m.not_one_run.empty()) {
    print_text(err, kNotOneRun, m.not_one_run.c_str());
    exit(1);
  }
  if (!m.squares) {
    put_text(err, kSquaresUnknown);
    exit(1);
  }
  run_tallies head;
  head.kind = m.kind;
  head.nodes = m.nodes;
  head.trees = (int)m.trees;  // at most INT_MAX: not_one_run says so otherwise
  head.seed = m.seed;
  head.first_tree = m.first_tree;
  head.height_sum = m.height_sum;
  head.ipl_sum = m.ipl_sum;
  head.squares = true;
  head.height_square_sum = m.height_square_sum;
  head.ipl_square_sum = m.ipl_square_sum;
  head.tables = m.tables;
  write_tallies(stdout, head, tally_rows_of(m.heights), tally_rows_of(m.ipls));
}

/* -t: the merged tallies for scripts, a header line and then, for the
 * heights and then the IPLs, each of their table's rows (value, count),
 * every row with the run's kind, N and R and the measure's exact sum,
 * square sum, mean and standard error; without tables (or rows), one row
 * of the measure with value and count empty.  The mean is the exact sum
 * rounded once and divided by R, as the averages lines have it; the
 * square sum is empty and the standard error "nan" when a version 1 record
 * without tables left them unknown, and the mean and standard error are
 * "nan" where R is too small for them.  Numbers print in full: integers
 * exactly, doubles as the shortest decimals that read back as them. */
// The shortest decimal that reads back as `x`, "nan" for NaN.
std::string shortest(double x) {
  char text[64];
  const std::to_chars_result r = std::to_chars(text, text + sizeof text, x);
  return std::string(text, r.ptr);
}

void write_tsv_measure(const merged_tallies &m, const char *measure, int64_t sum,
                       unsigned __int128 square_sum,
                       const std::vector<tally_entry> &rows) {
  const double mean = m.trees > 0 ? (double)sum / (double)m.trees : NAN;
  const double se = m.squares ? standard_error_of_mean(m.trees, sum, square_sum) : NAN;
  char head[512];
  snprintf(head, sizeof head, "%s\t%llu\t%lld\t%s\t%lld\t%s\t%s\t%s\t",
           tally_kind_word(m.kind), (unsigned long long)m.nodes, (long long)m.trees,
           measure, (long long)sum, m.squares ? u128_decimal(square_sum).c_str() : "",
           shortest(mean).c_str(), shortest(se).c_str());
  if (rows.empty()) printf("%s\t\n", head);
  for (const tally_entry &e : rows)
    printf("%s%lld\t%lld\n", head, (long long)e.value, (long long)e.count);
}

void write_tsv(const merged_tallies &m) {
  fputs(kTsvHeader, stdout);
  write_tsv_measure(m, "height", m.height_sum, m.height_square_sum, m.heights);
  write_tsv_measure(m, "ipl", m.ipl_sum, m.ipl_square_sum, m.ipls);
}

void print_merged(const text_stream &out, const merged_tallies &m) {
  print_exact_averages(out, (unsigned __int128)m.height_sum, (unsigned __int128)m.ipl_sum,
                       m.trees, m.nodes);
  if (!m.tables) return;
  print_table_heading(out, morvex_text::kHeightTable);
  for (const tally_entry &e : m.heights) print_table_row(out, e.value, e.count);
  print_table_heading(out, morvex_text::kIplTable);
  for (const tally_entry &e : m.ipls) print_table_row(out, e.value, e.count);
}

// A whole number for -r, -s or -o: an optional minus and decimal digits,
// leading zeros read as the value, within [least, most].
bool parse_option_value(const char *text, long long least, long long most,
                        long long *value) {
  const bool negative = *text == '-';
  const char *digits = negative ? text + 1 : text;
  if (*digits == '\0') return false;
  unsigned long long magnitude = 0;
  for (const char *p = digits; *p != '\0'; p++) {
    if (*p < '0' || *p > '9') return false;
    if (magnitude > (1ULL << 62) / 10) return false;  // past every range here
    magnitude = magnitude * 10 + (unsigned)(*p - '0');
  }
  const long long v = negative ? -(long long)magnitude : (long long)magnitude;
  if (v < least || v > most) return false;
  *value = v;
  return true;
}

struct merge_settings {
  bool tallies = false, tsv = false;
  bool trees_given = false, seed_given = false, first_given = false;
  run_asked asked;
  std::vector<std::string> inputs;
  const char *plan = nullptr;                      // -P
  run_plan::split split = run_plan::split::seeds;  // the plan's
};

void read_run_value(const text_stream &err, char letter, const char *text,
                    merge_settings *s) {
  const long long least = letter == 'o' ? 0 : INT_MIN;
  const long long most = letter == 'o' ? (long long)kTallyMostFirstTree : INT_MAX;
  long long v;
  if (!parse_option_value(text, least, most, &v)) {
    print_text(err, kOptionValue, letter, std::to_string(least).c_str(),
               std::to_string(most).c_str(), escaped_bytes(text).c_str());
    exit(1);
  }
  if (letter == 'r') {
    s->asked.trees = (int)v;
    s->trees_given = true;
  } else if (letter == 's') {
    s->asked.seed = (int)v;
    s->seed_given = true;
  } else {
    s->asked.first_tree = (uint64_t)v;
    s->first_given = true;
  }
}

// Options anywhere among the files until "--"; -r, -s and -o take their
// value in the same argument or the next.
merge_settings read_arguments(const text_stream &err, int argc, char **argv) {
  merge_settings s;
  bool options_done = false;
  for (int i = 1; i < argc; i++) {
    const char *arg = argv[i];
    if (options_done || arg[0] != '-' || arg[1] == '\0') {
      s.inputs.push_back(arg);
    } else if (strcmp(arg, "--") == 0) {
      options_done = true;
    } else if (strcmp(arg, "-T") == 0) {
      s.tallies = true;
    } else if (strcmp(arg, "-t") == 0) {
      s.tsv = true;
    } else if (strchr("rso", arg[1]) != nullptr && (arg[2] != '\0' || i + 1 < argc)) {
      read_run_value(err, arg[1], arg[2] != '\0' ? arg + 2 : argv[++i], &s);
    } else if (arg[1] == 'P' && s.plan == nullptr && (arg[2] != '\0' || i + 1 < argc)) {
      s.plan = arg[2] != '\0' ? arg + 2 : argv[++i];
    } else {
      put_text(err, kUsage);
      exit(1);
    }
  }
  // A plan names the inputs and the run itself.
  if ((s.tallies && s.tsv) || (s.plan != nullptr && (!s.inputs.empty() || s.trees_given ||
                                                     s.seed_given || s.first_given))) {
    put_text(err, kUsage);
    exit(1);
  }
  if (s.trees_given != s.seed_given || (s.first_given && !s.trees_given)) {
    put_text(err, kRunOptionsTogether);
    exit(1);
  }
  if (s.inputs.empty() && s.plan == nullptr) s.inputs.push_back("-");
  return s;
}

/* -P: the plan read ("-" is standard input), its parts' names the inputs
 * and its run the run asked for: a plan of seeds the parts of morvex
 * (-r R -s S), a plan of first trees those of morvex-uniform from its
 * first tree (-r R -s S -o F).  The names are weighed against the memory
 * at hand as they grow; the merge, which reads the memory at hand once it
 * starts, then finds them taken. */
void read_plan_inputs(const text_stream &err, merge_settings *s) {
  const bool standard_input = strcmp(s->plan, "-") == 0;
  const std::string name =
      standard_input ? std::string(tallies_text::kStandardInput) : escaped_bytes(s->plan);
  FILE *in = standard_input ? stdin : fopen(s->plan, "r");
  if (in == nullptr)
    refuse(err, formatted(run_plan_text::kCannotRead, name.c_str(), strerror(errno)));
  tally_memory memory;
  run_plan::head h;
  std::string why;
  const bool read = run_plan::read_plan(
      in, name, &h, &s->split, &s->inputs, &why,
      [&memory](unsigned long long bytes) { return memory.allows(bytes); });
  if (!standard_input) fclose(in);
  if (!read) refuse(err, why);
  if (h.parts == 0) refuse(err, formatted(kNoParts, name.c_str()));
  // A part named "-" is a file of that name, not standard input.
  for (std::string &part : s->inputs)
    if (part == "-") part = "./-";
  s->asked.trees = h.trees;
  s->asked.seed = h.seed;
  s->asked.first_tree = s->split == run_plan::split::first_trees ? h.first_tree : 0;
  s->trees_given = s->seed_given = true;
}

[[noreturn]] void part_not_read_again(const text_stream &err, const std::string &name,
                                      int error) {
  print_text(err, kPartNotReadAgain, name.c_str(), strerror(error));
  exit(1);
}

/* -T of a plan of seeds: each part's file copied as it is, in the plan's
 * order, once every one has been merged, so that the records that go out
 * are those checked.  A file that is not the one merged, as far as its
 * device, inode, size and modification time and the bytes read again tell,
 * stops the output there, incomplete, with status 1.  A block at a time:
 * the records are not held. */
void write_part_records(const text_stream &err, const std::vector<std::string> &paths,
                        const std::vector<tally_input_seen> &seen) {
  static char block[1 << 16];
  for (size_t i = 0; i < paths.size(); i++) {
    const std::string name = escaped_bytes(paths[i]);
    FILE *in = fopen(paths[i].c_str(), "r");
    if (in == nullptr) part_not_read_again(err, name, errno);
    bool same = seen[i].is_file(fileno(in));
    int64_t left = seen[i].bytes;
    size_t got;
    while (same && (got = fread(block, 1, sizeof block, in)) > 0) {
      if ((int64_t)got > left) same = false;
      const size_t kept = same ? got : (size_t)left;
      if (fwrite(block, 1, kept, stdout) != kept) {
        put_text(err, kWriteError);
        exit(1);
      }
      left -= (int64_t)kept;
    }
    if (ferror(in)) part_not_read_again(err, name, errno);
    if (!same || left != 0 || !seen[i].is_file(fileno(in))) {
      print_text(err, kPartChanged, name.c_str());
      exit(1);
    }
    fclose(in);
  }
}

}  // namespace

int main(int argc, char **argv) {
  const text_stream out = text_stream_for(stdout), err = text_stream_for(stderr);
  merge_settings s = read_arguments(err, argc, argv);
  if (s.plan != nullptr) read_plan_inputs(err, &s);
  // -T of a plan of seeds copies the part files after the merge.
  const bool part_records =
      s.plan != nullptr && s.tallies && s.split == run_plan::split::seeds;
  std::vector<tally_input_seen> seen;
  merged_tallies merged;
  std::string why;
  if (!merge_tally_inputs(s.inputs, &merged, &why, s.trees_given ? &s.asked : nullptr,
                          part_records ? &seen : nullptr))
    refuse(err, why);
  if (part_records)
    write_part_records(err, s.inputs, seen);
  else if (s.tallies)
    write_merged_tallies(err, merged);
  else if (s.tsv)
    write_tsv(merged);
  else
    print_merged(out, merged);
  if (fflush(stdout) != 0 || ferror(stdout)) {
    put_text(err, kWriteError);
    return 1;
  }
  return 0;
}
