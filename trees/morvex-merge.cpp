/* morvex-merge: reads the tallies that morvex -T writes (files, or standard
 * input for none and for "-"), any number of records of one kind and N, and
 * prints what one morvex run over all their trees prints: the three
 * averages lines and, for records with tables, the two summed tables.
 *
 * The sums are added as 64-bit integers, refused rather than wrapped past
 * 2^63 - 1, and divided by the total R in double precision as morvex does.
 * A run of morvex adds its double sums exactly up to 2^53; beyond that it
 * rounds at every addition, while the merge rounds the exact sum once, so
 * there the merge is the nearer of the two.  A record of R <= 0 holds no
 * trees: the total R is the sum of the positive Rs, or, when no record has
 * trees, the sum of all Rs, which prints what morvex prints for that R.
 * Memory: the merged tables, 16 bytes an entry. */
#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "memory-budget.h"
#include "morvex-texts.h"
#include "tallies.h"

namespace {

const char kProgram[] = "morvex-merge";

[[noreturn]] void fail(const std::string &message) {
  fprintf(stderr, "%s: %s\n", kProgram, message.c_str());
  exit(1);
}

void usage_and_fail() {
  fprintf(stderr,
          "Usage: %s [FILE...]\n"
          "Merges the tallies of 'morvex -T' runs (standard input when no FILE, or -)\n"
          "into what one morvex run over all their trees prints.\n",
          kProgram);
  exit(1);
}

struct merged_run {
  bool started = false;
  std::string first_source;
  run_tallies first;  // kind, N and tables of the first record
  int64_t positive_trees = 0, all_trees = 0;
  int64_t height_sum = 0, ipl_sum = 0;
  std::vector<tally_entry> heights, ipls;
};

std::string describe(const run_tallies &t) {
  return std::string("kind ") + t.kind + ", N = " + std::to_string(t.nodes) +
         (t.tables ? ", with tables" : ", without tables");
}

void add_checked(int64_t *total, int64_t more, const std::string &source,
                 const char *what) {
  if (__builtin_add_overflow(*total, more, total))
    fail(source + ": the merged " + what + " passes 2^63 - 1");
}

// Two ascending tables into one, counts of equal values added.
std::vector<tally_entry> merge_tables(const std::vector<tally_entry> &a,
                                      const std::vector<tally_entry> &b,
                                      const std::string &source) {
  const unsigned long long bytes =
      (unsigned long long)(a.size() + b.size()) * sizeof(tally_entry);
  if (!memory_budget_allows(bytes))
    fail(source + ": the merged tables do not fit the memory at hand");
  std::vector<tally_entry> out;
  out.reserve(a.size() + b.size());
  size_t i = 0, j = 0;
  while (i < a.size() || j < b.size()) {
    if (j == b.size() || (i < a.size() && a[i].value < b[j].value)) {
      out.push_back(a[i++]);
    } else if (i == a.size() || b[j].value < a[i].value) {
      out.push_back(b[j++]);
    } else {
      tally_entry e = a[i++];
      add_checked(&e.count, b[j++].count, source, "count");
      out.push_back(e);
    }
  }
  return out;
}

void add_record(merged_run *m, const run_tallies &t, const std::string &source) {
  if (!m->started) {
    m->started = true;
    m->first_source = source;
    // What later records must match; the first's tables are merged below.
    m->first.kind = t.kind;
    m->first.nodes = t.nodes;
    m->first.tables = t.tables;
  } else if (t.kind != m->first.kind || t.nodes != m->first.nodes ||
             t.tables != m->first.tables) {
    fail(source + ": tallies of " + describe(t) + " do not match those of " +
         m->first_source + " (" + describe(m->first) + ")");
  }
  add_checked(&m->all_trees, t.trees, source, "number of trees");
  if (t.trees > 0) add_checked(&m->positive_trees, t.trees, source, "number of trees");
  add_checked(&m->height_sum, t.height_sum, source, "sum of heights");
  add_checked(&m->ipl_sum, t.ipl_sum, source, "sum of IPLs");
  if (t.tables) {
    m->heights = merge_tables(m->heights, t.heights, source);
    m->ipls = merge_tables(m->ipls, t.ipls, source);
  }
}

void read_stream(merged_run *m, FILE *in, const std::string &name) {
  long line = 0;
  run_tallies t;
  std::string why;
  for (;;) {
    const long first_line = line + 1;
    switch (read_tallies(in, &t, &line, &why)) {
      case TALLY_NO_MORE:
        if (ferror(in)) fail(name + ": " + strerror(errno));
        return;
      case TALLY_BAD:
        if (ferror(in)) fail(name + ": " + strerror(errno));
        fail(name + ":" + std::to_string(line) + ": " + why);
      case TALLY_READ:
        add_record(m, t, name + ":" + std::to_string(first_line));
        break;
    }
  }
}

void read_input(merged_run *m, const char *path) {
  if (strcmp(path, "-") == 0) {
    read_stream(m, stdin, "standard input");
    return;
  }
  FILE *in = fopen(path, "r");
  if (in == nullptr) fail(std::string("cannot read '") + path + "': " + strerror(errno));
  read_stream(m, in, path);
  fclose(in);
}

void print_merged(const merged_run &m) {
  const int64_t trees = m.positive_trees > 0 ? m.positive_trees : m.all_trees;
  print_averages((double)m.height_sum, (double)m.ipl_sum, (double)trees, m.first.nodes);
  if (!m.first.tables) return;
  fputs(morvex_text::kHeightTable, stdout);
  for (const tally_entry &e : m.heights) print_table_entry(e.value, e.count);
  fputs(morvex_text::kIplTable, stdout);
  for (const tally_entry &e : m.ipls) print_table_entry(e.value, e.count);
}

}  // namespace

int main(int argc, char **argv) {
  std::vector<const char *> inputs;
  bool options_done = false;
  for (int i = 1; i < argc; i++) {
    if (!options_done && strcmp(argv[i], "--") == 0)
      options_done = true;
    else if (!options_done && argv[i][0] == '-' && argv[i][1] != '\0')
      usage_and_fail();
    else
      inputs.push_back(argv[i]);
  }
  if (inputs.empty()) inputs.push_back("-");
  merged_run m;
  for (const char *path : inputs) read_input(&m, path);
  if (!m.started) fail("no tallies in the input (the output of morvex -T)");
  print_merged(m);
  if (fflush(stdout) != 0 || ferror(stdout)) fail("cannot write standard output");
  return 0;
}
