// What the three import targets share: any bytes imported as one format
// into a log of three records. Whatever the text:
//  - a text that cannot be read leaves the log as it was;
//  - the log files hold whole records, as many in each, entry i naming i;
//  - the records before stay, but for a received mark "-" that becomes one
//    of "*", "L", "E";
//  - no text added holds a control byte or a comma (every record can be
//    backed up and restored);
//  - importing the same text again changes nothing.
#pragma once
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "tests/fuzz/fuzz_support.h"
#include "zaro/interchange/import.h"
#include "zaro/interchange/log_records.h"
#include "zaro/interchange/station_time.h"
#include "zaro/log_store.h"

namespace fuzz {

// Rebuilds both files from nothing, so every import starts from the same bytes. Records 0 and 2
// can still be confirmed; record 1 carries its received mark already.
inline void make_old_log() {
  std::string idx, dat;
  const char* const calls[3] = {"JA1ABC", "W1AW", "JH1XYZ"};
  const char* const frq[3] = {"7.050_CW", "14.074_FT8", "430.10 FM"};
  for (int i = 0; i < 3; ++i) {
    // The record number takes two bytes, low byte first. The high byte is 0 for these three, and
    // the rest of the entry starts as zeros.
    char e[zaro::kIndexEntrySize] = {static_cast<char>(i), 0};
    std::strncpy(e + 2, calls[i], 12);
    char r[zaro::kDataRecordSize] = {};
    auto put = [&](int f, const char* t) {
      // strncpy fills the rest of the width with zeros and adds no closing zero to a text as long
      // as the field, so a put stays within its own field.
      std::strncpy(r + zaro::kFieldSlots[f].offset, t, static_cast<size_t>(zaro::kFieldSlots[f].width));
    };
    put(zaro::kFieldDate, "Dec/21/2026");
    put(zaro::kFieldTime, "08:30");
    put(zaro::kFieldFrq, frq[i]);
    for (int f = zaro::kFieldHrs; f < zaro::kFieldCount; ++f) {
      if (f != zaro::kFieldFrq) put(f, "*");
    }
    // Put last, so no star from the loop can replace it.
    put(zaro::kFieldQsl, i == 1 ? "J*-" : "J--");
    idx.append(e, sizeof e);
    dat.append(r, sizeof r);
  }
  write_file("ZARO.DBC", idx.data(), idx.size());
  write_file("ZARO.DBL", dat.data(), dat.size());
}

// Opens the pair already on the disk and closes it at the end of its scope. The count comes from
// the index size at opening, so each import takes a fresh OpenLog.
struct OpenLog {
  OpenLog() {
    log.idx_name = "ZARO.DBC";
    log.dat_name = "ZARO.DBL";
    log.idx_fd = open("ZARO.DBC", O_RDWR | O_CLOEXEC);
    log.dat_fd = open("ZARO.DBL", O_RDWR | O_CLOEXEC);
    require(log.idx_fd >= 0 && log.dat_fd >= 0, "the log opens");
    log.count = static_cast<int16_t>(file_size("ZARO.DBC") / zaro::kIndexEntrySize);
  }
  ~OpenLog() {
    close(log.idx_fd);
    close(log.dat_fd);
  }
  zaro::LogStore log{};
};

inline int import_one(const uint8_t* data, size_t size, zaro::Format format) {
  Round round;
  static zaro::StationZone zone;
  static bool zone_set = false;
  if (!zone_set) {
    std::string err;
    require(zone.set("+0900", &err), "the zone");
    zone_set = true;
  }
  const std::string text(reinterpret_cast<const char*>(data), size);
  make_old_log();
  const std::string old_idx = read_file("ZARO.DBC"), old_dat = read_file("ZARO.DBL");
  zaro::ImportResult r;
  {
    OpenLog l;
    r = zaro::import_text(l.log, text, format, zone);
  }
  const std::string idx = read_file("ZARO.DBC"), dat = read_file("ZARO.DBL");
  if (!r.ok) {
    require(idx == old_idx && dat == old_dat, "a text that cannot be read leaves the log as it was");
    return 0;
  }
  const size_t n = idx.size() / zaro::kIndexEntrySize;
  require(idx.size() % zaro::kIndexEntrySize == 0 && dat.size() == n * zaro::kDataRecordSize, "whole records, as many in each");
  require(static_cast<long>(n) == 3 + r.added, "every record added is counted");
  for (size_t i = 0; i < n; ++i) {
    require((static_cast<unsigned char>(idx[i * zaro::kIndexEntrySize]) |
             static_cast<unsigned char>(idx[i * zaro::kIndexEntrySize + 1]) << 8) == static_cast<int>(i),
            "every index entry carries its own record number");
  }
  require(idx.compare(0, old_idx.size(), old_idx) == 0, "the index entries before stay");
  const size_t mark = zaro::kFieldSlots[zaro::kFieldQsl].offset + 1;
  for (size_t i = 0; i < 3; ++i) {
    for (size_t b = 0; b < zaro::kDataRecordSize; ++b) {
      char was = old_dat[i * zaro::kDataRecordSize + b], is = dat[i * zaro::kDataRecordSize + b];
      if (b == mark && was == '-') {
        require(is == '-' || is == '*' || is == 'L' || is == 'E', "a received mark becomes one of * L E");
      } else {
        require(was == is, "the records before stay as they were");
      }
    }
  }
  auto storable = [](unsigned char c) { return c == 0 || (c >= 0x20 && c != 0x7F && c != ','); };
  for (size_t i = 3; i < n; ++i) {
    for (size_t b = 2; b < zaro::kIndexEntrySize; ++b) {
      require(storable(static_cast<unsigned char>(idx[i * zaro::kIndexEntrySize + b])),
              "no control byte or comma in an imported Call");
    }
    for (size_t b = 0; b < zaro::kDataRecordSize; ++b) {
      require(storable(static_cast<unsigned char>(dat[i * zaro::kDataRecordSize + b])),
              "no control byte or comma in an imported text");
    }
  }
  {
    OpenLog l;
    zaro::ImportResult again = zaro::import_text(l.log, text, format, zone);
    require(again.ok && again.added == 0 && again.confirmed == 0, "a second import changes nothing");
  }
  require(read_file("ZARO.DBC") == idx && read_file("ZARO.DBL") == dat, "a second import leaves the files as they were");
  return 0;
}

}  // namespace fuzz
