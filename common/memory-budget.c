/* The reader of the memory at hand (memory-budget.h): /proc/meminfo, then
 * the process's memory control group and each of its ancestors, read afresh
 * at every question (three files, then three a level) so that it sees the
 * usage of the moment; it keeps nothing and allocates nothing.  Every path
 * is read below a root directory prefix, so that tests can lay out sample
 * files. */
#include "memory-budget.h"

#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Paths and lines of the files read; longer ones are skipped, not cut. */
#define MEMORY_BUDGET_TEXT 4096

/* A control-group limit at or above this is none. */
#define MEMORY_BUDGET_NO_LIMIT (1ULL << 60)

/* Copies `a` followed by `b` into `out` of MEMORY_BUDGET_TEXT bytes; 0 when
 * the result would not fit. */
static int join(char *out, const char *a, const char *b) {
  const size_t first = strlen(a), second = strlen(b);
  if (first + second >= MEMORY_BUDGET_TEXT) return 0;
  memcpy(out, a, first);
  memcpy(out + first, b, second + 1);
  return 1;
}

/* The number that follows `key` at the start of a line of the file (as in
 * /proc/meminfo); 0 when the file or the key is missing. */
static int read_field(const char *path, const char *key, unsigned long long *value) {
  FILE *file = fopen(path, "r");
  if (file == NULL) return 0;
  const size_t key_length = strlen(key);
  char line[256];
  int found = 0;
  while (!found && fgets(line, sizeof line, file) != NULL) {
    if (strncmp(line, key, key_length) == 0) {
      *value = strtoull(line + key_length, NULL, 10);
      found = 1;
    }
  }
  fclose(file);
  return found;
}

/* A file that holds one number of bytes, or "max" (ULLONG_MAX); 0 when it
 * cannot be read or holds neither. */
static int read_bytes(const char *directory, const char *name,
                      unsigned long long *value) {
  char path[MEMORY_BUDGET_TEXT], text[64];
  if (!join(path, directory, name)) return 0;
  FILE *file = fopen(path, "r");
  if (file == NULL) return 0;
  const int got = fgets(text, sizeof text, file) != NULL;
  fclose(file);
  if (!got) return 0;
  if (strncmp(text, "max", 3) == 0) {
    *value = ULLONG_MAX;
    return 1;
  }
  char *end;
  *value = strtoull(text, &end, 10);
  return end != text;
}

/* Whether `word` is one of the comma-separated words of `list`, which ends
 * at `stop` (a character not in any word). */
static int has_word(const char *list, char stop, const char *word) {
  const size_t length = strlen(word);
  while (*list != '\0' && *list != stop) {
    if (strncmp(list, word, length) == 0 &&
        (list[length] == ',' || list[length] == stop || list[length] == '\0'))
      return 1;
    while (*list != '\0' && *list != stop && *list != ',') list++;
    if (*list == ',') list++;
  }
  return 0;
}

/* This process's memory group from `root`/proc/self/cgroup: its path into
 * `group`, and 1 for a version 1 memory hierarchy or 2 for the unified one;
 * 0 when the file names neither.  A version 1 memory line wins, since the
 * unified tree of a mixed system has no memory controller. */
static int find_group(const char *root, char *group) {
  char path[MEMORY_BUDGET_TEXT], line[MEMORY_BUDGET_TEXT];
  if (!join(path, root, "/proc/self/cgroup")) return 0;
  FILE *file = fopen(path, "r");
  if (file == NULL) return 0;
  int version = 0;
  while (version != 1 && fgets(line, sizeof line, file) != NULL) {
    const size_t length = strlen(line);
    if (length == 0 || line[length - 1] != '\n') continue;
    line[length - 1] = '\0';
    // id:controllers:path
    char *controllers = strchr(line, ':');
    if (controllers == NULL) continue;
    controllers++;
    char *group_path = strchr(controllers, ':');
    if (group_path == NULL || group_path[1] != '/') continue;
    int found = 0;
    if (has_word(controllers, ':', "memory"))
      found = 1;
    else if (strncmp(line, "0::", 3) == 0)
      found = 2;
    if (found != 0) {
      memcpy(group, group_path + 1, strlen(group_path + 1) + 1);
      version = found;
    }
  }
  fclose(file);
  return version;
}

/* The directory of `group` (a path in a version `version` hierarchy) under
 * `root`, found through `root`/proc/self/mountinfo; `*top` is the length of
 * the mount's directory, the highest level to look at.  0 when the hierarchy
 * is not mounted or the group lies outside the mount. */
