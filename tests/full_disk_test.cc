// zaro meeting a full disk, made with a file size limit (the shell's
// ulimit -f, SIGXFSZ ignored, so that a write past the limit fails with
// EFBIG as a write to a full disk fails): in the middle of Input mode, in
// View mode's writes (export file, label file, a rewrite), and in a restore
// that appends. Each failure is told to the operator, and the log that
// remains opens with every record written before the failure whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "common/cp932.h"
#include "tests/helpers/live_zaro.h"
#include "tests/helpers/run_process.h"

namespace fs = std::filesystem;

namespace {

const std::string kZaro = std::string(ZARO_BINARY_DIR) + "/zaro";
using Fields = std::array<std::string, 12>;

// Record i of a restored log.
Fields restored(const std::string& prefix, int i) {
  return {prefix + std::to_string(i), "Jan/05/1994", "12:34", "7.050CW", "599", "579", "TARO", "TOKYO",
          "*", "*", "J--", "PM95"};
}
std::string line_of(const Fields& f, const char* end = "\r\n") {
  std::string s;
  for (size_t i = 0; i < f.size(); ++i) s += (i ? "," : "") + f[i];
  return s + end;
}
std::string lines(const std::string& prefix, int n) {
  std::string t;
  for (int i = 0; i < n; ++i) t += line_of(restored(prefix, i));
  return t;
}

class FullDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = make_temp_dir("disk");
    env_ = program_env();
    // What is typed, said back, has tests of its own: here only the answers.
    env_["ZARO_ECHO"] = "off";
    env_["ZARO_TRACE"] = path("trace");
    write_file(path("ZARO.CFG"), "DATA_PATH=./\r\nFREQ=7.050_CW\r\nRSNUM=599\r\n");
  }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(dir_);
  }
  std::string path(const std::string& name) const { return dir_ + "/" + name; }

  // zaro with these arguments under a frozen clock; with blocks > 0 under a
  // file size limit of that many 512-byte blocks; with keys, an ordinary
  // run on the headless console.
  ProcessResult zaro(const std::vector<std::string>& args, int blocks = 0, const std::string& keys = "",
                     const std::string& in = "") {
    write_file(path("trace"), "");
    auto env = env_;
    if (!keys.empty()) {
      write_file(path("keys"), keys);
      env["ZARO_KEYS"] = path("keys");
    }
    std::vector<std::string> argv = with_frozen_clock("1994-01-06 21:05:00", {kZaro});
    if (blocks > 0) {
      std::string cmd = "trap '' XFSZ; ulimit -f " + std::to_string(blocks) + "; exec \"$0\" \"$@\"";
      argv.insert(argv.begin(), {"/bin/sh", "-c", cmd});
    }
    argv.insert(argv.end(), args.begin(), args.end());
    return run_process(argv, env, dir_, in);
  }
  void restore(const std::string& text, const std::string& answer = "1\n") {
    write_file(path("in.txt"), text);
    ProcessResult r = zaro({"/b", "ZARO.CFG", "in.txt"}, 0, "", answer);
    ASSERT_EQ(r.exit_code, 1) << r.out << r.err;
    ASSERT_NE(r.out.find("件 登録"), std::string::npos) << r.out;
  }
  std::vector<std::string> trace() const {
    return lines_of(without_voice_lines(read_file(path("trace"))));
  }
  // The whole records of the log; *sound tells whether the pair of files
  // holds nothing else.
  std::vector<LogRecord> log(bool* sound = nullptr) {
    std::string problem;
    auto recs = read_log(path("ZARO.DBC"), path("ZARO.DBL"), &problem);
    if (sound) *sound = problem.empty();
    return recs;
  }
  void expect_records(const std::vector<Fields>& want) { expect_log_holds(log(), want); }
  std::string backup_text() {
    ProcessResult r = zaro({"/t", "ZARO.CFG", "out.txt"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.out.find(std::to_string(log().size()) + " 件 作成\n"), std::string::npos) << r.out;
    return read_file(path("out.txt"));
  }

  std::string dir_;
  std::map<std::string, std::string> env_;
};

