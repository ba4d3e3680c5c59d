/* The tallies format; see tallies.h.  The reader takes a line at a time
 * into a fixed buffer: every valid line is short (a word and at most 39
 * digits), so a longer one is refused without being stored, and a message
 * quotes at most the 62 bytes of a line, escaped.  Cost: linear in the
 * input; memory: the two tables, 16 bytes an entry. */
#include "tallies.h"

#include <limits.h>
#include <string.h>

#include <algorithm>

#include "formatted.h"
#include "memory-budget.h"
#include "tallies-texts.h"
#include "wide-decimal.h"

using namespace tallies_text;

namespace {

using u128 = unsigned __int128;

constexpr int kVersion = 2;

const char *const kKindWords[] = {"b", "p", "uniform-b", "uniform-p"};

bool is_uniform(tally_kind kind) {
  return kind == tally_kind::uniform_b || kind == tally_kind::uniform_p;
}

}  // namespace

const char *tally_kind_word(tally_kind kind) {
  return kKindWords[(int)kind];
}

namespace {

void write_head(FILE *out, const run_tallies &t) {
  fprintf(out,
          "morvex-tallies %d\nkind %s\nnodes %llu\ntrees %d\nseed %d\nfirst-tree %llu\n",
          kVersion, tally_kind_word(t.kind), (unsigned long long)t.nodes, t.trees, t.seed,
          (unsigned long long)t.first_tree);
  fprintf(out, "height-sum %lld\nipl-sum %lld\nheight-square-sum %s\nipl-square-sum %s\n",
          (long long)t.height_sum, (long long)t.ipl_sum,
          u128_decimal(t.height_square_sum).c_str(),
          u128_decimal(t.ipl_square_sum).c_str());
}

void write_rows(FILE *out, const char *heading, const tally_rows &rows) {
  fputs(heading, out);
  tally_entry e;
  while (rows(&e)) fprintf(out, "%lld %lld\n", (long long)e.value, (long long)e.count);
}

}  // namespace

tally_rows tally_rows_of(const std::vector<tally_entry> &table) {
  size_t next = 0;
  return [&table, next](tally_entry *row) mutable {
    if (next == table.size()) return false;
    *row = table[next++];
    return true;
  };
}

void write_tallies(FILE *out, const run_tallies &t, const tally_rows &heights,
                   const tally_rows &ipls) {
  write_head(out, t);
  if (t.tables) {
    write_rows(out, "heights\n", heights);
    write_rows(out, "ipls\n", ipls);
  }
  fputs("end\n", out);
}

void write_tallies(FILE *out, const run_tallies &t) {
  write_tallies(out, t, tally_rows_of(t.heights), tally_rows_of(t.ipls));
}

tree_bounds bounds_of_trees(uint64_t nodes) {
  const u128 n = nodes;
  // With k = floor(log2 N), the complete tree fills depths 0..k-1, 2^j nodes
  // at depth j (their depths add up to (k - 2) 2^k + 2), and puts the other
  // N - 2^k + 1 nodes at depth k.
  const int k = 63 - __builtin_clzll((unsigned long long)nodes);
  const u128 above = (u128)1 << k;
  const u128 full_depths = (u128)k * above + 2 - 2 * above;
  return {(u128)(k + 1), n, full_depths + (u128)k * (n - above + 1), n * (n - 1) / 2};
}

namespace {

// The nodes at depth 1 and below that fill, as shallow as they go, the
// places beside a path from the root (2^d - 1 of them at depth d): the sum
// of their depths.  Depth stays below 64: `others` < 2^63.
unsigned __int128 shallow_fill(uint64_t others) {
  unsigned __int128 depths = 0;
  for (int depth = 1; others > 0; depth++) {
    const uint64_t places = (uint64_t{1} << depth) - 1;
    const uint64_t here = others < places ? others : places;
    depths += (unsigned __int128)depth * here;
    others -= here;
  }
  return depths;
}

// The most nodes the deepest of `levels` levels can hold when `nodes` fill
// them, each level at least one and at most twice the one above: with w
// there, the levels above need at least ceil(w / 2^j) each, which add up to
// levels + 2(w - 1) - popcount(w - 1) for w <= 2^(levels - 1).  That is
// strictly increasing in w, so the greatest w - 1 lies within 33 steps
// above half of nodes - levels.
uint64_t widest_bottom(uint64_t nodes, uint64_t levels) {
  const uint64_t spare = nodes - levels;
  uint64_t u = spare / 2;
  while (2 * (u + 1) - (uint64_t)__builtin_popcountll(u + 1) <= spare) u++;
  if (levels - 1 < 63 && u > (uint64_t{1} << (levels - 1)) - 1)
    u = (uint64_t{1} << (levels - 1)) - 1;
  return u + 1;
}

}  // namespace

