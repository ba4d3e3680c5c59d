// The bounds the tallies reader holds records to, recomputed here two other
// ways: by trying every split of the root for small trees, and by filling
// the levels of the complete tree one by one for any N up to 2^48; the
// writer's records read back; the square sums a merge knows, from records
// of both versions; and the escape of quoted input, decoded back.
#include <limits.h>
#include <math.h>
#include <stdint.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fixed_texts.h"
#include "memory_stream.h"
#include "tallies-texts.h"
#include "tally-merge.h"
#include "tallies.h"

namespace {

// The least and greatest height and IPL over all trees of 0..last nodes: a
// tree is a root over a left subtree of k nodes and a right one of n - 1 - k,
// each node of both one level deeper, so IPL(n) = n - 1 + IPL(k) +
// IPL(n - 1 - k) and the height is one more than the taller subtree's.
TEST(TreeBounds, EverySplitOfSmallTrees) {
  const int last = 1200;
  std::vector<int64_t> least_h(last + 1), most_h(last + 1), least_i(last + 1),
      most_i(last + 1);
  for (int n = 1; n <= last; n++) {
    least_h[n] = least_i[n] = INT64_MAX;
    most_h[n] = most_i[n] = 0;
    for (int k = 0; k < n; k++) {
      const int other = n - 1 - k;
      least_h[n] = std::min(least_h[n], 1 + std::max(least_h[k], least_h[other]));
      most_h[n] = std::max(most_h[n], 1 + std::max(most_h[k], most_h[other]));
      least_i[n] = std::min(least_i[n], n - 1 + least_i[k] + least_i[other]);
      most_i[n] = std::max(most_i[n], n - 1 + most_i[k] + most_i[other]);
    }
    const tree_bounds b = bounds_of_trees((uint64_t)n);
    ASSERT_TRUE(b.least_height == (unsigned __int128)least_h[n]) << "N = " << n;
    ASSERT_TRUE(b.most_height == (unsigned __int128)most_h[n]) << "N = " << n;
    ASSERT_TRUE(b.least_ipl == (unsigned __int128)least_i[n]) << "N = " << n;
    ASSERT_TRUE(b.most_ipl == (unsigned __int128)most_i[n]) << "N = " << n;
  }
}

// The complete tree puts 2^d nodes at each depth d until the nodes run out.
TEST(TreeBounds, LevelsOfTheCompleteTreeForAnyN) {
  const uint64_t most = kTallyMostUniformNodes;
  std::vector<uint64_t> sizes = {INT_MAX,       INT_MAX - 1, 1 << 30,  (1 << 30) - 1,
                                 (1 << 30) + 1, most,        most - 1, (most >> 1) + 1};
  srand(5);
  for (int i = 0; i < 2000; i++) {
    const uint64_t r = (uint64_t)rand() << 31 ^ (uint64_t)rand() << 10 ^ (uint64_t)rand();
    sizes.push_back(1 + r % (i % 2 ? INT_MAX : most));
  }
  for (const uint64_t n : sizes) {
    unsigned __int128 left = n, depth = 0, ipl = 0;
    for (; left > 0; depth++) {
      const unsigned __int128 level = (unsigned __int128)1 << (int)depth;
      const unsigned __int128 here = left < level ? left : level;
      ipl += depth * here;
      left -= here;
    }
    const tree_bounds b = bounds_of_trees(n);
    ASSERT_TRUE(b.least_height == depth) << "N = " << n;
    ASSERT_TRUE(b.least_ipl == ipl) << "N = " << n;
    ASSERT_TRUE(b.most_height == n);
    ASSERT_TRUE(b.most_ipl == (unsigned __int128)n * (n - 1) / 2);
  }
  EXPECT_TRUE(bounds_of_trees(INT_MAX).least_ipl == 62277025794);     // 29 * 2^31 + 2
  EXPECT_TRUE(bounds_of_trees(most).least_ipl == 12947848928690226);  // 46 * 2^48 + 50
}

std::string text_of(const run_tallies &t) {
  memory_stream out;
  write_tallies(out.file(), t);
  return out.text();
}

// The least and greatest IPL of each height, against every shape of the
// levels: a tree of height h has n_d >= 1 nodes at each depth d < h, at
// most 2 n_(d-1), and every such sequence is a tree's; its IPL is the sum
// of d n_d.  Both bounds rise with the height, the least convexly, the
// greatest concavely, which the check of the sums relies on.
void every_level_shape(int64_t nodes_left, int64_t above, int depth, int64_t ipl,
                       std::vector<std::pair<int64_t, int64_t>> *by_height) {
  if (nodes_left == 0) {
    auto &b = (*by_height)[(size_t)depth];
    b.first = std::min(b.first, ipl);
    b.second = std::max(b.second, ipl);
    return;
  }
  for (int64_t here = 1; here <= std::min(2 * above, nodes_left); here++)
    every_level_shape(nodes_left - here, here, depth + 1, ipl + depth * here, by_height);
}

TEST(TreeBounds, TheIplsOfEachHeightAgainstEveryShapeOfTheLevels) {
  for (int64_t n = 1; n <= 30; n++) {
    std::vector<std::pair<int64_t, int64_t>> by_height((size_t)n + 1,
                                                       {INT64_MAX, INT64_MIN});
    every_level_shape(n - 1, 1, 1, 0, &by_height);
    const tree_bounds all = bounds_of_trees((uint64_t)n);
    for (int64_t h = (int64_t)all.least_height; h <= n; h++) {
      SCOPED_TRACE("N = " + std::to_string(n) + ", height " + std::to_string(h));
      const ipl_bounds got = ipl_bounds_of_height((uint64_t)n, (uint64_t)h);
      EXPECT_EQ((int64_t)got.least, by_height[(size_t)h].first);
      EXPECT_EQ((int64_t)got.most, by_height[(size_t)h].second);
    }
  }
  for (uint64_t n : {uint64_t{1}, uint64_t{2}, uint64_t{100}, uint64_t{1023},
                     uint64_t{1024}, uint64_t{5000}}) {
    const tree_bounds all = bounds_of_trees(n);
    const auto at = [&](uint64_t h) { return ipl_bounds_of_height(n, h); };
    EXPECT_EQ(at((uint64_t)all.least_height).least, all.least_ipl);
    EXPECT_EQ(at(n).most, all.most_ipl);
    EXPECT_EQ(at(n).least, all.most_ipl);
    for (uint64_t h = (uint64_t)all.least_height + 1; h < n; h++) {
      SCOPED_TRACE("N = " + std::to_string(n) + ", height " + std::to_string(h));
      ASSERT_LE(at(h - 1).least, at(h).least);
      ASSERT_LE(at(h - 1).most, at(h).most);
      ASSERT_GE(at(h - 1).least + at(h + 1).least, 2 * at(h).least);
      ASSERT_LE(at(h - 1).most + at(h + 1).most, 2 * at(h).most);
    }
  }
  // The largest N: the complete tree's IPL, the path's, and next to it the
  // path with its deepest node moved beside its parent: N(N - 1)/2 - 1.
  const uint64_t n48 = kTallyMostUniformNodes;
  const tree_bounds all = bounds_of_trees(n48);
  EXPECT_EQ(ipl_bounds_of_height(n48, 49).least, all.least_ipl);
  EXPECT_EQ(ipl_bounds_of_height(n48, n48).most, all.most_ipl);
  EXPECT_EQ(ipl_bounds_of_height(n48, n48 - 1).most, all.most_ipl - 1);
}

// Every field as it was written, the square sums of 128 bits among them.
TEST(Tallies, TheWritersRecordsReadBack) {
  run_tallies one_uniform;
  one_uniform.kind = tally_kind::uniform_b;
  one_uniform.nodes = kTallyMostUniformNodes;
  one_uniform.trees = 1;
  one_uniform.seed = INT_MIN;
  one_uniform.first_tree = kTallyMostFirstTree;
  one_uniform.height_sum = 3037000499;  // below 2^32, its square below 2^64
  one_uniform.height_square_sum = (unsigned __int128)3037000499 * 3037000499;
  one_uniform.ipl_sum = INT64_MAX;
  one_uniform.ipl_square_sum = (unsigned __int128)INT64_MAX * INT64_MAX;
  run_tallies tables;
  tables.kind = tally_kind::b;
  tables.nodes = 5;
  tables.trees = 3;
  tables.seed = -1;
  tables.height_sum = 12;
  tables.height_square_sum = 50;
  tables.ipl_sum = 23;
  tables.ipl_square_sum = 185;
  tables.tables = true;
  tables.heights = {{3, 1}, {4, 1}, {5, 1}};
  tables.ipls = {{6, 1}, {7, 1}, {10, 1}};
  for (const run_tallies &t : {one_uniform, tables}) {
    std::string text = text_of(t);
    FILE *in = fmemopen(&text[0], text.size(), "r");
    ASSERT_NE(in, nullptr);
    long line = 0;
    run_tallies got, after;
    std::string why;
    EXPECT_EQ(read_tallies(in, &got, &line, &why), TALLY_READ) << why << "\n" << text;
    EXPECT_EQ(read_tallies(in, &after, &line, &why), TALLY_NO_MORE);
    fclose(in);
    EXPECT_EQ(text_of(got), text);
    EXPECT_TRUE(got.squares);
    EXPECT_EQ(line, (long)std::count(text.begin(), text.end(), '\n'));
  }
  EXPECT_NE(text_of(one_uniform)
                .find("ipl-square-sum 85070591730234615847396907784232501249\n"),
            std::string::npos);
}

std::string temporary_file(const std::string &name, const std::string &text) {
  const std::string path = testing::TempDir() + "/tallies_test_" + name;
  FILE *f = fopen(path.c_str(), "w");
  EXPECT_NE(f, nullptr);
  if (f != nullptr) {
    fputs(text.c_str(), f);
    fclose(f);
  }
  return path;
}

void append_to(const std::string &path, const std::string &text) {
  FILE *f = fopen(path.c_str(), "a");
  ASSERT_NE(f, nullptr);
  fputs(text.c_str(), f);
  fclose(f);
}

/* What a merge knows of the square sums: those of version 2 records added
 * up; a version 1 record's from its tables, and none without them, unless
 * it holds no trees.  Two trees of five keys of heights 3 and 4 and IPLs 6
 * and 7 in each record, of seeds 1 to 3. */
// Many one-tree records, their values scattered over a wide range with
// some repeated: the merged tables are the counts a map adds up, ascending.
TEST(TallyMerge, TheTablesOfManyRecords) {
  const uint64_t nodes = 1 << 20;
  std::map<int64_t, int64_t> heights, ipls;
  std::string records;
  for (int i = 0; i < 3000; i++) {
    const uint64_t height = 21 + (uint64_t)(i % 7) * 1000;
    const ipl_bounds b = ipl_bounds_of_height(nodes, height);
    const int64_t ipl =
        (int64_t)(b.least +
                  (unsigned __int128)((uint64_t)i * 7919 % 500) % (b.most - b.least + 1));
    heights[(int64_t)height]++;
    ipls[ipl]++;
    const unsigned __int128 h = height, v = (unsigned __int128)ipl;
    run_tallies t;
    t.kind = tally_kind::uniform_b;
    t.nodes = nodes;
    t.trees = 1;
    t.seed = i;
    t.height_sum = (int64_t)height;
    t.ipl_sum = ipl;
    t.height_square_sum = h * h;
    t.ipl_square_sum = v * v;
    t.tables = true;
    t.heights = {{(int64_t)height, 1}};
    t.ipls = {{ipl, 1}};
    records += text_of(t);
  }
  const std::string path = temporary_file("many", records);
  merged_tallies m;
  std::string why;
  ASSERT_TRUE(merge_tally_inputs({path}, &m, &why)) << why;
  remove(path.c_str());
  const auto rows_of = [](const std::map<int64_t, int64_t> &counts) {
    std::vector<std::pair<int64_t, int64_t>> rows(counts.begin(), counts.end());
    return rows;
  };
  const auto rows_got = [](const std::vector<tally_entry> &table) {
    std::vector<std::pair<int64_t, int64_t>> rows;
    for (const tally_entry &e : table) rows.emplace_back(e.value, e.count);
    return rows;
  };
  EXPECT_EQ(rows_got(m.heights), rows_of(heights));
  EXPECT_EQ(rows_got(m.ipls), rows_of(ipls));
  EXPECT_EQ(m.trees, 3000);
}

// The standard error of the mean from exact sums, against values whose
// variance is known: where Q - S^2 / R in doubles would cancel to nothing
// (values near 2^60, their squares near 2^120), it is still exact.
TEST(TallyMerge, TheStandardErrorOfTheMean) {
  using u128 = unsigned __int128;
  const int64_t big = (int64_t)1 << 60;
  const struct {
    int64_t trees, sum;
    u128 squares;
    double se;
  } cases[] = {
      {3, 6, 14, 0.57735026918962573},  // 1, 2, 3: variance 1
      {2, 2 * big + 1, (u128)big * big + (u128)(big + 1) * (big + 1), 0.5},
      {4, 4 * big, (u128)4 * big * big, 0.0},  // four times the same value
      {1000000, 1000000, 1000000, 0.0},
  };
  for (const auto &c : cases)
    EXPECT_DOUBLE_EQ(standard_error_of_mean(c.trees, c.sum, c.squares), c.se);
  EXPECT_TRUE(std::isnan(standard_error_of_mean(1, 5, 25)));
  EXPECT_TRUE(std::isnan(standard_error_of_mean(0, 0, 0)));
}

TEST(TallyMerge, TheSquareSumsOfRecordsOfBothVersions) {
  const auto version_2 = [](int seed, bool tables) {
    return "morvex-tallies 2\nkind p\nnodes 5\ntrees 2\nseed " + std::to_string(seed) +
           "\nfirst-tree 0\nheight-sum 7\nipl-sum 13\nheight-square-sum 25\n"
           "ipl-square-sum 85\n" +
           (tables ? "heights\n3 1\n4 1\nipls\n6 1\n7 1\n" : "") + "end\n";
  };
  const auto version_1 = [](int seed, int trees, bool tables) {
    return "morvex-tallies 1\nkind p\nnodes 5\ntrees " + std::to_string(trees) +
           "\nseed " + std::to_string(seed) + "\nheight-sum " + (trees > 0 ? "7" : "0") +
           "\nipl-sum " + (trees > 0 ? "13" : "0") + "\n" +
           (tables ? "heights\n3 1\n4 1\nipls\n6 1\n7 1\n" : "") + "end\n";
  };
  const struct {
    const char *what;
    std::string first, second;
    bool known;
    unsigned height_squares, ipl_squares;
  } cases[] = {
      {"version 2", version_2(1, false), version_2(2, false), true, 50, 170},
      {"version 1 with tables beside version 2", version_1(1, 2, true),
       version_2(2, true) + version_2(3, true), true, 75, 255},
      {"version 1 without tables", version_2(1, false), version_1(2, 2, false), false, 0,
       0},
      {"version 1 of no trees, without tables", version_2(1, false),
       version_1(2, 0, false), true, 25, 85},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<std::string> paths = {temporary_file("first", c.first),
                                            temporary_file("second", c.second)};
    merged_tallies m;
    std::string why;
    ASSERT_TRUE(merge_tally_inputs(paths, &m, &why)) << why;
    EXPECT_EQ(m.squares, c.known);
    EXPECT_TRUE(m.height_square_sum == c.height_squares);
    EXPECT_TRUE(m.ipl_square_sum == c.ipl_squares);
    EXPECT_EQ(m.kind, tally_kind::p);
    EXPECT_EQ(m.nodes, 5u);
    for (const std::string &path : paths) remove(path.c_str());
  }
}

// A reason names the place: the input as given, escaped, and the line.
TEST(TallyMerge, AFaultIsReportedWithItsPlace) {
  const std::string path = temporary_file("bad\x1b", "morvex-tallies 2\nkind x\n");
  merged_tallies m;
  std::string why;
  EXPECT_FALSE(merge_tally_inputs({path}, &m, &why));
  EXPECT_EQ(why, escaped_bytes(path) + ":2: " +
                     "expected 'kind b', 'kind p', 'kind uniform-b' or 'kind uniform-p', "
                     "not 'kind x'");
  remove(path.c_str());
}

// What the merge saw of each file tells it from the file changed after:
// the same file as it was, and not one grown, cut, touched later or put
// in its place.
TEST(TallyMerge, WhatWasSeenOfEachFile) {
  const std::string record =
      "morvex-tallies 2\nkind p\nnodes 5\ntrees 2\nseed 1\nfirst-tree 0\n"
      "height-sum 7\nipl-sum 13\nheight-square-sum 25\nipl-square-sum 85\nend\n";
  const std::string other = record.substr(0, record.find("seed 1")) + "seed 2" +
                            record.substr(record.find("seed 1") + 6);
  const struct {
    const char *what;
    std::function<void(const std::string &path)> change;  // none: left as it is
    bool same;
  } cases[] = {
      {"left as it is", nullptr, true},
      {"grown", [](const std::string &path) { append_to(path, "x"); }, false},
      {"cut", [](const std::string &path) { EXPECT_EQ(truncate(path.c_str(), 10), 0); },
       false},
      {"touched later",
       [](const std::string &path) {
         struct stat st;
         stat(path.c_str(), &st);
         const struct timespec times[2] = {st.st_atim,
                                           {st.st_mtim.tv_sec + 1, st.st_mtim.tv_nsec}};
         utimensat(AT_FDCWD, path.c_str(), times, 0);
       },
       false},
      {"another file of the same size in its place",
       [&](const std::string &path) {
         const std::string in_place = temporary_file("in-place", other);
         rename(in_place.c_str(), path.c_str());
       },
       false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<std::string> paths = {temporary_file("seen-first", other),
                                            temporary_file("seen-second", record)};
    merged_tallies m;
    std::string why;
    std::vector<tally_input_seen> seen;
    ASSERT_TRUE(merge_tally_inputs(paths, &m, &why, nullptr, &seen)) << why;
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].bytes, (int64_t)record.size());
    if (c.change) c.change(paths[1]);
    for (size_t i = 0; i < paths.size(); i++) {
      const int fd = open(paths[i].c_str(), O_RDONLY);
      ASSERT_GE(fd, 0);
      EXPECT_EQ(seen[i].is_file(fd), i == 0 || c.same) << paths[i];
      close(fd);
    }
    for (const std::string &path : paths) remove(path.c_str());
  }
}

