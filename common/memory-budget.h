/* The memory at hand: whether a block the program is about to fill can be
 * had.
 *
 * Linux grants large requests lazily: a request for most of the machine's
 * memory may succeed and the process then be killed while it fills the
 * pages, and a control group's limit kills it the same way long before the
 * address space runs out.  A program that fills what it takes asks here
 * first and fails cleanly instead.  The memory at hand is the smaller of
 *   - what the machine has: the kernel's estimate of what can be had without
 *     swapping out other programs (MemAvailable) plus the free swap, and
 *   - what the process's memory control group and each of its ancestors
 *     still allow: memory.max - memory.current (version 2) or
 *     memory.limit_in_bytes - memory.usage_in_bytes (version 1), the group
 *     found through /proc/self/cgroup and its mount through
 *     /proc/self/mountinfo; "max", or a limit of 2^60 bytes and more (how
 *     version 1 writes "none"), is no limit.  A group's usage counts the
 *     page cache of the files its members read, which the kernel reclaims
 *     before it kills anyone; its inactive part (memory.stat's
 *     inactive_file, version 1 total_inactive_file, the group and its
 *     descendants) is taken off the usage, as container tools do.
 * A source that cannot be read limits nothing; where none can, every size
 * passes and the request itself decides.  Each question reads the files
 * afresh, so it sees the usage of the moment.
 *
 * The functions have C linkage, use only the C library's stdio and string
 * functions and are hidden: an object module that links them in
 * (vestrel.o) makes them local and still defines only its own symbols.  The
 * header compiles as C and C++. */
#ifndef TOOLKIT_MEMORY_BUDGET_H
#define TOOLKIT_MEMORY_BUDGET_H

#ifdef __cplusplus
extern "C" {
#endif

#pragma GCC visibility push(hidden)

/* The memory at hand in bytes as seen below `root`, a directory prefix put
 * before every path read ("" for the running system, a scratch folder of
 * sample files in the tests); never null.  ULLONG_MAX when nothing can be
 * read. */
unsigned long long memory_at_hand_under(const char *root);

/* What filling `bytes` costs beyond them: the kernel's page tables (8 bytes
 * a 4 KiB page, so 1/512) and the pages of the allocator and the libraries'
 * own scratch, which a control group counts as well: bytes + bytes / 256 +
 * 4 MiB, ULLONG_MAX when that does not fit.  Without it a need that fits
 * the group to the last megabyte is killed all the same. */
unsigned long long memory_budget_with_slack(unsigned long long bytes);

/* 1 when `bytes` and their slack fit the memory at hand (or it is
 * unknown), 0 when they do not. */
int memory_budget_allows(unsigned long long bytes);

/* The slack of a further block, taken while a process runs after its first
 * need passed memory_budget_allows: its page tables, and 1 MiB for what the
 * rest of the run takes (stdio's buffers, the stack): bytes + bytes / 256 +
 * 1 MiB, ULLONG_MAX when that does not fit.  The process's own pages are in
 * its usage by then, so another 4 MiB for them would refuse blocks that fit
 * within the headroom the first need left; without the 1 MiB, a block that
 * took the last of it would leave nothing to print with. */
unsigned long long memory_budget_with_further_slack(unsigned long long bytes);

/* 1 when a further block of `bytes` and its slack fit the memory at hand
 * (or it is unknown), 0 when they do not. */
int memory_budget_allows_further(unsigned long long bytes);

#pragma GCC visibility pop

#ifdef __cplusplus
}
#endif

#endif
