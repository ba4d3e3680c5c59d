/*
 * Makes a memory-limited control group below the process's own and removes it on destruction. The
 * constructor finds the group and its directory, checks under version 2 that the memory controller
 * is passed down, creates a subdirectory and writes the limit. The path is stored only after that,
 * so an early return leaves directory_ empty with a reason in why_not_, and the destructor then
 * does nothing.
 */
#include "memory_cgroup.h"

#include <errno.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "memory-budget.h"

namespace {

bool write_file(const std::string &path, const std::string &text) {
  std::ofstream file(path);
  file << text;
  // Flushing before the check matters: the text may still sit in the stream's buffer, and a
  // refusal by the kernel shows only once it is written.
  file.flush();
  return file.good();
}

bool holds_word(const std::string &path, const std::string &word) {
  std::ifstream file(path);
  std::string each;
  while (file >> each)
    if (each == word) return true;
  return false;
}

}  // namespace

memory_cgroup::memory_cgroup(unsigned long long limit_bytes) {
  char group[MEMORY_BUDGET_TEXT], parent[MEMORY_BUDGET_TEXT];
  size_t top = 0;
  const int version = memory_budget_find_group("", group);
  if (version == 0) {
    why_not_ = "/proc/self/cgroup names no memory group";
    return;
  }
  if (!memory_budget_group_directory("", version, group, parent, &top)) {
    why_not_ = std::string("the hierarchy of ") + group + " is not mounted";
    return;
  }
  if (version == 2 &&
      !holds_word(std::string(parent) + "/cgroup.subtree_control", "memory")) {
    why_not_ = std::string("the memory controller is not enabled in ") + parent +
               "/cgroup.subtree_control";
    return;
  }
  static int made_so_far = 0;
  std::ostringstream name;
  // The process id and the counter keep names apart between test processes and between groups of
  // one process.
  name << parent << "/algokit-test-" << getpid() << "-" << made_so_far++;
  const std::string directory = name.str();
  if (mkdir(directory.c_str(), 0755) != 0) {
    why_not_ = "cannot create " + directory + ": " + strerror(errno);
    return;
  }
  const std::string limit = std::to_string(limit_bytes) + "\n";
  const bool limited = version == 2
                           ? write_file(directory + "/memory.max", limit)
                           : write_file(directory + "/memory.limit_in_bytes", limit);
  if (!limited) {
    why_not_ = "cannot set the limit of " + directory;
    rmdir(directory.c_str());
    return;
  }
  // Swap would let the runs grow past the limit instead of failing; where
  // the files exist, no swap.  (Version 1 counts memory and swap together.)
  if (version == 2) {
    write_file(directory + "/memory.swap.max", "0\n");
  } else if (access((directory + "/memory.memsw.limit_in_bytes").c_str(), F_OK) == 0) {
    write_file(directory + "/memory.memsw.limit_in_bytes", limit);
  }
  directory_ = directory;
}

memory_cgroup::~memory_cgroup() {
  if (directory_.empty()) return;
  // A killed member may take a moment to leave the group.
  for (int attempt = 0; attempt < 500; attempt++) {
    // rmdir fails while the group has members; 500 tries 10 ms apart give up after about 5
    // seconds. A directory already gone counts as removed.
    if (rmdir(directory_.c_str()) == 0 || errno == ENOENT) return;
    const timespec pause{0, 10 * 1000 * 1000};
    nanosleep(&pause, nullptr);
  }
}
