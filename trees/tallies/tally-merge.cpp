// see tally-merge.h.  Only this file holds the ranges of trees the records
// cover, sorted to find shared trees and the parts of one run, and the
// merged tables, each an ascending head and an unsorted tail folded in.
#include "tally-merge.h"

#include <errno.h>
#include <limits.h>
#include <malloc.h>
#include <math.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include <algorithm>
#include <tuple>

#include "formatted.h"
#include "tallies-texts.h"

using namespace tallies_text;

namespace {

// The trees of one record, [first, first + trees) of the sequence of its
// kind, N and seed, and where the record was read: (input, line) orders
// the records as they were read.
struct tree_range {
  uint64_t first;
  uint64_t nodes;
  long line;  // the record's first line
  int seed, trees;
  int input;  // index into merger::inputs
  tally_kind kind;

  unsigned __int128 end() const { return (unsigned __int128)first + trees; }
  bool read_before(const tree_range &o) const {
    return input < o.input || (input == o.input && line < o.line);
  }
};

/* A merged table: the rows of the records added so far, a head that
 * ascends with each value once, and the rows appended after it, the tail.
 * The tail is sorted and merged into the head whenever it is as long as the
 * head, so each row takes part in O(log n) merges of O(n) rows: O(n log n)
 * for n rows read, where merging every record's table into the whole
 * would take O(n) a record.  It holds at most twice the head's rows and a
 * record's. */
struct table_merge {
  std::vector<tally_entry> rows;
  size_t head = 0;
};

struct merger {
  merged_tallies *out = nullptr;
  std::string *why = nullptr;
  bool started = false;
  std::string first_place, second_place, first_no_trees_place, last_place;
  int first_record_seed = 0, first_record_trees = 0;
  uint64_t first_record_first_tree = 0;
  int64_t all_trees = 0;                // the sum of every R, negative ones too
  std::vector<std::string> inputs;      // the names of the inputs, escaped
  unsigned long long input_blocks = 0;  // the names' own blocks, past a string's buffer
  std::vector<tally_input_seen> *seen = nullptr;  // null: not asked for
  std::vector<tree_range> ranges;                 // of the records that hold trees
  table_merge heights, ipls;
  // The record being added, whose tables are held until each is merged;
  // null while the reader reads the next, which counts its own.
  run_tallies *record = nullptr;
  tally_memory memory;  // read once; `held` is updated before each question

