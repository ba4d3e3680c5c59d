/* Fuzz target: the tallies reader, two ways, by the first byte of the input.
 *   - Text (first byte even): the rest is read as a stream of records.
 *     Every record accepted must be, byte for byte, the record of its
 *     version printed from the fields read (so the reader takes exactly the
 *     canonical text, and its line count moves by the record's lines), one
 *     that some run could write, and, for version 1, carry the square sums
 *     of its tables or none; the end of the stream must come only after
 *     every byte was read.
 *   - Built (first byte odd): the rest chooses a well-formed record of
 *     either version and any kind near the edges of what runs can write
 *     (values a little below or above the bounds, counts that miss R, sums
 *     and square sums off by a little, or IPL tables near the bounds of
 *     their heights), and the reader must accept it exactly when it could
 *     be written.
 * "Could be written" is decided here against bounds worked out another way:
 * the complete tree filled level by level, the IPLs of a height from its
 * level counts (the least filled from the top, the greatest found level by
 * level from the bottom by halving), and the square sums compared in
 * 256-bit products rather than divided.  Every refusal must give a reason
 * of printable ASCII, whatever bytes it quotes.  Cost per input: linear in
 * its length. */
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "fuzz-check.h"
#include "tallies.h"

namespace {

using u128 = unsigned __int128;
using i128 = __int128;

constexpr int kMaxRecords = 64;

// ---- 256-bit products, for the square sums ----

struct u256 {
  u128 high, low;
  bool operator<=(const u256 &o) const {
    return high != o.high ? high < o.high : low <= o.low;
  }
  bool operator==(const u256 &o) const { return high == o.high && low == o.low; }
};

u256 plus(u256 a, u256 b) {
  const u128 low = a.low + b.low;
  return {a.high + b.high + (low < a.low ? 1 : 0), low};
}

u256 minus(u256 a, u256 b) {
  return {a.high - b.high - (a.low < b.low ? 1 : 0), a.low - b.low};
}

u256 times(u128 a, u128 b) {
  const uint64_t a0 = (uint64_t)a, a1 = (uint64_t)(a >> 64);
  const uint64_t b0 = (uint64_t)b, b1 = (uint64_t)(b >> 64);
  const u128 low = (u128)a0 * b0, middle1 = (u128)a0 * b1, middle2 = (u128)a1 * b0;
  u256 r{(u128)a1 * b1, low};
  r = plus(r, {middle1 >> 64, middle1 << 64});
  return plus(r, {middle2 >> 64, middle2 << 64});
}

u256 wide(u128 v) {
  return {0, v};
}

std::string decimal(u128 v) {
  std::string digits;
  do {
    digits.insert(digits.begin(), (char)('0' + (int)(v % 10)));
    v /= 10;
  } while (v != 0);
  return digits;
}

// ---- What a run can write ----

struct bounds {
  u128 least_height = 0, least_ipl = 0, most_height = 0, most_ipl = 0;
};

// The complete tree of `nodes` nodes: 2^d nodes at depth d until they run
// out; the path: one node at each depth.
bounds trees_of(uint64_t nodes) {
  bounds b;
  uint64_t depth = 0;
  for (uint64_t left = nodes; left > 0; depth++) {
    const uint64_t level = depth < 63 ? uint64_t{1} << depth : UINT64_MAX;
    const uint64_t here = left < level ? left : level;
    b.least_ipl += (u128)depth * here;
    left -= here;
  }
  b.least_height = depth;
  b.most_height = nodes;
  b.most_ipl = (u128)nodes * (nodes - 1) / 2;
  return b;
}

// The least and greatest IPL of a tree of `nodes` nodes and height `height`,
// from its level counts n_0 = 1, 1 <= n_d <= 2 n_(d-1) for d < height.
// The least: each level as full as it can be while every deeper level keeps
// one node; once that is one, the rest is a path.
u128 least_ipl_of_height(uint64_t nodes, uint64_t height) {
  u128 ipl = 0;
  uint64_t above = 1, left = nodes - 1, depth = 1;
  while (depth < height) {
    const uint64_t deeper = height - 1 - depth;  // levels below this one
    const uint64_t room = left - deeper, most = above < (1ULL << 62) ? 2 * above : room;
    const uint64_t here = room < most ? room : most;
    if (here == 1) break;
    ipl += (u128)depth * here;
    left -= here;
    above = here;
    depth++;
  }
  // Depths depth .. height - 1, one node each.
  const u128 first = depth, count = height - depth;
  return ipl + count * first + count * (count - 1) / 2;
}

// The greatest: from the deepest level up, each the widest w whose levels
// above can still hold the nodes left, ceil(w / 2^j) at least at j levels
// up (found by halving the range of w), until w is 1 and the rest is a path.
u128 levels_needed(uint64_t width, uint64_t levels) {
  u128 needed = 0;
  uint64_t j = 0;
  for (; j < levels && j < 64 && (width - 1) >> j != 0; j++)
    needed += ((width - 1) >> j) + 1;
  return needed + (levels - j);
}

u128 most_ipl_of_height(uint64_t nodes, uint64_t height) {
  u128 distances = 0;
  uint64_t levels = height, left = nodes, up = 0;
  while (levels > 1) {
    uint64_t low = 1, high = levels - 1 < 62 ? uint64_t{1} << (levels - 1) : left;
    if (high > left) high = left;
    while (low < high) {
      const uint64_t middle = low + (high - low + 1) / 2;
      if (levels_needed(middle, levels) <= left)
        low = middle;
      else
        high = middle - 1;
    }
    if (low == 1) break;
    distances += (u128)up * low;
    left -= low;
    levels--;
    up++;
  }
  distances += (u128)levels * up + (u128)levels * (levels - 1) / 2;
  return (u128)(height - 1) * nodes - distances;
}

// R trees whose heights add up to H: their IPLs add up to no less than the
// least, and no more than the greatest, of R heights as even as can be.
bool ipl_sum_could_be(const run_tallies &t) {
  const uint64_t r = (uint64_t)t.trees, q = (uint64_t)t.height_sum / r;
  const uint64_t above = (uint64_t)t.height_sum % r;
  const u128 least = (u128)(r - above) * least_ipl_of_height(t.nodes, q) +
                     (above > 0 ? (u128)above * least_ipl_of_height(t.nodes, q + 1) : 0);
  const u128 most = (u128)(r - above) * most_ipl_of_height(t.nodes, q) +
                    (above > 0 ? (u128)above * most_ipl_of_height(t.nodes, q + 1) : 0);
  return (u128)t.ipl_sum >= least && (u128)t.ipl_sum <= most;
}

// The trees of both tables taken in ascending order, tree by tree: each IPL
// within what its height allows.
bool tables_pair(const run_tallies &t) {
  size_t h = 0, i = 0;
  int64_t h_used = 0, i_used = 0;
  while (h < t.heights.size() && i < t.ipls.size()) {
    const uint64_t height = (uint64_t)t.heights[h].value;
    const u128 ipl = (u128)t.ipls[i].value;
    if (ipl < least_ipl_of_height(t.nodes, height) ||
        ipl > most_ipl_of_height(t.nodes, height))
      return false;
    const int64_t h_left = t.heights[h].count - h_used, i_left = t.ipls[i].count - i_used;
    const int64_t both = h_left < i_left ? h_left : i_left;
    h_used += both;
    i_used += both;
    if (h_used == t.heights[h].count) h++, h_used = 0;
    if (i_used == t.ipls[i].count) i++, i_used = 0;
  }
  return true;
}

bool is_uniform(tally_kind kind) {
  return kind == tally_kind::uniform_b || kind == tally_kind::uniform_p;
}

uint64_t least_nodes(tally_kind kind) {
  return kind == tally_kind::b ? 2 : 1;
}
uint64_t most_nodes(tally_kind kind) {
  return is_uniform(kind) ? kTallyMostUniformNodes : INT32_MAX;
}

// The least and greatest one of `trees` values in [least, most] adding up
// to `sum` can be beside the others.
struct value_range {
  u128 least, most;
};
value_range one_value(int64_t trees, int64_t sum, u128 least, u128 most) {
  const i128 others_most = (i128)(trees - 1) * (i128)most;
  const i128 others_least = (i128)(trees - 1) * (i128)least;
  const i128 low = (i128)sum - others_most, high = (i128)sum - others_least;
  return {low > (i128)least ? (u128)low : least, high < (i128)most ? (u128)high : most};
}

// Q and S of one parity (x^2 - x is even), R Q >= S^2 (Cauchy-Schwarz), and
// (a' + b') S >= R a' b' + Q: the sum over the values of (x - a')(b' - x),
// which is never negative.
bool squares_could_be(int64_t trees, int64_t sum, u128 squares, u128 least, u128 most) {
  if ((squares % 2) != ((u128)sum % 2)) return false;
  const value_range v = one_value(trees, sum, least, most);
  if (!(times((u128)sum, (u128)sum) <= times((u128)trees, squares))) return false;
  const u256 right = plus(times((u128)trees * v.least, v.most), wide(squares));
  return right <= times(v.least + v.most, (u128)sum);
}

// The rows' counts, values and squares, weighted, in 256 bits.
struct row_sums {
  u256 counted{0, 0}, weighted{0, 0}, squares{0, 0};
};
row_sums sums_of(const std::vector<tally_entry> &table) {
  row_sums s;
  for (const tally_entry &e : table) {
    s.counted = plus(s.counted, wide((u128)e.count));
    s.weighted = plus(s.weighted, times((u128)e.value, (u128)e.count));
    // A value below 2^63 has its square below 2^126.
    s.squares = plus(s.squares, times((u128)e.value * (u128)e.value, (u128)e.count));
  }
  return s;
}

// Ascending values in [least, most], counts from 1 to INT_MAX, adding up to
// the trees and, weighted, to the sum and (version 2) the square sum.
bool table_could_be(const std::vector<tally_entry> &table, u128 least, u128 most,
                    int64_t trees, int64_t sum, bool squares_known, u128 squares) {
  for (size_t i = 0; i < table.size(); i++) {
    const tally_entry &e = table[i];
    if (e.value < 0 || (u128)e.value < least || (u128)e.value > most || e.count < 1 ||
        e.count > INT32_MAX)
      return false;
    if (i > 0 && table[i - 1].value >= e.value) return false;
  }
  const row_sums s = sums_of(table);
  return s.counted == wide((u128)(trees > 0 ? trees : 0)) &&
         s.weighted == wide((u128)sum) && (!squares_known || s.squares == wide(squares));
}

bool could_be_written(const run_tallies &t) {
  if (t.nodes < least_nodes(t.kind) || t.nodes > most_nodes(t.kind)) return false;
  if (t.first_tree > (is_uniform(t.kind) ? kTallyMostFirstTree : 0)) return false;
  const bool version_2 = t.version == 2;
  const bounds b = trees_of(t.nodes);
  if (t.trees <= 0 &&
      (t.height_sum != 0 || t.ipl_sum != 0 ||
       (version_2 && (t.height_square_sum != 0 || t.ipl_square_sum != 0))))
    return false;
  const u128 r = (u128)t.trees;
  if (t.trees > 0 &&
      (t.height_sum < 0 || (u128)t.height_sum < r * b.least_height ||
       (u128)t.height_sum > r * b.most_height || t.ipl_sum < 0 ||
       (u128)t.ipl_sum < r * b.least_ipl || (u128)t.ipl_sum > r * b.most_ipl))
    return false;
  if (t.trees > 0 && !ipl_sum_could_be(t)) return false;
  if (t.trees > 0 && version_2 &&
      (!squares_could_be(t.trees, t.height_sum, t.height_square_sum, b.least_height,
                         b.most_height) ||
       !squares_could_be(t.trees, t.ipl_sum, t.ipl_square_sum, b.least_ipl, b.most_ipl)))
    return false;
  if (!t.tables) return t.heights.empty() && t.ipls.empty();
  return table_could_be(t.heights, b.least_height, b.most_height, t.trees, t.height_sum,
                        version_2, t.height_square_sum) &&
         table_could_be(t.ipls, b.least_ipl, b.most_ipl, t.trees, t.ipl_sum, version_2,
                        t.ipl_square_sum) &&
         tables_pair(t);
}

const char *kind_word(tally_kind kind) {
  static const char *const words[] = {"b", "p", "uniform-b", "uniform-p"};
  return words[(int)kind];
}

// The record's text in its version: version 1 has no square sums, and no
// first tree for kinds b and p.
std::string canonical(const run_tallies &t) {
  std::string text = "morvex-tallies " + std::to_string(t.version) + "\nkind " +
                     kind_word(t.kind) + "\nnodes " + std::to_string(t.nodes) +
                     "\ntrees " + std::to_string(t.trees) + "\nseed " +
                     std::to_string(t.seed) + "\n";
  if (t.version == 2 || is_uniform(t.kind))
    text += "first-tree " + std::to_string(t.first_tree) + "\n";
  text += "height-sum " + std::to_string(t.height_sum) + "\nipl-sum " +
          std::to_string(t.ipl_sum) + "\n";
  if (t.version == 2)
    text += "height-square-sum " + decimal(t.height_square_sum) + "\nipl-square-sum " +
            decimal(t.ipl_square_sum) + "\n";
  if (t.tables) {
    text += "heights\n";
    for (const tally_entry &e : t.heights)
      text += std::to_string(e.value) + " " + std::to_string(e.count) + "\n";
    text += "ipls\n";
    for (const tally_entry &e : t.ipls)
      text += std::to_string(e.value) + " " + std::to_string(e.count) + "\n";
  }
  return text + "end\n";
}

// What the reader must report of a version 1 record's square sums: its
// tables', or none.
bool version_1_squares_right(const run_tallies &t) {
  if (!t.tables) return !t.squares && t.height_square_sum == 0 && t.ipl_square_sum == 0;
  const row_sums h = sums_of(t.heights), i = sums_of(t.ipls);
  return t.squares && h.squares == wide(t.height_square_sum) &&
         i.squares == wide(t.ipl_square_sum);
}

bool printable(const std::string &text) {
  for (const char c : text)
    if (c < 0x20 || c > 0x7e) return false;
  return !text.empty();
}

FILE *stream_over(std::string *bytes) {
  return bytes->empty() ? nullptr : fmemopen(&(*bytes)[0], bytes->size(), "r");
}

void check_text(std::string bytes) {
  FILE *in = stream_over(&bytes);
  if (in == nullptr) return;
  long line = 0;
  run_tallies t;
  std::string why;
  for (int i = 0; i < kMaxRecords; i++) {
    const long begin = ftell(in), lines_before = line;
    const tally_read_result got = read_tallies(in, &t, &line, &why);
    if (got == TALLY_BAD) {
      expect(printable(why));
      break;
    }
    if (got == TALLY_NO_MORE) {
      expect(ftell(in) == (long)bytes.size() && line == lines_before);
      break;
    }
    const std::string consumed = bytes.substr((size_t)begin, (size_t)(ftell(in) - begin));
    expect(consumed == canonical(t));
    long record_lines = 0;
    for (const char c : consumed) record_lines += c == '\n';
    expect(line == lines_before + record_lines);
    expect(could_be_written(t));
    expect(t.version == 2 ? t.squares : version_1_squares_right(t));
  }
  fclose(in);
}

// The input's bytes in turn, zeros once they run out.
struct byte_source {
  const uint8_t *data;
  size_t size, at = 0;
  uint8_t next() { return at < size ? data[at++] : 0; }
  int8_t small() { return (int8_t)next(); }
  uint32_t word() {
    uint32_t w = 0;
    for (int i = 0; i < 4; i++) w = w << 8 | next();
    return w;
  }
  uint64_t wide_word() {
    const uint64_t high = word();
    return high << 32 | word();
  }
};

bool fits_64(i128 v) {
  return v >= INT64_MIN && v <= INT64_MAX;
}

// Values from the least plus a small signed offset, rising by up to 255
// steps of `step` from one to the next (0: the same value again, refused).
std::vector<tally_entry> built_values(byte_source *in, size_t entries, u128 least,
                                      u128 step) {
  std::vector<tally_entry> table(entries);
  i128 value = (i128)least + (i128)in->small() * (i128)step;
  for (tally_entry &e : table) {
    e.value = fits_64(value) ? (int64_t)value : 0;
    value += (i128)in->next() * (i128)step;
  }
  return table;
}

// An IPL table row for each height row, of its count: the height's least
// or greatest IPL, off by a little (perhaps out of order, or beyond it).
void paired_ipls(byte_source *in, uint64_t nodes, const std::vector<tally_entry> &heights,
                 std::vector<tally_entry> *ipls) {
  for (size_t i = 0; i < heights.size(); i++) {
    const uint64_t height = (uint64_t)heights[i].value;
    const bool possible = heights[i].value >= 1 && height <= nodes &&
                          (u128)height >= trees_of(nodes).least_height;
    const u128 base = !possible             ? 0
                      : in->next() % 2 == 0 ? least_ipl_of_height(nodes, height)
                                            : most_ipl_of_height(nodes, height);
    const i128 value = (i128)base + in->small() % 4;
    (*ipls)[i] = {fits_64(value) ? (int64_t)value : 0, heights[i].count};
  }
}

i128 weighted_sum(const std::vector<tally_entry> &table) {
  i128 sum = 0;
  for (const tally_entry &e : table) sum += (i128)e.value * e.count;
  return sum;
}

// A sum: the least or greatest of R trees, or any, each off by a little.
i128 built_sum(byte_source *in, i128 trees, u128 least, u128 most) {
  const uint8_t choice = in->next() % 3;
  i128 base = choice == 0 ? trees * (i128)least : trees * (i128)most;
  if (choice == 2) base = (i128)in->wide_word();
  return base + in->small();
}

// A square sum: the least or greatest of R values of that sum, their
// table's, or any, each off by a little; 0 when the sum is not possible.
u128 built_squares(byte_source *in, int64_t trees, int64_t sum, u128 least, u128 most,
                   u128 of_table) {
  u128 base = 0;
  if (trees > 0 && sum >= 0) {
    const value_range v = one_value(trees, sum, least, most);
    const u256 most_squares =
        minus(times(v.least + v.most, (u128)sum), times((u128)trees * v.least, v.most));
    switch (in->next() % 4) {
      case 0:
        base = ((u128)sum * (u128)sum + (u128)trees - 1) / (u128)trees;
        break;
      case 1:
        base = most_squares.low;
        break;
      case 2:
        base = of_table;
        break;
      default:
        base = (u128)in->wide_word() << 64 | in->wide_word();
    }
  }
  return base + (u128)(i128)in->small();
}

// What the built record gets wrong by a small amount.
enum fault : uint8_t {
  kTreesOff = 1,
  kHeightSumOff = 2,
  kIplSumOff = 4,
  kIplCountOff = 8,
  kFirstTreeOff = 16
};

void check_built(const uint8_t *data, size_t size) {
  byte_source in{data, size};
  const uint8_t flags = in.next();
  run_tallies t;
  t.kind = (tally_kind)(flags & 3);
  t.tables = flags & 4;
  t.version = flags & 8 ? 1 : 2;
  const uint64_t largest = most_nodes(t.kind);
  t.nodes = flags & 16 ? largest - in.wide_word() % 64 - (in.next() % 2 ? largest / 2 : 0)
                       : in.next() % 40 + 1;
  if (flags & 32) t.nodes += in.small();  // perhaps out of range
  if (t.nodes == 0 || t.nodes > largest + 200) return;
  t.seed = (int)in.word();
  const uint8_t faults = in.next();
  if (is_uniform(t.kind)) t.first_tree = kTallyMostFirstTree - in.wide_word() % 1000;
  if ((faults & kFirstTreeOff) && (t.version == 2 || is_uniform(t.kind)))
    t.first_tree += in.small();
  if (t.first_tree > kTallyMostFirstTree + 200) t.first_tree = 0;
  const bounds b = trees_of(t.nodes);
  i128 trees, height_sum, ipl_sum;
  if (t.tables) {
    // Both tables of the same counts, as a run writes them, unless a fault
    // moves one count.
    const size_t entries = in.next() % 8;
    t.heights = built_values(&in, entries, b.least_height, 1);
    t.ipls =
        built_values(&in, entries, b.least_ipl, 1 + (b.most_ipl - b.least_ipl) / 256);
    trees = 0;
    for (size_t i = 0; i < entries; i++) {
      t.heights[i].count = t.ipls[entries - 1 - i].count = in.next();
      trees += t.heights[i].count;
    }
    // Or each height's trees given an IPL near an end of what it allows.
    if (flags & 64) paired_ipls(&in, t.nodes, t.heights, &t.ipls);
    if ((faults & kIplCountOff) && entries > 0) t.ipls[0].count += in.small();
    height_sum = weighted_sum(t.heights) + (faults & kHeightSumOff ? in.small() : 0);
    ipl_sum = weighted_sum(t.ipls) + (faults & kIplSumOff ? in.small() : 0);
    trees += faults & kTreesOff ? in.small() : 0;
  } else {
    trees = (int32_t)in.word();
    height_sum = trees > 0 ? built_sum(&in, trees, b.least_height, b.most_height) : 0;
    ipl_sum = trees > 0 ? built_sum(&in, trees, b.least_ipl, b.most_ipl) : 0;
  }
  if (trees < INT32_MIN || trees > INT32_MAX || !fits_64(height_sum) || !fits_64(ipl_sum))
    return;
  t.trees = (int)trees;
  t.height_sum = (int64_t)height_sum;
  t.ipl_sum = (int64_t)ipl_sum;
  if (t.version == 2) {
    t.height_square_sum = built_squares(&in, t.trees, t.height_sum, b.least_height,
                                        b.most_height, sums_of(t.heights).squares.low);
    t.ipl_square_sum = built_squares(&in, t.trees, t.ipl_sum, b.least_ipl, b.most_ipl,
                                     sums_of(t.ipls).squares.low);
  }
  // A sum or value below zero is written with its sign; the reader must
  // refuse it, as could_be_written does.
  std::string text = canonical(t);
  FILE *stream = stream_over(&text);
  expect(stream != nullptr);
  long line = 0;
  run_tallies got;
  std::string why;
  const tally_read_result result = read_tallies(stream, &got, &line, &why);
  fclose(stream);
  expect(result != TALLY_NO_MORE);
  expect((result == TALLY_READ) == could_be_written(t));
  if (result == TALLY_READ)
    expect(canonical(got) == text);
  else
    expect(printable(why));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  if (data[0] & 1)
    check_built(data + 1, size - 1);
  else
    check_text(std::string((const char *)data + 1, size - 1));
  return 0;
}
