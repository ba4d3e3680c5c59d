// scripts/model-table stopped by Ctrl-C: run on a build of stand-ins (a
// morvex-sweep that announces itself and waits, the other tools that do
// nothing), it gets SIGINT in its whole process group, as a terminal sends
// it, while its first sweep runs.  It must remove its scratch folder and end by
// SIGINT, not carry on without the folder and end with status 0.
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "run_program.h"

namespace {

namespace fs = std::filesystem;

void write_tool(const fs::path &path, const std::string &body) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << "#!/bin/sh\n" << body;
  fs::permissions(path, fs::perms::owner_all);
}

class FakeBuild : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/model-table-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    write_tool(root_ / "bin/morvex-sweep", "echo started >&2\nexec sleep 300\n");
    for (const char *tool : {"bin/lumetra", "bin/gnuplot", "bin/morvex-theory"})
      write_tool(root_ / tool, "exit 0\n");
    fs::create_directories(root_ / "tmp");
  }
  void TearDown() override { fs::remove_all(root_); }
  fs::path root_;
};

TEST_F(FakeBuild, CtrlCRemovesTheScratchFolderAndEndsBySigint) {
  run_limits limits;
  limits.timeout_seconds = 60;  // a hang guard: the stand-in sweep waits 300 s
  limits.stop_when_stderr_has = "started";
  limits.stop_signal = SIGINT;
  bool folder_made = false;  // while it runs, the scratch folder is there
  limits.on_stop = [this, &folder_made](pid_t) {
    folder_made = !fs::is_empty(root_ / "tmp");
  };
  const run_result r = run_program("/bin/sh",
                                   {"-c",
                                    "export PATH=\"$0/bin:$PATH\" TMPDIR=\"$0/tmp\"; "
                                    "exec sh \"$1\" -b \"$0\" -o \"$0/p.png\"",
                                    root_.string(), MODEL_TABLE_PATH},
                                   "", limits);
  EXPECT_TRUE(r.stopped) << r.err;
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.signal, SIGINT) << "status " << r.status << ", " << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(folder_made);
  EXPECT_TRUE(fs::is_empty(root_ / "tmp")) << "the scratch folder is left behind";
  EXPECT_FALSE(fs::exists(root_ / "p.png"));
}

}  // namespace
