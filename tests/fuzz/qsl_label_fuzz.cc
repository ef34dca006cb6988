// ZARO.RMK: any bytes as the remarks file, with a log record of fuzzed bytes
// (its Frq&Mode picks the band line). A readable remarks file always gives one
// whole label at the end of ZARO.TAC.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/fuzz/fuzz_support.h"
#include "zaro/log_report.h"
#include "zaro/log_store.h"
#include "zaro/qsl_label.h"
#include "tests/helpers/global_state.h"
#include "zaro/state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Round round;
  FuzzedDataProvider in(data, size);
  std::vector<uint8_t> entry = in.ConsumeBytes<uint8_t>(zaro::kIndexEntrySize);
  std::vector<uint8_t> record = in.ConsumeBytes<uint8_t>(zaro::kDataRecordSize);
  const std::string rmk = in.ConsumeRemainingBytesAsString();
  entry.resize(zaro::kIndexEntrySize);
  record.resize(zaro::kDataRecordSize);
  fuzz::write_file("ZARO.DBC", entry.data(), entry.size());
  fuzz::write_file("ZARO.DBL", record.data(), record.size());
  fuzz::write_file("ZARO.RMK", rmk.data(), rmk.size());
  std::remove("ZARO.TAC");

  zaro::state_reset();
  zaro::g.cfg.data_path = "./";
  zaro::g.run.switch_run = true;
  fuzz::require(fuzz::run([] { zaro::log_open(zaro::g); }) < 0, "the log opens");
  zaro::log_read_entry(zaro::g.log, 0);
  zaro::log_read_record(zaro::g.log, 0);
  int result = 1;
  fuzz::require(fuzz::run([&] { result = zaro::qsl_label(zaro::g, false); }) < 0, "a label returns");
  zaro::log_release(zaro::g.log);
  fuzz::require(result == 0, "a readable ZARO.RMK gives a label");
  const std::string tac = fuzz::read_file("ZARO.TAC");
  fuzz::require(tac.compare(0, 11, " TO RADIO: ") == 0, "the label begins with its first line");
  fuzz::require(tac.size() >= 6 && tac.compare(tac.size() - 6, 6, "\r\n\r\n\r\n") == 0,
                "the label ends with its two empty lines");
  return 0;
}