// A contact typed in Input mode: Call, RET on hRS, F10 (mRS never visited).
Fields typed(const std::string& call) {
  return {call, "Jan/06/1994", "21:05", "7.050_CW", "599", "*", "*", "*", "*", "*", "*", "*"};
}

TEST_F(FullDisk, InputModeStopsAtTheFailingWriteAndKeepsEveryContactBefore) {
  // 8 blocks hold 31 data records: 28 restored, three typed, the fourth fails.
  restore(lines("JA", 28));
  std::string keys;
  for (const char* call : {"jh1xa", "jh1xb", "jh1xc", "jh1xd"}) keys += "type " + std::string(call) + "\nkey RET\nkey RET\nkey F10\n";
  keys += "key ESC\n";
  ProcessResult r = zaro({"ZARO.CFG"}, 8, keys);
  EXPECT_EQ(r.exit_code, 1) << r.err;
  std::vector<std::string> want = {"speak ﾃﾞｰﾀ 28 ｹﾝ", "speak ｲﾝﾌﾟｯﾄ", "speak Call:"};
  for (int i = 0; i < 3; ++i) {
    want.insert(want.end(), {"speak hRS:", "speak mRS:", "beep", "speak 登録しました", "speak Call:"});
  }
  want.insert(want.end(), {"speak hRS:", "speak mRS:", "beep", "speak ｶｷｺﾐｴﾗｰ"});
  EXPECT_EQ(trace(), want);
  EXPECT_NE(r.out.find("ZARO.DBL: write error"), std::string::npos) << r.out;

  std::vector<Fields> records;
  for (int i = 0; i < 28; ++i) records.push_back(restored("JA", i));
  for (const char* call : {"JH1XA", "JH1XB", "JH1XC"}) records.push_back(typed(call));
  bool sound = true;
  log(&sound);
  EXPECT_FALSE(sound) << "the failed contact left its index entry and part of its record";
  expect_records(records);
  std::string text;
  for (const Fields& f : records) text += line_of(f);
  EXPECT_EQ(backup_text(), text);

  // With room again, the next contact takes the place of the torn one and
  // the pair is whole again.
  r = zaro({"ZARO.CFG"}, 0, "type jh1xd\nkey RET\nkey RET\nkey F10\nkey ESC\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  // (What comes before the count is the warning about the torn record.)
  const std::vector<std::string> reopened = {"speak ﾃﾞｰﾀ 31 ｹﾝ", "speak ｲﾝﾌﾟｯﾄ", "speak Call:",
                                             "speak hRS:", "speak mRS:", "beep",
                                             "speak 登録しました", "speak Call:", "speak 終了します"};
  std::vector<std::string> t = trace();
  ASSERT_GE(t.size(), reopened.size());
  EXPECT_EQ(std::vector<std::string>(t.end() - static_cast<long>(reopened.size()), t.end()), reopened);
  records.push_back(typed("JH1XD"));
  log(&sound);
  EXPECT_TRUE(sound);
  expect_records(records);
}

TEST_F(FullDisk, ViewModeWritesThatFailAreToldAndChangeNothing) {
  // 80 records: the export of all of them is larger than 8 blocks, the label
  // file is a few bytes short of the limit, and record 79 lies beyond it.
  restore(lines("JA", 80));
  write_file(path("ZARO.RMK"), "REMARKS=PSE QSL TNX\r\n");
  const std::string tac(4000, 'x');
  write_file(path("ZARO.TAC"), tac);
  const std::string dbc = read_file(path("ZARO.DBC")), dbl = read_file(path("ZARO.DBL"));

  ProcessResult r = zaro({"ZARO.CFG"}, 8,
                         "key HOME\nkey RIGHT\nkey RIGHT\nkey RIGHT\n"
                         "key SHIFT+F6\ntype EXPORT.TXT\nkey RET\ntype 7\nkey RET\n"
                         "key F6\ntype 7\nkey RET\n"
                         "key RIGHT\nkey RIGHT\nkey RIGHT\nkey RIGHT\nkey RIGHT\nkey RIGHT\nkey RIGHT\n"
                         "key F2\nkey F1\nkey HOME\nkey ESC\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  std::vector<std::string> t = trace();
  const std::vector<std::string> before_label = {
      "speak ﾃﾞｰﾀ 80 ｹﾝ", "speak ｲﾝﾌﾟｯﾄ", "speak Call:", "speak ﾋﾞｭｰ      ", "speak JA0",
      "speak Jan/05/1994", "speak 12:34", "speak 7.050CW", "speak 保存するﾌｧｲﾙ名: ", "speak 検索するｷｰﾜｰﾄﾞ: ",
      "speak file write error", "speak 7.050CW", "speak 検索するｷｰﾜｰﾄﾞ: ", "speak ｶﾞｲﾄｰﾃﾞｰﾀﾜ 80 ｹﾝｱﾘﾏｽ",
      "speak 7.050CW", "speak 599", "speak 579", "speak TARO", "speak TOKYO", "speak Jccg:", "speak ﾒﾓ:",
      "speak J--", "beep"};
  ASSERT_GE(t.size(), before_label.size() + 1);
  EXPECT_EQ(std::vector<std::string>(t.begin(), t.begin() + static_cast<long>(before_label.size())), before_label);
  // The label that could not be written is not reported as made.
  const std::string label_said = t[before_label.size()];
  EXPECT_EQ(label_said.rfind("speak ", 0), 0u) << label_said;
  EXPECT_NE(label_said, "speak 作成しました");
  EXPECT_EQ(std::vector<std::string>(t.begin() + static_cast<long>(before_label.size()) + 1, t.end()),
            (std::vector<std::string>{"speak J-*", "beep", "speak J**", "speak ｲﾝﾌﾟｯﾄ", "speak Call:",
                                      "speak 終了します"}));

  // The export file holds the lines written before the failure, whole lines
  // of the export (LF ends) in record order; the label file no half label.
  std::string all;
  for (int i = 0; i < 80; ++i) all += line_of(restored("JA", i), "\n");
  std::string exported = read_file(path("EXPORT.TXT"));
  EXPECT_LE(exported.size(), 4096u);
  EXPECT_LT(exported.size(), all.size());
  EXPECT_EQ(all.substr(0, exported.size()), exported);
  EXPECT_TRUE(exported.empty() || exported.back() == '\n') << "a line cut off at the end";
  EXPECT_EQ(read_file(path("ZARO.TAC")), tac);
  // The two marks went into record 0; nothing else changed.
  std::vector<Fields> records;
  for (int i = 0; i < 80; ++i) records.push_back(restored("JA", i));
  records[0][10] = "J**";
  expect_records(records);
  EXPECT_EQ(read_file(path("ZARO.DBC")), dbc);

  // A correction of record 79's Date, past the limit: the log store's
  // message, the end of the program, and the record as it was.
  const std::string dbl_marked = read_file(path("ZARO.DBL"));
  r = zaro({"ZARO.CFG"}, 8, "key HOME\ntype f\ntype ja79\nkey RET\nkey RIGHT\nkey SHIFT RET\ntype X\nkey RET\nkey ESC\n");
  EXPECT_EQ(r.exit_code, 1) << r.err;
  EXPECT_EQ(trace(), (std::vector<std::string>{"speak ﾃﾞｰﾀ 80 ｹﾝ", "speak ｲﾝﾌﾟｯﾄ", "speak Call:",
                                               "speak ﾋﾞｭｰ      ", "speak JA0", "speak 検索Call:", "speak JA79",
                                               "speak Jan/05/1994", "speak JA79", "speak Jan/05/1994",
                                               "speak 新しいデータ :", "speak ｶｷｺﾐｴﾗｰ"}));
  EXPECT_EQ(read_file(path("ZARO.DBC")), dbc);
  EXPECT_EQ(read_file(path("ZARO.DBL")), dbl_marked);
  EXPECT_NE(dbl_marked, dbl);
}

TEST_F(FullDisk, ARestoreThatAppendsKeepsTheLogAndWhatFitted) {
  // 10 records, then 40 lines appended under 8 blocks: records 10-30 fit.
  restore(lines("JA", 10));
  write_file(path("more.txt"), lines("JB", 40));
  ProcessResult r = zaro({"/b", "ZARO.CFG", "more.txt"}, 8, "", "2\n");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(trace(), std::vector<std::string>{"speak ｶｷｺﾐｴﾗｰ"});
  EXPECT_NE(r.out.find("ZARO.DBL: write error"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("登録"), std::string::npos) << r.out;

  std::vector<Fields> records;
  for (int i = 0; i < 10; ++i) records.push_back(restored("JA", i));
  for (int i = 0; i < 21; ++i) records.push_back(restored("JB", i));
  expect_records(records);

  // Appending again with room: after the 31 whole records, numbered on.
  write_file(path("two.txt"), lines("JC", 2));
  r = zaro({"/b", "ZARO.CFG", "two.txt"}, 0, "", "2\n");
  EXPECT_NE(r.out.find("2 件 登録"), std::string::npos) << r.out;
  records.push_back(restored("JC", 0));
  records.push_back(restored("JC", 1));
  bool sound = false;
  log(&sound);
  EXPECT_TRUE(sound);
  expect_records(records);
}

// The Japanese logger's CSV line of restored(prefix, i), one minute apart.
std::string csv_lines(const std::string& prefix, int n) {
  std::string t;
  for (int i = 0; i < n; ++i) {
    char time[8];
    std::snprintf(time, sizeof time, "%02d:%02d", i / 60, i % 60);
    t += "\"" + prefix + std::to_string(i) + "\",\"94/01/05\",\"" + time +
         "J\",\"599\",\"579\",\"7.050\",\"CW\",\"\",\"PM95\",\"J  \",\"TARO\",\"TOKYO\",\"\",\"\",\"\"\r\n";
  }
  return t;
}

TEST_F(FullDisk, AnImportThatAppendsKeepsTheLogAndWhatFitted) {
  // 10 records, then 40 contacts imported under 8 blocks: 21 of them fit;
  // the same file again, with room, adds the other 19 and finds the 21.
  restore(lines("JA", 10));
  write_file(path("in.csv"), csv_lines("JB", 40));
  ProcessResult r = zaro({"/i", "ZARO.CFG", "in.csv"}, 8);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(trace(), std::vector<std::string>{"speak ｶｷｺﾐｴﾗｰ"});
  EXPECT_NE(r.out.find("ZARO.DBL: write error"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("; 21 records were added before it"), std::string::npos) << r.out;
  // The entry of the record that did not fit may be there: the next opening
  // does not count it.
  bool sound = false;
  std::vector<LogRecord> held = log();
  ASSERT_EQ(held.size(), 31u);
  EXPECT_EQ(held[9].field[0], "JA9");
  EXPECT_EQ(held[10].field[0], "JB0");
  EXPECT_EQ(held[30].field[0], "JB20");

  r = zaro({"/i", "ZARO.CFG", "in.csv"});
  EXPECT_NE(r.out.find("in.csv (.csv): 40 records: 19 added, 0 confirmed, 21 already in the log, 0 refused"),
            std::string::npos)
      << r.out;
  held = log(&sound);
  EXPECT_TRUE(sound);
  ASSERT_EQ(held.size(), 50u);
  EXPECT_EQ(held[31].field[0], "JB21");
  EXPECT_EQ(held[49].field[0], "JB39");
}

}  // namespace
