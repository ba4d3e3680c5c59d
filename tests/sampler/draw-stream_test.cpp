// lumetra's block-made draws against the programs' generator drawn one
// index at a time: the same indices in the same order, across many blocks,
// for ranges of one draw an index, two, and either side of the boundary.
#include <gtest/gtest.h>

#include "draw-stream.h"
#include "own-random.h"

namespace {

int next_index(draw_stream *s) {
  if (s->next == kDrawBlock) draw_stream_refill(s);
  const uint32_t *words = draw_stream_words(s);
  s->next++;
  return s->draws == 1 ? index_from_words<1>(words, s->range)
                       : index_from_words<2>(words, s->range);
}

TEST(DrawStream, DrawsWhatOneIndexAtATimeDraws) {
  // The first and last ranges of one draw an index and of two, the word
  // lengths of n = 10000 and n = 49999, and the largest range.
  const unsigned ranges[] = {1, 2, 3, 20001, 32767, 32768, 32769, 99999, 1u << 30};
  for (unsigned range : ranges) {
    SCOPED_TRACE(range);
    static draw_stream s;
    draw_stream_start(&s, range);
    own_srand(1);
    int first_difference = -1;
    for (int i = 0; i < 7 * kDrawBlock + 5 && first_difference < 0; i++) {
      const int expected = own_random_index((int)range);
      if (next_index(&s) != expected) first_difference = i;
    }
    EXPECT_EQ(first_difference, -1);
  }
}

// Ten million indices: the words of thousands of blocks, each block's
// first words made from the one before.
TEST(DrawStream, StaysOnTheSequenceOverManyBlocks) {
  static draw_stream s;
  draw_stream_start(&s, 99999);
  own_srand(1);
  long long first_difference = -1;
  for (long long i = 0; i < 10000000 && first_difference < 0; i++)
    if (next_index(&s) != own_random_index(99999)) first_difference = i;
  EXPECT_EQ(first_difference, -1);
}

}  // namespace
