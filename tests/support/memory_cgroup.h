/* A memory control group of its own for a test's runs: made below this
 * process's own memory group with a limit, handed to run_program through
 * run_limits::cgroup, and removed when the object goes.  It can be made
 * only with the rights to do so (root, or a delegated group) and
 *   - a version 1 memory hierarchy, or
 *   - the unified hierarchy with the memory controller enabled in the own
 *     group's cgroup.subtree_control;
 * otherwise made() is false and why_not() says what was missing, for the
 * test to skip with. */
#ifndef TESTS_MEMORY_CGROUP_H
#define TESTS_MEMORY_CGROUP_H

#include <string>

class memory_cgroup {
 public:
  explicit memory_cgroup(unsigned long long limit_bytes);
  ~memory_cgroup();
  memory_cgroup(const memory_cgroup &) = delete;
  memory_cgroup &operator=(const memory_cgroup &) = delete;

  bool made() const { return !directory_.empty(); }
  const std::string &directory() const { return directory_; }
  const std::string &why_not() const { return why_not_; }
  // The page cache of the group and its descendants that the kernel lists
  // as inactive, first to be reclaimed (memory.stat's inactive_file,
  // version 1 total_inactive_file); 0 when it cannot be read.
  unsigned long long inactive_file_bytes() const;

 private:
  std::string directory_;
  std::string why_not_;
  int version_ = 0;
};

// Skips the test, with the reason, where the group could not be made.
#define SKIP_WITHOUT_CGROUP(group) \
  if (!(group).made()) GTEST_SKIP() << "no memory control group: " << (group).why_not()

#endif
