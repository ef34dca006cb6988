// The backup text: any bytes restored with zaro /b, overwriting (answer 1) or
// appending (answer 2) to a log of three records; the first byte of the input
// picks the answer, the rest is the text. No control byte of the text reaches
// a record. A restore is all or nothing: every
// line of the text becomes a record, or the log stays exactly as it was; the
// log files always hold whole records only. A log so restored, backed up (/t)
// and restored again, gives the same backup text.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/fuzz/fuzz_support.h"
#include "zaro/backup.h"
#include "zaro/log_report.h"
#include "zaro/log_store.h"
#include "tests/helpers/global_state.h"
#include "zaro/state.h"

namespace {

constexpr int kOld = 3;  // records in the log before the restore

void make_old_log() {
  std::string idx, dat;
  for (int i = 0; i < kOld; ++i) {
    unsigned char e[zaro::kIndexEntrySize] = {static_cast<unsigned char>(i), 0};
    std::snprintf(reinterpret_cast<char*>(e + 2), 12, "JA%dOLD", i + 1);
    unsigned char r[zaro::kDataRecordSize] = {};
    for (int f = zaro::kFieldDate; f < zaro::kFieldCount; ++f) r[zaro::kFieldSlots[f].offset] = '*';
    idx.append(reinterpret_cast<char*>(e), sizeof e);
    dat.append(reinterpret_cast<char*>(r), sizeof r);
  }
  fuzz::write_file("ZARO.DBC", idx.data(), idx.size());
  fuzz::write_file("ZARO.DBL", dat.data(), dat.size());
}

void open_log() {
  zaro::state_reset();
  zaro::g.cfg.data_path = "./";
  zaro::g.run.control_name = "ZARO.CFG";
  zaro::g.run.switch_run = true;
  fuzz::require(fuzz::run([] { zaro::log_open(zaro::g); }) < 0, "the log opens");
}

// One switch run on the log: its files opened, fn run to the program's end.
template <class F>
int switch_run(F&& fn) {
  open_log();
  int code = fuzz::run(fn);
  zaro::log_release(zaro::g.log);
  return code;
}

int restore(const char* name, bool overwrite) {
  fuzz::require(std::freopen(overwrite ? "ANSWER1" : "ANSWER2", "r", stdin) != nullptr, "answer on stdin");
  return switch_run([name] { zaro::backup_restore(zaro::g, name); });
}

// The texts of every record of the log, and whether the backup writes each
// as a line that reads back as the same record: no text holds a comma or a
// line break, and none before the last is without text.
std::vector<std::string> log_texts(bool* clean) {
  open_log();
  std::vector<std::string> texts;
  *clean = true;
  for (int16_t i = 0; i < zaro::g.log.count; ++i) {
    zaro::log_read_entry(zaro::g.log, i);
    zaro::log_read_record(zaro::g.log, i);
    for (int f = 0; f < zaro::kFieldCount; ++f) {
      char text[33];
      zaro::record_field_get(zaro::g.log, f, text);
      if (std::strpbrk(text, ",\r\n") || (text[0] == 0 && f < zaro::kFieldCount - 1)) *clean = false;
      texts.emplace_back(text);
    }
  }
  zaro::log_release(zaro::g.log);
  return texts;
}

// The lines a restore takes: every line but the empty ones, a line being what
// comes before a LF (less one CR before it) or the rest after the last LF.
long text_lines(const std::string& t) {
  long n = 0;
  size_t at = 0;
  while (at < t.size()) {
    size_t lf = t.find('\n', at);
    size_t end = lf == std::string::npos ? t.size() : lf;
    size_t len = end - at;
    if (lf != std::string::npos && len > 0 && t[end - 1] == '\r') --len;
    if (len > 0) ++n;
    if (lf == std::string::npos) break;
    at = lf + 1;
  }
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Round round;
  if (size == 0) return 0;
  static bool answers_made = false;
  if (!answers_made) {
    fuzz::write_file("ANSWER1", "1\n", 2);
    fuzz::write_file("ANSWER2", "2\n", 2);
    answers_made = true;
  }
  const bool overwrite = data[0] & 1;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  fuzz::write_file("B.TXT", text.data(), text.size());
  make_old_log();
  const std::string old_idx = fuzz::read_file("ZARO.DBC"), old_dat = fuzz::read_file("ZARO.DBL");

  fuzz::require(restore("B.TXT", overwrite) == 1, "a restore ends the program with exit code 1");

  open_log();
  const long count = zaro::g.log.count;
  zaro::log_release(zaro::g.log);
  const std::string idx = fuzz::read_file("ZARO.DBC"), dat = fuzz::read_file("ZARO.DBL");
  fuzz::require(idx.size() == static_cast<size_t>(count) * zaro::kIndexEntrySize &&
                    dat.size() == static_cast<size_t>(count) * zaro::kDataRecordSize,
                "the log files hold whole records, as many in each");
  for (long i = 0; i < count; ++i) {
    const unsigned char* e = reinterpret_cast<const unsigned char*>(idx.data()) + i * zaro::kIndexEntrySize;
    fuzz::require((e[0] | e[1] << 8) == i, "every index entry carries its own record number");
  }
  const long lines = text_lines(text);
  const long base = overwrite ? 0 : kOld;
  if (count == base + lines && (lines > 0 || overwrite)) {
    if (!overwrite) {
      fuzz::require(idx.compare(0, old_idx.size(), old_idx) == 0 &&
                        dat.compare(0, old_dat.size(), old_dat) == 0,
                    "appending leaves the records before untouched");
    }
    // No text restored holds a control byte (a zero byte ends a text).
    for (long i = base; i < count; ++i) {
      for (size_t b = 2; b < zaro::kIndexEntrySize; ++b) {
        const unsigned char c = static_cast<unsigned char>(idx[static_cast<size_t>(i) * zaro::kIndexEntrySize + b]);
        fuzz::require(c == 0 || (c >= 0x20 && c != 0x7F), "no control byte in a restored Call");
      }
      for (size_t b = 0; b < zaro::kDataRecordSize; ++b) {
        const unsigned char c = static_cast<unsigned char>(dat[static_cast<size_t>(i) * zaro::kDataRecordSize + b]);
        fuzz::require(c == 0 || (c >= 0x20 && c != 0x7F), "no control byte in a restored text");
      }
    }
    // The log as restored goes through /t and /b unchanged.
    bool clean = false;
    const std::vector<std::string> texts = log_texts(&clean);
    if (clean) {
      fuzz::require(switch_run([] { zaro::backup_write(zaro::g, "T2.TXT"); }) == 1, "a backup ends with exit code 1");
      fuzz::require(restore("T2.TXT", true) == 1, "the backup restores");
      bool again = false;
      fuzz::require(log_texts(&again) == texts, "every record comes back from its backup with the same texts");
      fuzz::require(switch_run([] { zaro::backup_write(zaro::g, "T3.TXT"); }) == 1, "a backup ends with exit code 1");
      fuzz::require(fuzz::read_file("T2.TXT") == fuzz::read_file("T3.TXT"),
                    "a backup restored and backed up again gives the same text");
    }
  } else {
    fuzz::require(idx == old_idx && dat == old_dat, "a refused text leaves the log as it was");
  }
  return 0;
}
