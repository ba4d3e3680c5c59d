// see uniform-output.h.  Only this file holds the checks that the tallies
// format holds every N and first tree the program takes, and that a
// table's values fit the record's 63 bits.
#include "uniform-output.h"

#include "morvex-texts.h"
#include "results.h"
#include "tallies.h"
#include "uniform-options.h"
#include "uniform-tree.h"

// Turns a finished run's totals into either the averages and optional tables or the exact tallies
// record. Both paths only read the totals, and the ordered maps yield table rows by increasing
// value. The record path checks its limits before narrowing anything, so a refusal leaves the
// stream untouched.
static_assert(kTallyMostUniformNodes == uniform_tree::kMaxNodes,
              "the tallies hold every N morvex-uniform takes");
static_assert(kTallyMostFirstTree == kMaxFirstTree,
              "the tallies hold every first tree morvex-uniform takes");

namespace {

constexpr unsigned __int128 kLargest = INT64_MAX;

template <typename Key>
void print_rows(const text_stream &out, const std::map<Key, uint64_t> &table) {
  for (const auto &[value, count] : table) print_table_row(out, value, count);
}

// The rows for the tallies writer; each fits 64 signed bits (fits).
template <typename Key>
tally_rows map_rows(const std::map<Key, uint64_t> &table) {
  // The closure keeps its own iterator, so each call resumes after the previous row; it holds the
  // map by reference, so the map must outlive it.
  auto next = table.begin();
  return [&table, next](tally_entry *row) mutable {
    if (next == table.end()) return false;
    *row = {(int64_t)next->first, (int64_t)next->second};
    ++next;
    return true;
  };
}

// The last key of an ordered map is its largest, so one comparison covers the table. Counts go
// unchecked because they add up to at most the number of trees, an int.
template <typename Key>
bool fits(const std::map<Key, uint64_t> &table) {
  return table.empty() || (unsigned __int128)table.rbegin()->first <= kLargest;
}

}  // namespace

void print_uniform_results(const text_stream &out, const uniform_run::totals &t,
                           int trees, uint64_t nodes, bool tables) {
  print_exact_averages(out, t.height_sum, t.ipl_sum, trees, nodes);
  if (!tables) return;
  print_table_heading(out, morvex_text::kHeightTable);
  print_rows(out, t.heights);
  print_table_heading(out, morvex_text::kIplTable);
  print_rows(out, t.ipls);
}

bool write_uniform_tallies(FILE *out, const uniform_tally_head &h,
                           const uniform_run::totals &t) {
  // Must come before the int64_t casts below: a sum of 2^63 would turn into -2^63.
  if (t.height_sum > kLargest || t.ipl_sum > kLargest || t.squares_overflow ||
      !fits(t.heights) || !fits(t.ipls))
    return false;
  run_tallies head;
  // Anything but 'b' is recorded as uniform_p.
  head.kind = h.kind == 'b' ? tally_kind::uniform_b : tally_kind::uniform_p;
  head.nodes = h.nodes;
  head.trees = h.trees;
  head.seed = h.seed;
  head.first_tree = h.first_tree;
  head.height_sum = (int64_t)t.height_sum;
  head.ipl_sum = (int64_t)t.ipl_sum;
  head.squares = true;
  head.height_square_sum = t.height_square_sum;
  head.ipl_square_sum = t.ipl_square_sum;
  head.tables = h.tables;
  write_tallies(out, head, map_rows(t.heights), map_rows(t.ipls));
  return true;
}
