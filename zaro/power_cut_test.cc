// Power cuts: a whole operating session (contacts into a new log, a restore
// that adds to it, QSL marks and labels, corrections, a backup, an export, an
// import of a LoTW report, a restore that overwrites the log, and more
// contacts) is run in this process on the
// fault-injecting file system, once for each change it makes to a file, with
// the power failing at that change. The log is then opened again as found on
// the disk, and must hold what the operator had been told: every record as it
// stood when the last spoken word before the cut (or the last count a switch
// run printed) was given, or as it stood at a later moment before the cut,
// whole, nothing else. A cut in the restore that overwrites the log leaves
// the log it replaced or the restored one, or a log marked as being
// restored, on which a start says so and writes nothing. The export's file is there whole once its count was
// printed, and before that whole or not there at all.
//
// Two disks are modelled for each cut: one that keeps only what was synced
// (names only once their folder was synced), and one that kept every change
// before the cut and a torn first part of the write in flight. A write that
// adds several records at once (an import or a restore writes them so) may
// so leave the first of them: the log as it stood before that write and the
// first records of it, each whole, is what one-record appends would have
// left at a moment in between, and counts as such. So does a log whose two
// files, synced side by side, reached the disk with more of the new records
// in one than in the other.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "common/cp932.h"
#include "platform/console.h"
#include "platform/file.h"
#include "zaro/program_exit.h"
#include "platform/speech.h"
#include "tests/helpers/fault_files.h"
#include "tests/helpers/run_process.h"
#include "zaro/interchange/export.h"
#include "zaro/interchange/station_time.h"
#include "zaro/log_report.h"
#include "zaro/log_store.h"
#include "zaro/startup.h"
#include "tests/helpers/global_state.h"
#include "zaro/state.h"

