// see memory_cgroup.h.  Only this file holds the reading of
// /proc/self/cgroup and /proc/self/mountinfo that finds this process's
// memory group and where it is mounted.
#include "memory_cgroup.h"

#include <errno.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <vector>

// The group and its mount are read here on their own, not through
// memory-budget.h, so that the tests that run programs in this group check
// that reader against an independent one.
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

std::vector<std::string> split(const std::string &text, char separator) {
  std::vector<std::string> parts;
  std::istringstream stream(text);
  std::string part;
  while (std::getline(stream, part, separator)) parts.push_back(part);
  return parts;
}

bool lists(const std::string &comma_separated, const std::string &word) {
  for (const std::string &each : split(comma_separated, ','))
    if (each == word) return true;
  return false;
}

// This process's memory group, from /proc/self/cgroup's "id:controllers:path"
// lines: the version 1 line that lists the memory controller, else the
// unified hierarchy's "0::path" line.
struct own_group {
  int version = 0;  // 0: none found
  std::string path;
};

own_group find_own_group() {
  std::ifstream file("/proc/self/cgroup");
  own_group unified;
  std::string line;
  while (std::getline(file, line)) {
    const size_t first = line.find(':'), second = line.find(':', first + 1);
    if (first == std::string::npos || second == std::string::npos) continue;
    const std::string controllers = line.substr(first + 1, second - first - 1);
    const std::string path = line.substr(second + 1);
    if (lists(controllers, "memory")) return {1, path};
    if (line.compare(0, 3, "0::") == 0) unified = {2, path};
  }
  return unified;
}

// The directory of `group` through /proc/self/mountinfo, whose lines read
// "id parent major:minor root mount-point options... - type source
// super-options"; empty when its hierarchy is not mounted or the mount does
// not reach the group.
std::string group_directory(const own_group &group) {
  std::ifstream file("/proc/self/mountinfo");
  std::string line;
  while (std::getline(file, line)) {
    const size_t dash = line.find(" - ");
    if (dash == std::string::npos) continue;
    std::istringstream before(line.substr(0, dash)), after(line.substr(dash + 3));
    std::string id, parent, device, root, mount_point, type, source, super_options;
    before >> id >> parent >> device >> root >> mount_point;
    after >> type >> source >> super_options;
    const bool hierarchy = group.version == 2
                               ? type == "cgroup2"
                               : type == "cgroup" && lists(super_options, "memory");
    if (!hierarchy) continue;
    if (root == "/") root.clear();
    if (group.path.compare(0, root.size(), root) != 0) continue;
    const std::string below = group.path.substr(root.size());
    if (!below.empty() && below[0] != '/') continue;
    return below == "/" ? mount_point : mount_point + below;
  }
  return "";
}

}  // namespace

memory_cgroup::memory_cgroup(unsigned long long limit_bytes) {
  const own_group group = find_own_group();
  const int version = group.version;
  if (version == 0) {
    why_not_ = "/proc/self/cgroup names no memory group";
    return;
  }
  const std::string parent = group_directory(group);
  if (parent.empty()) {
    why_not_ = "the hierarchy of " + group.path + " is not mounted";
    return;
  }
  if (version == 2 && !holds_word(parent + "/cgroup.subtree_control", "memory")) {
    why_not_ =
        "the memory controller is not enabled in " + parent + "/cgroup.subtree_control";
    return;
  }
  static int made_so_far = 0;
  std::ostringstream name;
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
  version_ = version;
}

unsigned long long memory_cgroup::inactive_file_bytes() const {
  if (!made()) return 0;
  std::ifstream stat(directory_ + "/memory.stat");
  const std::string wanted = version_ == 2 ? "inactive_file" : "total_inactive_file";
  std::string key;
  unsigned long long bytes;
  while (stat >> key >> bytes)
    if (key == wanted) return bytes;
  return 0;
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