  bool fail(const std::string &reason) {
    *why = reason;
    return false;
  }
};

std::string describe(tally_kind kind, uint64_t nodes, bool tables) {
  return formatted(kDescription, tally_kind_word(kind), (unsigned long long)nodes,
                   tables ? kWithTables : kWithoutTables);
}

bool add_checked(merger *m, int64_t *total, int64_t more, const std::string &place,
                 const char *what) {
  if (__builtin_add_overflow(*total, more, total))
    return m->fail(formatted(kMergedPasses, place.c_str(), what));
  return true;
}

// The bytes the merge holds: its tables, the record's, its ranges, and the
// inputs' names and what was seen of them.
unsigned long long held_bytes(const merger &m) {
  size_t entries = m.heights.rows.capacity() + m.ipls.rows.capacity();
  if (m.record != nullptr)
    entries += m.record->heights.capacity() + m.record->ipls.capacity();
  unsigned long long held =
      (unsigned long long)entries * sizeof(tally_entry) +
      (unsigned long long)m.ranges.capacity() * sizeof(tree_range) +
      (unsigned long long)m.inputs.capacity() * sizeof(std::string) + m.input_blocks;
  if (m.seen != nullptr)
    held += (unsigned long long)m.seen->capacity() * sizeof(tally_input_seen);
  return held;
}

bool memory_allows(merger *m, unsigned long long bytes) {
  m->memory.held = held_bytes(*m);
  return m->memory.allows(bytes);
}

bool by_value(const tally_entry &a, const tally_entry &b) {
  return a.value < b.value;
}

// Sorted rows with the counts of equal values added, in place.
bool add_up_equal_values(merger *m, std::vector<tally_entry> *rows,
                         const std::string &place) {
  size_t kept = 0;
  for (size_t i = 0; i < rows->size(); i++) {
    const tally_entry &e = (*rows)[i];
    if (kept > 0 && (*rows)[kept - 1].value == e.value) {
      if (!add_checked(m, &(*rows)[kept - 1].count, e.count, place, "count"))
        return false;
    } else {
      (*rows)[kept++] = e;
    }
  }
  rows->resize(kept);
  return true;
}

// The tail sorted and merged into the head, counts of equal values added:
// in place when there is no head yet, else into a new block beside the
// old.  Either way the rows at most once more (shrink_to_fit copies the
// rows kept into a block of their size; the old block goes first).
bool fold_tail(merger *m, table_merge *table, const std::string &place) {
  std::vector<tally_entry> &rows = table->rows;
  if (table->head == rows.size()) return true;
  if (!memory_allows(m, (unsigned long long)rows.size() * sizeof(tally_entry)))
    return m->fail(formatted(kMergedTablesTooLarge, place.c_str()));
  std::sort(rows.begin() + (std::ptrdiff_t)table->head, rows.end(), by_value);
  if (table->head == 0) {
    if (!add_up_equal_values(m, &rows, place)) return false;
    rows.shrink_to_fit();
    table->head = rows.size();
    return true;
  }
  std::vector<tally_entry> merged;
  merged.reserve(rows.size());
  size_t i = 0, j = table->head;
  while (i < table->head || j < rows.size()) {
    const bool from_head =
        j == rows.size() || (i < table->head && !by_value(rows[j], rows[i]));
    const tally_entry &e = from_head ? rows[i++] : rows[j++];
    if (!merged.empty() && merged.back().value == e.value) {
      if (!add_checked(m, &merged.back().count, e.count, place, "count")) return false;
    } else {
      merged.push_back(e);
    }
  }
  rows = std::move(merged);
  rows.shrink_to_fit();
  table->head = rows.size();
  return true;
}

// A record's ascending table appended to the tail and then freed, before
// the tail is folded in once it is as long as the head.  While the tail
// grows, the old block, the new one and the record's table are all held.
bool merge_table(merger *m, table_merge *into, std::vector<tally_entry> *more,
                 const std::string &place) {
  std::vector<tally_entry> &rows = into->rows;
  if (rows.size() + more->size() > rows.capacity()) {
    const size_t grown = std::max(rows.capacity() * 2, rows.size() + more->size());
    if (!memory_allows(m, (unsigned long long)grown * sizeof(tally_entry)))
      return m->fail(formatted(kMergedTablesTooLarge, place.c_str()));
    rows.reserve(grown);
  }
  rows.insert(rows.end(), more->begin(), more->end());
  std::vector<tally_entry>().swap(*more);
  return rows.size() - into->head < into->head || fold_tail(m, into, place);
}

std::string place_of(const merger &m, const tree_range &r) {
  return m.inputs[(size_t)r.input] + ":" + std::to_string(r.line);
}

// A record of no trees shares none.
bool keep_range(merger *m, const run_tallies &t, long line) {
  if (t.trees <= 0) return true;
  std::vector<tree_range> &ranges = m->ranges;
  if (ranges.size() == ranges.capacity() &&
      !memory_allows(
          m, (unsigned long long)(ranges.capacity() * 2 + 16) * sizeof(tree_range)))
    return m->fail(formatted(kRecordsTooMany,
                             (m->inputs.back() + ":" + std::to_string(line)).c_str()));
  ranges.push_back(
      {t.first_tree, t.nodes, line, t.seed, t.trees, (int)m->inputs.size() - 1, t.kind});
  return true;
}

// Sorted by kind, N, seed and first tree, a range shares trees with an
// earlier one of the same sequence exactly when it begins before the
// furthest end among them; the later read of the two is named.
bool refuse_shared_trees(merger *m) {
  std::vector<tree_range> &ranges = m->ranges;
  const auto sequence = [](const tree_range &r) {
    return std::make_tuple(r.kind, r.nodes, r.seed);
  };
  std::sort(ranges.begin(), ranges.end(), [&](const tree_range &a, const tree_range &b) {
    if (sequence(a) != sequence(b)) return sequence(a) < sequence(b);
    if (a.first != b.first) return a.first < b.first;
    return a.read_before(b);
  });
  size_t reach = 0;  // of the ranges of this sequence so far, the one ending last
  for (size_t i = 1; i < ranges.size(); i++) {
    if (sequence(ranges[i]) != sequence(ranges[reach])) {
      reach = i;
      continue;
    }
    const tree_range &a = ranges[reach], &b = ranges[i];
    if (b.first < a.end()) {
      const tree_range &earlier = a.read_before(b) ? a : b;
      const tree_range &later = a.read_before(b) ? b : a;
      const std::string later_place = place_of(*m, later);
      const char *kind = tally_kind_word(later.kind);
      const unsigned long long nodes = later.nodes;
      // One file named twice reads the same record twice, at the same line.
      if (later_place == place_of(*m, earlier) &&
          m->inputs[(size_t)later.input] != kStandardInput)
        return m->fail(
            formatted(kSameRecordTwice, later_place.c_str(), kind, nodes, later.seed));
      return m->fail(formatted(kSharedTrees, later_place.c_str(),
                               place_of(*m, earlier).c_str(), kind, nodes, later.seed));
    }
    if (b.end() > a.end()) reach = i;
  }
  return true;
}

// The ranges are sorted as refuse_shared_trees leaves them, and all of one
// kind and N: by seed, then by first tree, none overlapping, so they are
// one run's exactly when they share the first one's seed and each begins
// where the one before it ends.
void find_one_run(merger *m) {
  merged_tallies &out = *m->out;
  const std::vector<tree_range> &ranges = m->ranges;
  if (ranges.empty()) {
    out.seed = m->first_record_seed;
    out.first_tree = m->first_record_first_tree;
    if (out.records != 1)
      out.not_one_run = formatted(kRecordsOfNoTrees, (long long)out.records);
    return;
  }
  out.seed = ranges[0].seed;
  out.first_tree = ranges[0].first;
  for (size_t i = 1; i < ranges.size(); i++) {
    const tree_range &before = ranges[i - 1], &range = ranges[i];
    if (range.seed != before.seed) {
      out.not_one_run = formatted(kOtherSeed, place_of(*m, range).c_str(), range.seed,
                                  place_of(*m, before).c_str(), before.seed);
      return;
    }
    if (range.first != before.end()) {
      out.not_one_run =
          formatted(kTreesMissing, (unsigned long long)before.end(),
                    (unsigned long long)(range.first - 1), place_of(*m, before).c_str(),
                    place_of(*m, range).c_str());
      return;
    }
  }
  if (out.trees > INT_MAX)
    out.not_one_run = formatted(kTreesOfNoRun, (long long)out.trees);
}

bool is_uniform(tally_kind kind) {
  return kind == tally_kind::uniform_b || kind == tally_kind::uniform_p;
}

// A run of R <= 0 trees writes a single record of R trees.
bool check_run_of_no_trees(merger *m, const run_asked &asked) {
  const merged_tallies &out = *m->out;
  const char *first = m->first_place.c_str();
  if (out.records > 1)
    return m->fail(formatted(kRunOneRecord, m->second_place.c_str(), asked.trees));
  if (m->first_record_trees != asked.trees)
    return m->fail(formatted(kRunOtherTrees, first, m->first_record_trees, asked.trees));
  if (m->first_record_seed != asked.seed)
    return m->fail(formatted(kRunOtherSeed, first, m->first_record_seed, asked.seed));
  if (m->first_record_first_tree != asked.first_tree)
    return m->fail(formatted(kRunOtherFirstTree, first,
                             (unsigned long long)m->first_record_first_tree,
                             (unsigned long long)asked.first_tree));
  return true;
}

// The seed of morvex's part i of a run of seed `seed`, wrapped to the int
// range as morvex-parallel wraps it.
int part_seed(int seed, uint32_t i) {
  return (int)(uint32_t)((uint32_t)seed + i);
}

// Laid out in seed order from S, the parts of a run of morvex's kinds hold
// its trees one after the other: a part whose seed is not the next is
// missing (or the record is another run's, past the run's trees), and the
// part that passes R trees holds trees of no part of the run.  The ranges
// hold distinct seeds: two of one seed, both from tree 0, share trees.
bool check_morvex_parts(merger *m, const run_asked &asked) {
  std::vector<tree_range> &ranges = m->ranges;
  const auto offset = [&](const tree_range &r) {
    return (uint32_t)r.seed - (uint32_t)asked.seed;
  };
  std::sort(ranges.begin(), ranges.end(), [&](const tree_range &a, const tree_range &b) {
    return offset(a) < offset(b);
  });
  int64_t held = 0;
  for (size_t i = 0; i < ranges.size(); i++) {
    const tree_range &range = ranges[i];
    const std::string place = place_of(*m, range);
    if (held < asked.trees && offset(range) != (uint32_t)i)
      return m->fail(
          formatted(kRunPartMissing, part_seed(asked.seed, (uint32_t)i), place.c_str()));
    held += range.trees;
    if (held > asked.trees)
      return m->fail(formatted(kRunPartBeyond, place.c_str(), asked.trees, asked.seed,
                               range.seed, (long long)held));
  }
  if (held < asked.trees)
    return m->fail(formatted(kRunPartsShort, place_of(*m, ranges.back()).c_str(),
                             asked.seed, ranges.back().seed, (long long)held,
                             asked.trees));
  return true;
}

// The parts of a morvex-uniform run are of its seed and hold, sorted by
// their first trees (as refuse_shared_trees leaves them, none
// overlapping), the trees F .. F + R - 1 one after the other.
bool check_uniform_parts(merger *m, const run_asked &asked) {
  const std::vector<tree_range> &ranges = m->ranges;
  for (const tree_range &range : ranges)
    if (range.seed != asked.seed)
      return m->fail(
          formatted(kRunOtherSeed, place_of(*m, range).c_str(), range.seed, asked.seed));
  const unsigned __int128 end = (unsigned __int128)asked.first_tree + asked.trees;
  unsigned __int128 next = asked.first_tree;
  for (size_t i = 0; i < ranges.size(); i++) {
    const tree_range &range = ranges[i];
    const std::string place = place_of(*m, range);
    if (range.first < next || range.end() > end)
      return m->fail(
          formatted(kRunTreesOutside, place.c_str(), (unsigned long long)range.first,
                    (unsigned long long)(range.end() - 1),
                    (unsigned long long)asked.first_tree, (unsigned long long)(end - 1)));
    if (range.first > next && i == 0)
      return m->fail(formatted(kRunTreesMissingBefore, (unsigned long long)next,
                               (unsigned long long)(range.first - 1), place.c_str()));
    if (range.first > next)
      return m->fail(formatted(kRunTreesMissingBetween, (unsigned long long)next,
                               (unsigned long long)(range.first - 1),
                               place_of(*m, ranges[i - 1]).c_str(), place.c_str()));
    next = range.end();
  }
  if (next < end)
    return m->fail(formatted(kRunTreesMissingAfter, (unsigned long long)next,
                             (unsigned long long)(end - 1),
                             place_of(*m, ranges.back()).c_str()));
  return true;
}

// Whether the records are exactly the run asked for (run_asked).
bool check_run_asked(merger *m, const run_asked &asked) {
  if (asked.trees <= 0) return check_run_of_no_trees(m, asked);
  if (!m->first_no_trees_place.empty())
    return m->fail(
        formatted(kRunRecordOfNoTrees, m->first_no_trees_place.c_str(), asked.trees));
  if (is_uniform(m->out->kind)) return check_uniform_parts(m, asked);
  if (asked.first_tree != 0)
    return m->fail(formatted(kRunNotFromZero, m->first_place.c_str(),
                             tally_kind_word(m->out->kind),
                             (unsigned long long)asked.first_tree));
  return check_morvex_parts(m, asked);
}

// The record's tables are freed as they are merged.
bool add_record(merger *m, run_tallies &t, const std::string &place) {
  merged_tallies &out = *m->out;
  if (!m->started) {
    m->started = true;
    m->first_place = place;
    m->first_record_seed = t.seed;
    m->first_record_first_tree = t.first_tree;
    m->first_record_trees = t.trees;
    out.kind = t.kind;
    out.nodes = t.nodes;
    out.tables = t.tables;
  } else if (t.kind != out.kind || t.nodes != out.nodes || t.tables != out.tables) {
    return m->fail(formatted(
        kMismatch, place.c_str(), describe(t.kind, t.nodes, t.tables).c_str(),
        m->first_place.c_str(), describe(out.kind, out.nodes, out.tables).c_str()));
  }
  if (out.records == 1) m->second_place = place;
  m->last_place = place;
  if (t.trees <= 0 && m->first_no_trees_place.empty()) m->first_no_trees_place = place;
  out.records++;
  if (!add_checked(m, &m->all_trees, t.trees, place, "number of trees") ||
      (t.trees > 0 && !add_checked(m, &out.trees, t.trees, place, "number of trees")) ||
      !add_checked(m, &out.height_sum, t.height_sum, place, "sum of heights") ||
      !add_checked(m, &out.ipl_sum, t.ipl_sum, place, "sum of IPLs"))
    return false;
  // Below 2^126: the merged sums are below 2^63, and a record's square sum
  // is at most its sum squared.
  out.height_square_sum += t.height_square_sum;
  out.ipl_square_sum += t.ipl_square_sum;
  if (t.trees > 0 && !t.squares) out.squares = false;
  return !t.tables || (merge_table(m, &m->heights, &t.heights, place) &&
                       merge_table(m, &m->ipls, &t.ipls, place));
}

// A vector about to take one more element of `size` bytes: whether the
// block it then grows to fits beside what the merge holds.
template <class T>
bool room_for_one_more(merger *m, const std::vector<T> &v, unsigned long long more) {
  if (v.size() < v.capacity()) return memory_allows(m, more);
  const unsigned long long grown = 2 * (unsigned long long)v.capacity() + 16;
  return memory_allows(m, grown * sizeof(T) + more);
}

// `name` is escaped.
bool read_stream(merger *m, FILE *in, const std::string &name) {
  const unsigned long long block = name.size() > 15 ? name.size() + 1 : 0;
  if (!room_for_one_more(m, m->inputs, block))
    return m->fail(formatted(kRecordsTooMany, name.c_str()));
  m->inputs.push_back(name);
  m->input_blocks += block;
  long line = 0;
  run_tallies t;
  std::string reason;
  for (;;) {
    const long first_line = line + 1;
    m->record = nullptr;
    m->memory.held = held_bytes(*m);
    switch (read_tallies(in, &t, &line, &reason, &m->memory)) {
      case TALLY_NO_MORE:
        if (ferror(in))
          return m->fail(formatted(kCannotRead, name.c_str(), strerror(errno)));
        if (line == 0) return m->fail(formatted(kEmptyInput, name.c_str()));
        return true;
      case TALLY_BAD:
        if (ferror(in))
          return m->fail(formatted(kCannotRead, name.c_str(), strerror(errno)));
        return m->fail(formatted(kAt, name.c_str(), line, reason.c_str()));
      case TALLY_READ:
        const std::string place = name + ":" + std::to_string(first_line);
        m->record = &t;
        if (!add_record(m, t, place) || !keep_range(m, t, first_line)) return false;
        break;
    }
  }
}

bool read_input(merger *m, const std::string &path) {
  if (path == "-") return read_stream(m, stdin, kStandardInput);
  const std::string name = escaped_bytes(path);
  FILE *in = fopen(path.c_str(), "r");
  if (in == nullptr)
    return m->fail(formatted(kCannotRead, name.c_str(), strerror(errno)));
  bool read = read_stream(m, in, name);
  if (read && m->seen != nullptr) {
    struct stat st;
    const off_t bytes = ftello(in);
    if (fstat(fileno(in), &st) != 0 || bytes < 0) {
      read = m->fail(formatted(kCannotRead, name.c_str(), strerror(errno)));
    } else if (!room_for_one_more(m, *m->seen, 0)) {
      read = m->fail(formatted(kRecordsTooMany, name.c_str()));
    } else {
      m->seen->push_back({(uint64_t)st.st_dev, (uint64_t)st.st_ino, (int64_t)bytes,
                          (int64_t)st.st_size, (int64_t)st.st_mtim.tv_sec,
                          (long)st.st_mtim.tv_nsec});
    }
  }
  fclose(in);
  return read;
}

/* Every block of 128 KiB and more mapped from the kernel for itself and
 * given back when freed, so that what the merge holds (held_bytes) is
 * what its memory group counts.  glibc's threshold otherwise rises to the
 * largest mapped block freed: the blocks of the next record's tables and
 * of the merged ones below it then come from the heap, and the pages of
 * those freed as the tables grow stay in the group's usage, weighed by
 * nobody.  Fixing the threshold keeps it where it is. */
void blocks_from_the_kernel() {
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
}

}  // namespace

