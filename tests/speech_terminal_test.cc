// Speech at a real terminal (tmux): nothing but the screen reaches it, a
// voice without a sound card turns speech off with beeps and a line on row
// 25, and an end before the screen is ever up is heard and printed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/helpers/tmux_session.h"
#include "tests/helpers/run_process.h"

namespace {

const std::string kZaro = std::string(ZARO_BINARY_DIR) + "/zaro";
const std::string kStandIn = std::string(ZARO_BINARY_DIR) + "/ssip_standin";

class SpeechTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    if (TmuxSession::tmux_path().empty()) GTEST_SKIP() << "tmux is not installed";
    dir_ = make_temp_dir("speechterm");
    write_file(dir_ + "/ZARO.CFG", "DATA_PATH=./\r\n");
  }
  void TearDown() override {
    if (standin_ > 0) {
      kill(standin_, SIGKILL);
      waitpid(standin_, nullptr, 0);
    }
    if (!dir_.empty()) (void)std::system(("rm -rf '" + dir_ + "'").c_str());
  }
  std::map<std::string, std::string> env() {
    return {{"ZARO_TRACE", dir_ + "/trace"}, {"ZARO_FEP", "none"}, {"XDG_STATE_HOME", dir_ + "/state"}};
  }
  std::vector<std::string> trace() { return lines_of(without_voice_lines(read_file(dir_ + "/trace"))); }
  bool traced(const std::string& line, int ms = kHangMs) {
    return wait_until([&] {
      auto t = trace();
      return std::find(t.begin(), t.end(), line) != t.end();
    }, ms);
  }
  std::string log() { return read_file(dir_ + "/state/zaro/zaro.log"); }
  std::string dir_;
  pid_t standin_ = -1;
};

// espeak-ng direct on a machine without a sound card: its audio library's
// complaints go to the log file, not over the screen; speech is off, said
// with three beeps and on row 25; after the end one line names the log.
TEST_F(SpeechTerminal, VoiceWithoutSoundCardTurnsSpeechOffQuietly) {
  auto e = env();
  e["ZARO_SPEECH"] = "espeak";
  TmuxSession t;
  ASSERT_TRUE(t.start(kZaro + " ZARO.CFG", e, dir_)) << t.error();
  ASSERT_TRUE(traced("speak Call:"));
  ASSERT_TRUE(wait_until([&] { return log().find("zaro: speech: espeak: ") != std::string::npos; }))
      << log();
  t.keys({"Right"});
  ASSERT_TRUE(traced("speak ｵﾝｾｲｶﾞ ﾂｶｴﾏｾﾝ"));
  // The beeps are traced just after the notice: read once they are there.
  std::vector<std::string> tr;
  auto at = tr.end();
  ASSERT_TRUE(wait_until([&] {
    tr = trace();
    at = std::find(tr.begin(), tr.end(), "speak ｵﾝｾｲｶﾞ ﾂｶｴﾏｾﾝ");
    return tr.end() - at >= 4;
  })) << tr.size();
  EXPECT_EQ(std::vector<std::string>(at + 1, at + 4), (std::vector<std::string>{"beep", "beep", "beep"}));
  ASSERT_TRUE(wait_until([&] { return t.capture().find("speech is off") != std::string::npos; }));
  std::vector<std::string> rows = lines_of(t.capture());
  ASSERT_EQ(rows.size(), 25u);
  EXPECT_NE(rows[24].find("zaro: no speech server or voice found, speech is off"), std::string::npos) << rows[24];
  for (const std::string& r : rows) {
    EXPECT_EQ(r.find("ALSA"), std::string::npos) << r;
    EXPECT_EQ(r.find("zaro: speech:"), std::string::npos) << r;
  }
  t.keys({"Escape"});
  ASSERT_TRUE(wait_until([&] { return t.exit_code() >= 0; }));
  EXPECT_EQ(t.exit_code(), 0);
  std::string after = t.capture();
  EXPECT_NE(after.find("zaro: notes of this run are in " + dir_ + "/state/zaro/zaro.log"), std::string::npos)
      << after;
  EXPECT_EQ(after.find("ALSA"), std::string::npos) << after;
}

// A TERM that names no terminal: the end is said (the speech server gets
// the text) and printed, with the log file named.
TEST_F(SpeechTerminal, UnusableTerminalIsSaidAndPrinted) {
  std::string sock = dir_ + "/s.sock";
  standin_ = fork();
  if (standin_ == 0) {
    execl(kStandIn.c_str(), kStandIn.c_str(), sock.c_str(), "ok", (dir_ + "/requests").c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  ASSERT_TRUE(wait_until([&] { return access(sock.c_str(), F_OK) == 0; }));
  auto e = env();
  e["ZARO_SPEECH"] = "speechd";
  e["SPEECHD_ADDRESS"] = "unix_socket:" + sock;
  TmuxSession t;
  ASSERT_TRUE(t.start("TERM=nosuchterm " + kZaro + " ZARO.CFG", e, dir_)) << t.error();
  ASSERT_TRUE(wait_until([&] { return t.exit_code() >= 0; }));
  EXPECT_EQ(t.exit_code(), 1);
  std::string screen = t.capture();
  EXPECT_NE(screen.find("zaro: cannot use the terminal (TERM=nosuchterm)"), std::string::npos) << screen;
  EXPECT_NE(screen.find("zaro: notes of this run are in"), std::string::npos) << screen;
  EXPECT_NE(without_voice_lines(read_file(dir_ + "/trace")).find("speak ﾀｰﾐﾅﾙｶﾞ ﾂｶｴﾏｾﾝ ｼｭｳﾘｮｳｼﾏｽ"), std::string::npos);
  EXPECT_NE(read_file(dir_ + "/requests").find("ﾀｰﾐﾅﾙｶﾞ ﾂｶｴﾏｾﾝ ｼｭｳﾘｮｳｼﾏｽ"), std::string::npos)
      << read_file(dir_ + "/requests");
}

}  // namespace