namespace {

namespace fs = std::filesystem;

const std::string kScenarios = std::string(ZARO_SOURCE_DIR) + "/tests/scenarios/";

std::string cp932(const std::string& utf8) {
  std::string out;
  EXPECT_TRUE(utf8_to_cp932(utf8, out));
  return out;
}

// A LoTW report for the import: a confirmation of a restored contact
// (Jan/05/1994 12:34 JST) and a contact the log does not have.
const char kReport[] =
    "LoTW report\r\n<PROGRAMID:4>LoTW <APP_LoTW_NUMREC:1>2 <EOH>\r\n"
    "<CALL:6>JA1ABC <BAND:3>40M <MODE:2>CW <QSO_DATE:8>19940105 <TIME_ON:6>033400 <QSL_RCVD:1>Y <EOR>\r\n"
    "<CALL:6>JA7NEW <BAND:3>20M <MODE:3>SSB <QSO_DATE:8>19940301 <TIME_ON:4>0100 <QSL_RCVD:1>Y <EOR>\r\n";

// One run of zaro in the session.
struct SessionRun {
  std::vector<std::string> args;
  std::string keys;   // key script file, or empty for a switch run
  std::string input;  // standard input (the restore's answer)
};

// The log as the program reads it: its records (index entry and data record
// side by side), or "refused" for files it would not open.
using LogView = std::vector<std::string>;

LogView log_of(const std::string& idx, const std::string& dat) {
  size_t entries = idx.size() / zaro::kIndexEntrySize, records = dat.size() / zaro::kDataRecordSize;
  if (entries == 0 && records > 0) return {"refused"};
  size_t n = std::min(entries, records);
  LogView v;
  for (size_t i = 0; i < n; ++i) {
    v.push_back(idx.substr(i * zaro::kIndexEntrySize, zaro::kIndexEntrySize) + dat.substr(i * zaro::kDataRecordSize, zaro::kDataRecordSize));
  }
  return v;
}

std::string file_or_empty(const std::string& name) { return fs::exists(name) ? read_file(name) : ""; }

LogView log_on_disk(const std::string& dir) { return log_of(file_or_empty(dir + "/ZARO.DBC"), file_or_empty(dir + "/ZARO.DBL")); }

// The log on the disk as it would be had the write in flight at the cut
// been written whole.
LogView log_with_write(const std::string& dir, const FaultFiles::Write& w) {
  std::string idx = file_or_empty(dir + "/ZARO.DBC"), dat = file_or_empty(dir + "/ZARO.DBL");
  for (std::string* f : {&idx, &dat}) {
    if (w.name != fs::absolute(dir + (f == &idx ? "/ZARO.DBC" : "/ZARO.DBL")).lexically_normal().string()) continue;
    const size_t at = static_cast<size_t>(w.at);
    if (f->size() < at + w.bytes.size()) f->resize(at + w.bytes.size());
    f->replace(at, w.bytes.size(), w.bytes);
  }
  return log_of(idx, dat);
}

// The log as zaro opens it again after the cut.
LogView log_reopened(const std::string& dir) {
  using zaro::g;
  zaro::state_reset();
  g.run.switch_run = true;
  g.cfg.data_path = dir + "/";
  g.run.control_name = "ZARO.CFG";
  LogView v;
  testing::internal::CaptureStdout();
  try {
    zaro::log_open(zaro::g);
    for (int16_t i = 0; i < g.log.count; ++i) {
      zaro::log_read_entry(zaro::g.log, i);
      zaro::log_read_record(zaro::g.log, i);
      v.emplace_back(std::string(reinterpret_cast<char*>(g.log.index_entry), zaro::kIndexEntrySize) +
                     std::string(reinterpret_cast<char*>(g.log.record), zaro::kDataRecordSize));
    }
  } catch (const ProgramExit&) {
    v = {"refused"};
  }
  testing::internal::GetCapturedStdout();
  zaro::log_release(zaro::g.log);
  zaro::state_reset();
  return v;
}

// What /e writes to a .csv file for the log in dir as it stands (the typed
// contacts carry the clock's time, so each session has its own).
std::string csv_export_of(const std::string& dir) {
  zaro::LogStore log;
  zaro::LogStatus st = zaro::log_store_open(log, posix_files(), dir + "/", "ZARO.CFG");
  EXPECT_NE(st.kind, zaro::LogStatus::kFatal) << st.detail;
  zaro::StationZone zone;
  std::string err;
  EXPECT_TRUE(zone.set("Asia/Tokyo", &err)) << err;
  zaro::ExportResult r = zaro::export_log(log, zaro::Format::kCsv, zone, "");
  zaro::log_release(log);
  EXPECT_TRUE(r.ok) << r.error;
  return r.text;
}

size_t speak_lines(const std::string& trace) {
  size_t n = 0;
  std::istringstream in(without_voice_lines(read_file(trace)));
  for (std::string l; std::getline(in, l);) n += l.rfind("speak ", 0) == 0;
  return n;
}

std::string describe(const LogView& v) {
  std::string s = std::to_string(v.size()) + " records:";
  for (const std::string& r : v) s += " [" + cp932_to_utf8(r.substr(2, 12)) + "]";
  return s;
}

class PowerCut : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = make_temp_dir("zaro-power-cut");
    old_cwd_ = fs::current_path();
    setenv("ZARO_SPEECH", "none", 1);
    setenv("ZARO_FEP", "none", 1);
    setenv("ZARO_PRINTER", "cat > /dev/null", 1);
    unsetenv("ZARO_SCREEN");
    // The texts the two restores read, and the session's runs.
    write_file(dir_ + "/add.txt", cp932(read_file(kScenarios + "view_qsl_labels/setup.txt")));
    write_file(dir_ + "/over.txt", cp932(read_file(kScenarios + "view_corrections/setup.txt")));
    write_file(dir_ + "/lotw.adi", kReport);
    const std::string contacts = kScenarios + "input_write_contact/keys";
    runs_ = {
        {{"ZARO.CFG"}, contacts, ""},
        {{"/b", "ZARO.CFG", "add.txt"}, "", "2\n"},
        {{"ZARO.CFG"}, kScenarios + "view_qsl_labels/keys", ""},
        {{"ZARO.CFG"}, kScenarios + "view_corrections/keys", ""},
        {{"/t", "ZARO.CFG", "backup.txt"}, "", ""},
        {{"/e", "ZARO.CFG", "log.csv"}, "", ""},
        {{"/i", "ZARO.CFG", "lotw.adi"}, "", ""},
        {{"/b", "ZARO.CFG", "over.txt"}, "", "1\n"},
        {{"ZARO.CFG"}, contacts, ""},
    };
  }
  void TearDown() override {
    fs::current_path(old_cwd_);
    for (const char* v : {"ZARO_SPEECH", "ZARO_FEP", "ZARO_PRINTER", "ZARO_KEYS", "ZARO_TRACE"}) unsetenv(v);
    std::freopen("/dev/null", "r", stdin);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // A fresh station folder: the control file and the remarks file.
  std::string fresh_folder(const std::string& name) {
    std::string d = dir_ + "/" + name;
    fs::remove_all(d);
    fs::create_directories(d);
    write_file(d + "/ZARO.CFG", "DATA_PATH=./\r\nTIMEZONE=Asia/Tokyo\r\n");
    fs::copy_file(kScenarios + "view_qsl_labels/files/ZARO.RMK", d + "/ZARO.RMK");
    fs::copy_file(dir_ + "/add.txt", d + "/add.txt");
    fs::copy_file(dir_ + "/over.txt", d + "/over.txt");
    fs::copy_file(dir_ + "/lotw.adi", d + "/lotw.adi");
    write_file(d + "/trace", "");
    return d;
  }

  // What one session with the power failing at step `cut` (-1: never)
  // leaves on the disk, checked against what the operator was told.
  // Returns false once the session made fewer changes than `cut`.
  bool run_session(long cut, bool torn, std::vector<std::string>* losses, long* steps = nullptr) {
    const std::string d = fresh_folder("station");
    fs::current_path(d);
    FaultFiles files(posix_files());
    files.cut_power_at(cut, torn);
    // The log before each step, and what had been said when it was taken.
    std::vector<LogView> before;
    long told = 0;           // steps done when the operator was last told
    std::string export_bytes;  // the export's file, once its run began
    size_t lines_seen = 0;
    files.before_step = [&](long n) {
      before.push_back(log_on_disk(d));
      size_t lines = speak_lines(d + "/trace");
      if (lines > lines_seen) told = n;  // something was said since the step before
      lines_seen = lines;
    };
    setenv("ZARO_TRACE", (d + "/trace").c_str(), 1);
    bool in_overwrite = false;  // the power failed in the overwriting restore
    LogView before_overwrite;
    for (const SessionRun& r : runs_) {
      const bool overwrite = r.args[0] == "/b" && r.input == "1\n";
      if (overwrite) before_overwrite = log_on_disk(d);
      if (r.keys.empty()) {
        unsetenv("ZARO_KEYS");
      } else {
        setenv("ZARO_KEYS", r.keys.c_str(), 1);
      }
      write_file(d + "/stdin", r.input);
      std::freopen((d + "/stdin").c_str(), "r", stdin);
      // What the export is to write, from the log as this session left it.
      if (r.args[0] == "/e") export_bytes = csv_export_of(d);
      std::vector<std::string> args = r.args;
      args.insert(args.begin(), "zaro");
      std::vector<char*> argv;
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      testing::internal::CaptureStdout();
      zaro::zaro_main(static_cast<int>(args.size()), argv.data(), files);
      std::string out = testing::internal::GetCapturedStdout();
      if (files.power_failed()) {
        in_overwrite = overwrite;
        break;
      }
      if (overwrite && cut < 0) overwritten_ = log_on_disk(d);
      if (r.args[0] == "/e" && cut < 0) {
        // The export as the uncut session leaves it, and the steps made when
        // its count was printed (as many in every session).
        export_done_ = files.steps();
        export_bytes_ = read_file(d + "/log.csv");
        EXPECT_EQ(export_bytes_, export_bytes);
      }
      if (r.args[0] == "/i" && cut < 0) imported_ = log_on_disk(d);
      // A switch run's printed count is its word to the operator; the end of
      // an ordinary run is heard as its last spoken word.
      told = files.steps();
      lines_seen = speak_lines(d + "/trace");
    }
    if (steps) *steps = files.steps();
    if (!files.power_failed()) {
      fs::current_path(old_cwd_);
      return false;
    }
    // Nothing spoken after the cut was heard: `told` was last set at the cut.
    files.lose_power();
    LogView found = log_reopened(d);
    bool ok = false;
    for (long x = told; x <= cut && !ok; ++x) ok = before[static_cast<size_t>(x)] == found;
    if (!ok) {
      // The log's two files, synced side by side once its index names a
      // record, may reach the disk with more of the records being added in
      // one than in the other; the opening counts those both hold: the log
      // as it stood at a moment since the operator was told, followed by the
      // first of the records added since, whole, as appends of one record at
      // a time would have left it.
      const LogView& last = before[static_cast<size_t>(cut)];
      for (long x = told; x <= cut && !ok; ++x) {
        const LogView& was = before[static_cast<size_t>(x)];
        ok = found.size() > was.size() && found.size() < last.size() &&
             std::equal(was.begin(), was.end(), found.begin()) && std::equal(found.begin(), found.end(), last.begin());
      }
    }
    if (!ok && torn && !files.write_in_flight().name.empty()) {
      // A write of several records at once that reached the disk in part
      // leaves the log as it stood before it, followed by the first of the
      // records it was adding, each whole: the log as it would have stood
      // between appends of one record at a time.
      const LogView& was = before[static_cast<size_t>(cut)];
      const LogView whole = log_with_write(d, files.write_in_flight());
      ok = found.size() > was.size() && found.size() <= whole.size() &&
           std::equal(was.begin(), was.end(), found.begin()) && std::equal(found.begin(), found.end(), whole.begin());
    }
    if (!ok) {
      losses->push_back(std::string(torn ? "torn" : "synced only") + " cut at step " + std::to_string(cut) +
                        ": found " + describe(found) + "; told of " + describe(before[static_cast<size_t>(told)]));
    }
    if (in_overwrite) {
      // A restore cut short is told: the log is the one it was replacing or
      // the whole new one, or else it is marked, and a start on it says that
      // the restore did not finish and writes nothing.
      const std::string how = std::string(torn ? "torn" : "synced only") + " cut at step " + std::to_string(cut);
      if (fs::exists(d + "/ZARO.DBR")) {
        ++marked_cuts_;
        const std::string idx = file_or_empty(d + "/ZARO.DBC"), dat = file_or_empty(d + "/ZARO.DBL");
        setenv("ZARO_KEYS", runs_[0].keys.c_str(), 1);
        std::string a0 = "zaro", a1 = "ZARO.CFG";
        char* argv[] = {a0.data(), a1.data(), nullptr};
        testing::internal::CaptureStdout();
        const int code = zaro::zaro_main(2, argv, posix_files());
        const std::string out = testing::internal::GetCapturedStdout();
        if (code != 1 || out.find("a restore of the log from a backup text did not finish") == std::string::npos) {
          losses->push_back(how + ": a start on the marked log was not refused: " + out);
        }
        if (file_or_empty(d + "/ZARO.DBC") != idx || file_or_empty(d + "/ZARO.DBL") != dat) {
          losses->push_back(how + ": a start on the marked log changed it");
        }
      } else if (found != before_overwrite && found != overwritten_) {
        losses->push_back(how + ": an unmarked log, neither the old one nor the restored one: " + describe(found));
      }
    }
    const bool exported = fs::exists(d + "/log.csv");
    if (exported ? read_file(d + "/log.csv") != export_bytes : cut >= export_done_) {
      losses->push_back(std::string(torn ? "torn" : "synced only") + " cut at step " + std::to_string(cut) +
                        (exported ? ": log.csv is not the whole export" : ": log.csv is gone, though its count was printed"));
    }
    fs::current_path(old_cwd_);
    return true;
  }

  std::string dir_;
  fs::path old_cwd_;
  std::vector<SessionRun> runs_;
  long export_done_ = -1;    // steps made when the export's count was printed
  std::string export_bytes_;  // the export's file then
  LogView imported_;          // the log after the import
  LogView overwritten_;       // the log after the overwriting restore
  long marked_cuts_ = 0;      // cuts that left the log marked as being restored
};

