// The log files at opening: any bytes as ZARO.DBC and ZARO.DBL (the input is
// cut in two at a point it gives itself), then a search, reads around
// the record count, and one contact appended. The log that is then opened
// again holds that contact, and its files hold whole records only up to it.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "tests/fuzz/fuzz_support.h"
#include "zaro/log_report.h"
#include "zaro/log_store.h"
#include "tests/helpers/global_state.h"
#include "zaro/state.h"

namespace {

void open_log() {
  zaro::state_reset();
  zaro::g.cfg.data_path = "./";
  zaro::g.run.control_name = "ZARO.CFG";
  zaro::g.run.switch_run = true;
  fuzz::require(fuzz::run([] { zaro::log_open(zaro::g); }) < 0, "a log whose files are both there, and agree, opens");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Round round;
  FuzzedDataProvider in(data, size);
  const std::string pattern = in.ConsumeRandomLengthString(zaro::kLineSize - 1);
  const int16_t start = in.ConsumeIntegral<int16_t>();
  const bool all = in.ConsumeBool();
  // Rarely, one file of the pair is missing: a new log is made only where
  // nothing would be lost, and a refusal leaves the other file as it was.
  const uint8_t missing = in.ConsumeIntegral<uint8_t>();
  const std::string call = in.ConsumeRandomLengthString(zaro::kSlotSize - 1);
  const size_t idx_len = in.ConsumeIntegralInRange<size_t>(0, in.remaining_bytes());
  const std::string idx = in.ConsumeBytesAsString(idx_len);
  const std::string dat = in.ConsumeRemainingBytesAsString();
  const bool no_idx = missing == 0xF1 || missing == 0xF3, no_dat = missing == 0xF2 || missing == 0xF3;
  std::remove("ZARO.DBC");
  std::remove("ZARO.DBL");
  if (!no_idx) fuzz::write_file("ZARO.DBC", idx.data(), idx.size());
  if (!no_dat) fuzz::write_file("ZARO.DBL", dat.data(), dat.size());
  if (no_idx || no_dat) {
    zaro::state_reset();
    zaro::g.cfg.data_path = "./";
    zaro::g.run.switch_run = true;
    const int code = fuzz::run([] { zaro::log_open(zaro::g); });
    const bool refused = code >= 0;
    zaro::log_release(zaro::g.log);
    // Only with both files missing, or an empty data file alone, is a new log begun.
    fuzz::require(refused == !(no_idx && (no_dat || dat.empty())),
                  "a pair with a file missing is refused unless a new log loses nothing");
    if (refused) {
      fuzz::require(code == 1, "a refused log ends the program with exit code 1");
      fuzz::require(no_idx ? fuzz::read_file("ZARO.DBL") == dat : fuzz::read_file("ZARO.DBC") == idx,
                    "a refused log leaves its file as it was");
    }
    return 0;
  }

  // An index without a single entry beside records is refused like a missing one.
  if (idx.size() < zaro::kIndexEntrySize && dat.size() >= zaro::kDataRecordSize) {
    zaro::state_reset();
    zaro::g.cfg.data_path = "./";
    zaro::g.run.switch_run = true;
    const int code = fuzz::run([] { zaro::log_open(zaro::g); });
    zaro::log_release(zaro::g.log);
    fuzz::require(code == 1, "an index with no entry beside records is refused with exit code 1");
    fuzz::require(fuzz::read_file("ZARO.DBC") == idx && fuzz::read_file("ZARO.DBL") == dat,
                  "a refused log leaves its files as they were");
    return 0;
  }

  open_log();
  const int16_t count = zaro::g.log.count;
  fuzz::require(count >= 0 && static_cast<size_t>(count) * zaro::kIndexEntrySize <= idx.size() &&
                    static_cast<size_t>(count) * zaro::kDataRecordSize <= dat.size(),
                "the record count takes whole entries and records only");
  const int16_t hit = zaro::log_search(zaro::g.log, pattern.c_str(), start, all);
  fuzz::require(hit == -1 || (hit >= 0 && hit < count && hit >= start), "a search finds a record of the log");
  for (int16_t n : {int16_t(0), int16_t(count - 1), count, int16_t(count + 1), hit}) {
    zaro::log_read_entry(zaro::g.log, n);
    zaro::log_read_record(zaro::g.log, n);
    char text[33];
    for (int f = 0; f < zaro::kFieldCount; ++f) {
      zaro::record_field_get(zaro::g.log, f, text);
      fuzz::require(std::strlen(text) <= static_cast<size_t>(zaro::kFieldSlots[f].width),
                    "a field reads back within its width");
    }
  }

  // One contact: the next opening counts it and reads its Call back.
  std::memset(zaro::g.log.entry, 0, sizeof zaro::g.log.entry);
  std::memcpy(zaro::g.log.entry[zaro::kFieldCall], call.data(), call.size());
  for (int f = zaro::kFieldDate; f < zaro::kFieldCount; ++f) zaro::g.log.entry[f][0] = '*';
  zaro::g.log.current = count;
  fuzz::require(fuzz::run([] { zaro::log_append(zaro::g); }) < 0, "an append to an open log is written");
  char want[33];
  zaro::record_field_get(zaro::g.log, zaro::kFieldCall, want);
  zaro::log_release(zaro::g.log);

  open_log();
  fuzz::require(zaro::g.log.count == count + 1, "the next opening counts the appended contact");
  zaro::log_read_entry(zaro::g.log, count);
  char got[33];
  zaro::record_field_get(zaro::g.log, zaro::kFieldCall, got);
  fuzz::require(std::strcmp(got, want) == 0, "the appended Call reads back");
  zaro::log_release(zaro::g.log);
  return 0;
}
