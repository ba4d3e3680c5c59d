/* morvex: mean height, internal and external path length of random binary
 * trees of N nodes, for random shapes (kind b, module bin-tree) or random
 * binary search trees (kind p, module vestrel).
 *
 * The driver prepares exactly one module for the run, draws the trees through
 * its published functions and releases it after the last line of output.
 * Every failure is one Portuguese line on standard error and status 1; the
 * texts are ISO-8859-1 bytes. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#include "bin-tree.h"
#include "options.h"
#include "vestrel.h"

namespace {

const char kUsageBadKind[] = "Uso: morvex {bp} -[dch] -[srN]n\xfa" "mero -[ltn]string\n";
const char kUsageNotOption[] = "Uso: morvex {b]} -[dch] -[srN]n\xfa" "mero -[ltn]string\n";
const char kBinTreeInitError[] = "Erro ao inicializar m\xf3" "dulo bin-tree\n";
const char kVestrelInitError[] = "Erro ao inicializar m\xf3" "dulo vestrel\n";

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

void measure_one(const tree_source &source, int *height, int *ipl) {
  if (source.kind == 'b') {
    random_tree_params(source.nodes, height, ipl);
  } else {
    gen_random_bst(source.bst);
    *height = get_bst_height(source.bst);
    *ipl = get_bst_ipl(source.bst);
  }
}

void print_averages(double height_sum, double ipl_sum, int trees, int nodes) {
  const double two_n = (double)(2 * (int64_t)nodes);
  printf("Altura m\xe9" "dia: %f\n", height_sum / trees);
  printf("IPL m\xe9" "dio: %f\n", ipl_sum / trees);
  printf("EPL m\xe9" "dio: %f\n", ipl_sum / trees + two_n);
}

void run_averages(const tree_source &source, int trees) {
  double height_sum = 0.0, ipl_sum = 0.0;
  for (int i = 0; i < trees; i++) {
    int height, ipl;
    measure_one(source, &height, &ipl);
    height_sum += (double)height;
    ipl_sum += (double)ipl;
  }
  print_averages(height_sum, ipl_sum, trees, source.nodes);
}

}  // namespace

int main(int argc, char **argv) {
  morvex_settings settings = default_settings((int)time(nullptr));
  switch (read_options(argc, argv, &settings)) {
    case OPTIONS_OK: break;
    case OPTIONS_BAD_KIND: fail(kUsageBadKind);
    case OPTIONS_NOT_OPTION: fail(kUsageNotOption);
  }
  srand((unsigned)settings.seed);
  const tree_source source = prepare(settings);
  run_averages(source, settings.trees);
  release(source);
  return 0;
}
