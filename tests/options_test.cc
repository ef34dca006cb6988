// --help, --version and the arguments beginning with "-" of zaro, awdconv
// and clubconv, run as built in a folder that holds every file they could
// read: the options are answered before anything is read or created.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "common/version.h"
#include "tests/helpers/run_process.h"

namespace fs = std::filesystem;

namespace {

struct Program {
  const char* name;
  std::vector<std::string> usage_args;  // a command line that prints the usage today
};

const std::vector<Program> kPrograms = {
    {"zaro", {"/t", "ZARO.CFG"}},  // a switch without its text file
    {"awdconv", {}},
    {"clubconv", {}},
};

// Every name with its bytes, so that a file made, removed or changed shows.
std::map<std::string, std::string> folder(const std::string& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::directory_iterator(dir)) files[e.path().filename()] = read_file(e.path());
  return files;
}

class Options : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = make_temp_dir("options");
    write_file(dir_ + "/ZARO.CFG", "DATA_PATH=./\r\nRSNUM=599\r\n");
    write_file(dir_ + "/ZARO.DBC", "");
    write_file(dir_ + "/1AJA.TXT", "A1,a,b\r\n");
    write_file(dir_ + "/club.txt", "JA1ABC,101,TOKYO,MEMBER\r\n");
    write_file(dir_ + "/trace", "");
    env_ = program_env();
    env_["ZARO_TRACE"] = dir_ + "/trace";
    env_["ZARO_SPEECH"] = "none";
    before_ = folder(dir_);
  }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(dir_);
  }
  ProcessResult run(const char* program, const std::vector<std::string>& args) {
    std::vector<std::string> argv = {std::string(ZARO_BINARY_DIR) + "/" + program};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_process(argv, env_, dir_, "1\n\033");
  }
  std::string dir_;
  std::map<std::string, std::string> env_;
  std::map<std::string, std::string> before_;
};

TEST(Version, IsTheProjectVersionOfThreeNumbers) {
  std::string v = kZaroVersion;
  ASSERT_FALSE(v.empty());
  int dots = 0;
  for (char c : v) {
    if (c == '.') ++dots;
    else EXPECT_TRUE(c >= '0' && c <= '9') << v;
  }
  EXPECT_EQ(dots, 2) << v;
}

TEST_F(Options, HelpAndVersionAnswerRefusedOnesGiveTheUsage) {
  struct Case {
    std::vector<std::string> args;
    int exit_code;
    bool version;  // the version line, else the usage
  };
  const std::vector<Case> cases = {
      {{"--help"}, 0, false},
      {{"-h"}, 0, false},
      {{"--version"}, 0, true},
      {{"-V"}, 0, true},
      {{"--version", "extra"}, 1, false},
      {{"-V", "/b"}, 1, false},
      {{"--help", "ZARO.CFG"}, 1, false},
      {{"--"}, 1, false},
      {{"-"}, 1, false},
      {{"-x"}, 1, false},
      {{"--verbose"}, 1, false},
      {{"-v"}, 1, false},
      {{"ZARO.CFG", "-x"}, 1, false},
      {{"/b", "ZARO.CFG", "-in.txt"}, 1, false},
      {{"/t", "-ZARO.CFG", "out.txt"}, 1, false},
  };
  for (const Program& p : kPrograms) {
    ProcessResult usage = run(p.name, p.usage_args);
    ASSERT_EQ(usage.exit_code, 1) << p.name;
    ASSERT_NE(usage.out.find("usage"), std::string::npos) << p.name << usage.out;
    for (const Case& c : cases) {
      std::string shown = p.name;
      for (const std::string& a : c.args) shown += " " + a;
      SCOPED_TRACE(shown);
      ProcessResult r = run(p.name, c.args);
      EXPECT_EQ(r.exit_code, c.exit_code);
      EXPECT_EQ(r.out, c.version ? std::string(p.name) + " " + kZaroVersion + "\n" : usage.out);
      EXPECT_EQ(r.err, "");
      EXPECT_EQ(folder(dir_), before_) << "a file was made or changed";
    }
  }
}

// The converters keep taking -b and -t as /b and /t, as the DOS programs did.
TEST_F(Options, ConvertersStillTakeTheirSwitchWithAHyphen) {
  ProcessResult r = run("clubconv", {"-b"});
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_TRUE(fs::exists(dir_ + "/club.dbl"));
  r = run("awdconv", {"-B"});
  EXPECT_EQ(r.exit_code, 1) << r.out;
  EXPECT_NE(r.out.find("1   ok"), std::string::npos) << r.out;
  EXPECT_TRUE(fs::exists(dir_ + "/1AJA.DBL"));
}

}  // namespace
