#include "platform/printer.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

#include "tests/helpers/run_process.h"

namespace {

using Clock = std::chrono::steady_clock;

class PrinterTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = make_temp_dir("printer"); }
  void TearDown() override {
    unsetenv("ZARO_PRINTER");
    (void)std::system(("rm -rf '" + dir_ + "'").c_str());
  }
  // Runs one job to its end, polling as the program does between keys (the
  // bound only catches a hang).
  PrinterJob::Status print(const std::string& cmd, const std::string& bytes, int limit_ms = kPrinterLimitMs) {
    setenv("ZARO_PRINTER", cmd.c_str(), 1);
    PrinterJob job;
    if (!job.start(bytes.data(), bytes.size(), limit_ms)) return PrinterJob::kFailed;
    const auto give_up = Clock::now() + std::chrono::seconds(60);
    PrinterJob::Status st;
    while ((st = job.poll()) == PrinterJob::kRunning && Clock::now() < give_up) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return st;
  }
  std::string dir_;
};

TEST_F(PrinterTest, LabelBytesReachTheCommandOneRunEach) {
  const std::string label = "JA1XYZ\r\n\x93\x8C\x8B\x9E\r\n";
  std::string out = dir_ + "/printed";
  EXPECT_EQ(print("cat >> '" + out + "'; echo --- >> '" + out + "'", label), PrinterJob::kPrinted);
  EXPECT_EQ(print("cat >> '" + out + "'; echo --- >> '" + out + "'", label), PrinterJob::kPrinted);
  EXPECT_EQ(read_file(out), label + "---\n" + label + "---\n");
}

TEST_F(PrinterTest, FailuresAreFailedLabels) {
  struct {
    const char* what;
    std::string cmd;
  } cases[] = {
      {"exits non-zero", "cat >/dev/null; exit 3"},
      {"no default destination", "echo 'lp: Error - No default destination.' >&2; exit 1"},
      {"command not found", "no-such-printer-command-here"},
      {"killed", "kill -9 $$"},
  };
  for (auto& c : cases) EXPECT_EQ(print(c.cmd, "label\r\n"), PrinterJob::kFailed) << c.what;
}

// A command that ends without reading its input must not take the program
// down with SIGPIPE; its exit code decides. A label longer than the socket
// takes at once goes in as the command reads it.
TEST_F(PrinterTest, CommandThatReadsNothingIsNoSigpipe) {
  std::string big(1 << 20, 'x');
  EXPECT_EQ(print("exit 0", big), PrinterJob::kPrinted);
  EXPECT_EQ(print("exit 1", big), PrinterJob::kFailed);
  EXPECT_EQ(print("head -c 10 >/dev/null", big), PrinterJob::kPrinted);
  std::string out = dir_ + "/big";
  EXPECT_EQ(print("cat > '" + out + "'", big), PrinterJob::kPrinted);
  EXPECT_EQ(read_file(out), big);
}

TEST_F(PrinterTest, StandardOutputOfTheCommandIsKeptOffOurs) {
  // The station log's own standard output is compared in scripted runs.
  testing::internal::CaptureStdout();
  EXPECT_EQ(print("cat", "label text\r\n"), PrinterJob::kPrinted);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// A command that does not return: starting it and asking about it never
// wait, and past its time it is ended with every process it started.
TEST_F(PrinterTest, ACommandThatDoesNotReturnIsEndedWithItsGroup) {
  const std::string pids = dir_ + "/pids";
  setenv("ZARO_PRINTER", ("sleep 100 & echo $! > '" + pids + "'; sleep 100").c_str(), 1);
  PrinterJob job;
  const auto t0 = Clock::now();
  ASSERT_TRUE(job.start("label\n", 6, 3000));
  EXPECT_EQ(job.poll(), PrinterJob::kRunning);
  // A start or a poll that waited for the command (100 s) would be hung.
  EXPECT_LT(Clock::now() - t0, std::chrono::milliseconds(kHangMs));
  PrinterJob::Status st;
  const auto give_up = Clock::now() + std::chrono::seconds(60);
  while ((st = job.poll()) == PrinterJob::kRunning && Clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(st, PrinterJob::kFailed);
  EXPECT_GE(Clock::now() - t0, std::chrono::milliseconds(3000));
  // The sleep it left in the background was ended with it.
  const std::string pid_text = read_file(pids);
  ASSERT_FALSE(pid_text.empty());
  const pid_t bg = static_cast<pid_t>(std::stol(pid_text));
  bool gone = false;
  for (int i = 0; i < 2000 && !gone; ++i) {
    gone = kill(bg, 0) != 0 && errno == ESRCH;
    if (!gone) {
      // (a zombie until init reaps it: its state says so)
      const std::string stat = read_file("/proc/" + std::to_string(bg) + "/stat");
      gone = stat.empty() || stat.find(") Z") != std::string::npos;
    }
    if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(gone);
}

}  // namespace
