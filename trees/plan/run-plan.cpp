// see run-plan.h
#include "run-plan.h"

#include <limits.h>

#include "run-plan-texts.h"

namespace run_plan {

namespace {

const char *mode_word(mode m) {
  switch (m) {
    case mode::averages:
      return "averages";
    case mode::table:
      return "table";
    case mode::drawing:
      return "drawing";
    default:  // mode::settings
      return "settings";
  }
}

unsigned long long printed_bytes(unsigned long long bytes) {
  return bytes < (unsigned long long)INT64_MAX ? bytes : (unsigned long long)INT64_MAX;
}

// S + i wrapped to the int range in two's complement, past INT_MAX to
// INT_MIN, as the 32 bits of a seed wrap.
int part_seed(int seed, int i) {
  return (int32_t)((uint32_t)seed + (uint32_t)i);
}

}  // namespace

int part_count(int requested, int trees, mode m) {
  if (m != mode::averages && m != mode::table) return 0;
  if (trees < 1) return 0;
  return requested < trees ? requested : trees;
}

int part_trees(int trees, int parts, int i) {
  return trees / parts + (i < trees % parts ? 1 : 0);
}

void write_plan(FILE *out, const head &h, split how) {
  char at_hand[24] = "unknown";
  if (h.memory_at_hand != ULLONG_MAX)
    snprintf(at_hand, sizeof at_hand, "%llu", printed_bytes(h.memory_at_hand));
  fprintf(out, run_plan_text::kHead, h.parts,
          how == split::seeds ? "seeds" : "first-trees", h.kind, h.nodes,
          mode_word(h.mode), h.tally_output ? "tallies" : "results", h.trees, h.seed,
          h.seed_given ? "option" : "clock", (unsigned long long)h.first_tree, h.threads,
          printed_bytes(h.part_memory), at_hand);
  uint64_t first = h.first_tree;
  for (int i = 0; i < h.parts && !ferror(out); i++) {
    const int trees = part_trees(h.trees, h.parts, i);
    if (how == split::seeds) {
      const int seed = part_seed(h.seed, i);
      fprintf(out, run_plan_text::kSeedPart, i, h.parts, trees, seed, trees, seed);
    } else {
      fprintf(out, run_plan_text::kFirstTreePart, i, h.parts, trees, h.seed,
              (unsigned long long)first, trees, h.seed, (unsigned long long)first);
      first += (uint64_t)trees;
    }
  }
}

}  // namespace run_plan