double standard_error_of_mean(int64_t trees, int64_t sum, unsigned __int128 square_sum) {
  if (trees < 2) return NAN;
  // S^2 = q R + remainder; R Q >= S^2 gives Q >= q, and Q > q when the
  // remainder is not 0.  Below 2^126: the sum is below 2^63.
  const unsigned __int128 r = (unsigned __int128)trees, s = (unsigned __int128)sum;
  const unsigned __int128 q = s * s / r, remainder = s * s % r;
  const long double deviations =
      (long double)(square_sum - q) - (long double)remainder / (long double)r;
  const long double variance = deviations / (long double)(trees - 1);
  return (double)sqrtl(variance / (long double)trees);
}

bool merge_tally_inputs(const std::vector<std::string> &inputs, merged_tallies *out,
                        std::string *why, const run_asked *asked,
                        std::vector<tally_input_seen> *seen) {
  blocks_from_the_kernel();
  *out = merged_tallies{};
  merger m;
  m.out = out;
  m.why = why;
  m.seen = seen;
  if (seen != nullptr) seen->clear();
  for (const std::string &path : inputs)
    if (!read_input(&m, path)) return false;
  // A fold's place is the last record read, whose rows it takes in.
  if (!fold_tail(&m, &m.heights, m.last_place) || !fold_tail(&m, &m.ipls, m.last_place))
    return false;
  out->heights = std::move(m.heights.rows);
  out->ipls = std::move(m.ipls.rows);
  if (!refuse_shared_trees(&m)) return false;
  if (out->trees == 0) out->trees = m.all_trees;
  find_one_run(&m);
  if (asked != nullptr && !check_run_asked(&m, *asked)) return false;
  if (!out->squares) out->height_square_sum = out->ipl_square_sum = 0;
  return true;
}

bool tally_input_seen::is_file(int fd) const {
  struct stat st;
  return fstat(fd, &st) == 0 && (uint64_t)st.st_dev == device &&
         (uint64_t)st.st_ino == inode && (int64_t)st.st_size == size &&
         (int64_t)st.st_mtim.tv_sec == mtime_seconds &&
         (long)st.st_mtim.tv_nsec == mtime_nanoseconds;
}
