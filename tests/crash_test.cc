// A run killed with SIGKILL the moment the operator has heard that a change
// was made: the contact written with F10, the field corrected with
// SHIFT+RET, the QSL card marked with F1 must all be in the log files when
// the next run opens them, byte for byte as the file layout gives them.
// The keys go through a FIFO, so that nothing is typed after the change and
// the kill comes while the program waits for the next key.
#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <sstream>

#include "common/cp932.h"
#include "tests/helpers/live_zaro.h"
#include "tests/helpers/run_process.h"

namespace fs = std::filesystem;

namespace {

const std::string kZaro = std::string(ZARO_BINARY_DIR) + "/zaro";
using Fields = std::array<std::string, 12>;

class Crash : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = make_temp_dir("crash");
    env_ = program_env();
    // What is typed, said back, has tests of its own: here only the answers.
    env_["ZARO_ECHO"] = "off";
    write_file(dir_ + "/ZARO.CFG", "DATA_PATH=./\r\nFREQ=7.050_CW\r\nRSNUM=599\r\n");
  }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(dir_);
  }

  // Starts an ordinary run under a frozen clock and checks what it says
  // before the first key.
  void start(LiveZaro& z, const char* clock, const std::vector<std::string>& opening) {
    ASSERT_TRUE(z.start(with_frozen_clock(clock, {kZaro, "ZARO.CFG"}), env_, dir_, dir_ + "/trace"))
        << z.error();
    expect_heard(z, opening);
  }
  // The next trace lines are exactly these.
  void expect_heard(LiveZaro& z, const std::vector<std::string>& lines) {
    for (const std::string& want : lines) {
      std::string got = z.next_line();
      ASSERT_EQ(got, want) << "stderr: " << z.err();
    }
  }
  // Waits for `line`, kills the run at once, and checks it died by the kill
  // (and did not end by itself before).
  void kill_after(LiveZaro& z, const std::string& line) {
    ASSERT_TRUE(z.wait_for(line)) << "never heard: " << line << "\nstderr: " << z.err();
    EXPECT_EQ(z.kill_now(), 128 + SIGKILL);
  }
  std::vector<LogRecord> log() {
    std::string problem;
    auto recs = read_log(dir_ + "/ZARO.DBC", dir_ + "/ZARO.DBL", &problem);
    EXPECT_EQ(problem, "");
    return recs;
  }
  void expect_log(const std::vector<Fields>& want) { expect_log_holds(log(), want); }
  // The log as the next run's /t reads it (UTF-8, one line per record).
  std::string backup() {
    ProcessResult r = run_process({kZaro, "/t", "ZARO.CFG", "out.txt"}, env_, dir_, "");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, std::to_string(log().size()) + " 件 作成\n");
    return cp932_to_utf8(read_file(dir_ + "/out.txt"));
  }
  static std::string line_of(const Fields& f) {
    std::string s;
    for (size_t i = 0; i < f.size(); ++i) s += (i ? "," : "") + f[i];
    return s + "\r\n";
  }

  std::string dir_;
  std::map<std::string, std::string> env_;
};

// A contact with eight fields filled to their full width (no zero byte
// behind them) and the others shorter, typed field by field.
const Fields kFull = {"JH1ABC/12345", "Jan/05/1994", "12:34", "1296.100_SSB", "599", "579", "YAMADA_TAR",
                      "東京都新宿区西新宿二丁目八番一号", "10010401", "PSE QSL VIA JARL BURO TNX 73 GL!",
                      "B--", "PM95TQ"};

TEST_F(Crash, ContactsWrittenWithF10SurviveAKill) {
  {
    LiveZaro z;
    start(z, "1994-01-05 12:34:00", {"speak 新規ﾃﾞｰﾀ作成しました", "speak ﾃﾞｰﾀ 0 ｹﾝ", "speak ｲﾝﾌﾟｯﾄ", "speak Call:"});
    z.send("type jh1abc/12345\nkey RET\n");
    expect_heard(z, {"speak hRS:"});
    z.send("key LEFT\ntype 1296.100_SSB\nkey RET\n");
    expect_heard(z, {"speak 7.050_CW", "speak hRS:"});
    z.send("type 599\nkey RET\ntype 579\nkey RET\ntype YAMADA_TAR\nkey RET\n");
    expect_heard(z, {"speak mRS:", "speak Qra:", "speak Qth:"});
    z.send("type " + kFull[7] + "\nkey RET\ntype 10010401\nkey RET\ntype " + kFull[9] + "\nkey RET\n");
    expect_heard(z, {"speak JccG:", "speak ﾒﾓ:", "speak Qsl:"});
    z.send("type B\nkey RET\ntype PM95TQ\nkey RET\n");
    expect_heard(z, {"speak Grid:", "beep", "speak PM95TQ"});
    // Nothing is on disk until F10.
    EXPECT_EQ(fs::file_size(dir_ + "/ZARO.DBC"), 0u);
    z.send("key F10\n");
    expect_heard(z, {"beep"});
    kill_after(z, "speak 登録しました");
  }
  expect_log({kFull});

  // The next run counts it, and adds the next contact after it.
  const Fields second = {"JR6XYZ", "Jan/06/1994", "23:59", "7.050_CW", "599", "*", "*", "*", "*", "*", "*", "*"};
  {
    LiveZaro z;
    start(z, "1994-01-06 23:59:00", {"speak ﾃﾞｰﾀ 1 ｹﾝ", "speak ｲﾝﾌﾟｯﾄ", "speak Call:"});
    z.send("type jr6xyz\nkey RET\nkey RET\nkey F10\n");
    expect_heard(z, {"speak hRS:", "speak mRS:", "beep"});
    kill_after(z, "speak 登録しました");
  }
  expect_log({kFull, second});
  EXPECT_EQ(backup(), line_of(kFull) + line_of(second));
}

