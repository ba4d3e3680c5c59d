/* morvex: mean height, internal and external path length of random binary
 * trees of N nodes, for random shapes (kind b, module bin-tree) or random
 * binary search trees (kind p, module vestrel); with -h also how many trees
 * had each height and each IPL; with -d one tree drawn as pst-tree markup.
 *
 * The driver prepares exactly one module for the run, draws the trees through
 * its published functions and releases it after the last line of output.
 * Its only heap memory is the two counting tables of the table mode, which
 * grow with the distinct heights and IPLs drawn (at most R each, at most 43
 * bytes a value) and are weighed against the memory at hand as they grow.
 * Every failure is one Portuguese line on standard error and status 1; the
 * texts are ISO-8859-1 bytes, shown as UTF-8 on a UTF-8 terminal
 * (terminal-text.h). */
#include <limits.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include "bin-tree.h"
#include "memory-budget.h"
#include "morvex-texts.h"
#include "options.h"
#include "own-random.h"
#include "progress.h"
#include "results.h"
#include "run-plan.h"
#include "tallies.h"
#include "terminal-text.h"
#include "value-counts.h"
#include "vestrel-readout.h"

namespace {

using namespace morvex_text;

// Where the texts go: the results on standard output, the messages and the
// progress line on standard error.  Made once, first thing in main, and
// handed down to whatever writes.
struct run_streams {
  text_stream results, messages;
};

[[noreturn]] void exit_with_message(const run_streams &io, const char *message) {
  put_text(io.messages, message);
  exit(1);
}

// The one module prepared for the run.
struct tree_source {
  char kind;
  int nodes;
  bst_record *bst;  // kind p only
};

tree_source prepare(const run_streams &io, const morvex_settings &s) {
  tree_source source{s.kind, s.nodes, nullptr};
  if (s.kind == 'b') {
    if (!init_bin_tree_gen(s.nodes)) exit_with_message(io, kBinTreeInitError);
  } else {
    source.bst = init_bst(s.nodes);
    if (source.bst == nullptr) exit_with_message(io, kVestrelInitError);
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

/* How many trees had each value, in memory that grows with the values seen
 * (value-counts.h).  The modules report heights 0..N and IPLs 0..N(N-1)/2
 * for trees of N nodes; a value outside (bin-tree's -1 for a call outside
 * its order) is not counted, so a table never holds what no tree has. */
struct frequency_table {
  bool counting;  // false in the averages mode
  int64_t last;   // the greatest value a tree can have
  value_counts counts;
};

// True once counted (or not counting); false when the counts cannot grow.
bool count_tree_value(frequency_table *t, long long value) {
  if (!t->counting || value < 0 || value > t->last) return true;
  return count_value(&t->counts, value);
}

// A table of values 0..last; it takes memory only as values arrive.
frequency_table start_table(int64_t last) {
  return {true, last, empty_value_counts(nullptr)};
}

// The rows in ascending order of value, under the results' heading.
void print_table(const text_stream &out, const char *heading, frequency_table *t) {
  print_table_heading(out, heading);
  const size_t rows = sort_value_counts(&t->counts);
  for (size_t i = 0; i < rows; i++)
    print_table_row(out, t->counts.slots[i].value, t->counts.slots[i].count);
}

// The same rows for the tallies writer, sorted when it first asks.
tally_rows counted_rows(frequency_table *t) {
  size_t next = 0, rows = 0;
  bool sorted = false;
  return [t, next, rows, sorted](tally_entry *row) mutable {
    if (!sorted) rows = sort_value_counts(&t->counts);
    sorted = true;
    if (next == rows) return false;
    *row = {t->counts.slots[next].value, t->counts.slots[next].count};
    next++;
    return true;
  };
}

// What the trees of a run add up to.
struct run_sums {
  double height_sum = 0.0, ipl_sum = 0.0;
  // With `exact` (-T), the same sums as integers and the sums of the
  // squares, which cost some 10% of a run of trees of a few nodes: a sum
  // past 64 bits is recorded as such rather than wrapped.  The squares
  // cannot pass 128 bits while the sums fit: a height is at most 2^31 and
  // an IPL below 2^61, so a square sum stays below 2^61 times its sum.
  bool exact = false;
  int64_t exact_height_sum = 0, exact_ipl_sum = 0;
  unsigned __int128 height_square_sum = 0, ipl_square_sum = 0;
  bool exact_overflow = false;
  frequency_table heights{false, 0, empty_value_counts(nullptr)},
      ipls{false, 0, empty_value_counts(nullptr)};
};

void add_tree(run_sums *t, int height, long long ipl) {
  t->height_sum += (double)height;
  t->ipl_sum += (double)ipl;
  if (!t->exact) return;
  t->exact_overflow |=
      __builtin_add_overflow(t->exact_height_sum, height, &t->exact_height_sum);
  t->exact_overflow |= __builtin_add_overflow(t->exact_ipl_sum, ipl, &t->exact_ipl_sum);
  t->height_square_sum += (unsigned __int128)((int64_t)height * height);
  t->ipl_square_sum += (unsigned __int128)ipl * (unsigned __int128)ipl;
}

void draw_trees(const run_streams &io, const tree_source &source, int trees,
                run_sums *t) {
  progress_line progress =
      start_progress(trees, isatty(STDERR_FILENO), io.messages, monotonic_seconds);
  for (int i = 0; i < trees; i++) {
    int height;
    long long ipl;
    measure_one(source, &height, &ipl);
    add_tree(t, height, ipl);
    if (!count_tree_value(&t->heights, height) || !count_tree_value(&t->ipls, ipl)) {
      end_progress(progress);
      exit_with_message(io, kAllocationError);
    }
    tick_progress(&progress, i + 1);
  }
  end_progress(progress);
}

void start_tables(const tree_source &source, run_sums *t) {
  const int64_t n = source.nodes;  // at least 1 once a module is prepared
  t->heights = start_table(n);
  t->ipls = start_table(n * (n - 1) / 2);  // below 2^61: no overflow
}

void free_tables(run_sums *t) {
  release_value_counts(&t->heights.counts);
  release_value_counts(&t->ipls.counts);
}

// The averages, and in table mode the two tables after them.
void run_results(const run_streams &io, const tree_source &source,
                 const morvex_settings &s) {
  run_sums t;
  if (s.table) start_tables(source, &t);
  draw_trees(io, source, s.trees, &t);
  print_averages(io.results, t.height_sum, t.ipl_sum, s.trees, (uint64_t)source.nodes);
  if (s.table) {
    print_table(io.results, kHeightTable, &t.heights);
    print_table(io.results, kIplTable, &t.ipls);
    free_tables(&t);
  }
}

/* -T: the run's exact tallies instead of its results, for morvex-merge.
 * The tables, in table mode, are the same counts and cost as there. */
void run_tally_mode(const run_streams &io, const tree_source &source,
                    const morvex_settings &s) {
  run_sums t;
  t.exact = true;
  if (s.table) start_tables(source, &t);
  draw_trees(io, source, s.trees, &t);
  if (t.exact_overflow) exit_with_message(io, kExactSumOverflow);
  run_tallies head;
  head.kind = s.kind == 'b' ? tally_kind::b : tally_kind::p;
  head.nodes = (uint64_t)s.nodes;
  head.trees = s.trees;
  head.seed = s.seed;
  head.first_tree = 0;
  head.height_sum = t.exact_height_sum;
  head.ipl_sum = t.exact_ipl_sum;
  head.squares = true;
  head.height_square_sum = t.height_square_sum;
  head.ipl_square_sum = t.ipl_square_sum;
  head.tables = s.table;
  if (s.table) {
    write_tallies(stdout, head, counted_rows(&t.heights), counted_rows(&t.ipls));
    free_tables(&t);
  } else {
    write_tallies(stdout, head);
  }
}

/* What one run of `s` takes from the memory at hand, weighed as its module
 * weighs it before taking anything: the module's block for N (bin-tree's
 * split tables, vestrel's pool) and the slack of the budget.  0 where the
 * module refuses N without taking memory.  The table mode's counters come on
 * top of it. */
unsigned long long module_memory_need(const morvex_settings &s) {
  const unsigned long long block =
      s.kind == 'b' ? bin_tree_gen_bytes(s.nodes) : bst_pool_bytes(s.nodes);
  return block == 0 ? 0 : memory_budget_with_slack(block);
}

// A byte count of the -q line: at most 2^63 - 1, which any reader's signed
// 64-bit arithmetic holds.
unsigned long long settings_bytes(unsigned long long bytes) {
  return bytes < (unsigned long long)INT64_MAX ? bytes : (unsigned long long)INT64_MAX;
}

/* -q: the settings as read, on one line, before any seeding or memory is
 * taken; morvex-parallel learns R, the seed, the output and the memory one
 * part takes beside what is at hand from it exactly as morvex reads and
 * weighs them.  A usage error is reported as in every mode. */
void print_settings(const morvex_settings &s) {
  const char *mode = s.draw ? "drawing" : s.table ? "table" : "averages";
  printf("morvex-settings 2 kind %c nodes %d trees %d seed %d seed-from %s mode %s",
         s.kind, s.nodes, s.trees, s.seed, s.seed_given ? "option" : "clock", mode);
  printf(" output %s memory-need %llu memory-at-hand ",
         s.tally_output ? "tallies" : "results", settings_bytes(module_memory_need(s)));
  const unsigned long long at_hand = memory_at_hand_under("");
  if (at_hand == ULLONG_MAX)
    puts("unknown");
  else
    printf("%llu\n", settings_bytes(at_hand));
}

/* -P: the plan of the run split into parts, each drawing its share of the
 * trees from a seed of its own, for morvex-parallel; like -q, before any
 * seeding or memory is taken, and winning over it.  Each part weighs what
 * the one run weighs: a part differs from the run only in R and the seed. */
void print_plan(const morvex_settings &s) {
  using run_plan::mode;
  const mode m = s.query   ? mode::settings
                 : s.draw  ? mode::drawing
                 : s.table ? mode::table
                           : mode::averages;
  run_plan::head h;
  h.parts = run_plan::part_count(s.plan_parts, s.trees, m);
  h.kind = s.kind;
  h.nodes = s.nodes;
  h.mode = m;
  h.tally_output = s.tally_output;
  h.trees = s.trees;
  h.seed = s.seed;
  h.seed_given = s.seed_given;
  h.first_tree = 0;
  h.threads = 1;
  h.part_memory = module_memory_need(s);
  h.memory_at_hand = memory_at_hand_under("");
  run_plan::write_plan(stdout, h, run_plan::split::seeds);
}

// Output lost on the way (a full disk, say) is a failure, not a success.
void check_output_written(const run_streams &io) {
  if (fflush(stdout) != 0 || ferror(stdout)) exit_with_message(io, kWriteError);
}

/* So are lost messages: a drawing's measures, or a progress line, that
 * standard error did not take.  No message can tell of it, so the status
 * alone does. */
void check_messages_written() {
  if (fflush(stderr) != 0 || ferror(stderr)) exit(1);
}

// One tree: its markup alone on standard output, its measures on standard error.
void run_drawing(const run_streams &io, const tree_source &source,
                 const morvex_settings &s) {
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
  check_output_written(io);
  print_text(io.messages, kDrawnHeight, height);
  print_text(io.messages, kDrawnIpl, ipl);
}

}  // namespace

int main(int argc, char **argv) {
  const run_streams io{text_stream_for(stdout), text_stream_for(stderr)};
  morvex_settings settings = default_settings((int)time(nullptr));
  switch (read_options(argc, argv, &settings)) {
    case OPTIONS_OK:
      break;
    case OPTIONS_BAD_ARGUMENT:
      exit_with_message(io, kUsage);
    case OPTIONS_NOT_OPTION:
      exit_with_message(io, kUsageNotOption);
  }
  if (settings.plan_parts != 0) {
    print_plan(settings);
    check_output_written(io);
    return 0;
  }
  if (settings.query) {
    print_settings(settings);
    check_output_written(io);
    return 0;
  }
  own_srand((unsigned)settings.seed);
  const tree_source source = prepare(io, settings);
  if (settings.draw)
    run_drawing(io, source, settings);
  else if (settings.tally_output)
    run_tally_mode(io, source, settings);
  else
    run_results(io, source, settings);
  check_output_written(io);
  check_messages_written();
  release(source);
  return 0;
}
