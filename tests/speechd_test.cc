// Speech through a real speech-dispatcher: a private server whose one output
// module records every text it is given. What the program hands over must
// arrive there, all of it, in order, in UTF-8 (as NFKC, which the server
// applies), and the program must go on silently when the server is not there
// or goes away.
#include <algorithm>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sstream>
#include <thread>

#include "tests/helpers/live_zaro.h"
#include "tests/helpers/speechd_server.h"
#include "tests/helpers/tmux_session.h"
#include "tests/helpers/run_process.h"

namespace {

const std::string kProbe = std::string(ZARO_BINARY_DIR) + "/console_probe";
const std::string kZaro = std::string(ZARO_BINARY_DIR) + "/zaro";


size_t count_of(const std::string& hay, const std::string& needle) {
  size_t n = 0;
  for (size_t p = hay.find(needle); p != std::string::npos; p = hay.find(needle, p + 1)) ++n;
  return n;
}

class SpeechdTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!PrivateSpeechd::available()) GTEST_SKIP() << "speech-dispatcher is not installed";
#ifndef ZARO_TEST_GLIB
    GTEST_SKIP() << "no GLib to make the NFKC form of the expected texts";
#endif
    dir_ = make_temp_dir("speechd");
    server_ = std::make_unique<PrivateSpeechd>(dir_);
    ASSERT_TRUE(server_->start()) << server_->error();
  }
  void TearDown() override {
    server_.reset();
    if (!dir_.empty()) (void)std::system(("rm -rf '" + dir_ + "'").c_str());
  }
  std::map<std::string, std::string> env(const std::string& keys) {
    auto e = current_env();
    e["ZARO_KEYS"] = keys;
    e["ZARO_TRACE"] = dir_ + "/trace";
    e["ZARO_SCREEN"] = dir_ + "/screen";
    e["ZARO_SPEECH"] = "speechd";
    e["ZARO_FEP"] = "none";
    e["SPEECHD_ADDRESS"] = server_->address();
    // Keys from a script come faster than any text is said: every text is
    // to arrive, so no key cuts one off (the cut-off has its own test).
    e["ZARO_INTERRUPT"] = "off";
    // Texts as handed over (the readings have their own test).
    e["ZARO_READINGS"] = "off";
    // The texts of the program alone (what is typed, said back, has its own test).
    e["ZARO_ECHO"] = "off";
    return e;
  }
  // The recorded texts once n have arrived (or what came within the time).
  std::vector<std::string> recorded(size_t n) {
    wait_until([&] { return lines_of(server_->recorded()).size() >= n; });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // and nothing more
    return lines_of(server_->recorded());
  }
  // Whether the module has been given text, waiting for it as long as recorded().
  bool module_got(const std::string& text) {
    return wait_until([&] {
      auto r = lines_of(server_->recorded());
      return std::find(r.begin(), r.end(), text) != r.end();
    });
  }
  // The texts the trace says were handed over, as the module must see them
  // (what is typed, said back, too): each speak or echo line's text, or the
  // voice line's after it where there is one.
  std::vector<std::string> spoken_in_trace() {
    std::vector<std::string> v;
    for (const std::string& l : lines_of(read_file(dir_ + "/trace"))) {
      if (l.rfind("speak ", 0) == 0) v.push_back(nfkc(l.substr(6)));
      if (l.rfind("echo ", 0) == 0) v.push_back(nfkc(l.substr(5)));
      if (l.rfind("voice ", 0) == 0 && !v.empty()) v.back() = nfkc(l.substr(6));
    }
    return v;
  }
  std::string dir_;
  std::unique_ptr<PrivateSpeechd> server_;
};

TEST_F(SpeechdTest, TextsArriveAllInOrderInUtf8) {
  // Kanji, half-width kana (arriving as NFKC), in their spoken form (kana
  // and Latin letters apart, a decimal point in words), and a burst of short
  // texts handed over faster than spoken.
  std::string keys = "type l\ntype 登録しました\nkey RET\n"
                     "type l\ntype ｶｺﾆQSOｶﾞｱﾘﾏｽ\nkey RET\n"
                     "type l\ntype 7.050 CW\nkey RET\n";
  std::vector<std::string> want = {"登録しました", "カコニ QSO ガアリマス", "7 テン 0 5 0 CW"};
  for (int i = 1; i <= 15; ++i) {
    keys += "type l\ntype " + std::to_string(i) + "\nkey RET\n";
    want.push_back(std::to_string(i));
  }
  keys += "type q\n";
  write_file(dir_ + "/keys", keys);
  ProcessResult r = run_process({kProbe}, env(dir_ + "/keys"), dir_, "", 30);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(recorded(want.size()), want);
}