// The texts are these bytes: the one place they are spelled out in the
// tests, so a change to a text fails here.
TEST(TalliesGolden, FixedTexts) {
  using namespace tallies_text;
  expect_fixed_texts({
      {kCutNoLineFeed, "the record is cut short (no line feed)"},
      {kLineTooLong, "line too long"},
      {kNulByte, "a NUL byte in the line"},
      {kCutBefore, "the record is cut short before '%s'"},
      {kCutInTable, "the record is cut short in its %s table"},
      {kCutNoEnd, "the record is cut short: no 'end'"},
      {kNotRecord,
       "expected 'morvex-tallies 1' or 'morvex-tallies 2' (the output of morvex -T), not "
       "%s"},
      {kNotKind,
       "expected 'kind b', 'kind p', 'kind uniform-b' or 'kind uniform-p', not %s"},
      {kNotField, "expected '%s <number>', not %s"},
      {kFieldRange, "'%s' wants a whole number from %s to %s, not %s"},
      {kNotTableLine, "expected '<%s> <count>' or '%s', not %s"},
      {kNotTableRow, "expected '<%s> <count>', not %s"},
      {kNotTablesOrEnd, "expected 'heights' or 'end', not %s"},
      {kSumRange, "the %s sum of %s of %s is from %s to %s, not %s"},
      {kSumAtLeast, "the %s sum of %s of %s is at least %s, not %s"},
      {kSumPastRange, "the %s sum of %s of %s passes 2^63 - 1: no run records it"},
      {kSquareSumRange,
       "the %s square sum of %s of %s with the sum %s is from %s to %s, not %s"},
      {kSquareSumParity,
       "the %s square sum of %s of %s with the sum %s is even when the sum is, odd when "
       "it is odd, not %s"},
      {kIplSumOfHeights,
       "the IPL sum of %s of %s with the height sum %s is from %s to %s, not %s"},
      {kNoTreeOfBoth,
       "the tables pair the height %s with the IPL %s: no tree of these nodes has both"},
      {kSumsOfNoTrees, "non-zero sums in a record of no trees"},
      {kNoSuchValue, "no tree of these nodes has the %s %s"},
      {kValuesAscend, "%s values must ascend"},
      {kCountRange, "a count must be from 1 to %d"},
      {kCountsNotTrees, "the %s counts do not add up to the trees"},
      {kTableNotSum, "the %s table does not add up to its sum"},
      {kTableNotSquareSum, "the %s table does not add up to its square sum"},
      {kTableTooLarge, "the table does not fit the memory at hand"},
      {kAt, "%s:%ld: %s"},
      {kEmptyInput, "%s: empty, no tallies in it (the output of morvex -T)"},
      {kCannotRead, "cannot read '%s': %s"},
      {kMismatch, "%s: tallies of %s do not match those of %s (%s)"},
      {kDescription, "kind %s, N = %llu, %s"},
      {kWithTables, "with tables"},
      {kWithoutTables, "without tables"},
      {kMergedPasses, "%s: the merged %s passes 2^63 - 1"},
      {kSharedTrees,
       "%s: trees of %s again (kind %s, N = %llu, seed %d): they would count twice"},
      {kSameRecordTwice,
       "%s: the same record read twice (kind %s, N = %llu, seed %d): they would count "
       "twice"},
      {kOtherSeed,
       "%s: trees of seed %d, beside %s of seed %d: not the parts of one run"},
      {kTreesMissing,
       "trees %llu to %llu are missing between %s and %s: not the parts of one run"},
      {kRecordsOfNoTrees, "%lld records of no trees: not the record of one run"},
      {kTreesOfNoRun, "%lld trees: no one run holds more than 2147483647"},
      {kRunRecordOfNoTrees,
       "%s: a record of no trees, not a part of the run of %d trees"},
      {kRunOtherSeed, "%s: trees of seed %d, not of the run's seed %d"},
      {kRunNotFromZero,
       "%s: kind %s counts its trees from 0, not from the run's first tree %llu"},
      {kRunPartMissing, "the part of seed %d is missing before %s"},
      {kRunPartBeyond,
       "%s: trees beyond the run's %d: the parts of seeds %d to %d hold %lld"},
      {kRunPartsShort,
       "%s: the parts of seeds %d to %d hold %lld of the run's %d trees: the rest are "
       "missing"},
      {kRunTreesOutside, "%s: trees %llu to %llu, outside the run's trees %llu to %llu"},
      {kRunTreesMissingBefore, "trees %llu to %llu of the run are missing before %s"},
      {kRunTreesMissingAfter, "trees %llu to %llu of the run are missing after %s"},
      {kRunTreesMissingBetween,
       "trees %llu to %llu of the run are missing between %s and %s"},
      {kRunOneRecord, "%s: a second record, where the run of %d trees writes one"},
      {kRunOtherTrees, "%s: a record of %d trees, not the run's %d"},
      {kRunOtherFirstTree,
       "%s: a record from tree %llu, not from the run's first tree %llu"},
      {kRecordsTooMany, "%s: the records do not fit the memory at hand"},
      {kMergedTablesTooLarge, "%s: the merged tables do not fit the memory at hand"},
      {kStandardInput, "standard input"},
  });
}

