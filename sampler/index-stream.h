/* lumetra's shuffle indices, made a block at a time: the indices
 * own_random_index(range) would return, in the same order, from the same
 * unseeded sequence of the programs' own generator (own-random.h), so that
 * a given n draws the same exchanges as one draw at a time would.
 *
 * The generator's words obey w[i] = w[i - 31] + w[i - 3] (mod 2^32).  A
 * block makes all its words first, three chains at a time, and then forms
 * its indices from them, one or two draws an index, as random_index_from
 * forms them; the second loop has no dependence from one index to the next
 * and is compiled into vector multiplications.  The shuffle then reads its
 * exchange partners from a plain array, with no draw between two exchanges.
 * Limits: 1 <= range <= 2^30 (one draw an index up to 32768, two beyond).
 * Cost: 37 KiB of state; per index one or two words (about half a cycle
 * each) and about a cycle for the index. */
#ifndef LUMETRA_INDEX_STREAM_H
#define LUMETRA_INDEX_STREAM_H

#include <stdint.h>
#include <string.h>

#include "own-random.h"

constexpr int kIndexBlock = 3072;  // indices per refill: a multiple of 3
// Words kept from block to block: the 31 the next word reaches back.
constexpr int kStreamHistory = kOwnRandomLag;

struct index_stream {
  // The last kStreamHistory words of the sequence made so far, then the
  // words of the current block: one or two per index.
  uint32_t word[kStreamHistory + 2 * kIndexBlock];
  int index[kIndexBlock];  // the current block's indices, each in 0..range - 1
  int next;                // the next index to hand out; kIndexBlock: none left
  unsigned range;
  int draws;  // words per index: 1 up to 32768 positions, 2 beyond
};

static_assert(kIndexBlock % 3 == 0, "the words are made 3 at a time");

/* Starts `s` where an unseeded own_random starts, for indices in
 * 0..range - 1 (1 <= range <= 2^30).  The seeded state's last 31 words go
 * where a block leaves its last ones, for the first refill to move to the
 * front. */
inline void index_stream_start(index_stream *s, unsigned range) {
  constexpr own_random_state seeded = own_random_seeded(1);
  static_assert(kStreamHistory >= kOwnRandomLag, "the history holds the seeded words");
  s->range = range;
  s->draws = range <= RANDOM15_RANGE ? 1 : 2;
  s->next = kIndexBlock;
  memset(s->word, 0, sizeof s->word);
  uint32_t *tail = s->word + s->draws * kIndexBlock;
  memcpy(tail + kStreamHistory - kOwnRandomLag, seeded.word + kOwnRandomBlock,
         kOwnRandomLag * sizeof(uint32_t));
}

namespace index_stream_detail {

/* Makes `count` words (a multiple of 3) behind the kStreamHistory before
 * `w`.  Word i needs word i - 3, so the three newest ride in registers,
 * three words a step: no word waits on a store. */
inline void make_words(uint32_t *w, int count) {
  const int first = kStreamHistory;
  uint32_t a = w[first - 3], b = w[first - 2], c = w[first - 1];
  for (int i = first; i < first + count; i += 3) {
    a += w[i - 31];
    w[i] = a;
    b += w[i + 1 - 31];
    w[i + 1] = b;
    c += w[i + 2 - 31];
    w[i + 2] = c;
  }
}

}  // namespace index_stream_detail

/* Makes the next block of indices.  Out of line: it runs once per block. */
__attribute__((noinline)) inline void index_stream_refill(index_stream *s) {
  uint32_t *w = s->word;
  const int words = s->draws * kIndexBlock;
  memmove(w, w + words, kStreamHistory * sizeof *w);
  index_stream_detail::make_words(w, words);
  // A 15-bit draw is the word's top 15 bits, as own_random15 reduces it.
  const uint32_t *fresh = w + kStreamHistory;
  const uint64_t range = s->range;
  if (s->draws == 1) {
    for (int k = 0; k < kIndexBlock; k++)
      s->index[k] = (int)((range * (fresh[k] >> 17)) >> 15);
  } else {
    for (int k = 0; k < kIndexBlock; k++) {
      const uint64_t x = (uint64_t)(fresh[2 * k] >> 17) << 15 | fresh[2 * k + 1] >> 17;
      s->index[k] = (int)((range * x) >> 30);
    }
  }
  s->next = 0;
}

#endif
