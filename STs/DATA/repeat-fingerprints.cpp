/* Longest repeated substring by fingerprints: a search on the length, each
 * step asking in parallel whether some window of that length occurs twice.
 *
 * A step for length L runs in two phases.
 *   1. Filter.  With a step s = max(4, L / 4) and w = L - s + 1, every
 *      window of length L contains, in its first s positions, a multiple p
 *      of s whose window of length w lies inside it.  The w-windows at the
 *      multiples of s go into a table; then every other w-window is looked
 *      up, and a multiple whose w-window is met again (or a fingerprint
 *      collision says so) is marked hot.  Both occurrences of a repeat of
 *      length L start in [p - s + 1, p] for a hot p: the candidates, usually
 *      a sliver of the text.  The hot map serves every longer length too (a
 *      repeat of length L' holds the w-windows of all the multiples in its
 *      first L' - w + 1 positions, all hot), and is kept while it leaves
 *      few candidates.  Lengths under 8 take every position.
 *   2. Exact.  The L-windows at the candidates go into a table of tags and
 *      positions; windows whose tags agree are compared byte by byte, so
 *      only a true repeat answers yes, whatever the fingerprints do.  When
 *      the candidates outgrow the memory allowed, they are split by their
 *      fingerprint into passes, each with the whole table.
 * A step that would filter the whole text and asks only whether a pair
 * exists first looks among a spread sample of a million windows.
 * Fingerprints are polynomial hashes modulo 2^61 - 1, rolled one byte at a
 * time; a window holding a zero byte is skipped, as a zero ends every
 * repeat, and no length beyond the longest zero-free stretch is tried.  A
 * yes stops the step at its first verified pair, which is then extended
 * both ways to the longest repeat along its diagonal: that length becomes
 * the lower bound, so the search climbs by what it finds, doubling until a
 * no, then halves the gap.  A last step at the final length keeps, over
 * every verified pair, the smallest window in byte order and its first
 * position.
 *
 * The answer is exact and the same for any number of threads: only the
 * work, never the result, depends on fingerprints and on the order in which
 * threads meet.  Cost of a filtering step: about 2n rolled fingerprints and
 * n look-ups in a table of 2n/s slots (in huge pages, prefetched some
 * windows ahead), then some 5 fingerprints per candidate; other steps cost
 * their candidates alone.  The steps number about twice the logarithm of
 * the answer.  Memory: at most 5.25n bytes beyond the caller's text in
 * phase 1 (the table 4n, one index per multiple n, the previous hot map
 * n/4), at most 7.25n in phase 2 (the candidates' intervals and offsets 3n,
 * the hot map, and the exact table 4n, 1 MiB at least); the text and these
 * stay within 9 bytes a byte of text. */
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <vector>

#include "huge-pages.h"
#include "longest-repeat.h"
#include "repeat-fingerprints.h"
#include "thread-team.h"

