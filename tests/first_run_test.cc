// A first run: zaro where there is no control file offers to make one.
// Enter makes it from the sample and goes on into Input mode; Esc, or the end
// of a key script, ends as a missing control file always has (its message,
// exit code 1, nothing made).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/helpers/run_process.h"

namespace fs = std::filesystem;

namespace {

const std::string kZaro = std::string(ZARO_BINARY_DIR) + "/zaro";
const std::string kSample = std::string(ZARO_SOURCE_DIR) + "/packaging/examples/ZARO.CFG";

const std::vector<std::string> kOffer = {"speak ｾｲｷﾞｮﾌｧｲﾙｶﾞ ｱﾘﾏｾﾝ ﾂｸﾘﾏｽｶ",
                                         "speak ﾘﾀｰﾝﾃﾞ ﾂｸﾘﾏｽ ｴｽｹｰﾌﾟﾃﾞ ｼｭｳﾘｮｳｼﾏｽ"};
const char kMade[] = "speak ｾｲｷﾞｮﾌｧｲﾙｦ ﾂｸﾘﾏｼﾀ";
const char kNotRead[] = "speak ｾｲｷﾞｮﾌｧｲﾙｶﾞ ﾖﾒﾏｾﾝ ｼｭｳﾘｮｳｼﾏｽ";
const char kNotMade[] = "speak ｾｲｷﾞｮﾌｧｲﾙｶﾞ ﾂｸﾚﾏｾﾝ ｼｭｳﾘｮｳｼﾏｽ";

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::vector<std::string> names_in(const std::string& dir) {
  std::vector<std::string> v;
  for (const auto& e : fs::directory_iterator(dir)) v.push_back(e.path().filename());
  std::sort(v.begin(), v.end());
  return v;
}

class FirstRun : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = make_temp_dir("firstrun");
    fs::create_directory(dir_ + "/log");
    env_ = program_env();
    env_["ZARO_SPEECH"] = "none";
    env_["ZARO_KEYS"] = dir_ + "/keys";
    env_["ZARO_TRACE"] = dir_ + "/trace";
  }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(dir_);
  }
  // zaro in the folder log/ with these keys and arguments.
  ProcessResult zaro(const std::string& keys, const std::vector<std::string>& args) {
    write_file(dir_ + "/keys", keys);
    write_file(dir_ + "/trace", "");
    std::vector<std::string> argv = {kZaro};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_process(argv, env_, dir_ + "/log", "");
  }
  std::vector<std::string> heard() { return lines_of(read_file(dir_ + "/trace")); }
  std::string dir_;
  std::map<std::string, std::string> env_;
};

// Enter makes the control file (the sample's bytes, DATA_PATH=./) under the
// name asked for, and the run goes on into Input mode on a new log named
// after it; the next run reads it and asks nothing.
TEST_F(FirstRun, EnterMakesTheControlFileAndGoesIntoInputMode) {
  struct Case {
    std::vector<std::string> args;
    const char* made;
  } cases[] = {
      {{}, "ZARO.CFG"},
      {{"MYLOG.CFG"}, "MYLOG.CFG"},
  };
  const std::vector<std::string> input_mode = {"speak ﾃﾞｰﾀ 0 ｹﾝ", "speak ｲﾝﾌﾟｯﾄ", "speak Call:"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.made);
    fs::remove_all(dir_ + "/log");
    fs::create_directory(dir_ + "/log");
    ProcessResult r = zaro("key RET\ntype ja1abc\nkey RET\nkey LEFT\ntype 7.050CW\nkey RET\nkey RET\nkey F10\nkey ESC\n", c.args);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    std::vector<std::string> h = heard();
    ASSERT_GE(h.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(h.begin(), h.begin() + 3), kOffer + std::vector<std::string>{kMade});
    for (const std::string& line : input_mode) EXPECT_NE(std::find(h.begin(), h.end(), line), h.end()) << line;
    EXPECT_NE(std::find(h.begin(), h.end(), "speak 登録しました"), h.end());
    EXPECT_EQ(h.back(), "speak 終了します");
    EXPECT_EQ(read_file(dir_ + "/log/" + c.made), read_file(kSample));
    // The contact went into the log beside it, named after the control file.
    std::string stem = std::string(c.made).substr(0, std::string(c.made).size() - 4);
    EXPECT_TRUE(fs::exists(dir_ + "/log/" + stem + ".DBC")) << ::testing::PrintToString(names_in(dir_ + "/log"));
    EXPECT_FALSE(fs::exists(dir_ + "/log/" + std::string(c.made) + ".new"));

    r = zaro("key ESC\n", c.args);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    h = heard();
    ASSERT_FALSE(h.empty());
    EXPECT_EQ(h[0], "speak ﾃﾞｰﾀ 1 ｹﾝ");
  }
}

