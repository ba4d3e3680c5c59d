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
#include "options.h"
#include "own-random.h"
#include "vestrel-record.h"

namespace {

const char kUsageBadKind[] =
    "Uso: morvex {bp} -[dch] -[srN]n\xfa"
    "mero -[ltn]string\n";
const char kUsageNotOption[] =
    "Uso: morvex {b]} -[dch] -[srN]n\xfa"
    "mero -[ltn]string\n";
const char kBinTreeInitError[] =
    "Erro ao inicializar m\xf3"
    "dulo bin-tree\n";
const char kVestrelInitError[] =
    "Erro ao inicializar m\xf3"
    "dulo vestrel\n";
const char kAllocationError[] =
    "Erro de aloca\xe7"
    "\xe3"
    "o de mem\xf3"
    "ria\n";
const char kProgressFormat[] =
    "\r%d/%d \xe1"
    "rvores";
const char kWriteError[] =
    "Erro ao escrever na sa\xed"
    "da padr\xe3"
    "o\n";

[[noreturn]] void fail(const char *message) {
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
    if (!init_bin_tree_gen(s.nodes)) fail(kBinTreeInitError);
  } else {
    source.bst = init_bst(s.nodes);
    if (source.bst == nullptr) fail(kVestrelInitError);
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
 * million random keys passes INT_MAX, where get_bst_ipl saturates. */
void measure_one(const tree_source &source, int *height, long long *ipl) {
  if (source.kind == 'b') {
    int shape_ipl;
    random_tree_params(source.nodes, height, &shape_ipl);
    *ipl = shape_ipl;
  } else {
    gen_random_bst(source.bst);
    *height = get_bst_height(source.bst);
    *ipl = bst_full_ipl(source.bst);
  }
}

/* Progress of a long run, for a person watching a terminal: a line
 * "\r<done>/<total> árvores" on standard error, shown once the run has lasted
 * a second, refreshed at most four times a second and erased before the
 * results.  When standard error is not a terminal nothing is ever written.
 * The clock is read only every `stride` trees, the stride doubling while
 * readings come less than 10 ms apart and halving when they are more than
 * 100 ms apart, so its cost per tree stays one comparison. */
struct progress_line {
  int total;
  int next_check;  // -1: never (standard error is not a terminal)
  int stride;
  double start, last_check, last_shown;
  int shown_width;  // characters now on the line after the "\r"; 0: nothing shown
};

constexpr double kQuietSeconds = 1.0;
constexpr double kRefreshSeconds = 0.25;
constexpr double kCheckSeconds = 0.01;
constexpr int kMaxStride = 1 << 20;

double monotonic_seconds() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (double)ts.tv_sec + (double)ts.tv_nsec / 1e9;
}

progress_line start_progress(int total) {
  const double now = monotonic_seconds();
  const bool watched = total > 0 && isatty(STDERR_FILENO);
  return {total, watched ? 1 : -1, 1, now, now, now, 0};
}

void check_progress(progress_line *p, int done) {
  const double now = monotonic_seconds();
  if (now - p->last_check < kCheckSeconds && p->stride < kMaxStride)
    p->stride *= 2;
  else if (now - p->last_check > 10 * kCheckSeconds && p->stride > 1)
    p->stride /= 2;
  p->last_check = now;
  p->next_check = done < p->total - p->stride ? done + p->stride : p->total;
  if (now - p->start < kQuietSeconds || now - p->last_shown < kRefreshSeconds) return;
  const int width =
      fprintf(stderr, kProgressFormat, done, p->total) - 1;  // less the "\r"
  if (width > p->shown_width) p->shown_width = width;
  p->last_shown = now;
}

inline void tick_progress(progress_line *p, int done) {
  if (done == p->next_check) check_progress(p, done);
}

void end_progress(const progress_line &p) {
  if (p.shown_width > 0) fprintf(stderr, "\r%*s\r", p.shown_width, "");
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
  if (last >= SIZE_MAX / sizeof(int)) fail(kAllocationError);
  int *counts = (int *)calloc((size_t)last + 1, sizeof(int));
  if (counts == nullptr) fail(kAllocationError);
  return {counts, (int64_t)last, (int64_t)last + 1, -1};
}

// Only the range that holds counts is visited: an IPL table of a large N is
// mostly zeros that were never touched.
void print_table(const char *heading, const frequency_table &t) {
  fputs(heading, stdout);
  for (int64_t value = t.low; value <= t.high; value++)
    if (t.counts[value] != 0) printf("%d %d\n", (int)value, t.counts[value]);
}

struct tallies {
  double height_sum = 0.0, ipl_sum = 0.0;
  frequency_table heights{nullptr, 0, 1, 0}, ipls{nullptr, 0, 1, 0};
};

void draw_trees(const tree_source &source, int trees, tallies *t) {
  progress_line progress = start_progress(trees);
  for (int i = 0; i < trees; i++) {
    int height;
    long long ipl;
    measure_one(source, &height, &ipl);
    t->height_sum += (double)height;
    t->ipl_sum += (double)ipl;
    count_value(&t->heights, height);
    count_value(&t->ipls, ipl);
    tick_progress(&progress, i + 1);
  }
  end_progress(progress);
}

void print_averages(const tallies &t, int trees, int nodes) {
  const double two_n = (double)(2 * (int64_t)nodes);
  printf(
      "Altura m\xe9"
      "dia: %f\n",
      t.height_sum / trees);
  printf(
      "IPL m\xe9"
      "dio: %f\n",
      t.ipl_sum / trees);
  printf(
      "EPL m\xe9"
      "dio: %f\n",
      t.ipl_sum / trees + two_n);
}

void run_averages(const tree_source &source, int trees) {
  tallies t;
  draw_trees(source, trees, &t);
  print_averages(t, trees, source.nodes);
}

void run_table(const tree_source &source, int trees) {
  const uint64_t n = (uint64_t)source.nodes;  // at least 1 once a module is prepared
  tallies t;
  t.heights = allocate_table(n);
  t.ipls = allocate_table(n * (n - 1) / 2);  // below 2^62: no overflow
  draw_trees(source, trees, &t);
  print_averages(t, trees, source.nodes);
  print_table("Tabela de alturas\n", t.heights);
  print_table("Tabela de IPLs\n", t.ipls);
  free(t.heights.counts);
  free(t.ipls.counts);
}

// Output lost on the way (a full disk, say) is a failure, not a success.
void check_output_written() {
  if (fflush(stdout) != 0 || ferror(stdout)) fail(kWriteError);
}

// One tree: its markup alone on standard output, its measures on standard error.
void run_drawing(const tree_source &source, const morvex_settings &s) {
  int height;
  long long ipl;
  if (source.kind == 'b') {
    int shape_ipl;
    draw_random_tree(source.nodes, &height, &shape_ipl, s.level_sep, s.tree_sep,
                     s.node_label, stdout);
    ipl = shape_ipl;
  } else {
    gen_random_bst(source.bst);
    draw_bst(source.bst, s.label_is_format ? 1 : 0, s.node_label, s.level_sep, s.tree_sep,
             stdout);
    height = get_bst_height(source.bst);
    ipl = bst_full_ipl(source.bst);
  }
  // The measures follow the whole drawing, and only a drawing that was written.
  check_output_written();
  fprintf(stderr, "Altura: %d\n", height);
  fprintf(stderr, "IPL: %lld\n", ipl);
}

}  // namespace

int main(int argc, char **argv) {
  morvex_settings settings = default_settings((int)time(nullptr));
  switch (read_options(argc, argv, &settings)) {
    case OPTIONS_OK:
      break;
    case OPTIONS_BAD_KIND:
      fail(kUsageBadKind);
    case OPTIONS_NOT_OPTION:
      fail(kUsageNotOption);
  }
  own_srand((unsigned)settings.seed);
  const tree_source source = prepare(settings);
  if (settings.draw)
    run_drawing(source, settings);
  else if (settings.table)
    run_table(source, settings.trees);
  else
    run_averages(source, settings.trees);
  check_output_written();
  release(source);
  return 0;
}