namespace {

const uint64_t kPrime = (1ull << 61) - 1;
// Any fixed base works; a large one spreads short windows over the field.
const uint64_t kBase = 0x0bd5c3e9a1f27641ull % kPrime;
// Positions in the exact table take 40 bits, its tags the other 24.
const int kPositionBits = 40;
const uint64_t kPositionMask = (1ull << kPositionBits) - 1;
const size_t kShortestFiltered = 8;
// The filter's step: a quarter of the length, and at least 4, so that its
// table (two slots per multiple) stays within 4 bytes a byte of text.
size_t filter_step(size_t L) {
  return std::max<size_t>(4, L / 4);
}
// Positions handed to a thread at a time: small enough to balance, large
// enough that a chunk's first fingerprint (w or L bytes) stays cheap beside
// its rolling.
const size_t kChunk = (size_t)1 << 16;

uint64_t mul_mod(uint64_t a, uint64_t b) {
  const unsigned __int128 p = (unsigned __int128)a * b;
  uint64_t r = ((uint64_t)p & kPrime) + (uint64_t)(p >> 61);
  return r >= kPrime ? r - kPrime : r;
}

// Scrambles a fingerprint so that its high bits pick a slot and its low
// ones a tag or a pass, independently.
uint64_t mix(uint64_t x) {
  x ^= x >> 31;
  x *= 0x9e3779b97f4a7c15ull;
  x ^= x >> 29;
  return x;
}

size_t scaled(uint64_t bits, size_t range) {
  return (size_t)(((unsigned __int128)bits * range) >> 64);
}

uint64_t add_mod(uint64_t h, uint64_t c) {
  h += c;
  return h >= kPrime ? h - kPrime : h;
}

uint64_t sub_mod(uint64_t h, uint64_t c) {
  return h >= c ? h - c : h + kPrime - c;
}

uint64_t pow_mod(uint64_t b, size_t e) {
  uint64_t r = 1;
  for (; e > 0; e >>= 1, b = mul_mod(b, b))
    if (e & 1) r = mul_mod(r, b);
  return r;
}

// Bytes between the prefixes kept by text_prefixes.
const size_t kGrid = 4096;

// The fingerprint and the zero-byte count of every prefix text[0, g*kGrid),
// so that any window's first fingerprint costs at most 2 kGrid steps rather
// than its length: windows of the upper steps reach the text's size.
class text_prefixes {
 public:
  // The zero-free runs, at once (one pass without arithmetic).
  void measure(const unsigned char *text, size_t n, thread_team &team);
  // The prefixes themselves, built at the first call: only windows longer
  // than kGrid need them, and many texts never try one.
  void ensure_prefixes(thread_team &team);
  const unsigned char *text() const { return text_; }
  // The longest stretch of text without a zero byte: no repeat is longer.
  size_t longest_run() const { return longest_run_; }
  // The fingerprint and zero count of text[0, x); the prefixes must be
  // built.
  void at(size_t x, uint64_t *hash, size_t *zeros) const {
    const size_t g = x / kGrid;
    uint64_t h = hash_[g];
    size_t z = zeros_[g];
    for (size_t i = g * kGrid; i < x; i++) {
      h = add_mod(mul_mod(h, kBase), text_[i]);
      z += text_[i] == 0;
    }
    *hash = h;
    *zeros = z;
  }

 private:
  const unsigned char *text_ = nullptr;
  size_t n_ = 0;
  bool built_ = false;
  std::vector<uint64_t> hash_;
  std::vector<size_t> zeros_;
  size_t longest_run_ = 0;
};

// Rolling fingerprints of windows of one length.
class window_hash {
 public:
  window_hash(const text_prefixes &prefixes, size_t length)
      : prefixes_(prefixes), length_(length), shift_(pow_mod(kBase, length)) {
    const uint64_t top = pow_mod(kBase, length - 1);
    for (int c = 0; c < 256; c++) drop_[c] = mul_mod((uint64_t)c, top);
  }

  size_t length() const { return length_; }

  // The fingerprint and zero count of the window at i: directly for short
  // windows, from the prefixes for long ones.
  uint64_t first(size_t i, size_t *zeros) const {
    if (length_ <= kGrid) {
      const unsigned char *p = prefixes_.text() + i;
      uint64_t h = 0;
      size_t z = 0;
      for (size_t k = 0; k < length_; k++) {
        h = add_mod(mul_mod(h, kBase), p[k]);
        z += p[k] == 0;
      }
      *zeros = z;
      return h;
    }
    uint64_t hi, hj;
    size_t zi, zj;
    prefixes_.at(i, &hi, &zi);
    prefixes_.at(i + length_, &hj, &zj);
    *zeros = zj - zi;
    return sub_mod(hj, mul_mod(hi, shift_));
  }

  // From the window at i to the one at i + 1: out = p[i], in = p[i + length].
  uint64_t next(uint64_t h, unsigned char out, unsigned char in) const {
    return add_mod(mul_mod(sub_mod(h, drop_[out]), kBase), in);
  }

