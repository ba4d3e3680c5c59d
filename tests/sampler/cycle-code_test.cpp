// lumetra's readings of a word against the plain ones: the start found by
// walks from 0 as the cycle lemma's search makes them, and the IPL summed
// by a walk down the tree from that start, over random words of many
// lengths, every rotation of small words, and the words of the tallest
// trees.  The table of heights is given exactly the room the start's
// reading asks for, with guards behind it.
#include <stddef.h>

#include <algorithm>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "cycle-code.h"

namespace {

typedef std::vector<unsigned char> word_t;

// The search by walks: from candidate k, walk until the balance falls
// below 0; a walk that took the whole turn started at the code.
int walked_start(const word_t &w) {
  const int len = (int)w.size();
  int k = 0;
  for (;;) {
    int p = k, balance = 0;
    do {
      balance += w[p] ? 1 : -1;
      p = (p + 1) % len;
    } while (balance >= 0);
    if (p == k) return k;
    k = p;
  }
}

// The sum of the depths of the 1s, parsed from `start` with a stack of the
// depths of the right subtrees still to come.
long long walked_ipl(const word_t &w, int start) {
  const int len = (int)w.size();
  std::vector<long long> pending;
  long long ipl = 0, depth = 0;
  for (int m = 0, p = start; m < len; m++, p = (p + 1) % len) {
    if (w[p]) {
      ipl += depth;
      pending.push_back(++depth);
    } else if (!pending.empty()) {
      depth = pending.back();
      pending.pop_back();
    }
  }
  return ipl;
}

// Both readings of `w`, compared with the walks.
void expect_readings_of(const word_t &w) {
  const int len = (int)w.size();
  const code_start code = find_code_start(w.data(), len);
  ASSERT_EQ(code.start, walked_start(w));
  const int kGuard = 0x5a5a5a5a, guards = 4;
  std::vector<int> table((size_t)code.height_span + 2 + guards, kGuard);
  EXPECT_EQ(code_ipl(w.data(), len, code.start, table.data()), walked_ipl(w, code.start));
  for (int g = 0; g < guards; g++) EXPECT_EQ(table[table.size() - 1 - g], kGuard);
}

word_t sorted_word(int n) {
  word_t w(2 * (size_t)n + 1, 0);
  std::fill(w.begin(), w.begin() + n, 1);
  return w;
}

// Lengths about each multiple of 8 (a group of eight bytes is read at
// once), the trees of 0 to 2 nodes, and long words.
TEST(CycleCode, RandomWordsReadAsTheWalksReadThem) {
  std::mt19937 random(20270102);
  const int sizes[] = {0,  1,  2,  3,  4,  5,  7,   8,    9,
                       15, 16, 17, 31, 32, 33, 100, 1000, 49999};
  for (int n : sizes) {
    SCOPED_TRACE(n);
    word_t w = sorted_word(n);
    const int rounds = n < 100 ? 200 : 20;
    for (int round = 0; round < rounds; round++) {
      std::shuffle(w.begin(), w.end(), random);
      expect_readings_of(w);
      if (HasFatalFailure()) return;
    }
  }
}

TEST(CycleCode, EveryRotationOfSmallWords) {
  std::mt19937 random(7);
  for (int n : {1, 3, 4, 6, 12}) {
    word_t w = sorted_word(n);
    for (int round = 0; round < 10; round++) {
      std::shuffle(w.begin(), w.end(), random);
      for (size_t r = 0; r < w.size(); r++) {
        SCOPED_TRACE(testing::Message() << n << " nodes, rotation " << r);
        std::rotate(w.begin(), w.begin() + 1, w.end());
        expect_readings_of(w);
      }
    }
  }
}

// The tallest trees: all 1s first (a left path, IPL n(n - 1)/2, the code
// from 0), all 0s first (the same code from n + 1), a right path, and the
// same path with its lowest height in the last bytes past a whole group.
TEST(CycleCode, TallestTreesAndTheirLowestHeights) {
  const int n = 20001;
  word_t left_path = sorted_word(n);
  expect_readings_of(left_path);
  EXPECT_EQ(code_ipl(left_path.data(), 2 * n + 1, 0, std::vector<int>(n + 3).data()),
            (long long)n * (n - 1) / 2);
  word_t zeros_first(2 * (size_t)n + 1, 1);
  std::fill(zeros_first.begin(), zeros_first.begin() + n + 1, 0);
  expect_readings_of(zeros_first);
  word_t right_path;
  for (int i = 0; i < n; i++) right_path.insert(right_path.end(), {1, 0});
  right_path.push_back(0);
  expect_readings_of(right_path);
  for (int shift = 1; shift < 9; shift++) {
    SCOPED_TRACE(shift);
    std::rotate(right_path.begin(), right_path.end() - 1, right_path.end());
    expect_readings_of(right_path);
  }
}

}  // namespace
