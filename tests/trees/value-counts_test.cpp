// The counts of the table mode checked against a std::map counting the same
// values: every count, the ascending order, the memory each table takes,
// and a refused block, which leaves the table as it was.
#include "value-counts.h"

#include <stdint.h>

#include <map>
#include <vector>

#include <gtest/gtest.h>

namespace {

// A weigher that grants blocks up to a size and records the largest asked.
unsigned long long granted_up_to, largest_asked;
int grant_up_to_limit(unsigned long long bytes) {
  if (bytes > largest_asked) largest_asked = bytes;
  return bytes <= granted_up_to;
}

// The values drawn by a fixed linear congruential sequence from
// [base, base + span): many repeats where span is small, nearly none where
// it is large.
std::vector<int64_t> values(size_t how_many, int64_t base, uint64_t span) {
  std::vector<int64_t> drawn;
  uint64_t state = 88172645463325252ull;
  for (size_t i = 0; i < how_many; i++) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    drawn.push_back(base + (int64_t)((state >> 11) % span));
  }
  return drawn;
}

void expect_sorted_counts_match(value_counts *t,
                                const std::map<int64_t, int64_t> &counted) {
  const size_t rows = sort_value_counts(t);
  ASSERT_EQ(rows, counted.size());
  size_t i = 0;
  for (const auto &[value, count] : counted) {
    EXPECT_EQ(t->slots[i].value, value) << "row " << i;
    EXPECT_EQ(t->slots[i].count, count) << "row " << i;
    i++;
  }
}

TEST(ValueCounts, CountEveryValueAndListThemInAscendingOrder) {
  const struct {
    const char *what;
    std::vector<int64_t> drawn;
  } cases[] = {
      {"no value", {}},
      {"one value many times", std::vector<int64_t>(1000, 7)},
      {"the values 0 and the largest IPL of 2^31 - 1 nodes",
       {0, 2305843005992468481ll, 0, 5, 2305843005992468481ll}},
      {"heights: a few dozen values, each many times", values(100000, 20, 40)},
      {"IPLs: 200,000 draws from a span of 150,000, through many doublings",
       values(200000, 1000000, 150000)},
      {"nearly every value new, far apart", values(50000, 0, 1ull << 60)},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    value_counts t = empty_value_counts(nullptr);
    std::map<int64_t, int64_t> counted;
    for (int64_t v : c.drawn) {
      ASSERT_TRUE(count_value(&t, v));
      counted[v]++;
    }
    EXPECT_EQ(t.held, counted.size());
    expect_sorted_counts_match(&t, counted);
    release_value_counts(&t);
    EXPECT_EQ(t.slots, nullptr);
    EXPECT_EQ(sort_value_counts(&t), 0u) << "released: empty again";
  }
}

// D distinct values take at most 43 D bytes once past the first block of
// 1 KB, and the weigher sees every block before it is taken.
TEST(ValueCounts, MemoryGrowsWithTheDistinctValuesOnly) {
  for (size_t distinct : {1, 48, 49, 1000, 24576, 24577, 100000}) {
    SCOPED_TRACE(distinct);
    granted_up_to = ~0ull;
    largest_asked = 0;
    value_counts t = empty_value_counts(grant_up_to_limit);
    for (int round = 0; round < 3; round++)
      for (size_t i = 0; i < distinct; i++)
        ASSERT_TRUE(count_value(&t, (int64_t)(i * 1000003)));
    EXPECT_EQ(t.held, distinct);
    const unsigned long long bytes = (t.mask + 1) * sizeof(value_count);
    EXPECT_EQ(largest_asked, bytes);
    EXPECT_LE(bytes, distinct < 48 ? 1024 : 43 * distinct);
    std::map<int64_t, int64_t> counted;
    for (size_t i = 0; i < distinct; i++) counted[(int64_t)(i * 1000003)] = 3;
    expect_sorted_counts_match(&t, counted);
    release_value_counts(&t);
  }
}

// A value that needs a block the weigher refuses is not counted, and the
// table goes on holding and counting what it held.
TEST(ValueCounts, ARefusedBlockLeavesTheTableAsItWas) {
  granted_up_to = 4096;  // 256 slots: 192 values
  largest_asked = 0;
  value_counts t = empty_value_counts(grant_up_to_limit);
  std::map<int64_t, int64_t> counted;
  for (int64_t v = 0; v < 192; v++) {
    ASSERT_TRUE(count_value(&t, v * 7));
    counted[v * 7]++;
  }
  EXPECT_FALSE(count_value(&t, 5)) << "a 193rd value needs 8 KB";
  EXPECT_EQ(largest_asked, 8192u);
  EXPECT_EQ(t.held, 192u);
  for (int64_t v = 0; v < 192; v++) {
    ASSERT_TRUE(count_value(&t, v * 7)) << "values held are still counted";
    counted[v * 7]++;
  }
  granted_up_to = 0;
  value_counts none = empty_value_counts(grant_up_to_limit);
  EXPECT_FALSE(count_value(&none, 1)) << "not even the first block";
  EXPECT_EQ(none.slots, nullptr);
  expect_sorted_counts_match(&t, counted);
  release_value_counts(&t);
}

}  // namespace