 private:
  const text_prefixes &prefixes_;
  size_t length_;
  uint64_t shift_;  // kBase^length
  uint64_t drop_[256];
};

// Calls visit(i, fingerprint) for every zero-free window starting in
// [begin, end), in order; stops early when visit returns false.  The
// windows must lie inside the text.
template <typename Visit>
bool scan_windows(const unsigned char *text, size_t begin, size_t end,
                  const window_hash &hash, Visit visit) {
  if (begin >= end) return true;
  const size_t len = hash.length();
  size_t zeros = 0;
  uint64_t h = hash.first(begin, &zeros);
  for (size_t i = begin;; i++) {
    if (zeros == 0 && !visit(i, h)) return false;
    if (i + 1 == end) return true;
    zeros -= text[i] == 0;
    zeros += text[i + len] == 0;
    h = hash.next(h, text[i], text[i + len]);
  }
}

// Hands out [0, count) in chunks to whichever thread asks next, the chunks
// in bit-reversed order of their index: the first few are spread over the
// whole range, so a step that stops at its first pair of equal windows
// meets one early even when the two copies lie far apart.
class chunk_queue {
 public:
  explicit chunk_queue(size_t count, size_t chunk = kChunk)
      : count_(count), chunk_(chunk), chunks_((count + chunk - 1) / chunk) {
    while (((size_t)1 << bits_) < chunks_) bits_++;
  }
  bool take(size_t *begin, size_t *end) {
    for (;;) {
      const size_t t = next_.fetch_add(1, std::memory_order_relaxed);
      if (t >> bits_ != 0) return false;
      const size_t c = reversed(t);
      if (c >= chunks_) continue;
      *begin = c * chunk_;
      *end = std::min(count_, *begin + chunk_);
      return true;
    }
  }

 private:
  size_t reversed(size_t t) const {
    size_t r = 0;
    for (int b = 0; b < bits_; b++) r |= ((t >> b) & 1) << (bits_ - 1 - b);
    return r;
  }

  size_t count_, chunk_, chunks_;
  int bits_ = 0;
  std::atomic<size_t> next_{0};
};

// Tables are read at random: in huge pages, a look-up finds its page in the
// translation cache instead of walking the page tables.
uint64_t *table_words(size_t count) {
  return (uint64_t *)allocate_in_huge_pages(count * sizeof(uint64_t));
}

uint64_t *zeroed_words(size_t count, thread_team &team) {
  uint64_t *words = table_words(count);
  if (words == nullptr) return nullptr;
  // Cleared by the threads that use them, so the pages spread over them.
  const size_t per = count / team.shares() + 1;
  team.run([&](unsigned t) {
    const size_t b = std::min(count, (size_t)t * per), e = std::min(count, b + per);
    memset(words + b, 0, (e - b) * sizeof(uint64_t));
  });
  return words;
}

// The zero-free runs of a stretch of text: the one it starts with, the one
// it ends with, and the longest; lead == the length when it holds no zero.
struct zero_free_runs {
  size_t lead = 0, trail = 0, longest = 0;
};

zero_free_runs runs_of(const unsigned char *p, size_t length) {
  zero_free_runs r;
  size_t current = 0;
  bool zero_seen = false;
  for (size_t i = 0; i < length; i++) {
    if (p[i] != 0) {
      current++;
      continue;
    }
    if (!zero_seen) r.lead = current;
    zero_seen = true;
    r.longest = std::max(r.longest, current);
    current = 0;
  }
  if (!zero_seen) r.lead = length;
  r.trail = current;
  r.longest = std::max(r.longest, current);
  return r;
}

// The fingerprint of kGrid bytes in four interleaved Horner chains (by
// the position modulo 4, each stepping by base^4), so that the latency of
// one multiplication overlaps the next three: the chains are combined by
// base^3, base^2, base, 1.
uint64_t block_hash(const unsigned char *p, uint64_t base4) {
  uint64_t h0 = 0, h1 = 0, h2 = 0, h3 = 0;
  for (size_t i = 0; i < kGrid; i += 4) {
    h0 = add_mod(mul_mod(h0, base4), p[i]);
    h1 = add_mod(mul_mod(h1, base4), p[i + 1]);
    h2 = add_mod(mul_mod(h2, base4), p[i + 2]);
    h3 = add_mod(mul_mod(h3, base4), p[i + 3]);
  }
  const uint64_t base2 = mul_mod(kBase, kBase), base3 = mul_mod(base2, kBase);
  return add_mod(add_mod(mul_mod(h0, base3), mul_mod(h1, base2)),
                 add_mod(mul_mod(h2, kBase), h3));
}

void text_prefixes::measure(const unsigned char *text, size_t n, thread_team &team) {
  text_ = text;
  n_ = n;
  const size_t blocks = n / kGrid;
  std::vector<zero_free_runs> block_runs(blocks);
  std::atomic<size_t> next{0};
  team.run([&](unsigned) {
    for (size_t g; (g = next.fetch_add(64, std::memory_order_relaxed)) < blocks;)
      for (size_t k = g; k < std::min(blocks, g + 64); k++)
        block_runs[k] = runs_of(text + k * kGrid, kGrid);
  });
  // The longest zero-free run, over the blocks and the bytes after them.
  size_t current = 0;
  longest_run_ = 0;
  auto join = [&](const zero_free_runs &r, size_t length) {
    if (r.lead == length) {
      current += length;
    } else {
      longest_run_ = std::max(longest_run_, current + r.lead);
      current = r.trail;
    }
    longest_run_ = std::max(longest_run_, std::max(r.longest, current));
  };
  for (size_t k = 0; k < blocks; k++) join(block_runs[k], kGrid);
  join(runs_of(text + blocks * kGrid, n - blocks * kGrid), n - blocks * kGrid);
}

void text_prefixes::ensure_prefixes(thread_team &team) {
  if (built_) return;
  const size_t blocks = n_ / kGrid;
  std::vector<uint64_t> hashes(blocks);
  std::vector<size_t> zeros(blocks);
  hash_.assign(blocks + 1, 0);
  zeros_.assign(blocks + 1, 0);
  const uint64_t base4 = pow_mod(kBase, 4);
  std::atomic<size_t> next{0};
  team.run([&](unsigned) {
    for (size_t g; (g = next.fetch_add(64, std::memory_order_relaxed)) < blocks;) {
      for (size_t k = g; k < std::min(blocks, g + 64); k++) {
        const unsigned char *p = text_ + k * kGrid;
        hashes[k] = block_hash(p, base4);
        size_t z = 0;
        for (size_t i = 0; i < kGrid; i++) z += p[i] == 0;
        zeros[k] = z;
      }
    }
  });
  const uint64_t shift = pow_mod(kBase, kGrid);
  for (size_t k = 0; k < blocks; k++) {
    hash_[k + 1] = add_mod(mul_mod(hash_[k], shift), hashes[k]);
    zeros_[k + 1] = zeros_[k] + zeros[k];
  }
  built_ = true;
}

struct search_context {
  const unsigned char *text;
  size_t n;
  thread_team *team;
  size_t exact_bytes;  // the most the exact table may take
  const text_prefixes *prefixes;
};

// The candidates of phase 2 as sorted, disjoint intervals of window starts.
struct interval {
  size_t begin, end;
};

// Probes a table some windows behind the scan, each slot prefetched when its
// window is met: the tables of short lengths outgrow the caches, and a
// look-up waiting for memory would otherwise stall the rolling.  probe(i, h,
// slot) returns false to stop; windows are probed in the order met.
template <typename Probe>
class delayed_probes {
 public:
  delayed_probes(const uint64_t *table, Probe probe) : table_(table), probe_(probe) {}

