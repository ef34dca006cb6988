#include "platform/stderr_log.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/helpers/run_process.h"

namespace {

// The run's notes echoed at the terminal when it ends: whatever a library or
// a server wrote into them, their control bytes are shown escaped, the line
// ends as they are; the log file keeps the bytes.
TEST(StderrLog, NotesEchoedAtTheEndShowControlBytesEscaped) {
  const std::string dir = make_temp_dir("stderrlog");
  const std::string terminal = dir + "/terminal";
  std::fflush(stderr);
  const int real = dup(STDERR_FILENO);
  const int shown = open(terminal.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  ASSERT_GE(shown, 0);
  dup2(shown, STDERR_FILENO);
  close(shown);
  const char* old_state = std::getenv("XDG_STATE_HOME");
  const std::string kept = old_state ? old_state : "";
  setenv("XDG_STATE_HOME", dir.c_str(), 1);
  const bool started = stderr_log_start();
  std::fprintf(stderr, "zaro: speech: not an SSIP reply: \x1b]2;OWNED\a\n\tnext\n");
  stderr_log_echo_at_end();
  stderr_log_end();
  std::fflush(stderr);
  dup2(real, STDERR_FILENO);
  close(real);
  if (old_state) setenv("XDG_STATE_HOME", kept.c_str(), 1); else unsetenv("XDG_STATE_HOME");
  ASSERT_TRUE(started);
  EXPECT_EQ(read_file(terminal), "zaro: speech: not an SSIP reply: \\x1b]2;OWNED\\x07\n\tnext\n"
                                 "zaro: notes of this run are in " + dir + "/zaro/zaro.log\n");
  EXPECT_EQ(read_file(dir + "/zaro/zaro.log"), "zaro: speech: not an SSIP reply: \x1b]2;OWNED\a\n\tnext\n");
  std::filesystem::remove_all(dir);
}

}  // namespace