static int group_directory(const char *root, int version, const char *group,
                           char *directory, size_t *top) {
  char path[MEMORY_BUDGET_TEXT], line[MEMORY_BUDGET_TEXT];
  if (!join(path, root, "/proc/self/mountinfo")) return 0;
  FILE *file = fopen(path, "r");
  if (file == NULL) return 0;
  int found = 0;
  while (!found && fgets(line, sizeof line, file) != NULL) {
    // id parent major:minor mount-root mount-point options... - type source super-options
    char *separator = strstr(line, " - ");
    if (separator == NULL) continue;
    char *type = separator + 3;
    const int type_matches = version == 2 ? strncmp(type, "cgroup2 ", 8) == 0
                                          : strncmp(type, "cgroup ", 7) == 0;
    if (!type_matches) continue;
    if (version == 1) {
      char *super_options = strrchr(type, ' ');
      if (super_options == NULL || !has_word(super_options + 1, '\n', "memory")) continue;
    }
    char *field = line;
    for (int skip = 0; skip < 3 && field != NULL; skip++) {
      field = strchr(field, ' ');
      if (field != NULL) field++;
    }
    if (field == NULL) continue;
    char *mount_root = field;
    char *mount_point = strchr(mount_root, ' ');
    if (mount_point == NULL) continue;
    *mount_point++ = '\0';
    char *mount_end = strchr(mount_point, ' ');
    if (mount_end == NULL) continue;
    *mount_end = '\0';
    // The group's path is seen from the hierarchy's root; the mount may
    // show only a part of it.
    const size_t root_length = strcmp(mount_root, "/") == 0 ? 0 : strlen(mount_root);
    if (strncmp(group, mount_root, root_length) != 0) continue;
    const char *below = group + root_length;
    if (*below != '\0' && *below != '/') continue;
    char mount[MEMORY_BUDGET_TEXT];
    if (!join(mount, root, mount_point)) continue;
    *top = strlen(mount);
    found = join(directory, mount, strcmp(below, "/") == 0 ? "" : below);
  }
  fclose(file);
  return found;
}

/* The usage of the group at `directory` less its reclaimable page cache:
 * the inactive file pages of memory.stat, which count the group and its
 * descendants as its usage does.  A stat that cannot be read takes nothing
 * off; a cache larger than the usage (the two are read at different
 * moments) leaves 0. */
static unsigned long long unreclaimable(int version, const char *directory,
                                        unsigned long long usage) {
  char path[MEMORY_BUDGET_TEXT];
  unsigned long long inactive_file = 0;
  if (join(path, directory, "/memory.stat"))
    read_field(path, version == 2 ? "inactive_file " : "total_inactive_file ",
               &inactive_file);
  return usage > inactive_file ? usage - inactive_file : 0;
}

/* What the tightest of the group at `directory` and its ancestors up to
 * `top` still allows; ULLONG_MAX when none sets a limit.  `directory` is cut
 * back level by level as the walk goes up. */
static unsigned long long group_allows(int version, char *directory, size_t top) {
  const char *limit_name = version == 2 ? "/memory.max" : "/memory.limit_in_bytes";
  const char *usage_name = version == 2 ? "/memory.current" : "/memory.usage_in_bytes";
  unsigned long long allowed = ULLONG_MAX;
  for (;;) {
    unsigned long long limit, usage;
    if (read_bytes(directory, limit_name, &limit) && limit < MEMORY_BUDGET_NO_LIMIT &&
        read_bytes(directory, usage_name, &usage)) {
      usage = unreclaimable(version, directory, usage);
      const unsigned long long left = limit > usage ? limit - usage : 0;
      if (left < allowed) allowed = left;
    }
    char *last = strrchr(directory, '/');
    if (last == NULL || (size_t)(last - directory) < top) break;
    *last = '\0';
  }
  return allowed;
}

unsigned long long memory_at_hand_under(const char *root) {
  unsigned long long at_hand = ULLONG_MAX;
  char path[MEMORY_BUDGET_TEXT];
  unsigned long long available_kb, swap_kb = 0;
  if (join(path, root, "/proc/meminfo") &&
      read_field(path, "MemAvailable:", &available_kb)) {
    read_field(path, "SwapFree:", &swap_kb);
    const unsigned long long kb = available_kb + swap_kb;
    at_hand = kb < ULLONG_MAX / 1024 ? kb * 1024 : ULLONG_MAX;
  }
  char group[MEMORY_BUDGET_TEXT], directory[MEMORY_BUDGET_TEXT];
  size_t top = 0;
  const int version = find_group(root, group);
  if (version != 0 && group_directory(root, version, group, directory, &top)) {
    const unsigned long long allowed = group_allows(version, directory, top);
    if (allowed < at_hand) at_hand = allowed;
  }
  return at_hand;
}

unsigned long long memory_budget_with_slack(unsigned long long bytes) {
  const unsigned long long slack = bytes / 256 + (4ULL << 20);
  return bytes > ULLONG_MAX - slack ? ULLONG_MAX : bytes + slack;
}

int memory_budget_allows(unsigned long long bytes) {
  const unsigned long long at_hand = memory_at_hand_under("");
  return at_hand == ULLONG_MAX || memory_budget_with_slack(bytes) <= at_hand;
}

unsigned long long memory_budget_with_further_slack(unsigned long long bytes) {
  const unsigned long long slack = bytes / 256 + (1ULL << 20);
  return bytes > ULLONG_MAX - slack ? ULLONG_MAX : bytes + slack;
}

int memory_budget_allows_further(unsigned long long bytes) {
  const unsigned long long at_hand = memory_at_hand_under("");
  return at_hand == ULLONG_MAX || memory_budget_with_further_slack(bytes) <= at_hand;
}
