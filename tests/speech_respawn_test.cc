// The user's own speech-dispatcher, as a new user has it: no SPEECHD_ADDRESS,
// the server started on demand at its default socket, ending on its idle
// timeout and leaving the socket file behind. zaro starts it again from that
// state, and its texts reach the server on every run, not only the first.
//
// The server is the real speech-dispatcher, started by zaro itself
// (`speech-dispatcher --spawn`) with the user's configuration from a private
// XDG_CONFIG_HOME: one output module that records what it is given, and a
// two-second idle timeout.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "tests/helpers/live_zaro.h"
#include "tests/helpers/run_process.h"
#include "tests/helpers/speechd_server.h"
#include "tests/helpers/tmux_session.h"

namespace {

const std::string kZaro = std::string(ZARO_BINARY_DIR) + "/zaro";

// The errno a connect to the socket gets (0: a server took it).
int connect_errno(const std::string& path) {
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  std::strncpy(a.sun_path, path.c_str(), sizeof a.sun_path - 1);
  int e = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 ? 0 : errno;
  close(fd);
  return e;
}

class SpeechRespawn : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!PrivateSpeechd::available()) GTEST_SKIP() << "speech-dispatcher is not installed";
#ifndef ZARO_TEST_GLIB
    GTEST_SKIP() << "no GLib to make the NFKC form of the expected texts";
#endif
    dir_ = make_temp_dir("respawn");
    for (const char* d : {"/run", "/home", "/config", "/log", "/work"}) mkdir((dir_ + d).c_str(), 0700);
    // The stock configuration's way of finding modules and the socket; only
    // the module, the language and the idle timeout are the test's own.
    write_recorder_config(dir_ + "/config/speech-dispatcher", dir_ + "/log", recorded_path(), "", "Timeout 2\n");
    write_file(dir_ + "/work/ZARO.CFG", "DATA_PATH=./\r\n");
    write_file(dir_ + "/work/keys", "key RIGHT\nkey LEFT\nkey ESC\n");
  }
  void TearDown() override {
    if (dir_.empty()) return;
    // A server still waiting out its timeout is ended here.
    if (pid_t pid = server_pid(); pid > 0) kill(pid, SIGTERM);
    wait_until([&] { return server_pid() <= 0; });
    (void)std::system(("rm -rf '" + dir_ + "'").c_str());
  }
  std::string socket_path() const { return dir_ + "/run/speech-dispatcher/speechd.sock"; }
  std::string recorded_path() const { return dir_ + "/recorded.txt"; }
  // The running server's pid (from its pid file), or 0 when none runs.
  pid_t server_pid() const {
    std::string s = read_file(dir_ + "/run/speech-dispatcher/pid/speech-dispatcher.pid");
    pid_t pid = static_cast<pid_t>(std::atoi(s.c_str()));
    return pid > 0 && kill(pid, 0) == 0 ? pid : 0;
  }
  std::map<std::string, std::string> env() const {
    auto e = program_env();
    e.erase("SPEECHD_ADDRESS");
    e["XDG_RUNTIME_DIR"] = dir_ + "/run";
    e["HOME"] = dir_ + "/home";
    e["XDG_CONFIG_HOME"] = dir_ + "/config";
    e["ZARO_SPEECH"] = "speechd";
    e["ZARO_KEYS"] = "keys";
    e["ZARO_TRACE"] = dir_ + "/trace";
    e["ZARO_FEP"] = "none";
    e["ZARO_INTERRUPT"] = "off";
    e["ZARO_READINGS"] = "off";
    e["ZARO_ECHO"] = "off";
    return e;
  }
  // One run: every text it handed over (its trace's "speak" lines) reaches
  // the module, in order.
  void run_and_hear_it(const char* which) {
    SCOPED_TRACE(which);
    unlink((dir_ + "/trace").c_str());
    unlink(recorded_path().c_str());
    ProcessResult r = run_process({kZaro, "ZARO.CFG"}, env(), dir_ + "/work", "", 30);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::vector<std::string> want;
    for (const std::string& l : lines_of(read_file(dir_ + "/trace"))) {
      if (l.rfind("speak ", 0) == 0) want.push_back(nfkc(l.substr(6)));
      if (l.rfind("voice ", 0) == 0 && !want.empty()) want.back() = nfkc(l.substr(6));  // what the voice got
    }
    ASSERT_GE(want.size(), 3u);
    wait_until([&] { return lines_of(read_file(recorded_path())).size() >= want.size(); });
    EXPECT_EQ(lines_of(read_file(recorded_path())), want) << r.err;
    EXPECT_EQ(r.err.find("speech is off"), std::string::npos) << r.err;
  }
  std::string dir_;
};

