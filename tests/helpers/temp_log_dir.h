// What the tests on a log in a temporary directory share: a fixture with that
// directory as the working directory, the configuration a control file
// without optional keys leaves, contacts appended from backup lines, and a
// switch operation run with its exit code and standard output caught.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "zaro/program_exit.h"
#include "platform/speech.h"
#include "tests/helpers/run_process.h"
#include "tests/helpers/headless_console.h"
#include "zaro/log_report.h"
#include "zaro/log_store.h"
#include "tests/helpers/global_state.h"
#include "zaro/state.h"

// Speech and the trace (fresh and empty, in dir) without a console, as in a
// switch run.
inline void start_silent_speech(const std::string& dir) {
  write_file(dir + "/trace", "");
  setenv("ZARO_TRACE", (dir + "/trace").c_str(), 1);
  setenv("ZARO_SPEECH", "none", 1);
  speech_start();
}

// Runs f; returns the exit code it ended the program with, or -1. Standard
// output lands in *out.
template <class F>
int exit_code_of(F f, std::string* out) {
  testing::internal::CaptureStdout();
  int code = -1;
  try {
    f();
  } catch (const ProgramExit& e) {
    code = e.code;
  }
  *out = testing::internal::GetCapturedStdout();
  return code;
}

// Opens the log T.CFG in dir with the configuration a control file without
// optional keys leaves.
inline void open_plain_log(const std::string& dir) {
  zaro::g.cfg.data_path = dir + "/";
  std::strcpy(zaro::g.cfg.rsnum, "59");
  std::strcpy(zaro::g.cfg.memo, "*");
  zaro::g.cfg.autojump = 'Y';
  zaro::g.cfg.knjqra = zaro::g.cfg.knjqth = 'N';
  zaro::g.run.control_name = "T.CFG";
  std::strcpy(zaro::g.run.date_text, "Jan/05/1994");
  zaro::log_open(zaro::g);
}

// Appends a contact given as a backup line (CP932 texts, Call first, comma
// between fields; a text longer than a slot is cut to it).
inline void append_csv(const std::string& csv) {
  using zaro::g;
  size_t from = 0;
  for (int f = 0; f < zaro::kFieldCount; ++f) {
    size_t comma = csv.find(',', from);
    std::string t = csv.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
    std::memset(g.log.entry[f], 0, zaro::kSlotSize);
    std::memcpy(g.log.entry[f], t.data(), std::min<size_t>(t.size(), zaro::kSlotSize - 1));
    from = comma == std::string::npos ? csv.size() : comma + 1;
  }
  g.log.current = g.log.count;
  ASSERT_EQ(zaro::log_append(zaro::g), 0);
}

// The headless console with the log ZARO.DBC / ZARO.DBL in dir_, which is
// also the working directory (where the program looks for its own files).
// The log is not opened here; TearDown closes it.
class TempLogDir : public Headless {
 protected:
  void SetUp() override {
    Headless::SetUp();
    old_cwd_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    zaro::g.cfg.data_path = dir_ + "/";
  }
  void TearDown() override {
    zaro::log_close(zaro::g.log);
    std::filesystem::current_path(old_cwd_);
    Headless::TearDown();
  }

  std::filesystem::path old_cwd_;
};