TEST_F(Crash, CorrectionsAndQslMarksSurviveAKill) {
  Fields a = {"JA1ABC", "Jan/05/1994", "12:34", "7.050_CW", "599", "579", "TARO", "東京都千代田区", "100101",
              "*", "J--", "PM95"};
  Fields b = {"JH2XYZ", "Jan/06/1994", "08:00", "21_SSB", "59", "55", "HANAKO", "名古屋市", "2001",
              "EYEBALL", "J--", "PM85"};
  std::string text;
  ASSERT_TRUE(utf8_to_cp932(line_of(a) + line_of(b), text));
  write_file(dir_ + "/in.txt", text);
  ProcessResult r = run_process({kZaro, "/b", "ZARO.CFG", "in.txt"}, env_, dir_, "1\n");
  ASSERT_EQ(r.exit_code, 1) << r.out;
  expect_log({a, b});
  const std::vector<std::string> opening = {"speak ﾃﾞｰﾀ 2 ｹﾝ", "speak ｲﾝﾌﾟｯﾄ", "speak Call:"};

  {  // Qth of record 0, a shorter text over a longer one.
    LiveZaro z;
    start(z, "2026-12-20 09:00:00", opening);
    z.send("key HOME\nkey DOWN\nkey RIGHT\nkey SHIFT RET\n");
    expect_heard(z, {"speak ﾋﾞｭｰ      ", "speak JA1ABC", "speak TARO", "speak 東京都千代田区", "speak 新しいデータ :"});
    z.send("type 奈良市\nkey RET\n");
    kill_after(z, "speak 修正しました");
  }
  a[7] = "奈良市";
  expect_log({a, b});

  {  // Call of record 1, stored as typed; the data record is not touched.
    LiveZaro z;
    start(z, "2026-12-20 09:00:00", opening);
    z.send("key HOME\nkey ROLLUP\nkey SHIFT RET\n");
    expect_heard(z, {"speak ﾋﾞｭｰ      ", "speak JA1ABC", "speak JH2XYZ", "speak 新しいデータ :"});
    z.send("type jh2xyz/p\nkey RET\n");
    kill_after(z, "speak 修正しました");
  }
  b[0] = "jh2xyz/p";
  expect_log({a, b});

  {  // QSL received on record 1: the beep comes before the write, the
     // announcement of the field after it.
    LiveZaro z;
    start(z, "2026-12-20 09:00:00", opening);
    z.send("key HOME\nkey ROLLUP\nkey F1\n");
    expect_heard(z, {"speak ﾋﾞｭｰ      ", "speak JA1ABC", "speak jh2xyz/p", "beep"});
    kill_after(z, "speak jh2xyz/p");
  }
  b[10] = "J*-";
  expect_log({a, b});

  {  // A label for record 0: the mark in the log, the whole label in ZARO.TAC.
    write_file(dir_ + "/ZARO.RMK", "REMARKS=TNX\r\n");
    LiveZaro z;
    start(z, "2026-12-20 09:00:00", opening);
    z.send("key HOME\nkey DOWN\nkey RIGHT\nkey RIGHT\nkey RIGHT\nkey RIGHT\nkey F2\n");
    expect_heard(z, {"speak ﾋﾞｭｰ      ", "speak JA1ABC", "speak TARO", "speak 奈良市", "speak 100101",
                     "speak ﾒﾓ:", "speak J--", "beep"});
    kill_after(z, "speak 作成しました");
  }
  a[10] = "J-*";
  expect_log({a, b});
  EXPECT_EQ(read_file(dir_ + "/ZARO.TAC"),
            " TO RADIO: JA1ABC  (CONFIRMING OUR QSO)\r\nDATE/TIME: Jan/05/1994 12:34_JST\r\n"
            "     2WAY: 7.050MHz CW  RS: 599\r\n\r\nTNX\r\n\r\n\r\n\r\n");
  EXPECT_EQ(backup(), line_of(a) + line_of(b));
}