TEST_F(SpeechRespawn, ServerThatEndedOnItsTimeoutIsStartedAgain) {
  // No socket at all: the first run starts the server.
  ASSERT_NE(connect_errno(socket_path()), 0);
  run_and_hear_it("first run, no socket");
  ASSERT_GT(server_pid(), 0) << "the first run left no server running";

  // The server ends on its own two seconds after zaro left, its socket stays.
  ASSERT_TRUE(wait_until([&] { return server_pid() <= 0; }, 30000)) << "the server did not end on its timeout";
  struct stat st;
  ASSERT_EQ(stat(socket_path().c_str(), &st), 0) << "the server took its socket with it";
  ASSERT_EQ(connect_errno(socket_path()), ECONNREFUSED);

  run_and_hear_it("second run, a socket left behind");
  EXPECT_EQ(connect_errno(socket_path()), 0) << "no server at the socket after the second run";
}

// The server killed while zaro runs (its socket left behind): espeak-ng
// takes over, and at the next try the server is started again and takes
// the voice back.
TEST_F(SpeechRespawn, ServerKilledMidRunIsStartedAgain) {
  auto e = env();
  e.erase("ZARO_KEYS");
  e.erase("ZARO_TRACE");
  e["ZARO_SPEECH"] = "auto";
  e["ZARO_ESPEAK_AUDIO"] = "none";
  LiveZaro z;
  ASSERT_TRUE(z.start({kZaro, "ZARO.CFG"}, e, dir_ + "/work", dir_ + "/trace")) << z.error();
  ASSERT_TRUE(z.wait_for("speak Call:")) << z.err();
  auto module_got = [&](const std::string& text) {
    return wait_until([&] {
      auto r = lines_of(read_file(recorded_path()));
      return std::find(r.begin(), r.end(), text) != r.end();
    });
  };
  ASSERT_TRUE(module_got("コールサイン"));  // "Call:" in its spoken form
  pid_t pid = server_pid();
  ASSERT_GT(pid, 0);
  kill(pid, SIGKILL);
  ASSERT_TRUE(wait_until([&] { return server_pid() <= 0; }));
  ASSERT_EQ(connect_errno(socket_path()), ECONNREFUSED);
  ASSERT_TRUE(z.wait_for("speak ｽﾋﾟｰﾁｻｰﾊﾞｰｶﾞ ｵｳﾄｳｼﾏｾﾝ ﾅｲｿﾞｳﾉｺｴﾃﾞ ﾖﾐﾏｽ")) << z.err();
  const std::string back = "ｽﾋﾟｰﾁｻｰﾊﾞｰﾆ ﾓﾄﾞﾘﾏｼﾀ";
  ASSERT_TRUE(z.wait_for("speak " + back, 30000)) << z.err();
  EXPECT_TRUE(module_got(nfkc(back)));
  z.send("key RIGHT\n");
  EXPECT_TRUE(module_got("ヒヅケ"));  // "Date:"
  z.send("key ESC\n");
  EXPECT_EQ(z.finish(), 0) << z.err();
}

// A socket the user's own server does not listen on, whatever left it: a
// stale socket file made here, not by the server.
TEST_F(SpeechRespawn, StaleSocketFileIsReplaced) {
  mkdir((dir_ + "/run/speech-dispatcher").c_str(), 0700);
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  std::strncpy(a.sun_path, socket_path().c_str(), sizeof a.sun_path - 1);
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0) << std::strerror(errno);
  close(fd);
  ASSERT_EQ(connect_errno(socket_path()), ECONNREFUSED);
  run_and_hear_it("a stale socket file");
}

// With SPEECHD_ADDRESS the server is the one named there: nothing is started.
TEST_F(SpeechRespawn, NamedServerIsNeverStarted) {
  auto e = env();
  e["SPEECHD_ADDRESS"] = "unix_socket:" + socket_path();
  ProcessResult r = run_process({kZaro, "ZARO.CFG"}, e, dir_ + "/work", "", 30);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.err.find("speech is off"), std::string::npos) << r.err;
  EXPECT_EQ(server_pid(), 0);
  EXPECT_NE(connect_errno(socket_path()), 0);
}

}  // namespace
