/* morvex: mean height, internal and external path length of random binary
 * trees of N nodes, for random shapes (kind b, module bin-tree) or random
 * binary search trees (kind p, module vestrel); with -h also how many trees
 * had each height and each IPL; with -d one tree drawn as pst-tree markup.
 *
 * The driver prepares exactly one module for the run, draws the trees through
 * its published functions and releases it after the last line of output.
 * Its only heap memory is the two counting tables of the table mode: N + 1
 * and N(N-1)/2 + 1 ints (about 2N^2 bytes), taken zero-filled and touched
 * only where a value is counted.  Every failure is one Portuguese line on
 * standard error and status 1; the texts are ISO-8859-1 bytes. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include "bin-tree.h"
#include "morvex-texts.h"
#include "options.h"
#include "own-random.h"
#include "progress.h"
#include "tallies.h"
#include "vestrel-record.h"

namespace {

using namespace morvex_text;

[[noreturn]] void exit_with_message(const char *message) {
  fputs(message, stderr);
  exit(1);
}

// The one module prepared for the run.
struct tree_source {
  char kind;
  int nodes;
  bst_record *bst;  // kind p only
};

tree_source prepare(const morvex_settings &s) {
  tree_source source{s.kind, s.nodes, nullptr};
  if (s.kind == 'b') {
    if (!init_bin_tree_gen(s.nodes)) exit_with_message(kBinTreeInitError);
  } else {
    source.bst = init_bst(s.nodes);
    if (source.bst == nullptr) exit_with_message(kVestrelInitError);
  }
  return source;
}

void release(const tree_source &source) {
  if (source.kind == 'b')
    deinit_bin_tree_gen();
  else
    destroy_bst(source.bst);
}

/* One tree's measures.  The IPL is read in full: a search tree of some 61
 * million random keys passes INT_MAX, where get_bst_ipl saturates, and so
 * can a shape of more than 65,536 nodes, where random_tree_params does. */
void measure_one(const tree_source &source, int *height, long long *ipl) {
  if (source.kind == 'b') {
    int shape_ipl;
    random_tree_params(source.nodes, height, &shape_ipl);
    *ipl = bin_tree_full_ipl();
  } else {
    gen_random_bst(source.bst);
    *height = get_bst_height(source.bst);
    *ipl = bst_full_ipl(source.bst);
  }
}

/* How many trees had each value, indexed by the value itself.  The modules
 * report heights 0..N and IPLs 0..N(N-1)/2 for trees of N nodes; a value
 * outside the table (vestrel's saturated INT_MAX, bin-tree's -1 for a call
 * outside its order) is not counted rather than written past the table. */
struct frequency_table {
  int *counts;        // null: not counting (averages mode)
  int64_t last;       // the greatest index
  int64_t low, high;  // the smallest and greatest value counted; low > high: none
};

void count_value(frequency_table *t, long long value) {
  if (t->counts == nullptr || value < 0 || value > t->last) return;
  t->counts[value]++;
  if (value < t->low) t->low = value;
  if (value > t->high) t->high = value;
}

// A zero-filled table of entries 0..last, or the allocation message and exit.
frequency_table allocate_table(uint64_t last) {
  if (last >= SIZE_MAX / sizeof(int)) exit_with_message(kAllocationError);
  int *counts = (int *)calloc((size_t)last + 1, sizeof(int));
  if (counts == nullptr) exit_with_message(kAllocationError);
  return {counts, (int64_t)last, (int64_t)last + 1, -1};
}

// Only the range that holds counts is visited: an IPL table of a large N is
// mostly zeros that were never touched.
void print_table(const char *heading, const frequency_table &t) {
  fputs(heading, stdout);
  for (int64_t value = t.low; value <= t.high; value++)
    if (t.counts[value] != 0) print_table_entry(value, t.counts[value]);
}

struct tallies {
  double height_sum = 0.0, ipl_sum = 0.0;
  // The same sums as integers, for -T; a sum past 64 bits is recorded as
  // such rather than wrapped.
  int64_t exact_height_sum = 0, exact_ipl_sum = 0;
  bool exact_overflow = false;
  frequency_table heights{nullptr, 0, 1, 0}, ipls{nullptr, 0, 1, 0};
};

