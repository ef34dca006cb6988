// The fixture of the whole runs that drive zaro while it runs (LiveZaro): a
// temporary folder of its own, kept when the test fails; the program's
// environment with what is typed not said back (it has tests of its own), so
// that the trace holds only the program's answers; zaro started there on
// ZARO.CFG; and the trace's next lines compared.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/helpers/live_zaro.h"
#include "tests/helpers/run_process.h"

class LiveRunTest : public ::testing::Test {
 protected:
  // Makes the folder (its name begins with tag) and the environment.
  void open_run(const char* tag) {
    dir_ = make_temp_dir(tag);
    env_ = program_env();
    env_["ZARO_ECHO"] = "off";
  }
  void TearDown() override {
    if (!HasFailure() && !dir_.empty()) std::filesystem::remove_all(dir_);
  }
  void start(LiveZaro& z) {
    ASSERT_TRUE(z.start({std::string(ZARO_BINARY_DIR) + "/zaro", "ZARO.CFG"}, env_, dir_, dir_ + "/trace"))
        << z.error();
  }
  // The next trace lines are exactly these.
  void heard(LiveZaro& z, const std::vector<std::string>& lines) {
    for (const std::string& want : lines) {
      std::string got = z.next_line();
      ASSERT_EQ(got, want) << "stderr: " << z.err();
    }
  }

  std::string dir_;
  std::map<std::string, std::string> env_;
};
