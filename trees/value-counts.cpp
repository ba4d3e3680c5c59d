// see value-counts.h.  Only this file holds the growth of the slots (the
// first 64, then doubling, each block weighed before it is taken and the
// values held moved into it) and the sort of the counts by value.
#include "value-counts.h"

#include <stdlib.h>

#include <algorithm>

#include "memory-budget.h"

namespace {

// 1 KB: a table of heights rarely needs more.
constexpr int kFirstSlotsLog2 = 6;

// Puts a value known not to be held into an empty slot of its probe run;
// the caller has made room for it.
void place(value_counts *t, value_count entry) {
  uint64_t i = value_slot(t, entry.value);
  while (t->slots[i].count != 0) i = (i + 1) & t->mask;
  t->slots[i] = entry;
}

// Takes 2^log2 zeroed slots and moves the values held into them; false,
// with the table unchanged, when the block is refused or cannot be had.
bool take_slots(value_counts *t, int log2) {
  if (log2 >= 58) return false;  // the bytes would pass 2^62: no machine holds them
  const uint64_t slots = 1ull << log2;
  const unsigned long long bytes = slots * sizeof(value_count);
  if (!t->weigh(bytes)) return false;
  value_count *taken = (value_count *)calloc(slots, sizeof(value_count));
  if (taken == nullptr) return false;
  value_count *old = t->slots;
  const uint64_t old_slots = old == nullptr ? 0 : t->mask + 1;
  t->slots = taken;
  t->mask = slots - 1;
  t->room = slots / 4 * 3;
  t->shift = 64 - log2;
  for (uint64_t i = 0; i < old_slots; i++)
    if (old[i].count != 0) place(t, old[i]);
  free(old);
  return true;
}

}  // namespace

value_counts empty_value_counts(int (*weigh)(unsigned long long bytes)) {
  return {nullptr, 0, 0, 0, 64, weigh != nullptr ? weigh : memory_budget_allows_further};
}

bool count_value_in_new_slots(value_counts *t, int64_t value) {
  const int log2 = t->slots == nullptr ? kFirstSlotsLog2 : 64 - t->shift + 1;
  if (!take_slots(t, log2)) return false;
  place(t, {value, 1});
  t->held++;
  return true;
}

size_t sort_value_counts(value_counts *t) {
  if (t->slots == nullptr) return 0;
  size_t front = 0;
  for (uint64_t i = 0; i <= t->mask; i++)
    if (t->slots[i].count != 0) t->slots[front++] = t->slots[i];
  std::sort(t->slots, t->slots + front,
            [](const value_count &a, const value_count &b) { return a.value < b.value; });
  return front;
}

void release_value_counts(value_counts *t) {
  free(t->slots);
  *t = empty_value_counts(t->weigh);
}
