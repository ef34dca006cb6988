/*
 * Checks the date text directly, and the command line by calling zaro_main inside the test process
 * and comparing its exit code and captured standard output. Each command line test works in a
 * fresh temporary directory made the current one, so relative file names land there. Runs within
 * one test share that directory, so a later run sees the files an earlier one made.
 */
#include "zaro/startup.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/helpers/run_process.h"
#include "tests/helpers/global_state.h"
#include "zaro/state.h"

namespace {

TEST(DateText, MonthDayYear) {
  struct Case {
    int year, mon, mday;
    const char* want;
  };
  const Case cases[] = {
      {1994, 0, 5, "Jan/05/1994"},  {1999, 11, 31, "Dec/31/1999"}, {2026, 1, 28, "Feb/28/2026"},
      {2000, 4, 1, "May/01/2000"},  {2024, 8, 10, "Sep/10/2024"},
  };
  for (const Case& c : cases) {
    struct tm t = {};
    // tm_year counts from 1900 and tm_mon from 0: 1999 and 11 become 99 and 11, and come back as
    // Dec and 1999.
    t.tm_year = c.year - 1900;
    t.tm_mon = c.mon;
    t.tm_mday = c.mday;
    char out[14];
    zaro::make_date_text(&t, out);
    EXPECT_STREQ(out, c.want);
  }
}

// The command line, run in this process: the forms that end before any file
// is read.
class CommandLine : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = make_temp_dir("cmdline");
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    setenv("ZARO_SPEECH", "none", 1);
    unsetenv("ZARO_KEYS");
  }
  void TearDown() override {
    // Leave the directory before removing it, or the next current_path() call would fail.
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(dir_);
    zaro::state_reset();
  }
  int run(std::vector<std::string> args) {
    // The program name goes in before any pointer is taken, since inserting moves the strings that
    // argv points into.
    args.insert(args.begin(), "zaro");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    testing::internal::CaptureStdout();
    int code = zaro::zaro_main(static_cast<int>(args.size()), argv.data());
    out_ = testing::internal::GetCapturedStdout();
    return code;
  }
  std::string dir_, old_, out_;
};

const char kUsage[] =
    "usage: a>zaro [/b | /t]  [zaro制御ﾌｧｲﾙ名]  [対象となる ﾃｷｽﾄﾌｧｲﾙ名]\n"
    "\nﾊﾟﾗﾒｰﾀ:\n"
    "    /t .. zaroのﾃﾞｰﾀをﾃｷｽﾄﾊﾞｯｸｱｯﾌﾟ\n"
    "    /b .. ﾃｷｽﾄﾊﾞｯｸｱｯﾌﾟﾌｧｲﾙから　zaroのﾃﾞｰﾀを作成\n";

TEST_F(CommandLine, SwitchWithTheWrongArgumentCountGivesTheUsage) {
  // With the program name these give argc 2, 3, 5, 2 and 3. Only 4 is accepted, and the count is
  // checked before the letter, so /x gets the usage too.
  const std::vector<std::vector<std::string>> forms = {
      {"/t"}, {"/t", "ZARO.CFG"}, {"/b", "a", "b", "c"}, {"/"}, {"/x", "y"}};
  for (const auto& f : forms) {
    EXPECT_EQ(run(f), 1) << f[0] << " " << f.size();
    EXPECT_EQ(out_, kUsage);
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir_));  // nothing read, nothing made
}

TEST_F(CommandLine, OrdinaryRunWithoutAControlFile) {
  EXPECT_EQ(run({}), 1);
  EXPECT_EQ(out_, "制御ﾌｧｲﾙ ZARO.CFG  not found\n");
  // Without a leading slash only the first argument counts, as the control file name; the others
  // are ignored.
  EXPECT_EQ(run({"MY.CFG", "EXTRA", "WORDS"}), 1);
  EXPECT_EQ(out_, "制御ﾌｧｲﾙ MY.CFG  not found\n");
}

TEST_F(CommandLine, WrongSwitchLetterComesAfterTheLogIsOpened) {
  write_file("ZARO.CFG", "DATA_PATH=./\r\n");
  EXPECT_EQ(run({"/q", "ZARO.CFG", "OUT.TXT"}), 1);
  EXPECT_EQ(out_, "新規ﾃﾞｰﾀ作成しました\nswitch error\n");
  EXPECT_TRUE(std::filesystem::exists("ZARO.DBC"));
  EXPECT_TRUE(std::filesystem::exists("ZARO.DBL"));
  // The letter here is the string's closing zero, which matches no switch. The log now exists, so
  // the new-data message is gone.
  EXPECT_EQ(run({"/", "ZARO.CFG", "OUT.TXT"}), 1);
  EXPECT_EQ(out_, "switch error\n");
  EXPECT_EQ(run({"/Tx", "ZARO.CFG", "OUT.TXT"}), 1);  // letters after the first do not count
  EXPECT_EQ(out_, "0 件 作成\n");
  // A log with no records still gets its backup file.
  EXPECT_TRUE(std::filesystem::exists("OUT.TXT"));
}

}  // namespace
