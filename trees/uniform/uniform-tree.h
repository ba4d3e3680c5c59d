/* uniform-tree: exact random binary trees of the two ideals, drawn and
 * measured without ever being held.
 *
 *   kind 'b'  uniform over all C_N shapes of N nodes;
 *   kind 'p'  the search tree of a uniformly random permutation of N keys.
 *
 * A subtree is the interval of in-order positions it occupies, [first,
 * first + size), so every subtree of a tree has an identity.  Its root sits
 * at first + k, k drawn from the split law of its size:
 *   'p'  P(k) = 1 / size;
 *   'b'  P(k) = C_k C_{size-1-k} / C_size.
 * The random words of an interval are the halves of the Philox4x64-10
 * (Random123) blocks of the counters (first, size, i, lane), i = 0, 1, ...,
 * under the key (seed, tree number), the low half of each 64-bit word
 * first (interval_words):
 *   lane 0: a subtree of more than kStreamNodes nodes draws its own split
 *           from the words of its interval (draw_split);
 *   lane 1: a subtree of 3 to kStreamNodes nodes that is the whole tree or
 *           whose parent has more draws every split inside it from the
 *           words of its interval, one after another (subtree_draws), its
 *           nodes taken in walk order: a node, then the subtree of its
 *           smaller child, then that of its larger (the left when equal).
 * Subtrees of 1 or 2 nodes take no draw: they have one height and one IPL
 * whatever their shape.  So the words of every draw are a function of the
 * tree and an interval alone, any traversal order and any number of
 * threads draw the same tree, and tree t of a seed is the same in every run.
 *
 * Height counts levels (a single node has height 1); IPL, the sum of the
 * depths with the root at depth 0, is the sum of (size - 1) over all
 * subtrees.  Sizes up to 2^48 (kMaxNodes): positions and sizes are exact in
 * a double, and an IPL (at most N(N-1)/2 < 2^95) fits the 128-bit sums.
 *
 * No function prints or allocates; kind 'b' draws up to kAliased nodes
 * from alias tables built once, on the first such draw (a function-local
 * static, so the first draws of several threads wait for one build), and
 * read only after.  Beyond that no call leaves anything for the next.
 * What the tests read out of the draws is in uniform-tree-readout.h. */
#ifndef UNIFORM_TREE_H
#define UNIFORM_TREE_H

#include <stddef.h>
#include <stdint.h>

namespace uniform_tree {

inline constexpr uint64_t kMaxNodes = uint64_t{1} << 48;

// Which tree of which run: the key of every draw in it.
struct tree_key {
  uint64_t seed;  // the run's seed, as a 32-bit pattern
  uint64_t tree;  // the tree's number within the seed, from 0
};

// Subtrees of up to this many nodes are drawn from one stream of words
// each: one Philox block serves 8 splits of kind 'p' and about 4 of 'b'.
// A streamed subtree is walked whole by whichever walker reaches it, some
// tens of microseconds at most, so walkers look at their threads often
// enough; below uniform-run's kShareNodes, the least it hands away.
inline constexpr uint64_t kStreamNodes = 4096;

// The random words of the interval [first, first + size) on one lane (see
// above), 32 or 64 bits at a time; a 64-bit word is two halves, the low
// one first, so an aligned one is a whole word of a block.  Block i is
// kept in the slot i % 2 of two, and block i + 1 is formed once half of
// block i is taken: its forty-odd cycles then overlap the draws that use
// the rest of block i instead of holding up the next one, and a stream of
// at most four halves forms one block only.
class interval_words {
 public:
  interval_words(tree_key key, uint64_t first, uint64_t size, uint64_t lane)
      : key_(key), first_(first), size_(size), lane_(lane) {}
  uint32_t next32() {
    if (used_ % kHalves == kHalves / 2 || used_ == 0) form_next_block();
    return halves_[used_++ % (2 * kHalves)];
  }
  uint64_t next64() {
    const uint64_t low = next32();
    return low | (uint64_t)next32() << 32;
  }