TEST_F(PowerCut, EveryConfirmedRecordOutlastsACutAtAnyStep) {
  // The session whole: it makes changes, and ends with a full log.
  std::vector<std::string> losses;
  long steps = 0;
  ASSERT_FALSE(run_session(-1, false, &losses, &steps));
  ASSERT_GT(steps, 50);
  // The export and the import were part of it: the report's new contact was
  // added (and the overwriting restore then replaced the log).
  ASSERT_GT(export_done_, 0);
  ASSERT_NE(export_bytes_.find("\"JA1ABC\",\"94/01/05\",\"12:34J\""), std::string::npos) << export_bytes_;
  ASSERT_NE(describe(imported_).find("[JA7NEW"), std::string::npos) << describe(imported_);
  LogView last = log_on_disk(dir_ + "/station");
  EXPECT_EQ(last.size(), 4u) << describe(last);  // two restored, two typed after

  long tried = 0;
  for (bool torn : {false, true}) {
    for (long cut = 0; run_session(cut, torn, &losses); ++cut) ++tried;
  }
  EXPECT_EQ(tried, 2 * steps);
  EXPECT_GT(marked_cuts_, 0);
  for (const std::string& l : losses) ADD_FAILURE() << l;
  std::printf("power cuts tried: %ld (%ld steps, two disks), losses: %zu, restores left marked: %ld\n", tried, steps,
              losses.size(), marked_cuts_);
}

}  // namespace
