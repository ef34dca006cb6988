// The fixture of the whole runs of zaro's command-line work (/b, /e, /i and
// the like): a temporary folder of its own, kept when the test fails, with a
// T.CFG naming it; the station in Japan (TZ); zaro run there to its end; and
// the log's two files read back together.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/helpers/run_process.h"

class FolderRunTest : public ::testing::Test {
 protected:
  // Makes the folder (its name begins with tag), T.CFG and the environment.
  void open_folder(const char* tag) {
    dir_ = make_temp_dir(tag);
    env_ = program_env();
    env_["TZ"] = "Asia/Tokyo";
    write_file(path("T.CFG"), "DATA_PATH=./\r\n");
  }
  void TearDown() override {
    if (!HasFailure() && !dir_.empty()) std::filesystem::remove_all(dir_);
  }
  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  // Called before every run, for a fixture that empties its trace.
  virtual void before_run() {}
  ProcessResult zaro(const std::vector<std::string>& args, const std::string& in = "") {
    before_run();
    std::vector<std::string> argv = {std::string(ZARO_BINARY_DIR) + "/zaro"};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_process(argv, env_, dir_, in);
  }
  // The log restored from text by /b, its question answered with 1.
  void restore(const std::string& text, const std::string& cfg = "T.CFG") {
    write_file(path("in.txt"), text);
    ProcessResult r = zaro({"/b", cfg, "in.txt"}, "1\n");
    ASSERT_EQ(r.exit_code, 1) << r.out;
  }
  std::string log_bytes(const std::string& base = "T") {
    return read_file(path(base + ".DBC")) + "|" + read_file(path(base + ".DBL"));
  }

  std::string dir_;
  std::map<std::string, std::string> env_;
};
