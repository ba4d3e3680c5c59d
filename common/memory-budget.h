/* Whether a block the program is about to fill can be had in memory.
 *
 * Linux grants large requests lazily: a request for most of the machine's
 * memory may succeed and the process then be killed while it fills the
 * pages.  A module that fills what it takes asks here first and fails
 * cleanly instead.  The budget is the kernel's estimate of what can be had
 * without swapping out other programs (MemAvailable) plus the free swap;
 * where it cannot be read, every size passes and the request itself decides. */
#ifndef TOOLKIT_MEMORY_BUDGET_H
#define TOOLKIT_MEMORY_BUDGET_H

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* 1 when `bytes` fit the budget (or it is unknown), 0 when they do not. */
static inline int memory_budget_allows(unsigned long long bytes) {
  FILE *meminfo = fopen("/proc/meminfo", "r");
  if (meminfo == NULL) return 1;
  unsigned long long available_kb = 0, swap_kb = 0;
  int found = 0;
  char line[256];
  while (fgets(line, sizeof line, meminfo) != NULL) {
    if (strncmp(line, "MemAvailable:", 13) == 0) {
      available_kb = strtoull(line + 13, NULL, 10);
      found = 1;
    } else if (strncmp(line, "SwapFree:", 9) == 0) {
      swap_kb = strtoull(line + 9, NULL, 10);
    }
  }
  fclose(meminfo);
  return !found || bytes / 1024 <= available_kb + swap_kb;
}

#endif
