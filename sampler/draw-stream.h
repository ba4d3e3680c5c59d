/* lumetra's random draws, made a block at a time: the words of the same
 * unseeded sequence as the programs' own generator (own-random.h), and the
 * shuffle indices formed from them as own_random_index(range) forms its
 * own, so that a given n draws the same exchanges as one draw at a time
 * would.
 *
 * The generator's words obey w[i] = w[i - 31] + w[i - 3] (mod 2^32).  A
 * block makes the words of kDrawBlock exchanges at once, three chains at a
 * time in registers; the shuffle forms each exchange's index from its one
 * or two words as it goes, where the arithmetic fills the time an exchange
 * waits on the word's memory, and no draw comes between two exchanges.
 * Limits: 1 <= range <= 2^30 (one draw an index up to 32768, two beyond).
 * Cost: 25 KiB of state; about half a cycle a word. */
#ifndef LUMETRA_DRAW_STREAM_H
#define LUMETRA_DRAW_STREAM_H

#include <stdint.h>
#include <string.h>

#include "own-random.h"

constexpr int kDrawBlock = 3072;  // exchanges per refill: a multiple of 3
// Words kept from block to block: the 31 the next word reaches back.
constexpr int kStreamHistory = kOwnRandomLag;

struct draw_stream {
  // The last kStreamHistory words of the sequence made so far, then the
  // words of the current block: `draws` per exchange.
  uint32_t word[kStreamHistory + 2 * kDrawBlock];
  int next;  // the block's next exchange; kDrawBlock: none left
  unsigned range;
  int draws;  // words per exchange: 1 up to 32768 positions, 2 beyond
};

static_assert(kDrawBlock % 3 == 0, "the words are made 3 at a time");

/* Starts `s` where an unseeded own_random starts, for indices in
 * 0..range - 1 (1 <= range <= 2^30).  The seeded state's last 31 words go
 * where a block leaves its last ones, for the first refill to move to the
 * front. */
inline void draw_stream_start(draw_stream *s, unsigned range) {
  constexpr own_random_state seeded = own_random_seeded(1);
  static_assert(kStreamHistory >= kOwnRandomLag, "the history holds the seeded words");
  s->range = range;
  s->draws = range <= RANDOM15_RANGE ? 1 : 2;
  s->next = kDrawBlock;
  memset(s->word, 0, sizeof s->word);
  uint32_t *tail = s->word + s->draws * kDrawBlock;
  memcpy(tail + kStreamHistory - kOwnRandomLag, seeded.word + kOwnRandomBlock,
         kOwnRandomLag * sizeof(uint32_t));
}

/* Makes the words of the next block, kDrawBlock exchanges' worth.  Word i
 * needs word i - 3, so the three newest ride in registers, three words a
 * step: no word waits on a store.  Out of line: it runs once per block. */
__attribute__((noinline)) inline void draw_stream_refill(draw_stream *s) {
  uint32_t *w = s->word;
  const int first = kStreamHistory, words = s->draws * kDrawBlock;
  memmove(w, w + words, kStreamHistory * sizeof *w);
  uint32_t a = w[first - 3], b = w[first - 2], c = w[first - 1];
  for (int i = first; i < first + words; i += 3) {
    a += w[i - 31];
    w[i] = a;
    b += w[i + 1 - 31];
    w[i + 1] = b;
    c += w[i + 2 - 31];
    w[i + 2] = c;
  }
  s->next = 0;
}

// The words of the block's next exchange.
inline const uint32_t *draw_stream_words(const draw_stream *s) {
  return s->word + kStreamHistory + s->draws * s->next;
}

/* The index in 0..range - 1 that kDraws words (1 or 2, the first drawn
 * first) give, as random_index_from forms it: a 15-bit draw is a word's
 * top 15 bits, as own_random15 reduces it. */
template <int kDraws>
inline int index_from_words(const uint32_t *words, uint64_t range) {
  static_assert(kDraws == 1 || kDraws == 2, "one or two draws an index");
  if constexpr (kDraws == 1) {
    return (int)((range * (words[0] >> 17)) >> 15);
  } else {
    const uint64_t x = (uint64_t)(words[0] >> 17) << 15 | words[1] >> 17;
    return (int)((range * x) >> 30);
  }
}

#endif
