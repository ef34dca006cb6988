// Speech servers that fail, and speech settings that are wrong: the program
// goes on at full speed, keeps the contact, falls back and says so, and ends
// in bounded time. The servers are a stand-in of our own on a private socket
// (tests/helpers/ssip_standin) with the faults real ones show; espeak-ng
// runs without playing (ZARO_ESPEAK_AUDIO=none), as on a machine without a
// sound card that still has the voice.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "tests/helpers/live_zaro.h"
#include "tests/helpers/tmux_session.h"  // wait_until
#include "tests/helpers/run_process.h"

namespace {

const std::string kZaro = std::string(ZARO_BINARY_DIR) + "/zaro";
const std::string kStandIn = std::string(ZARO_BINARY_DIR) + "/ssip_standin";
// "ｽﾋﾟｰﾁｻｰﾊﾞｰｶﾞ ｵｳﾄｳｼﾏｾﾝ ﾅｲｿﾞｳﾉｺｴﾃﾞ ﾖﾐﾏｽ"
const std::string kToEspeak = "speak ｽﾋﾟｰﾁｻｰﾊﾞｰｶﾞ ｵｳﾄｳｼﾏｾﾝ ﾅｲｿﾞｳﾉｺｴﾃﾞ ﾖﾐﾏｽ";
const std::string kOff = "speak ｵﾝｾｲｶﾞ ﾂｶｴﾏｾﾝ";

class StandIn {
 public:
  StandIn(const std::string& socket, const std::string& mode, const std::string& log) : socket_(socket) {
    pid_ = fork();
    if (pid_ == 0) {
      execl(kStandIn.c_str(), kStandIn.c_str(), socket.c_str(), mode.c_str(), log.c_str(),
            static_cast<char*>(nullptr));
      _exit(127);
    }
    for (int i = 0; i < kHangMs / 10 && access(socket.c_str(), F_OK) != 0; ++i) usleep(10000);
  }
  ~StandIn() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    unlink(socket_.c_str());
  }

 private:
  std::string socket_;
  pid_t pid_ = -1;
};

class SpeechFault : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    dir_ = make_temp_dir("speechfault");
    write_file(dir_ + "/ZARO.CFG", "DATA_PATH=./\r\n");
  }
  void TearDown() override { (void)std::system(("rm -rf '" + dir_ + "'").c_str()); }
  std::map<std::string, std::string> env() {
    auto e = program_env();
    e["ZARO_SPEECH"] = "auto";
    e["ZARO_ESPEAK_AUDIO"] = "none";
    e["SPEECHD_ADDRESS"] = "unix_socket:" + dir_ + "/s.sock";
    return e;
  }
  std::string dir_;
};

// One contact typed and written while the server fails under it.
constexpr const char* kContact = "type ja1abc\nkey RET\nkey LEFT\ntype 7.050CW\nkey RET\nkey RET\nkey F10\n";

TEST_P(SpeechFault, KeysAtFullSpeedFallbackSaidAndEscEnds) {
  StandIn server(dir_ + "/s.sock", GetParam(), dir_ + "/requests");
  LiveZaro z;
  ASSERT_TRUE(z.start({kZaro, "ZARO.CFG"}, env(), dir_, dir_ + "/trace")) << z.error();
  ASSERT_TRUE(z.wait_for("speak Call:")) << z.err();
  z.send(kContact);
  ASSERT_TRUE(z.wait_for("speak 登録しました")) << z.err();
  // The server is given up within its 2 s; espeak-ng says so, then says the
  // last text handed over before again (the two are traced together).
  // (A server that fails at once may have been given up before "Call:".)
  auto trace_has = [&](const std::string& line) {
    auto tr = lines_of(without_voice_lines(read_file(dir_ + "/trace")));
    return std::find(tr.begin(), tr.end(), line) != tr.end();
  };
  ASSERT_TRUE(wait_until([&] { return trace_has(kToEspeak); })) << z.err();
  EXPECT_NE(z.err().find("zaro: speech: speechd: "), std::string::npos) << z.err();
  // Esc ends the run although the server still holds a request (a run that
  // waited for it would be killed as hung).
  z.send("key ESC\n");
  ASSERT_TRUE(z.wait_for("speak 終了します"));
  EXPECT_EQ(z.finish(), 0);
  std::vector<std::string> tr = lines_of(without_voice_lines(read_file(dir_ + "/trace")));
  auto at = std::find(tr.begin(), tr.end(), kToEspeak);
  ASSERT_NE(at, tr.end());
  ASSERT_NE(at + 1, tr.end());
  // Every key was answered without waiting for the server: a server that
  // holds a request (for 5 s, or for ever) is given up only after the whole
  // contact was written; a program that waited for its answers would have
  // given it up at the first key, before the contact.
  if (std::string(GetParam()) == "mute" || std::string(GetParam()) == "slow") {
    EXPECT_LT(std::find(tr.begin(), tr.end(), "speak 登録しました") - tr.begin(), at - tr.begin());
  }
  // A server that holds its answers fails after the keys were all answered:
  // the text said again is then the very last one ("Call:" of the fresh
  // entry); one that fails at once fails somewhere in the keys.
  std::string last;
  for (auto i = tr.begin(); i != at; ++i)
    if (i->rfind("speak ", 0) == 0) last = *i;
  if (std::string(GetParam()) == "mute" || std::string(GetParam()) == "slow") {
    EXPECT_EQ(*(at + 1), last);
  } else if (!last.empty()) {
    // (Given up before the program handed anything over: nothing to say again.)
    EXPECT_EQ(*(at + 1), last);
  }
  std::string problem;
  auto recs = read_log(dir_ + "/ZARO.DBC", dir_ + "/ZARO.DBL", &problem);
  EXPECT_EQ(problem, "");
  ASSERT_EQ(recs.size(), 1u);
  EXPECT_EQ(recs[0].field[0], "JA1ABC");
}

