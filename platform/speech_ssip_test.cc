// The SSIP client against a stand-in server that streams a reply without end.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/speech_output.h"
#include "tests/helpers/run_process.h"

namespace {

const std::string kStandIn = std::string(ZARO_BINARY_DIR) + "/ssip_standin";

long max_rss_kb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

// A server that streams data lines and never ends its reply: the client
// keeps at most 64 KB of one reply and takes the rest as no SSIP reply, at
// once (before, it kept every line until its deadline: over a hundred MB).
TEST(SsipClient, AReplyThatNeverEndsIsRefusedWithoutHoldingIt) {
  const std::string dir = make_temp_dir("ssip");
  const std::string sock = dir + "/s.sock";
  pid_t pid = fork();
  if (pid == 0) {
    execl(kStandIn.c_str(), kStandIn.c_str(), sock.c_str(), "stream", static_cast<char*>(nullptr));
    _exit(127);
  }
  for (int i = 0; i < 500 && access(sock.c_str(), F_OK) != 0; ++i) usleep(10000);
  const long before = max_rss_kb();
  // A deadline long enough that only the bound can end the reply early.
  auto out = make_ssip_output(sock, 20000, false);
  std::string err;
  EXPECT_FALSE(out->open(&err));
  EXPECT_EQ(err, "not an SSIP reply (more than 64 KB)");
  EXPECT_LT(max_rss_kb() - before, 16 * 1024) << "kB more at most";
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  std::filesystem::remove_all(dir);
}

}  // namespace