TEST_F(SpeechdTest, ZaroIsHeardAsTheTraceSays) {
  write_file(dir_ + "/ZARO.CFG", "DATA_PATH=./\r\n");
  write_file(dir_ + "/keys", "key RIGHT\nkey HELP\nkey DOWN\nkey ESC\nkey ESC\n");
  ProcessResult r = run_process({kZaro, "ZARO.CFG"}, env(dir_ + "/keys"), dir_, "", 30);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::vector<std::string> want = spoken_in_trace();
  ASSERT_GE(want.size(), 4u);
  EXPECT_NE(std::find(want.begin(), want.end(), "コールサイン"), want.end());
  EXPECT_EQ(recorded(want.size()), want);
}

// What is typed is said back through the same way to the server as every
// answer: each character, the one BS took back, the field's text after RET.
TEST_F(SpeechdTest, WhatIsTypedIsHeard) {
  write_file(dir_ + "/ZARO.CFG", "DATA_PATH=./\r\n");
  write_file(dir_ + "/keys", "type ja1x\nkey BS\ntype y\nkey RET\nkey RET\nkey ESC\nkey ESC\n");
  auto e = env(dir_ + "/keys");
  e.erase("ZARO_ECHO");  // the default
  ProcessResult r = run_process({kZaro, "ZARO.CFG"}, e, dir_, "", 30);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::vector<std::string> want = spoken_in_trace();
  // In their spoken forms: a call sign's characters, a report's digits, the labels as words.
  const std::vector<std::string> typed = {"J", "A", "1", "X", "X", "Y", "J A 1 Y", "ヒズ レポート", "5 9", "マイ レポート"};
  auto at = std::search(want.begin(), want.end(), typed.begin(), typed.end());
  EXPECT_NE(at, want.end()) << "not handed over in order";
  EXPECT_EQ(recorded(want.size()), want);
}

TEST_F(SpeechdTest, NoServerThereMeansSilentWork) {
  server_->stop();
  write_file(dir_ + "/keys", "type l\ntype 登録\nkey RET\ntype q\n");
  auto e = env(dir_ + "/keys");
  e["SPEECHD_ADDRESS"] = "unix_socket:" + dir_ + "/no-such.sock";
  ProcessResult r = run_process({kProbe}, e, dir_, "", 30);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(count_of(r.err, "speech is off"), 1u) << r.err;
  EXPECT_NE(read_file(dir_ + "/trace").find("line 登録"), std::string::npos);
}

