// fuzz/run's arguments: a build folder and a whole number of seconds, or a
// usage line or a message and status 2 before any target runs.  A list of
// one stand-in target shows the arguments it takes reach the target.
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "run_program.h"

namespace {

namespace fs = std::filesystem;

const std::string kUsage = "usage: sh fuzz/run BUILD_DIR SECONDS\n";

std::string bad_seconds(const std::string &seconds) {
  return "fuzz/run: SECONDS must be a whole number from 1 to 999999999, not '" + seconds +
         "'\n";
}

// A fuzz build of one target that checks it was given the seconds and
// reports 7 executions as libFuzzer does.
class FuzzBuild : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/fuzz-run-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    build_ = pattern;
    fs::create_directories(build_ / "fuzz");
    fs::create_directories(build_ / "seeds");
    const fs::path target = build_ / "fuzz/stand_in";
    std::ofstream(target) << "#!/bin/sh\n"
                             "case \" $* \" in *\" -max_total_time=$EXPECTED_SECONDS "
                             "\"*) ;; *) exit 3 ;; esac\n"
                             "echo 'stat::number_of_executed_units: 7'\n";
    fs::permissions(target, fs::perms::owner_all);
    std::ofstream(build_ / "fuzz/targets.txt")
        << "stand_in " << target.string() << " " << (build_ / "seeds").string()
        << " 64 -\n";
  }
  void TearDown() override { fs::remove_all(build_); }

  // fuzz/run with the arguments, the stand-in told which seconds to expect.
  void expect_run(const golden_case &c, const std::string &seconds = "") {
    std::vector<std::string> args{"-c", "export EXPECTED_SECONDS=\"$0\"; exec sh \"$@\"",
                                  seconds, FUZZ_RUN_PATH};
    args.insert(args.end(), c.args.begin(), c.args.end());
    golden_case through_shell = c;
    through_shell.args = args;
    expect_golden("/bin/sh", through_shell);
  }

  fs::path build_;
};

TEST_F(FuzzBuild, ArgumentsAreCheckedBeforeAnyTargetRuns) {
  const std::string build = build_.string();
  const golden_case cases[] = {
      {"no argument", {}, "", "", kUsage, 2},
      {"no seconds", {build}, "", "", kUsage, 2},
      {"an argument too many", {build, "5", "x"}, "", "", kUsage, 2},
      {"empty seconds", {build, ""}, "", "", bad_seconds(""), 2},
      {"zero seconds", {build, "0"}, "", "", bad_seconds("0"), 2},
      {"a leading zero", {build, "05"}, "", "", bad_seconds("05"), 2},
      {"a sign", {build, "-5"}, "", "", bad_seconds("-5"), 2},
      {"not a number", {build, "ten"}, "", "", bad_seconds("ten"), 2},
      {"a fraction", {build, "1.5"}, "", "", bad_seconds("1.5"), 2},
      {"ten digits", {build, "1000000000"}, "", "", bad_seconds("1000000000"), 2},
      {"a folder that is no fuzz build",
       {build + "/seeds", "5"},
       "",
       "",
       "fuzz/run: no " + build +
           "/seeds/fuzz/targets.txt (configure with -DALGOKIT_FUZZ=ON)\n",
       2},
  };
  for (const golden_case &c : cases) expect_run(c);
}

TEST_F(FuzzBuild, TheSecondsReachEveryTarget) {
  for (const char *seconds : {"1", "999999999"}) {
    expect_run({"a run of the one target",
                {build_.string(), seconds},
                "",
                "stand_in: 7 executions in " + std::string(seconds) +
                    "s, corpus of 0 inputs, no failure\n",
                "",
                0},
               seconds);
  }
}

}  // namespace