  bool push(size_t i, uint64_t h, size_t slot) {
    __builtin_prefetch(table_ + slot);
    item &held = ring_[head_];
    if (count_ == kAhead && !probe_(held.i, held.h, held.slot)) return false;
    if (count_ < kAhead) count_++;
    held = {i, h, slot};
    head_ = (head_ + 1) % kAhead;
    return true;
  }

  bool drain() {
    for (size_t k = kAhead - count_; k < kAhead; k++) {
      const item &held = ring_[(head_ + k) % kAhead];
      if (!probe_(held.i, held.h, held.slot)) return false;
    }
    count_ = 0;
    return true;
  }

 private:
  static const size_t kAhead = 16;
  struct item {
    size_t i;
    uint64_t h;
    size_t slot;
  };
  const uint64_t *table_;
  Probe probe_;
  item ring_[kAhead];
  size_t count_ = 0, head_ = 0;
};

template <typename Probe>
delayed_probes<Probe> make_delayed(const uint64_t *table, Probe probe) {
  return delayed_probes<Probe>(table, probe);
}

// The filter's outcome for a step s and w-windows: which multiples of s
// have a w-window that occurs again.  It serves every length L >= s + w - 1:
// an occurrence at i of a repeat of length L holds the w-windows of all the
// multiples in [i, i + L - w], and each of them is hot.
struct hot_map {
  size_t s = 0, w = 0;
  std::vector<uint8_t> hot;  // by multiple index k, for position k * s
  size_t shortest() const { return s + w - 1; }
};

// Phase 1 for length L: the hot map of step filter_step(L).  False when memory runs
// out.
bool filter_multiples(const search_context &cx, size_t L, hot_map *map) {
  const size_t n = cx.n, s = filter_step(L), w = L - s + 1;
  const size_t last = n - L;  // the last start of an L-window
  // Multiples k*s whose w-window serves some L-window: k*s <= last + s - 1.
  const size_t multiples = (last + s - 1) / s + 1;
  const size_t capacity = 2 * multiples + 1;
  uint64_t *table = zeroed_words(capacity, *cx.team);
  uint32_t *slot_of = (uint32_t *)malloc(multiples * sizeof(uint32_t));
  if (table == nullptr || slot_of == nullptr) {
    free(table);
    free(slot_of);
    return false;
  }
  const window_hash hash(*cx.prefixes, w);
  const uint32_t kAbsent = UINT32_MAX;  // no zero-free w-window there
  const uint64_t kHot = 1;
  // Keys are fingerprint + 1 shifted past the hot bit, never 0 (empty).
  auto key_of = [](uint64_t h) { return (h + 1) << 1; };

  // Filter tables are at most half full, so every probe ends.
  auto next_slot = [capacity](size_t slot) {
    return slot + 1 == capacity ? 0 : slot + 1;
  };
  {  // Insert the multiples; a second equal key makes its slot hot.
    auto insert = [&](size_t i, uint64_t h, size_t slot) {
      const uint64_t key = key_of(h);
      for (;; slot = next_slot(slot)) {
        uint64_t seen = __atomic_load_n(&table[slot], __ATOMIC_RELAXED);
        if (seen == 0 && __atomic_compare_exchange_n(&table[slot], &seen, key, false,
                                                     __ATOMIC_RELAXED, __ATOMIC_RELAXED))
          break;
        if ((seen & ~kHot) == key) {
          if ((seen & kHot) == 0) __atomic_fetch_or(&table[slot], kHot, __ATOMIC_RELAXED);
          break;
        }
      }
      slot_of[i / s] = (uint32_t)slot;
      return true;
    };
    // A chunk of multiples covers about kChunk positions of text.
    chunk_queue queue(multiples, std::max<size_t>(1, kChunk / s));
    cx.team->run([&](unsigned) {
      auto ring = make_delayed(table, insert);
      size_t kb, ke;
      while (queue.take(&kb, &ke)) {
        for (size_t k = kb; k < ke; k++) slot_of[k] = kAbsent;
        scan_windows(cx.text, kb * s, (ke - 1) * s + 1, hash, [&](size_t i, uint64_t h) {
          return i % s != 0 || ring.push(i, h, scaled(mix(h), capacity));
        });
        ring.drain();
      }
    });
  }
  {  // Look up every other w-window that some L-window holds.
    auto look_up = [&](size_t, uint64_t h, size_t slot) {
      const uint64_t key = key_of(h);
      for (;; slot = next_slot(slot)) {
        const uint64_t seen = __atomic_load_n(&table[slot], __ATOMIC_RELAXED);
        if (seen == 0) return true;
        if ((seen & ~kHot) == key) {
          if ((seen & kHot) == 0) __atomic_fetch_or(&table[slot], kHot, __ATOMIC_RELAXED);
          return true;
        }
      }
    };
    const size_t starts = last + s;  // w-windows at 0 .. last + s - 1
    chunk_queue queue(starts);
    cx.team->run([&](unsigned) {
      auto ring = make_delayed(table, look_up);
      size_t b, e;
      while (queue.take(&b, &e)) {
        scan_windows(cx.text, b, e, hash, [&](size_t i, uint64_t h) {
          return i % s == 0 || ring.push(i, h, scaled(mix(h), capacity));
        });
        ring.drain();
      }
    });
  }
  map->s = s;
  map->w = w;
  map->hot.assign(multiples, 0);
  for (size_t k = 0; k < multiples; k++)
    map->hot[k] = slot_of[k] != kAbsent && (table[slot_of[k]] & kHot) != 0;
  free(table);
  free(slot_of);
  return true;
}

// The candidates for length L >= map.shortest(): the starts i of L-windows
// whose multiples in [i, i + L - w] are all hot.  For a run a..r of hot
// multiples these are the i whose first multiple ceil(i / s) lies in a..r
// and for which i + L - w < (r + 1) s.
void candidates_from(const hot_map &map, size_t n, size_t L, std::vector<interval> *out) {
  const size_t s = map.s, reach = L - map.w, last = n - L;
  const size_t multiples = map.hot.size();
  out->clear();
  // One interval at most per run, reserved at once: grown by doubling the
  // vector could pass the memory the search allows itself.
  size_t runs = 0;
  for (size_t k = 0; k < multiples; k++)
    runs += map.hot[k] && (k == 0 || !map.hot[k - 1]);
  out->reserve(runs);
  for (size_t a = 0; a < multiples;) {
    if (!map.hot[a]) {
      a++;
      continue;
    }
    size_t r = a;
    while (r + 1 < multiples && map.hot[r + 1]) r++;
    const size_t b = a == 0 ? 0 : (a - 1) * s + 1;
    const size_t cut = (r + 1) * s - 1;
    if (cut >= reach) {
      const size_t e = std::min(std::min(r * s, cut - reach), last) + 1;
      if (b < e) out->push_back({b, e});
    }
    a = r + 1;
  }
}

// What a step found: whether a verified pair exists and, in the final step,
// the smallest repeated window and its first position.
struct step_result {
  bool found = false;
  size_t a = 0, b = 0;  // a verified pair of equal windows, a < b
};

enum step_mode { FIRST_PAIR, SMALLEST_WINDOW };

// Maps a position in the concatenation of the intervals to the intervals.
class candidate_list {
 public:
  explicit candidate_list(std::vector<interval> parts) : parts_(std::move(parts)) {
    offsets_.reserve(parts_.size());
    size_t total = 0;
    for (const interval &p : parts_) {
      offsets_.push_back(total);
      total += p.end - p.begin;
    }
    total_ = total;
  }
  size_t total() const { return total_; }

