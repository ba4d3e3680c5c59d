/* How many times each value was counted, for morvex's frequency tables.
 *
 * An open-addressing hash table of (value, count) entries that grows with
 * the distinct values counted, never with the range they could span: R
 * trees of N nodes take at most R entries per table, however large N is,
 * where a table indexed by the IPL itself would take N(N-1)/2 + 1.  Each
 * slot is 16 bytes, there are at least 64 of them and at most 3/4 are
 * held, so D distinct values take 16 * max(64, 2^ceil(log2(4D/3))) bytes,
 * at most max(1 KB, 43 D), and half as much again while the slots double.
 * A count costs one hash and a probe or two; a doubling costs a pass over
 * the slots.
 *
 * Every block is weighed before it is taken, so a table the memory at hand
 * cannot hold is refused rather than killed while its pages fill.  The
 * weigher is memory_budget_allows_further unless the table is given
 * another: a table grows while morvex runs, after the module's own need
 * has passed memory_budget_allows.  Counts are exact 64-bit integers.  The
 * module prints nothing and never exits. */
#ifndef MORVEX_VALUE_COUNTS_H
#define MORVEX_VALUE_COUNTS_H

#include <stddef.h>
#include <stdint.h>

struct value_count {
  int64_t value;
  int64_t count;  // at least 1 for a value held; 0 marks an empty slot
};

struct value_counts {
  value_count *slots;  // null until the first value; a power of two of them
  uint64_t mask;       // slots - 1
  uint64_t held;       // distinct values held
  uint64_t room;       // values the slots may hold before they double: 3/4 of them
  int shift;           // 64 - log2(slots): the hash keeps the top bits
  // Whether a block of that many bytes may be taken; 0 refuses it.
  int (*weigh)(unsigned long long bytes);
};

// An empty table that takes no memory yet; `weigh` null means
// memory_budget_allows_further.
value_counts empty_value_counts(int (*weigh)(unsigned long long bytes));

// Fibonacci hashing: the top bits of value * 2^64 / phi, which spreads runs
// of neighbouring values (heights, IPLs) over the whole table.
inline uint64_t value_slot(const value_counts *t, int64_t value) {
  return ((uint64_t)value * 0x9E3779B97F4A7C15ull) >> t->shift;
}

// Counts a value not held yet where the slots are full or not taken yet.
bool count_value_in_new_slots(value_counts *t, int64_t value);

// Adds 1 to the count of `value`.  False when the value is new and the
// larger block it needs cannot be had or would not fit the memory at hand;
// the table then holds what it held before.
inline bool count_value(value_counts *t, int64_t value) {
  if (t->slots != nullptr) {
    for (uint64_t i = value_slot(t, value);; i = (i + 1) & t->mask) {
      value_count *slot = &t->slots[i];
      if (slot->count == 0) {
        if (t->held == t->room) break;
        *slot = {value, 1};
        t->held++;
        return true;
      }
      if (slot->value == value) {
        slot->count++;
        return true;
      }
    }
  }
  return count_value_in_new_slots(t, value);
}

// Moves the values held to the front of the slots in ascending order and
// returns how many there are.  Afterwards the table is a plain array of
// them and takes no more counts.  Costs O(slots + D log D), no memory.
size_t sort_value_counts(value_counts *t);

// Frees the slots; the table is empty again.
void release_value_counts(value_counts *t);

#endif