// The control file is made whole beside its name under a name no one can
// plant: a link or a file waiting at a name that could be guessed is never
// written through, and nothing but the control file is left.
TEST_F(FirstRun, APlantedNameBesideTheControlFileIsNeverWrittenThrough) {
  write_file(dir_ + "/victim", "keep me\n");
  ASSERT_EQ(symlink((dir_ + "/victim").c_str(), (dir_ + "/log/ZARO.CFG.new").c_str()), 0);
  ProcessResult r = zaro("key RET\nkey ESC\n", {});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(read_file(dir_ + "/victim"), "keep me\n");
  EXPECT_EQ(read_file(dir_ + "/log/ZARO.CFG"), read_file(kSample));
  struct stat st;
  ASSERT_EQ(lstat((dir_ + "/log/ZARO.CFG.new").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));  // the planted link itself is left alone
}

// Esc, or a key script that ends before Enter, declines: the message, the
// spoken end and the exit code of a missing control file, and nothing made.
// Any other key is answered by a beep and the question again.
TEST_F(FirstRun, EscOrTheEndOfTheKeysEndsAsAMissingControlFileDoes) {
  struct Case {
    const char* keys;
    std::vector<std::string> args;
    std::vector<std::string> heard;
  } cases[] = {
      {"key ESC\n", {}, kOffer + std::vector<std::string>{kNotRead}},
      {"type \x03\n", {}, kOffer + std::vector<std::string>{kNotRead}},  // Ctrl+C
      {"", {}, kOffer + std::vector<std::string>{kNotRead}},
      {"type x\nkey F10\n", {"MYLOG.CFG"},
       kOffer + std::vector<std::string>{"beep"} + kOffer + std::vector<std::string>{"beep"} + kOffer +
           std::vector<std::string>{kNotRead}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    ProcessResult r = zaro(c.keys, c.args);
    EXPECT_EQ(r.exit_code, 1);
    std::string name = c.args.empty() ? "ZARO.CFG" : c.args[0];
    EXPECT_EQ(r.out, "制御ﾌｧｲﾙ " + name + "  not found\n");
    EXPECT_EQ(heard(), c.heard);
    EXPECT_TRUE(fs::is_empty(dir_ + "/log")) << ::testing::PrintToString(names_in(dir_ + "/log"));
  }
  // Without a terminal or a key script nothing is asked: the end as ever.
  env_.erase("ZARO_KEYS");
  ProcessResult r = zaro("", {});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, "制御ﾌｧｲﾙ ZARO.CFG  not found\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(heard(), std::vector<std::string>{kNotRead});
  EXPECT_TRUE(fs::is_empty(dir_ + "/log"));
}

// A control file that cannot be made (its folder is not there, or cannot be
// written): said, the reason on standard error, exit code 1, nothing left.
TEST_F(FirstRun, AControlFileThatCannotBeMadeIsSaid) {
  fs::create_directory(dir_ + "/log/locked");
  chmod((dir_ + "/log/locked").c_str(), 0500);
  const bool root = access((dir_ + "/log/locked").c_str(), W_OK) == 0;
  std::vector<std::string> names = {"nosuch/ZARO.CFG"};
  if (!root) names.push_back("locked/ZARO.CFG");  // root writes there all the same
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    ProcessResult r = zaro("key RET\n", {name});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(heard(), kOffer + std::vector<std::string>{kNotMade});
    EXPECT_NE(r.err.find("zaro: " + name + ": "), std::string::npos) << r.err;
  }
  EXPECT_EQ(names_in(dir_ + "/log"), std::vector<std::string>{"locked"});
  EXPECT_TRUE(fs::is_empty(dir_ + "/log/locked"));
  chmod((dir_ + "/log/locked").c_str(), 0700);
}

}  // namespace