// Contacts keyed in as fast as the program takes them, the run killed at a
// moment between two announcements: every contact that was announced as
// written is in the log, at most one more is there whole, and whatever the
// kill cut off is not counted; the next run goes on from there.
TEST_F(Crash, AKillAtAnyMomentLosesNoAnnouncedContact) {
  auto call = [](int i) {
    return std::string("JK1") + static_cast<char>('A' + i / 26 % 26) + static_cast<char>('A' + i % 26);
  };
  auto contact = [&](int i) {
    return Fields{call(i), "Dec/20/2026", "09:00", "7.050_CW", "599", "*", "*", "*", "*", "*", "*", "*"};
  };
  std::vector<Fields> kept;
  int next = 0;
  const int kills[][2] = {{2, 0}, {5, 300}, {9, 1000}, {4, 2500}, {6, 700}};  // {announcements, then µs}
  for (const auto& k : kills) {
    SCOPED_TRACE("kill after " + std::to_string(k[0]) + " announcements and " + std::to_string(k[1]) + " µs");
    LiveZaro z;
    std::vector<std::string> opening = {"speak ﾃﾞｰﾀ " + std::to_string(kept.size()) + " ｹﾝ", "speak ｲﾝﾌﾟｯﾄ",
                                        "speak Call:"};
    if (kept.empty()) opening.insert(opening.begin(), "speak 新規ﾃﾞｰﾀ作成しました");
    ASSERT_TRUE(z.start(with_frozen_clock("2026-12-20 09:00:00", {kZaro, "ZARO.CFG"}), env_, dir_,
                        dir_ + "/trace"))
        << z.error();
    // A torn record left by the kill before is announced first, then counted out.
    std::string first = z.next_line();
    if (first != opening[0]) first = z.next_line();
    ASSERT_EQ(first, opening[0]);
    std::string keys;
    for (int i = next; i < next + 40; ++i) keys += "type " + call(i) + "\nkey RET\nkey RET\nkey F10\n";
    z.send(keys);
    for (int n = 0; n < k[0]; ++n) ASSERT_TRUE(z.wait_for("speak 登録しました")) << z.err();
    if (k[1]) usleep(static_cast<useconds_t>(k[1]));
    ASSERT_EQ(z.kill_now(), 128 + SIGKILL) << z.err();

    int announced = 0;
    std::istringstream trace(without_voice_lines(read_file(dir_ + "/trace")));
    for (std::string l; std::getline(trace, l);) announced += l == "speak 登録しました";
    std::string problem;
    std::vector<LogRecord> got = read_log(dir_ + "/ZARO.DBC", dir_ + "/ZARO.DBL", &problem);
    ASSERT_GE(got.size(), kept.size() + static_cast<size_t>(announced));
    ASSERT_LE(got.size(), kept.size() + static_cast<size_t>(announced) + 1);
    for (int i = 0; i < announced; ++i) kept.push_back(contact(next + i));
    if (got.size() > kept.size()) kept.push_back(contact(next + announced));  // written, not yet said
    next += announced + 1;
    ASSERT_EQ(got.size(), kept.size());
    for (size_t i = 0; i < kept.size(); ++i) {
      EXPECT_EQ(got[i], log_record(static_cast<int>(i), kept[i])) << describe(got[i]);
    }
    // Only a torn tail may be left: no more than one entry or part of a record.
    std::string idx = read_file(dir_ + "/ZARO.DBC"), dat = read_file(dir_ + "/ZARO.DBL");
    EXPECT_LE(idx.size(), (kept.size() + 1) * 14) << problem;
    EXPECT_LT(dat.size(), (kept.size() + 1) * 131) << problem;
  }
  // The next contact takes the place of whatever was torn: the pair is
  // whole again and reads back as every record kept.
  {
    LiveZaro z;
    ASSERT_TRUE(z.start(with_frozen_clock("2026-12-20 09:00:00", {kZaro, "ZARO.CFG"}), env_, dir_,
                        dir_ + "/trace"))
        << z.error();
    ASSERT_TRUE(z.wait_for("speak ﾃﾞｰﾀ " + std::to_string(kept.size()) + " ｹﾝ"));
    z.send("type " + call(next) + "\nkey RET\nkey RET\nkey F10\nkey ESC\n");
    ASSERT_TRUE(z.wait_for("speak 終了します"));
    EXPECT_EQ(z.finish(), 0) << z.err();
    kept.push_back(contact(next));
  }
  std::string want;
  for (const Fields& f : kept) want += line_of(f);
  EXPECT_EQ(backup(), want);
}

}  // namespace
