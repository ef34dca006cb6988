// awdconv at a terminal: the area key is read in raw mode with our own echo,
// keys that name no area are refused with a beep, and the terminal is set
// back however the program ends.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "tests/helpers/aja_records.h"
#include "tests/helpers/hang.h"

namespace conv_test {
namespace {

// awdconv on a pseudo-terminal of its own, as its controlling terminal. The
// test keeps the terminal's slave side open to read its settings.
class PtyRun {
 public:
  PtyRun(const WorkDir& w, const char* sw) {
    termios t = {};  // a terminal as a shell leaves it: line editing, echo, signals
    t.c_iflag = ICRNL;
    t.c_oflag = OPOST | ONLCR;
    t.c_cflag = CS8 | CREAD;
    t.c_lflag = ICANON | ECHO | ISIG;
    t.c_cc[VINTR] = 3;
    t.c_cc[VSUSP] = 26;
    t.c_cc[VMIN] = 1;
    cfsetspeed(&t, B38400);
    if (openpty(&master_, &slave_, nullptr, &t, nullptr) != 0) ADD_FAILURE() << "openpty";
    pid_ = fork();
    if (pid_ == 0) {
      setsid();
      ioctl(slave_, TIOCSCTTY, 0);
      dup2(slave_, 0);
      dup2(slave_, 1);
      dup2(slave_, 2);
      close(master_);
      if (chdir(w.path("").c_str()) != 0) _exit(126);
      setenv("LC_ALL", "C.UTF-8", 1);
      alarm(2 * kHangSeconds);  // a hung run is killed
      std::string prog = program("awdconv");
      execl(prog.c_str(), prog.c_str(), sw, static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~PtyRun() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    close(master_);
    close(slave_);
  }

  // Reads the terminal's output until it holds `s` after what was matched
  // before; false when it never comes (a hang).
  bool wait_for(const std::string& s) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kHangMs);
    for (;;) {
      size_t at = out_.find(s, seen_);
      if (at != std::string::npos) {
        seen_ = at + s.size();
        return true;
      }
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd p = {master_, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
      char buf[512];
      ssize_t n = read(master_, buf, sizeof buf);
      if (n <= 0) return false;
      out_.append(buf, static_cast<size_t>(n));
    }
  }
  // Waits until the program has put the terminal into raw mode (or back).
  bool wait_mode(bool raw) {
    for (int i = 0; i < kHangMs / 10; ++i) {
      if (in_raw_mode() == raw) return true;
      usleep(10000);
    }
    return false;
  }
  bool in_raw_mode() {
    termios t;
    tcgetattr(slave_, &t);
    return !(t.c_lflag & ICANON) && !(t.c_lflag & ECHO);
  }
  void type(const std::string& keys) { ASSERT_EQ(write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size())); }
  // The wait status of the program.
  int wait_end() {
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return status;
  }
  const std::string& out() const { return out_; }

 private:
  int master_ = -1, slave_ = -1;
  pid_t pid_ = -1;
  std::string out_;
  size_t seen_ = 0;
};

TEST(AwdconvTerminal, RawKeyWithEchoRefusedKeysBeepTerminalSetBack) {
  WorkDir w;
  w.put("1AJA.TXT", "A1,a,b\r\n");
  w.put("\xB1" "AJA.TXT", "A2,c,d\r\n");
  PtyRun p(w, "/b");
  ASSERT_TRUE(p.wait_for("エリアナンバー?: "));
  ASSERT_TRUE(p.wait_mode(true));
  p.type("1");
  ASSERT_TRUE(p.wait_for("1   ok\r\n"));  // echoed once, by the program
  ASSERT_TRUE(p.wait_for("エリアナンバー?: "));
  ASSERT_TRUE(p.wait_mode(true));
  // Enter, a cursor key (an escape sequence, not ESC) and a kanji name no area.
  for (const char* key : {"\r", "\033[A", "東"}) {
    SCOPED_TRACE(key);
    p.type(key);
    ASSERT_TRUE(p.wait_for("\a"));
  }
  // Function and cursor keys end at their final byte: the key typed right
  // after them is read as a key of its own.
  p.type("\033[15~\033[[A\033OP1");
  ASSERT_TRUE(p.wait_for("\a\a\a1   ok\r\n"));
  ASSERT_TRUE(p.wait_for("エリアナンバー?: "));
  ASSERT_TRUE(p.wait_mode(true));
  p.type("ｱ");  // typed in UTF-8, taken as its CP932 byte
  ASSERT_TRUE(p.wait_for("ｱ   ok\r\n"));
  EXPECT_EQ(w.get("\xB1" "AJA.DBL"), aja_rec("A2", "c", "d"));
  ASSERT_TRUE(p.wait_for("エリアナンバー?: "));
  ASSERT_TRUE(p.wait_mode(true));
  p.type("\033");
  int status = p.wait_end();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_FALSE(p.in_raw_mode());
  EXPECT_EQ(p.out().find("\033"), std::string::npos);  // nothing typed came back raw
}

TEST(AwdconvTerminal, InterruptAtThePromptSetsTheTerminalBack) {
  WorkDir w;
  PtyRun p(w, "/t");
  ASSERT_TRUE(p.wait_for("エリアナンバー?: "));
  ASSERT_TRUE(p.wait_mode(true));
  p.type("\x03");  // Ctrl-C
  int status = p.wait_end();
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGINT);
  EXPECT_FALSE(p.in_raw_mode());
}

}  // namespace
}  // namespace conv_test