// The server goes away in the middle of a run: what was handed over before
// arrived, the program says so once and goes on to the end without it.
TEST_F(SpeechdTest, ServerGoingAwayMidRun) {
  std::string fifo = dir_ + "/keys";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  ProcessResult r;
  std::thread run([&] { r = run_process({kProbe}, env(fifo), dir_, "", 30); });
  FILE* f = std::fopen(fifo.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs("type l\ntype 一\nkey RET\n", f);
  std::fflush(f);
  EXPECT_EQ(recorded(1), std::vector<std::string>{"一"});
  server_->stop();
  for (const char* t : {"二", "三", "四"}) {
    std::fprintf(f, "type l\ntype %s\nkey RET\n", t);
    std::fflush(f);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  std::fputs("screen\ntype q\n", f);
  std::fclose(f);
  run.join();
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(count_of(r.err, "speech server went away"), 1u) << r.err;
  EXPECT_NE(read_file(dir_ + "/screen").find("speech server went away"), std::string::npos);
  std::string tr = read_file(dir_ + "/trace");
  EXPECT_NE(tr.find("speak 四"), std::string::npos) << tr;
}

// Kanji reach the server as their readings in katakana (the server's NFKC
// widens the half-width kana); call signs and kana stay as they were.
TEST_F(SpeechdTest, KanjiArriveAsReadings) {
  write_file(dir_ + "/keys",
             "type l\ntype 登録しました\nkey RET\ntype l\ntype 見つかりません\nkey RET\n"
             "type l\ntype ｶｺﾆQSOｶﾞｱﾘﾏｽ\nkey RET\ntype l\ntype JA1ABC\nkey RET\ntype q\n");
  auto e = env(dir_ + "/keys");
  e["ZARO_READINGS"] = "auto";
  ProcessResult r = run_process({kProbe}, e, dir_, "", 30);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::vector<std::string> want = {nfkc("トウロクシマシタ"), nfkc("ミツカリマセン"), "カコニ QSO ガアリマス", "J A 1 A B C"};
  EXPECT_EQ(recorded(want.size()), want);
  // The trace keeps what was handed over.
  EXPECT_NE(read_file(dir_ + "/trace").find("line 登録しました"), std::string::npos);
}

// A key cuts off the text being said: the module that holds each text 3 s
// never finishes the first one, and the text after the key is said at once.
TEST_F(SpeechdTest, KeyCutsOffWhatIsBeingSaid) {
  for (bool interrupt : {true, false}) {
    SCOPED_TRACE(interrupt ? "ZARO_INTERRUPT=on" : "ZARO_INTERRUPT=off");
    server_->stop();
    unlink(server_->recorded_path().c_str());
    server_->set_hold(3);
    ASSERT_TRUE(server_->start()) << server_->error();
    std::string fifo = dir_ + "/keys";
    unlink(fifo.c_str());
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    auto e = env(fifo);
    e["ZARO_INTERRUPT"] = interrupt ? "on" : "off";
    ProcessResult r;
    std::thread run([&] { r = run_process({kProbe}, e, dir_, "", 30); });
    FILE* f = std::fopen(fifo.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("type l\ntype ｲﾁ\nkey RET\n", f);
    std::fflush(f);
    ASSERT_EQ(recorded(1), std::vector<std::string>{nfkc("ｲﾁ")});
    std::fputs("type l\ntype ﾆ\nkey RET\n", f);
    std::fflush(f);
    if (interrupt) {
      EXPECT_EQ(recorded(2), (std::vector<std::string>{nfkc("ｲﾁ"), nfkc("ﾆ")}));  // no "end" for the first
    } else {
      EXPECT_EQ(recorded(3), (std::vector<std::string>{nfkc("ｲﾁ"), "end", nfkc("ﾆ")}));  // the first said whole first
    }
    std::fputs("type q\n", f);
    std::fclose(f);
    run.join();
    EXPECT_EQ(r.exit_code, 0) << r.err;
  }
}

// The server killed in the middle of a run and started again is found again
// (within the 10 s between tries) and says so itself.
TEST_F(SpeechdTest, ServerRestartedIsFoundAgain) {
  write_file(dir_ + "/ZARO.CFG", "DATA_PATH=./\r\n");
  auto e = env("");
  e.erase("ZARO_KEYS");
  e.erase("ZARO_TRACE");
  e["ZARO_SPEECH"] = "auto";
  e["ZARO_ESPEAK_AUDIO"] = "none";
  LiveZaro z;
  ASSERT_TRUE(z.start({kZaro, "ZARO.CFG"}, e, dir_, dir_ + "/trace")) << z.error();
  ASSERT_TRUE(z.wait_for("speak Call:"));
  EXPECT_TRUE(module_got("コールサイン"));
  server_->stop();
  // espeak-ng takes over and says so.
  ASSERT_TRUE(z.wait_for("speak ｽﾋﾟｰﾁｻｰﾊﾞｰｶﾞ ｵｳﾄｳｼﾏｾﾝ ﾅｲｿﾞｳﾉｺｴﾃﾞ ﾖﾐﾏｽ")) << z.err();
  unlink(server_->recorded_path().c_str());
  ASSERT_TRUE(server_->start()) << server_->error();
  const std::string back = "ｽﾋﾟｰﾁｻｰﾊﾞｰﾆ ﾓﾄﾞﾘﾏｼﾀ";
  ASSERT_TRUE(z.wait_for("speak " + back)) << z.err();
  EXPECT_EQ(recorded(1), std::vector<std::string>{nfkc(back)});
  z.send("key RIGHT\n");
  EXPECT_TRUE(module_got("ヒヅケ"));
  z.send("key ESC\n");
  EXPECT_EQ(z.finish(), 0);
  EXPECT_NE(z.err().find("speechd: answers again"), std::string::npos) << z.err();
}

}  // namespace