void draw_trees(const tree_source &source, int trees, tallies *t) {
  progress_line progress =
      start_progress(trees, isatty(STDERR_FILENO), stderr, monotonic_seconds);
  for (int i = 0; i < trees; i++) {
    int height;
    long long ipl;
    measure_one(source, &height, &ipl);
    t->height_sum += (double)height;
    t->ipl_sum += (double)ipl;
    t->exact_overflow |=
        __builtin_add_overflow(t->exact_height_sum, height, &t->exact_height_sum);
    t->exact_overflow |= __builtin_add_overflow(t->exact_ipl_sum, ipl, &t->exact_ipl_sum);
    count_value(&t->heights, height);
    count_value(&t->ipls, ipl);
    tick_progress(&progress, i + 1);
  }
  end_progress(progress);
}

void allocate_tables(const tree_source &source, tallies *t) {
  const uint64_t n = (uint64_t)source.nodes;  // at least 1 once a module is prepared
  t->heights = allocate_table(n);
  t->ipls = allocate_table(n * (n - 1) / 2);  // below 2^62: no overflow
}

void free_tables(const tallies &t) {
  free(t.heights.counts);
  free(t.ipls.counts);
}

// The averages, and in table mode the two tables after them.
void run_results(const tree_source &source, const morvex_settings &s) {
  tallies t;
  if (s.table) allocate_tables(source, &t);
  draw_trees(source, s.trees, &t);
  print_averages(t.height_sum, t.ipl_sum, s.trees, source.nodes);
  if (s.table) {
    print_table(kHeightTable, t.heights);
    print_table(kIplTable, t.ipls);
    free_tables(t);
  }
}

/* -T: the run's exact tallies instead of its results, for morvex-merge.
 * The tables, in table mode, are the same counters and cost as there. */
void run_tally_mode(const tree_source &source, const morvex_settings &s) {
  tallies t;
  if (s.table) allocate_tables(source, &t);
  draw_trees(source, s.trees, &t);
  if (t.exact_overflow) exit_with_message(kExactSumOverflow);
  run_tallies header;
  header.kind = s.kind;
  header.nodes = s.nodes;
  header.trees = s.trees;
  header.seed = s.seed;
  header.height_sum = t.exact_height_sum;
  header.ipl_sum = t.exact_ipl_sum;
  write_tally_header(header);
  if (s.table) {
    print_table(kTallyHeightsLine, t.heights);
    print_table(kTallyIplsLine, t.ipls);
    free_tables(t);
  }
  fputs(kTallyEndLine, stdout);
}

/* -q: the settings as read, on one line, before any seeding or memory is
 * taken; morvex-parallel learns R and the seed from it exactly as morvex
 * reads them.  A usage error is reported as in every mode. */
void print_settings(const morvex_settings &s) {
  printf("morvex-settings 1 kind %c nodes %d trees %d seed %d seed-from %s mode %s\n",
         s.kind, s.nodes, s.trees, s.seed, s.seed_given ? "option" : "clock",
         s.draw    ? "drawing"
         : s.table ? "table"
                   : "averages");
}

// Output lost on the way (a full disk, say) is a failure, not a success.
void check_output_written() {
  if (fflush(stdout) != 0 || ferror(stdout)) exit_with_message(kWriteError);
}

// One tree: its markup alone on standard output, its measures on standard error.
void run_drawing(const tree_source &source, const morvex_settings &s) {
  int height;
  long long ipl;
  if (source.kind == 'b') {
    int shape_ipl;
    draw_random_tree(source.nodes, &height, &shape_ipl, s.level_sep, s.tree_sep,
                     s.node_label, stdout);
    ipl = bin_tree_full_ipl();
  } else {
    gen_random_bst(source.bst);
    draw_bst(source.bst, s.label_is_format ? 1 : 0, s.node_label, s.level_sep, s.tree_sep,
             stdout);
    height = get_bst_height(source.bst);
    ipl = bst_full_ipl(source.bst);
  }
  // The measures follow the whole drawing, and only a drawing that was written.
  check_output_written();
  fprintf(stderr, kDrawnHeight, height);
  fprintf(stderr, kDrawnIpl, ipl);
}

}  // namespace

int main(int argc, char **argv) {
  morvex_settings settings = default_settings((int)time(nullptr));
  switch (read_options(argc, argv, &settings)) {
    case OPTIONS_OK:
      break;
    case OPTIONS_BAD_KIND:
      exit_with_message(kUsageBadKind);
    case OPTIONS_NOT_OPTION:
      exit_with_message(kUsageNotOption);
  }
  if (settings.query) {
    print_settings(settings);
    check_output_written();
    return 0;
  }
  own_srand((unsigned)settings.seed);
  const tree_source source = prepare(settings);
  if (settings.draw)
    run_drawing(source, settings);
  else if (settings.tallies)
    run_tally_mode(source, settings);
  else
    run_results(source, settings);
  check_output_written();
  release(source);
  return 0;
}
