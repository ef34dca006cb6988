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
  const char* help_begins;              // the first line of --help; nullptr: the usage
};

const std::vector<Program> kPrograms = {
    {"zaro", {"/t", "ZARO.CFG"}, "usage: zaro [制御ﾌｧｲﾙ名]"},  // a switch without its text file
    {"awdconv", {}, nullptr},
    {"clubconv", {}, nullptr},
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
  enum Shown { kUsage, kVersion, kHelp };
  struct Case {
    std::vector<std::string> args;
    int exit_code;
    Shown shown = kUsage;
  };
  const std::vector<Case> cases = {
      {{"--help"}, 0, kHelp},
      {{"-h"}, 0, kHelp},
      {{"--version"}, 0, kVersion},
      {{"-V"}, 0, kVersion},
      {{"--version", "extra"}, 1},
      {{"-V", "/b"}, 1},
      {{"--help", "ZARO.CFG"}, 1},
      {{"--"}, 1},
      {{"-"}, 1},
      {{"-x"}, 1},
      {{"--verbose"}, 1},
      {{"-v"}, 1},
      {{"ZARO.CFG", "-x"}, 1},
      {{"/b", "ZARO.CFG", "-in.txt"}, 1},
      {{"/t", "-ZARO.CFG", "out.txt"}, 1},
  };
  for (const Program& p : kPrograms) {
    ProcessResult usage = run(p.name, p.usage_args);
    ASSERT_EQ(usage.exit_code, 1) << p.name;
    ASSERT_NE(usage.out.find("usage"), std::string::npos) << p.name << usage.out;
    ProcessResult help = run(p.name, {"--help"});
    if (p.help_begins) {
      EXPECT_EQ(help.out.rfind(std::string(p.help_begins) + " ", 0), 0u) << help.out;
    } else {
      EXPECT_EQ(help.out, usage.out);
    }
    for (const Case& c : cases) {
      std::string shown = p.name;
      for (const std::string& a : c.args) shown += " " + a;
      SCOPED_TRACE(shown);
      ProcessResult r = run(p.name, c.args);
      EXPECT_EQ(r.exit_code, c.exit_code);
      EXPECT_EQ(r.out, c.shown == kVersion ? std::string(p.name) + " " + kZaroVersion + "\n"
                       : c.shown == kHelp  ? help.out
                                           : usage.out);
      EXPECT_EQ(r.err, "");
      EXPECT_EQ(folder(dir_), before_) << "a file was made or changed";
    }
  }
}

// zaro --help: the ordinary run on the first line, then every switch, each
// on a line of its own, in this order.
TEST_F(Options, ZaroHelpBeginsWithTheOrdinaryRunThenEverySwitch) {
  ProcessResult r = run("zaro", {"--help"});
  ASSERT_EQ(r.exit_code, 0);
  std::vector<std::string> lines;
  std::string text = r.out, line;
  for (char c : text) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  EXPECT_EQ(line, "");  // every line ended
  const std::vector<std::string> forms = {"usage: zaro [制御ﾌｧｲﾙ名] ", "zaro /t ", "zaro /b ", "zaro /e ",
                                          "zaro /i ", "zaro --version ", "zaro --help "};
  ASSERT_EQ(lines.size(), forms.size()) << text;
  for (size_t i = 0; i < forms.size(); ++i) {
    size_t at = lines[i].find(forms[i]);
    EXPECT_NE(at, std::string::npos) << lines[i];
    EXPECT_EQ(lines[i].find_first_not_of(' '), i == 0 ? 0u : at) << lines[i];
    EXPECT_NE(lines[i].find(" .. "), std::string::npos) << lines[i];  // and what it does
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
