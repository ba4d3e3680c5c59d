// The programs' own generator against this machine's rand(): the same
// outputs for every seed tried, then the same 15-bit values and indices.
#include "own-random.h"

#include <stdlib.h>

#include <gtest/gtest.h>

namespace {

#ifdef ALGOKIT_SANITIZED
constexpr long kOutputs = 1000000;  // instrumented draws are slower; still 3900 blocks
#else
constexpr long kOutputs = 10000000;
#endif

// Zero (seeded as 1), small seeds, the largest signed and unsigned values,
// 2^31 (negative as a signed word), and seeds morvex takes from the clock.
const unsigned kSeeds[] = {0u,          1u,          2u,          12345u,
                           2147483647u, 4294967295u, 2147483648u, 1700000000u,
                           1761234567u, 1234567890u};

TEST(OwnRandom, YieldsWhatRandYieldsForEverySeed) {
  for (unsigned seed : kSeeds) {
    srand(seed);
    own_srand(seed);
    long first_difference = -1;
    for (long i = 0; i < kOutputs && first_difference < 0; i++)
      if (own_rand() != rand()) first_difference = i;
    EXPECT_EQ(first_difference, -1) << "seed " << seed;
  }
}

TEST(OwnRandom, ReseedingStartsTheSequenceAgain) {
  own_srand(99);
  const int first = own_rand();
  for (int i = 0; i < 1000; i++) own_rand();
  own_srand(99);
  EXPECT_EQ(own_rand(), first);
}

TEST(OwnRandom, FifteenBitValuesAndIndicesMatchTheLibrarySource) {
  for (unsigned seed : {7u, 4294967295u}) {
    srand(seed);
    own_srand(seed);
    for (int i = 0; i < 100000; i++) ASSERT_EQ(own_random15(), random15()) << seed;
    for (int range : {1, 3, 32768, 32769, 99999, 1 << 30, (1 << 30) + 1, 2147483647})
      for (int i = 0; i < 1000; i++)
        ASSERT_EQ(own_random_index(range), random_index(range)) << seed << " " << range;
  }
}

}  // namespace
