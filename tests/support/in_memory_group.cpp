/* in_memory_group LIMIT_BYTES COMMAND [ARGUMENT...]: runs the command in a
 * memory control group of its own with that limit, made as memory_cgroup
 * makes one for the C++ suites and removed after the command ends, so that
 * a shell suite runs its cases under a group's limit too.
 *
 * Exits with the command's status, or 128 + the signal that ended it; with
 * 77 (a skipped test) and the reason on standard error where no group can
 * be made; with 125 when the command cannot be started in the group. */
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "memory_cgroup.h"

namespace {

constexpr int kSkipped = 77;
constexpr int kNotStarted = 125;

// The calling process into the group: its pid into cgroup.procs.
bool join(const std::string &directory) {
  FILE *procs = fopen((directory + "/cgroup.procs").c_str(), "w");
  if (procs == nullptr) return false;
  const bool written = fprintf(procs, "%d\n", (int)getpid()) > 0;
  return fclose(procs) == 0 && written;
}

}  // namespace

int main(int argc, char **argv) {
  char *end = nullptr;
  const unsigned long long limit = argc >= 3 ? strtoull(argv[1], &end, 10) : 0;
  if (argc < 3 || end == argv[1] || *end != '\0' || limit == 0) {
    fputs("usage: in_memory_group LIMIT_BYTES COMMAND [ARGUMENT...]\n", stderr);
    return kNotStarted;
  }
  const memory_cgroup group(limit);
  if (!group.made()) {
    fprintf(stderr, "no memory control group: %s\n", group.why_not().c_str());
    return kSkipped;
  }
  const pid_t child = fork();
  if (child < 0) {
    perror("in_memory_group: fork");
    return kNotStarted;
  }
  if (child == 0) {
    if (!join(group.directory())) {
      fprintf(stderr, "in_memory_group: cannot join %s: %s\n", group.directory().c_str(),
              strerror(errno));
      _exit(kNotStarted);
    }
    execvp(argv[2], argv + 2);
    fprintf(stderr, "in_memory_group: cannot run %s: %s\n", argv[2], strerror(errno));
    _exit(kNotStarted);
  }
  int status;
  while (waitpid(child, &status, 0) < 0)
    if (errno != EINTR) return kNotStarted;
  // The group is removed when `group` goes, after the command has left it.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
