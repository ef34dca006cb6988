/*
 * Runs printer_send with real shell commands and checks the bytes they receive and the result that
 * comes back. The fixture's send() sets ZARO_PRINTER just before the call, as printer_send reads
 * it anew on each run, and TearDown clears it so that the setting does not reach a later test.
 */
#include "platform/printer.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "tests/helpers/run_process.h"

namespace {

class PrinterTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = make_temp_dir("printer"); }
  void TearDown() override {
    unsetenv("ZARO_PRINTER");
    (void)std::system(("rm -rf '" + dir_ + "'").c_str());
  }
  int send(const std::string& cmd, const std::string& bytes) {
    setenv("ZARO_PRINTER", cmd.c_str(), 1);
    return printer_send(bytes.data(), bytes.size());
  }
  std::string dir_;
};

TEST_F(PrinterTest, LabelBytesReachTheCommandOneRunEach) {
  const std::string label = "JA1XYZ\r\n\x93\x8C\x8B\x9E\r\n";
  std::string out = dir_ + "/printed";
  EXPECT_EQ(send("cat >> '" + out + "'; echo --- >> '" + out + "'", label), 0);
  EXPECT_EQ(send("cat >> '" + out + "'; echo --- >> '" + out + "'", label), 0);
  // Each run appends the label and its own mark, so two marks show two runs, with CR LF and the
  // high bytes unchanged.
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
  // The shell itself exits with 127 for a command it cannot find, so that case is a non-zero exit
  // too.
  for (auto& c : cases) EXPECT_EQ(send(c.cmd, "label\r\n"), -1) << c.what;
}

// A command that ends without reading its input must not take the program
// down with SIGPIPE; its exit code decides.
TEST_F(PrinterTest, CommandThatReadsNothingIsNoSigpipe) {
  // One MiB is more than a pipe holds by default, so the command ends with input still unwritten.
  std::string big(1 << 20, 'x');
  EXPECT_EQ(send("exit 0", big), 0);
  EXPECT_EQ(send("exit 1", big), -1);
  EXPECT_EQ(send("head -c 10 >/dev/null", big), 0);
}

TEST_F(PrinterTest, StandardOutputOfTheCommandIsKeptOffOurs) {
  // The station log's own standard output is compared in scripted runs.
  testing::internal::CaptureStdout();
  EXPECT_EQ(send("cat", "label text\r\n"), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

}  // namespace