INSTANTIATE_TEST_SUITE_P(Servers, SpeechFault, ::testing::Values("mute", "close", "slow", "garbage", "stream"));

// A server named explicitly is not replaced: speech is off, with three beeps
// and the line on row 25, and the program goes on.
TEST_F(SpeechFault, NamedServerThatFailsTurnsSpeechOff) {
  StandIn server(dir_ + "/s.sock", "close", dir_ + "/requests");
  auto e = env();
  e["ZARO_SPEECH"] = "speechd";
  e["ZARO_SCREEN"] = dir_ + "/screen";
  LiveZaro z;
  ASSERT_TRUE(z.start({kZaro, "ZARO.CFG"}, e, dir_, dir_ + "/trace")) << z.error();
  ASSERT_TRUE(z.wait_for("speak Call:"));
  // No key is pressed: the program's side takes the notice while it waits
  // for one, beeps and shows it.
  ASSERT_TRUE(z.wait_for(kOff)) << z.err();
  EXPECT_EQ(z.next_line(), "beep");
  EXPECT_EQ(z.next_line(), "beep");
  EXPECT_EQ(z.next_line(), "beep");
  z.send("screen\nkey ESC\n");
  EXPECT_EQ(z.finish(), 0);
  EXPECT_NE(read_file(dir_ + "/screen").find("speech server went away"), std::string::npos);
  for (const std::string& l : z.seen()) EXPECT_NE(l, kToEspeak);
}

// Wrong settings and addresses: a note in the log (standard error here),
// the default used, and the run goes on and ends as ever.
TEST_F(SpeechFault, BadSettingsAndAddressesNeitherStopNorHang) {
  write_file(dir_ + "/plain", "not a socket\n");
  struct Case {
    const char* var;
    std::string value;
    const char* note;  // in standard error
  } cases[] = {
      {"SPEECHD_ADDRESS", "garbage", "is not unix_socket:/path"},
      {"SPEECHD_ADDRESS", "unix_socket:", "is not unix_socket:/path"},
      {"SPEECHD_ADDRESS", "unix_socket:" + dir_ + "/none.sock", "none.sock"},
      {"SPEECHD_ADDRESS", "unix_socket:" + dir_ + "/plain", "plain"},
      {"ZARO_READINGS", "sometimes", "ZARO_READINGS=sometimes is not auto, on or off"},
      {"ZARO_INTERRUPT", "maybe", "ZARO_INTERRUPT=maybe is not on or off"},
      {"ZARO_ECHO", "loud", "ZARO_ECHO=loud is not on or off: on is used"},
      {"ZARO_SPEECH", "loud", "ZARO_SPEECH=loud is not auto"},
      // MeCab without its dictionary: speech without readings, said once.
      {"MECABRC", dir_ + "/no-such-mecabrc", "no MeCab dictionary, kanji are not read out"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.var) + "=" + c.value);
    auto e = env();
    e["ZARO_KEYS"] = dir_ + "/keys";
    e["ZARO_TRACE"] = dir_ + "/trace";
    e[c.var] = c.value;
    write_file(dir_ + "/keys", "key RIGHT\nkey LEFT\nkey ESC\n");
    write_file(dir_ + "/trace", "");
    // A run that hung is killed (and its exit code is not 0).
    ProcessResult r = run_process({kZaro, "ZARO.CFG"}, e, dir_, "", kHangSeconds);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.err.find(c.note), std::string::npos) << r.err;
    EXPECT_NE(without_voice_lines(read_file(dir_ + "/trace")).find("speak 終了します"), std::string::npos);
  }
}

// A control file that cannot be read ends the run before any screen: the
// end is heard, not only printed.
TEST_F(SpeechFault, ControlFileThatCannotBeReadIsHeard) {
  auto e = program_env();
  e["ZARO_KEYS"] = dir_ + "/keys";
  e["ZARO_TRACE"] = dir_ + "/trace";
  write_file(dir_ + "/keys", "key ESC\n");
  write_file(dir_ + "/EMPTY.CFG", "CALL=JA1ABC\r\n");
  struct Case {
    const char* cfg;
    const char* heard;
  } cases[] = {
      // Not there: offered first, and Esc declines.
      {"NOSUCH.CFG",
       "speak ｾｲｷﾞｮﾌｧｲﾙｶﾞ ｱﾘﾏｾﾝ ﾂｸﾘﾏｽｶ\nspeak ﾘﾀｰﾝﾃﾞ ﾂｸﾘﾏｽ ｴｽｹｰﾌﾟﾃﾞ ｼｭｳﾘｮｳｼﾏｽ\n"
       "speak ｾｲｷﾞｮﾌｧｲﾙｶﾞ ﾖﾒﾏｾﾝ ｼｭｳﾘｮｳｼﾏｽ\n"},
      {"EMPTY.CFG", "speak ｾｲｷﾞｮﾌｧｲﾙｶﾞ ﾖﾒﾏｾﾝ ｼｭｳﾘｮｳｼﾏｽ\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cfg);
    write_file(dir_ + "/trace", "");
    ProcessResult r = run_process({kZaro, c.cfg}, e, dir_, "", kHangSeconds);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_FALSE(r.out.empty());
    EXPECT_EQ(without_voice_lines(read_file(dir_ + "/trace")), c.heard);
  }
}

}  // namespace