ipl_bounds ipl_bounds_of_height(uint64_t nodes, uint64_t height) {
  const u128 h = height;
  const u128 least = h * (h - 1) / 2 + shallow_fill(nodes - height);
  // The greatest: levels filled from the deepest, each the widest the nodes
  // left allow (as the IPL is (height - 1) N less the nodes' distances to
  // the deepest level); once that is 1, the rest is a path to the root.
  // The widths halve from level to level, so the loop runs O(log N) times.
  u128 distances = 0;
  uint64_t levels = height, left = nodes, up = 0;
  while (levels > 1) {
    const uint64_t width = widest_bottom(left, levels);
    if (width == 1) break;
    distances += (u128)up * width;
    left -= width;
    levels--;
    up++;
  }
  distances += (u128)levels * up + (u128)levels * (levels - 1) / 2;
  return {least, (h - 1) * nodes - distances};
}

std::string escaped_bytes(const std::string &bytes) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  for (const unsigned char c : bytes) {
    if (c == '\\') {
      out += "\\\\";
    } else if (c < 0x20 || c >= 0x7f) {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += (char)c;
    }
  }
  return out;
}

namespace {

// Input quoted in a message.
std::string quoted(const char *text) {
  return "'" + escaped_bytes(text) + "'";
}

std::string decimal(u128 value) {
  return u128_decimal(value);
}
std::string decimal(int64_t value) {
  return std::to_string(value);
}

// One line of a record, without its line feed.
struct line_reader {
  FILE *in;
  long *number;
  std::string *why;
  tally_memory *memory;                // null: memory_budget_allows
  unsigned long long tables_held = 0;  // bytes of the record's tables read before
  char text[64];
};

enum class got { line, end_of_input, bad };

// Read byte by byte, so that a NUL byte is seen for what it is (fgets
// would hide it, and the line would look unended); at most
// sizeof text - 2 bytes before the line feed.
got next_line(line_reader *r) {
  size_t length = 0;
  bool nul = false;
  int c;
  while ((c = getc_unlocked(r->in)) != EOF && c != '\n') {
    if (length == sizeof r->text - 2) {
      ++*r->number;
      *r->why = kLineTooLong;
      return got::bad;
    }
    nul |= c == '\0';
    r->text[length++] = (char)c;
  }
  if (c == EOF && length == 0) return got::end_of_input;
  ++*r->number;
  r->text[length] = '\0';
  if (c == EOF) {
    *r->why = kCutNoLineFeed;
    return got::bad;
  }
  if (nul) {
    *r->why = kNulByte;
    return got::bad;
  }
  return got::line;
}

// A signed 64-bit integer: an optional minus (never before "0") and digits.
bool parse_integer(const char *text, int64_t *value) {
  const bool negative = *text == '-';
  if (negative && strcmp(text, "-0") == 0) return false;
  u128 magnitude;
  const u128 limit = negative ? (u128)INT64_MAX + 1 : (u128)INT64_MAX;
  if (!u128_parse(negative ? text + 1 : text, limit, &magnitude)) return false;
  *value = negative ? (int64_t)(0 - (uint64_t)magnitude) : (int64_t)magnitude;
  return true;
}

bool fail_with(line_reader *r, const std::string &why) {
  *r->why = why;
  return false;
}

// The next line, which must be "<name> <number>"; *value_text is then the
// number's text.
bool read_named_line(line_reader *r, const char *name, const char **value_text) {
  const got g = next_line(r);
  if (g == got::end_of_input) return fail_with(r, formatted(kCutBefore, name));
  if (g == got::bad) return false;
  const size_t name_length = strlen(name);
  if (strncmp(r->text, name, name_length) != 0 || r->text[name_length] != ' ')
    return fail_with(r, formatted(kNotField, name, quoted(r->text).c_str()));
  *value_text = r->text + name_length + 1;
  return true;
}

bool out_of_range(line_reader *r, const char *name, const std::string &low,
                  const std::string &high, const char *text) {
  return fail_with(
      r, formatted(kFieldRange, name, low.c_str(), high.c_str(), quoted(text).c_str()));
}

// "<name> <integer>" with the integer in [low, high].
bool read_field(line_reader *r, const char *name, int64_t low, int64_t high,
                int64_t *value) {
  const char *text;
  if (!read_named_line(r, name, &text)) return false;
  if (!parse_integer(text, value) || *value < low || *value > high)
    return out_of_range(r, name, decimal(low), decimal(high), text);
  return true;
}

// "<name> <unsigned integer>" with the integer in [low, high].
bool read_wide_field(line_reader *r, const char *name, u128 low, u128 high, u128 *value) {
  const char *text;
  if (!read_named_line(r, name, &text)) return false;
  if (!u128_parse(text, high, value) || *value < low)
    return out_of_range(r, name, decimal(low), decimal(high), text);
  return true;
}

std::string counted(u128 count, const char *one, const char *many) {
  return decimal(count) + " " + (count == 1 ? one : many);
}

// What the reader knows of a record's trees, for its messages and checks.
struct run_shape {
  int64_t trees;  // at least 1
  uint64_t nodes;
  std::string of_trees, of_nodes;  // "3 trees", "5 nodes"
};

// Each of the trees has a value in [least, most], so their sum is in
// [trees * least, trees * most]; below 2^126, as trees < 2^31 and the
// values < 2^95.
bool sum_is_possible(line_reader *r, const run_shape &run, const char *what, int64_t sum,
                     u128 least, u128 most) {
  const u128 low = (u128)run.trees * least, high = (u128)run.trees * most;
  if ((u128)sum >= low && (u128)sum <= high) return true;
  const char *trees = run.of_trees.c_str(), *nodes = run.of_nodes.c_str();
  if (low > (u128)INT64_MAX)
    return fail_with(r, formatted(kSumPastRange, what, trees, nodes));
  if (high > (u128)INT64_MAX)
    return fail_with(r, formatted(kSumAtLeast, what, trees, nodes, decimal(low).c_str(),
                                  decimal(sum).c_str()));
  return fail_with(r, formatted(kSumRange, what, trees, nodes, decimal(low).c_str(),
                                decimal(high).c_str(), decimal(sum).c_str()));
}

// R trees whose heights add up to H: their IPLs add up to at least what
// R heights as even as can be (q = H / R for R - H mod R of them, q + 1
// for the others) have at least, and at most what those have at most, as
// the least IPL of a height is convex in it and the greatest concave
// (ipl_bounds_of_height).  The height sum is possible, so q + 1 <= N when
// H mod R > 0; each bound stays below 2^31 2^95.
bool ipl_sum_fits_heights(line_reader *r, const run_shape &run, int64_t height_sum,
                          int64_t ipl_sum) {
  const uint64_t q = (uint64_t)height_sum / (uint64_t)run.trees;
  const u128 above = (uint64_t)height_sum % (uint64_t)run.trees, even = run.trees - above;
  const ipl_bounds low = ipl_bounds_of_height(run.nodes, q);
  const ipl_bounds high = above > 0 ? ipl_bounds_of_height(run.nodes, q + 1) : low;
  const u128 least = even * low.least + above * high.least;
  const u128 most = even * low.most + above * high.most;
  if ((u128)ipl_sum >= least && (u128)ipl_sum <= most) return true;
  return fail_with(r,
                   formatted(kIplSumOfHeights, run.of_trees.c_str(), run.of_nodes.c_str(),
                             decimal(height_sum).c_str(), decimal(least).c_str(),
                             decimal(most).c_str(), decimal(ipl_sum).c_str()));
}

/* R values x_i in [a, b] with the sum S have a square sum Q from
 * ceil(S^2 / R) (Cauchy-Schwarz) to b'S - a'(R b' - S), where
 * a' = max(a, S - (R - 1) b) and b' = min(b, S - (R - 1) a) are the least
 * and greatest any one value can be beside the others: every x_i has
 * (x_i - a')(b' - x_i) >= 0, and these add up to (a' + b') S - R a'b' - Q.
 * These imply R a^2 <= Q <= R b^2.  The sum being possible (R a <= S <=
 * R b), b' <= S < 2^63, so every term stays below 2^126. */
struct square_bounds {
  u128 least, most;
};

square_bounds squares_of(int64_t trees, int64_t sum, u128 least, u128 most) {
  const u128 r = (u128)trees, s = (u128)sum;
  const u128 others_most = (r - 1) * most, others_least = (r - 1) * least;
  const u128 a = s > others_most && s - others_most > least ? s - others_most : least;
  const u128 b = s - others_least < most ? s - others_least : most;
  return {(s * s + r - 1) / r, b * s - a * (r * b - s)};
}

bool square_sum_is_possible(line_reader *r, const run_shape &run, const char *what,
                            int64_t sum, u128 square_sum, u128 least, u128 most) {
  const square_bounds q = squares_of(run.trees, sum, least, most);
  if (square_sum < q.least || square_sum > q.most)
    return fail_with(
        r, formatted(kSquareSumRange, what, run.of_trees.c_str(), run.of_nodes.c_str(),
                     decimal(sum).c_str(), decimal(q.least).c_str(),
                     decimal(q.most).c_str(), decimal(square_sum).c_str()));
  // Each value and its square are both even or both odd.
  if (((square_sum ^ (u128)sum) & 1) != 0)
    return fail_with(
        r, formatted(kSquareSumParity, what, run.of_trees.c_str(), run.of_nodes.c_str(),
                     decimal(sum).c_str(), decimal(square_sum).c_str()));
  return true;
}

// A table grows by doubling, to at least 16 entries; while it moves, the
// old block and the new one are both held.
bool push_entry(line_reader *r, std::vector<tally_entry> *table, tally_entry e) {
  if (table->size() == table->capacity()) {
    const unsigned long long old_bytes = table->capacity() * sizeof e;
    const unsigned long long new_bytes = (table->capacity() * 2 + 16) * sizeof e;
    const bool fits = r->memory == nullptr
                          ? memory_budget_allows(new_bytes)
                          : r->memory->allows(r->tables_held + old_bytes + new_bytes);
    if (!fits) return fail_with(r, kTableTooLarge);
    table->reserve(table->capacity() * 2 + 16);
  }
  table->push_back(e);
  return true;
}

// A table's rows added up: the counts, the values and their squares,
// weighted by the counts; `wide` when the squares passed 2^128 - 1.
struct table_sums {
  u128 counted = 0, weighted = 0, squares = 0;
  bool wide = false;
};

void add_row(table_sums *sums, const tally_entry &e) {
  const u128 value = (u128)e.value, count = (u128)e.count;
  sums->counted += count;
  sums->weighted += value * count;  // below 2^126: each below 2^63, 2^31 rows of them
  u128 square;
  sums->wide |= __builtin_mul_overflow(value * value, count, &square) ||
                __builtin_add_overflow(sums->squares, square, &sums->squares);
}

// The heights of a table read, taken tree by tree in ascending order
// beside the IPL rows as they come, also ascending: if any pairing of the
// two tables gives every tree an IPL its height allows, this one does (two
// pairs that cross can swap, as the bounds rise with the height).
struct height_walk {
  const std::vector<tally_entry> *heights = nullptr;  // null: nothing to pair
  uint64_t nodes = 0;
  size_t row = 0;
  int64_t taken = 0;  // of the row's count
  ipl_bounds allowed{0, 0};
};

void start_row(height_walk *w) {
  if (w->row < w->heights->size())
    w->allowed = ipl_bounds_of_height(w->nodes, (uint64_t)(*w->heights)[w->row].value);
}

// The IPL row's trees against the heights they pair with.  Counts that run
// past the heights are left to the check of the counts.
bool pair_with_heights(line_reader *r, height_walk *w, const tally_entry &ipl) {
  if (w->heights == nullptr) return true;
  int64_t left = ipl.count;
  while (left > 0 && w->row < w->heights->size()) {
    const tally_entry &height = (*w->heights)[w->row];
    if ((u128)ipl.value < w->allowed.least || (u128)ipl.value > w->allowed.most)
      return fail_with(r, formatted(kNoTreeOfBoth, decimal(height.value).c_str(),
                                    decimal(ipl.value).c_str()));
    const int64_t here = std::min(left, height.count - w->taken);
    left -= here;
    w->taken += here;
    if (w->taken == height.count) {
      w->row++;
      w->taken = 0;
      start_row(w);
    }
  }
  return true;
}

// Table lines up to (and consuming) the line `closing`, each value in
// [least, most], their sums into *sums, each row paired with the heights
// of *walk.
bool read_table(line_reader *r, const char *closing, u128 least, u128 most,
                const char *what, std::vector<tally_entry> *table, table_sums *sums,
                height_walk *walk) {
  for (;;) {
    const got g = next_line(r);
    if (g == got::end_of_input) return fail_with(r, formatted(kCutInTable, what));
    if (g == got::bad) return false;
    if (strcmp(r->text, closing) == 0) return true;
    char *space = strchr(r->text, ' ');
    if (space == nullptr)
      return fail_with(r,
                       formatted(kNotTableLine, what, closing, quoted(r->text).c_str()));
    *space = '\0';
    tally_entry e;
    if (!parse_integer(r->text, &e.value) || !parse_integer(space + 1, &e.count)) {
      *space = ' ';
      return fail_with(r, formatted(kNotTableRow, what, quoted(r->text).c_str()));
    }
    if (e.value < 0 || (u128)e.value < least || (u128)e.value > most)
      return fail_with(r, formatted(kNoSuchValue, what, decimal(e.value).c_str()));
    if (!table->empty() && e.value <= table->back().value)
      return fail_with(r, formatted(kValuesAscend, what));
    if (e.count < 1 || e.count > INT_MAX)
      return fail_with(r, formatted(kCountRange, INT_MAX));
    if (!pair_with_heights(r, walk, e) || !push_entry(r, table, e)) return false;
    add_row(sums, e);
  }
}

// A table read against the record's fields: its counts add up to the
// trees and its values, weighted, to the sum and, when known, the square
// sum, which a record without one takes from here.
bool check_table(line_reader *r, const char *what, const table_sums &sums, int64_t trees,
                 int64_t sum, bool squares_known, u128 *square_sum) {
  if (sums.counted != (u128)(trees > 0 ? trees : 0))
    return fail_with(r, formatted(kCountsNotTrees, what));
  if (sums.weighted != (u128)sum) return fail_with(r, formatted(kTableNotSum, what));
  if (squares_known && (sums.wide || sums.squares != *square_sum))
    return fail_with(r, formatted(kTableNotSquareSum, what));
  if (!squares_known) *square_sum = sums.squares;
  return true;
}

bool read_kind(line_reader *r, tally_kind *kind) {
  const got g = next_line(r);
  if (g == got::end_of_input) return fail_with(r, formatted(kCutBefore, "kind"));
  if (g == got::bad) return false;
  for (int k = 0; k < 4; k++) {
    if (strncmp(r->text, "kind ", 5) == 0 && strcmp(r->text + 5, kKindWords[k]) == 0) {
      *kind = (tally_kind)k;
      return true;
    }
  }
  return fail_with(r, formatted(kNotKind, quoted(r->text).c_str()));
}

// The fields from "nodes" to "first-tree".
bool read_run(line_reader *r, int version, run_tallies *t) {
  const bool uniform = is_uniform(t->kind);
  const int64_t least_nodes = t->kind == tally_kind::b ? 2 : 1;
  const int64_t most_nodes = uniform ? (int64_t)kTallyMostUniformNodes : INT_MAX;
  int64_t nodes, trees, seed, first_tree = 0;
  if (!read_field(r, "nodes", least_nodes, most_nodes, &nodes) ||
      !read_field(r, "trees", INT_MIN, INT_MAX, &trees) ||
      !read_field(r, "seed", INT_MIN, INT_MAX, &seed))
    return false;
  // Version 1 records of morvex have no first tree: theirs is 0.
  if ((version == 2 || uniform) &&
      !read_field(r, "first-tree", 0, uniform ? (int64_t)kTallyMostFirstTree : 0,
                  &first_tree))
    return false;
  t->nodes = (uint64_t)nodes;
  t->trees = (int)trees;
  t->seed = (int)seed;
  t->first_tree = (uint64_t)first_tree;
  return true;
}

// The sums and, in version 2, the square sums, each checked against what
// the record's trees can have.
bool read_sums(line_reader *r, int version, const tree_bounds &b, run_tallies *t) {
  const bool some = t->trees > 0;
  const run_shape run{t->trees, t->nodes,
                      some ? counted((u128)t->trees, "tree", "trees") : "",
                      counted(t->nodes, "node", "nodes")};
  if (!read_field(r, "height-sum", 0, INT64_MAX, &t->height_sum) ||
      (some && !sum_is_possible(r, run, "height", t->height_sum, b.least_height,
                                b.most_height)) ||
      !read_field(r, "ipl-sum", 0, INT64_MAX, &t->ipl_sum) ||
      (some && !sum_is_possible(r, run, "IPL", t->ipl_sum, b.least_ipl, b.most_ipl)) ||
      (some && !ipl_sum_fits_heights(r, run, t->height_sum, t->ipl_sum)))
    return false;
  t->squares = version == 2;
  const u128 all = ~(u128)0;
  if (t->squares &&
      (!read_wide_field(r, "height-square-sum", 0, all, &t->height_square_sum) ||
       (some &&
        !square_sum_is_possible(r, run, "height", t->height_sum, t->height_square_sum,
                                b.least_height, b.most_height)) ||
       !read_wide_field(r, "ipl-square-sum", 0, all, &t->ipl_square_sum) ||
       (some && !square_sum_is_possible(r, run, "IPL", t->ipl_sum, t->ipl_square_sum,
                                        b.least_ipl, b.most_ipl))))
    return false;
  if (!some && (t->height_sum != 0 || t->ipl_sum != 0 || t->height_square_sum != 0 ||
                t->ipl_square_sum != 0))
    return fail_with(r, kSumsOfNoTrees);
  return true;
}

bool read_tables(line_reader *r, const tree_bounds &b, run_tallies *t) {
  table_sums heights, ipls;
  const bool known = t->squares;
  height_walk none, walk;
  walk.heights = &t->heights;
  walk.nodes = t->nodes;
  if (!read_table(r, "ipls", b.least_height, b.most_height, "height", &t->heights,
                  &heights, &none) ||
      !check_table(r, "height", heights, t->trees, t->height_sum, known,
                   &t->height_square_sum))
    return false;
  start_row(&walk);
  r->tables_held = t->heights.capacity() * sizeof(tally_entry);
  if (!read_table(r, "end", b.least_ipl, b.most_ipl, "IPL", &t->ipls, &ipls, &walk) ||
      !check_table(r, "IPL", ipls, t->trees, t->ipl_sum, known, &t->ipl_square_sum))
    return false;
  // A version 1 record's square sums, from its tables, when they fit.
  if (!known) t->squares = !heights.wide && !ipls.wide;
  if (!t->squares) t->height_square_sum = t->ipl_square_sum = 0;
  return true;
}

bool read_record(line_reader *r, int version, run_tallies *t) {
  t->version = version;
  if (!read_kind(r, &t->kind) || !read_run(r, version, t)) return false;
  const tree_bounds b = bounds_of_trees(t->nodes);
  if (!read_sums(r, version, b, t)) return false;
  const got after_sums = next_line(r);
  if (after_sums == got::end_of_input) return fail_with(r, kCutNoEnd);
  if (after_sums == got::bad) return false;
  t->tables = strcmp(r->text, "heights") == 0;
  if (t->tables) return read_tables(r, b, t);
  if (strcmp(r->text, "end") != 0)
    return fail_with(r, formatted(kNotTablesOrEnd, quoted(r->text).c_str()));
  return true;
}

}  // namespace

bool tally_memory::allows(unsigned long long bytes) {
  if (!known_) {
    at_hand_ = memory_at_hand_under("");
    known_ = true;
  }
  if (at_hand_ == ULLONG_MAX) return true;
  const unsigned long long need = bytes > ULLONG_MAX - held ? ULLONG_MAX : held + bytes;
  return memory_budget_with_slack(need) <= at_hand_;
}

tally_read_result read_tallies(FILE *in, run_tallies *t, long *line, std::string *why,
                               tally_memory *memory) {
  *t = run_tallies{};
  line_reader r{in, line, why, memory, 0, {}};
  const got g = next_line(&r);
  if (g == got::end_of_input) return TALLY_NO_MORE;
  if (g == got::bad) return TALLY_BAD;
  int version = 0;
  if (strcmp(r.text, "morvex-tallies 1") == 0) version = 1;
  if (strcmp(r.text, "morvex-tallies 2") == 0) version = 2;
  if (version == 0) {
    *why = formatted(kNotRecord, quoted(r.text).c_str());
    return TALLY_BAD;
  }
  return read_record(&r, version, t) ? TALLY_READ : TALLY_BAD;
}
