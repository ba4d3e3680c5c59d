/* morvex-merge: reads the tallies that morvex -T and morvex-uniform -T
 * write (files, or standard input for none and for "-"), any number of
 * records of one kind and N, and prints what one run over all their trees
 * prints: the three averages lines and, for records with tables, the two
 * summed tables.  With -T it writes instead the record of that one run,
 * byte for byte what the run writes with -T, when the records are its
 * parts: of one seed and with no trees missing between them.
 *
 * The records are checked and added up by tally-merge.h; each mean is the
 * exact sum rounded to a double once and divided by the total R, as
 * morvex-uniform divides its own.  A run of morvex adds its double sums
 * exactly up to 2^53, so below that the merge prints its bytes too; beyond
 * that it rounds at every addition, while the merge rounds the exact sum
 * once, so there the merge is the nearer of the two.  Nothing is printed
 * until every input has been read and checked. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "morvex-merge-texts.h"
#include "morvex-texts.h"
#include "results.h"
#include "tallies.h"
#include "tally-merge.h"
#include "terminal-text.h"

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
  write_tally_head(stdout, head);
  if (m.tables) {
    fputs(kTallyHeightsLine, stdout);
    for (const tally_entry &e : m.heights) write_tally_row(stdout, e.value, e.count);
    fputs(kTallyIplsLine, stdout);
    for (const tally_entry &e : m.ipls) write_tally_row(stdout, e.value, e.count);
  }
  fputs(kTallyEndLine, stdout);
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

}  // namespace

int main(int argc, char **argv) {
  const text_stream out = text_stream_for(stdout), err = text_stream_for(stderr);
  std::vector<std::string> inputs;
  bool options_done = false, tallies = false;
  for (int i = 1; i < argc; i++) {
    if (!options_done && strcmp(argv[i], "--") == 0) {
      options_done = true;
    } else if (!options_done && strcmp(argv[i], "-T") == 0) {
      tallies = true;
    } else if (!options_done && argv[i][0] == '-' && argv[i][1] != '\0') {
      put_text(err, kUsage);
      return 1;
    } else {
      inputs.push_back(argv[i]);
    }
  }
  if (inputs.empty()) inputs.push_back("-");
  merged_tallies merged;
  std::string why;
  if (!merge_tally_inputs(inputs, &merged, &why)) refuse(err, why);
  if (tallies)
    write_merged_tallies(err, merged);
  else
    print_merged(out, merged);
  if (fflush(stdout) != 0 || ferror(stdout)) {
    put_text(err, kWriteError);
    return 1;
  }
  return 0;
}