// The inverse of the escape: \\ and \xhh back to their bytes.
std::string unescaped(const std::string &text) {
  std::string out;
  for (size_t i = 0; i < text.size(); i++) {
    if (text[i] != '\\') {
      out += text[i];
    } else if (text[i + 1] == '\\') {
      out += '\\';
      i += 1;
    } else {
      EXPECT_EQ(text[i + 1], 'x') << text;
      out += (char)strtol(text.substr(i + 2, 2).c_str(), nullptr, 16);
      i += 3;
    }
  }
  return out;
}

TEST(EscapedBytes, PrintableAsciiThatDecodesToTheBytes) {
  std::string every_byte;
  for (int c = 0; c < 256; c++) every_byte += (char)c;
  const std::string inputs[] = {every_byte, "", "plain text: stays", "\\x1b", "a\\"};
  for (const std::string &input : inputs) {
    const std::string e = escaped_bytes(input);
    for (const char c : e) ASSERT_TRUE(c >= 0x20 && c < 0x7f) << (int)(unsigned char)c;
    EXPECT_EQ(unescaped(e), input);
  }
  EXPECT_EQ(escaped_bytes("\x1b[0m\xe9\x7f~\\"), "\\x1b[0m\\xe9\\x7f~\\\\");
  EXPECT_EQ(escaped_bytes(std::string("\0\n", 2)), "\\x00\\x0a");
}

}  // namespace
