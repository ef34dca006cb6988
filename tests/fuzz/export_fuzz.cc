// Any bytes as a log's records (each 14 bytes of index entry, then 131 of
// data record), exported to each form. Whatever the records hold:
//  - every record is exported, in each form;
//  - the .adi and .adx files read back (with zaro's own readers) as as many
//    records;
//  - the CSV has a line for each record (none of its texts holds a line
//    break of its own: those are left out of this check).
#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "tests/fuzz/fuzz_support.h"
#include "zaro/interchange/adif.h"
#include "zaro/interchange/adx.h"
#include "zaro/interchange/export.h"
#include "zaro/interchange/station_time.h"
#include "zaro/log_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Round round;
  // A zone with summer time: local times answered from its offsets, and by
  // mktime around its changes.
  static zaro::StationZone zone;
  static bool zone_set = false;
  if (!zone_set) {
    std::string err;
    fuzz::require(zone.set("Europe/London", &err), "the zone");
    zone_set = true;
  }
  constexpr size_t kRecord = zaro::kIndexEntrySize + zaro::kDataRecordSize;
  const size_t n = size / kRecord;
  std::string idx, dat;
  bool line_breaks = false;
  for (size_t i = 0; i < n; ++i) {
    const char* r = reinterpret_cast<const char*>(data) + i * kRecord;
    idx.append(r, zaro::kIndexEntrySize);
    dat.append(r + zaro::kIndexEntrySize, zaro::kDataRecordSize);
  }
  for (size_t i = 0; i < n * kRecord; ++i) line_breaks = line_breaks || data[i] == '\r' || data[i] == '\n';
  fuzz::write_file("ZARO.DBC", idx.data(), idx.size());
  fuzz::write_file("ZARO.DBL", dat.data(), dat.size());
  zaro::LogStore log{};
  log.idx_name = "ZARO.DBC";
  log.dat_name = "ZARO.DBL";
  log.idx_fd = open("ZARO.DBC", O_RDONLY | O_CLOEXEC);
  log.dat_fd = open("ZARO.DBL", O_RDONLY | O_CLOEXEC);
  fuzz::require(log.idx_fd >= 0 && log.dat_fd >= 0, "the log opens");
  log.count = static_cast<int16_t>(n);
  for (zaro::Format f : {zaro::Format::kAdi, zaro::Format::kAdx, zaro::Format::kCsv}) {
    zaro::ExportResult r = zaro::export_log(log, f, zone, "20261222 000000");
    fuzz::require(r.ok && r.exported == static_cast<long>(n), "every record is exported");
    std::string err;
    zaro::AdifFile back;
    auto each = [](const zaro::AdifFields&) {};
    if (f == zaro::Format::kAdi) {
      fuzz::require(n == 0 || zaro::adi_read(r.text, &back, &err, each), "the .adi file reads back");
      fuzz::require(static_cast<size_t>(back.records) == n, "the .adi file holds every record");
    } else if (f == zaro::Format::kAdx) {
      fuzz::require(zaro::adx_read(r.text, &back, &err, each), "the .adx file reads back");
      fuzz::require(static_cast<size_t>(back.records) == n, "the .adx file holds every record");
    } else if (!line_breaks) {
      size_t lines = 0;
      for (size_t at = 0; (at = r.text.find("\r\n", at)) != std::string::npos; at += 2) ++lines;
      fuzz::require(lines == n, "a CSV line for each record");
    }
  }
  close(log.idx_fd);
  close(log.dat_fd);
  return 0;
}
