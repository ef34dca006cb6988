// A test fixture that runs the dialogue in-process on the headless console: a
// key script in a temporary file, the trace and the screen dump beside it, no
// speech backend. Tests call start(script), then the code under test, then
// read trace() and the screen.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "common/cp932.h"
#include "platform/console.h"
#include "platform/console_backend.h"
#include "zaro/program_exit.h"
#include "platform/speech.h"
#include "tests/helpers/run_process.h"
#include "tests/helpers/global_state.h"
#include "zaro/state.h"

class Headless : public ::testing::Test {
 protected:
  void SetUp() override {
    zaro::state_reset();
    dir_ = make_temp_dir("zaro-dialogue");
  }
  void TearDown() override {
    con_end();
    speech_end();
    zaro::state_reset();
    for (const char* v : {"ZARO_KEYS", "ZARO_TRACE", "ZARO_SCREEN", "ZARO_SPEECH"}) unsetenv(v);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  // Starts the console on a key script (lines of the ZARO_KEYS format) and
  // silent speech with a fresh trace.
  void start(const std::string& script) {
    write_file(dir_ + "/keys", script);
    write_file(dir_ + "/trace", "");
    setenv("ZARO_KEYS", (dir_ + "/keys").c_str(), 1);
    setenv("ZARO_TRACE", (dir_ + "/trace").c_str(), 1);
    setenv("ZARO_SCREEN", (dir_ + "/screen").c_str(), 1);
    setenv("ZARO_SPEECH", "none", 1);
    ASSERT_EQ(con_start(), 0);
    con_on_keys_ended(program_exit);  // as zaro_main does
    speech_start();
  }

  // The trace lines written so far (UTF-8).
  std::vector<std::string> trace() const {
    std::vector<std::string> lines;
    std::istringstream in(without_voice_lines(read_file(dir_ + "/trace")));
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }

  // The screen as con_dump_screen writes it: 25 rows of 80 CP932 bytes.
  std::vector<std::string> dump() const {
    std::filesystem::remove(dir_ + "/screen");
    con_dump_screen();
    std::vector<std::string> rows;
    std::istringstream in(read_file(dir_ + "/screen"));
    for (std::string l; std::getline(in, l) && l != "--";) rows.push_back(l);
    return rows;
  }
  // Row r (1-25) of a fresh dump.
  std::string row(int r) const {
    std::vector<std::string> rows = dump();
    return r >= 1 && r <= static_cast<int>(rows.size()) ? rows[r - 1] : std::string();
  }
  static uint8_t attr_at(int col, int r) { return con_screen().cell(col, r).attr; }

  // The CP932 bytes of a UTF-8 text, for comparing screen bytes.
  static std::string sj(const std::string& utf8) {
    std::string out;
    EXPECT_TRUE(utf8_to_cp932(utf8, out)) << utf8;
    return out;
  }

  std::string dir_;
};

// Runs code that must end by running out of keys: true when it did.
template <class F>
bool runs_out_of_keys(F f) {
  try {
    f();
  } catch (const ProgramExit& e) {
    return e.code == 2;
  }
  return false;
}