 private:
  static constexpr unsigned kHalves = 8;  // a block's
  void form_next_block();                 // block blocks_, into its slot
  tree_key key_;
  uint64_t first_, size_, lane_, blocks_ = 0;  // blocks formed
  // Block i's word w is in halves 2w (low) and 2w + 1 (high) of slot i % 2.
  uint32_t halves_[2 * kHalves] = {};
  uint64_t used_ = 0;  // halves taken
};

// The left subtree's size k (0 <= k < size) of the subtree [first, first +
// size) of tree `key`, drawn on its own from lane 0, for kind 'b' or 'p';
// 2 <= size <= kMaxNodes.  Cost O(1) expected: one Philox block for 'p'
// and for 'b' up to kAliased nodes (alias tables), about two for 'b'
// beyond (rejection, 1.4 attempts of six halves).
uint64_t draw_split(char kind, tree_key key, uint64_t first, uint64_t size);

// The splits of a streamed subtree (lane 1 of its interval), in walk order.
class subtree_draws {
 public:
  subtree_draws(tree_key key, uint64_t first, uint64_t size)
      : words_(key, first, size, 1) {}
  // The next node's split, k of 0 <= k < size, for a node of `size` nodes
  // (3 <= size <= kStreamNodes) of kind 'b' or 'p'.
  uint64_t split(char kind, uint64_t size);

 private:
  interval_words words_;
};

// Sizes up to this are drawn by kind 'b' from alias tables, beyond it by
// rejection.
inline constexpr uint64_t kAliased = 1024;

// A subtree still to be walked: its interval and its root's depth.
struct pending {
  uint64_t first, size, depth;
};

// A subtree's part of its tree's measures: the largest depth + 1 of its
// nodes and the sum of their (subtree size - 1).
struct measures {
  uint64_t height = 0;
  unsigned __int128 ipl = 0;
};

/* Walks subtrees with a stack of pending intervals.  A node of more than
 * kStreamNodes nodes is drawn on its own; it goes on with the smaller
 * child and defers the larger, so each deferred interval is larger than
 * everything above it on the stack and its sizes at least double
 * downwards: at most 49 entries for 2^48 nodes, a fixed array.  A subtree
 * of 3 to kStreamNodes nodes is walked whole from its own stream of words
 * when the walk reaches it, with a fixed stack of its own; subtrees of 1 or
 * 2 nodes are settled at their parent. */
class walker {
 public:
  walker(char kind, tree_key key) : kind_(kind), key_(key) {}

  // Starts on the subtree `root` (its size at least 1): a whole tree, or
  // one that a walker of the same tree handed away; the stack must be empty.
  void start(pending root);

  // Walks about `steps` more nodes (a streamed subtree is walked whole and
  // counts its nodes, so up to kStreamNodes more); false once the subtrees
  // given to start and not handed away are all measured.
  bool walk(uint64_t steps);

  // The size of the largest deferred subtree, 0 when none is deferred.
  uint64_t largest_deferred() const { return top_ > 0 ? stack_[0].size : 0; }

  // Hands away the largest deferred subtree (false when there is none), so
  // that another walker can measure it; it no longer counts here.
  bool hand_away(pending *taken);

  const measures &result() const { return result_; }
  void clear_result() { result_ = measures{}; }

 private:
  static constexpr int kStack = 64;
  void settle(pending child);  // a child of 0, 1 or 2 nodes
  char kind_;
  tree_key key_;
  pending current_{0, 0, 0};  // size 0: none
  pending stack_[kStack];
  int top_ = 0;  // the deferred subtrees are stack_[0..top_), the largest first
  measures result_;
};

// The measures of the whole tree `key` of `nodes` nodes (1 <= nodes <= kMaxNodes).
measures measure_tree(char kind, tree_key key, uint64_t nodes);

}  // namespace uniform_tree

#endif