  // Calls visit(begin, end) on the text ranges of candidates [from, to).
  template <typename Visit>
  bool each_range(size_t from, size_t to, Visit visit) const {
    size_t k =
        std::upper_bound(offsets_.begin(), offsets_.end(), from) - offsets_.begin() - 1;
    for (; k < parts_.size() && offsets_[k] < to; k++) {
      const size_t lo = std::max(from, offsets_[k]) - offsets_[k];
      const size_t hi =
          std::min(to, offsets_[k] + (parts_[k].end - parts_[k].begin)) - offsets_[k];
      if (!visit(parts_[k].begin + lo, parts_[k].begin + hi)) return false;
    }
    return true;
  }

 private:
  std::vector<interval> parts_;
  std::vector<size_t> offsets_;
  size_t total_;
};

// Phase 2 for length L over the candidates.  False when memory runs out.
bool exact_step(const search_context &cx, size_t L, const candidate_list &cands,
                step_mode mode, step_result *result) {
  const size_t total = cands.total();
  if (total < 2) return true;
  const size_t most = std::max<size_t>(cx.exact_bytes / sizeof(uint64_t), 1 << 16);
  const size_t capacity = std::min(total + total / 2 + 1, most);
  // Each pass fills the table to at most two thirds.
  const size_t per_pass = capacity / 3 * 2;
  const size_t passes = (total + per_pass - 1) / per_pass;
  uint64_t *table = table_words(capacity);
  if (table == nullptr) return false;
  const window_hash hash(*cx.prefixes, L);
  const unsigned char *text = cx.text;
  std::atomic<bool> stop{false};
  std::mutex merge;
  bool have_best = false;
  size_t best = 0;  // first position of the smallest window seen

  // The passes are balanced by the mixed fingerprint.  A probe that has
  // met every slot (a table filled only by a flood of equal fingerprints of
  // unequal windows) ends the step as out of memory rather than going round
  // without end.
  std::atomic<bool> full{false};
  for (size_t pass = 0; pass < passes && !stop.load() && !full.load(); pass++) {
    const size_t per = capacity / cx.team->shares() + 1;
    cx.team->run([&](unsigned t) {
      const size_t b = std::min(capacity, (size_t)t * per),
                   e = std::min(capacity, b + per);
      memset(table + b, 0, (e - b) * sizeof(uint64_t));
    });
    chunk_queue queue(total);
    cx.team->run([&](unsigned) {
      bool mine = false;
      size_t my_best = 0;
      // Keeps the smaller window, and of equal ones the earlier position.
      auto offer = [&](size_t at) {
        if (!mine) {
          mine = true;
          my_best = at;
          return;
        }
        const int order = memcmp(text + at, text + my_best, L);
        if (order < 0 || (order == 0 && at < my_best)) my_best = at;
      };
      // Inserts the window at i; a verified equal window met on the way is a
      // pair.  False to stop the step.
      auto insert = [&](size_t i, uint64_t h, size_t slot) {
        const uint64_t tag = (h * 0xc2b2ae3d27d4eb4full) & ~kPositionMask;
        const uint64_t word = tag | (uint64_t)(i + 1);
        for (size_t probes = 0;; probes++, slot = slot + 1 == capacity ? 0 : slot + 1) {
          if (probes == capacity) {
            full.store(true);
            stop.store(true);
            return false;
          }
          uint64_t seen = __atomic_load_n(&table[slot], __ATOMIC_RELAXED);
          if (seen == 0 &&
              __atomic_compare_exchange_n(&table[slot], &seen, word, false,
                                          __ATOMIC_RELAXED, __ATOMIC_RELAXED))
            return true;
          if ((seen & ~kPositionMask) != tag) continue;
          const size_t j = (size_t)(seen & kPositionMask) - 1;
          if (memcmp(text + i, text + j, L) != 0) continue;
          if (mode == FIRST_PAIR) {
            std::lock_guard<std::mutex> lock(merge);
            if (!result->found) {
              result->found = true;
              result->a = std::min(i, j);
              result->b = std::max(i, j);
            }
            stop.store(true, std::memory_order_relaxed);
            return false;
          }
          offer(std::min(i, j));
          return true;
        }
      };
      auto ring = make_delayed(table, insert);
      size_t from, to;
      while (!stop.load(std::memory_order_relaxed) && queue.take(&from, &to)) {
        const bool go_on = cands.each_range(from, to, [&](size_t rb, size_t re) {
          return scan_windows(text, rb, re, hash, [&](size_t i, uint64_t h) {
            const uint64_t m = mix(h);
            if (passes > 1 && scaled(m << 24, passes) != pass) return true;
            return ring.push(i, h, scaled(m, capacity));
          });
        });
        if (!go_on || !ring.drain()) break;
      }
      if (mine) {
        std::lock_guard<std::mutex> lock(merge);
        if (!have_best) {
          have_best = true;
          best = my_best;
        } else {
          const int order = memcmp(text + my_best, text + best, L);
          if (order < 0 || (order == 0 && my_best < best)) best = my_best;
        }
      }
    });
  }
  free(table);
  if (full.load()) return false;
  if (mode == SMALLEST_WINDOW && have_best) {
    result->found = true;
    result->a = best;
  }
  return true;
}

// The candidates for each step: every position below the filter's
// shortest length, else from the last hot map while it serves the length
// and leaves few enough, else from a new filter at that length.
class candidate_source {
 public:
  explicit candidate_source(const search_context &cx) : cx_(cx) {}

  // The candidates when the last hot map gives few enough: true, or false
  // with *parts empty when only a pass over the whole text can tell.
  bool cheap_candidates(size_t L, std::vector<interval> *parts) const {
    parts->clear();
    if (!have_ || L < map_.shortest()) return false;
    candidates_from(map_, cx_.n, L, parts);
    if (count(*parts) <= std::max<size_t>(cx_.n / 16, kChunk)) return true;
    parts->clear();
    return false;
  }

  // The candidates from a new filter, or every position for the lengths it
  // cannot take (under 16 bytes; more multiples than 32-bit slots index).
  // False when memory runs out.
  bool filtered_candidates(size_t L, std::vector<interval> *parts) {
    parts->clear();
    if (L < kShortestFiltered || (cx_.n - L) / filter_step(L) >= UINT32_MAX / 2 - 2) {
      parts->push_back({0, cx_.n - L + 1});
      return true;
    }
    if (!filter_multiples(cx_, L, &map_)) return false;
    have_ = true;
    candidates_from(map_, cx_.n, L, parts);
    return true;
  }

 private:
  static size_t count(const std::vector<interval> &parts) {
    size_t total = 0;
    for (const interval &p : parts) total += p.end - p.begin;
    return total;
  }

  const search_context &cx_;
  hot_map map_;
  bool have_ = false;
};

// A sample of the window starts, about kSampled of them in chunks spread
// over the text (bit-reversed order), sorted.
const size_t kSampled = (size_t)1 << 20;

std::vector<interval> sampled_starts(size_t n, size_t L) {
  const size_t starts = n - L + 1;
  std::vector<interval> parts;
  chunk_queue spread(starts);
  size_t taken = 0, b, e;
  while (taken < kSampled && spread.take(&b, &e)) {
    parts.push_back({b, e});
    taken += e - b;
  }
  std::sort(parts.begin(), parts.end(),
            [](const interval &x, const interval &y) { return x.begin < y.begin; });
  return parts;
}

// One step: false when memory runs out.  A step that asks only whether a
// pair exists, and would have to pass over the whole text, first tries a
// sample of the windows: repetitive texts answer yes there, and a yes needs
// no more.
bool step(const search_context &cx, candidate_source *source, size_t L, step_mode mode,
          step_result *result) {
  std::vector<interval> parts;
  if (!source->cheap_candidates(L, &parts)) {
    if (mode == FIRST_PAIR && cx.n - L + 1 > kSampled) {
      if (!exact_step(cx, L, candidate_list(sampled_starts(cx.n, L)), mode, result))
        return false;
      if (result->found) return true;
    }
    if (!source->filtered_candidates(L, &parts)) return false;
  }
  return exact_step(cx, L, candidate_list(std::move(parts)), mode, result);
}

// The longest common zero-free run through the equal windows at a < b.
size_t extend(const unsigned char *text, size_t n, size_t a, size_t b) {
  size_t back = 0;
  while (back < a && text[a - back - 1] == text[b - back - 1] && text[a - back - 1] != 0)
    back++;
  return back + comlen(text + a, text + b, n - b);
}

// The search; its vectors (the hot map, the candidates) throw when memory
// runs out, which the caller turns into its code.
int search_lengths(const unsigned char *text, size_t n, unsigned threads, size_t *start,
                   size_t *length) {
  if (n < 2) {
    *start = 0;
    *length = 0;
    return LONGEST_REPEAT_OK;
  }
  if (n >= kPositionMask) return LONGEST_REPEAT_BAD_ARGUMENT;
  if (threads == 0) threads = 1;
  const size_t small = (size_t)1 << 20;
  text_prefixes prefixes;
  thread_team team(threads);
  prefixes.measure(text, n, team);
  const search_context cx{text, n, &team, std::max(n / 8 * 32, small), &prefixes};

  candidate_source source(cx);
  // A repeat of length lo exists (0 trivially), none of length hi.
  size_t lo = 0, hi = std::min(n, prefixes.longest_run() + 1);
  bool bounded = false;
  const size_t kFirstTry = 32;
  while (hi - lo > 1) {
    const size_t L =
        bounded ? lo + (hi - lo) / 2
                : std::min(hi - 1, lo == 0 ? kFirstTry : std::max(2 * lo, lo + 1));
    if (L > kGrid) prefixes.ensure_prefixes(team);
    step_result r;
    if (!step(cx, &source, L, FIRST_PAIR, &r)) return LONGEST_REPEAT_NO_MEMORY;
    if (r.found) {
      lo = std::max(L, extend(text, n, r.a, r.b));
    } else {
      hi = L;
      bounded = true;
    }
  }
  if (lo == 0) {
    *start = 0;
    *length = 0;
    return LONGEST_REPEAT_OK;
  }
  if (lo > kGrid) prefixes.ensure_prefixes(team);
  step_result r;
  if (!step(cx, &source, lo, SMALLEST_WINDOW, &r)) return LONGEST_REPEAT_NO_MEMORY;
  if (!r.found) return LONGEST_REPEAT_BAD_ARGUMENT;  // cannot happen: lo was verified
  *start = r.a;
  *length = lo;
  return LONGEST_REPEAT_OK;
}

}  // namespace

int longest_repeat_by_fingerprints(const unsigned char *text, size_t n, unsigned threads,
                                   size_t *start, size_t *length) {
  try {
    return search_lengths(text, n, threads, start, length);
  } catch (const std::exception &) {  // bad_alloc, or a length_error past max_size
    return LONGEST_REPEAT_NO_MEMORY;
  }
}
