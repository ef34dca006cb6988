/*
 * Moves log records between texts in memory and the two files of a LogStore, where record i is
 * entry i of the index file (a record number and the Call) and row i of the data file (the other
 * fields). Reading runs through log_records_scan, which log_records_read wraps to copy the views.
 * Writing cuts texts into fixed slots: at once for a single append, earlier, in RecordImage, for a
 * block of them. Appends start at log.count and stop at kMaxRecords.
 */
#include "zaro/interchange/log_records.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "common/field.h"
#include "common/zero_bits.h"
#include "zaro/log_store.h"

namespace zaro {
namespace {

std::string why(const std::string& name, const char* what) {
  return name + ": " + what + ": " + std::strerror(errno);
}

// Up to max whole records of a file of size-byte records from record first
// on; how many (0 at the end or on an error).
long read_records(FileSystem& files, int fd, long first, size_t size, unsigned char* buf, long max) {
  long got = files.read_at(fd, static_cast<long long>(first) * static_cast<long long>(size), buf,
                           size * static_cast<size_t>(max));
  // The division drops a record cut short at the file's end. With a data file of 1300 records and
  // 5 bytes, a read from record 1024 gives 276, and the next, from 1300, gives 0, which the scan
  // reports as an error at record 1300.
  return got < 0 ? 0 : got / static_cast<long>(size);
}

bool write_record(FileSystem& files, int fd, long n, size_t size, const unsigned char* buf) {
  return files.write_at(fd, static_cast<long long>(n) * static_cast<long long>(size), buf, size);
}

}  // namespace

int field_width(int f) { return kFieldSlots[f].width; }

RecordImage::RecordImage(const LogTextViews& t) {
  for (int f = 0; f < kFieldCount; ++f) set(f, t[f]);
}

void RecordImage::set(int f, std::string_view t) {
  // A refused text may already have overwritten the start of the slot, but used_ still covers the
  // old text and the bytes past both are zero, so the code below can store over it.
  if (try_set_plain(f, t)) return;  // the most: ASCII that fits
  // Cut as field_put cuts it (a text is a few bytes: loops, no library call
  // but the copy).
  unsigned char* slot = (f == kFieldCall ? entry_ : record_) + kFieldSlots[f].offset;
  const size_t n = cp932_cut(t.data(), t.size(), static_cast<size_t>(kFieldSlots[f].width));
  size_t len = n;
  for (size_t i = 0; i < n; ++i) {
    if (t[i] == 0) {  // a zero byte ends the text as the files read it
      len = i;
      break;
    }
  }
  if (n) std::memcpy(slot, t.data(), n);  // an empty view may point nowhere
  // Bytes from used_ on are zero already, so only the old text's tail is cleared: 4 bytes over 10
  // clear bytes 4 to 9.
  for (size_t i = n; i < used_[f]; ++i) slot[i] = 0;
  // The two differ when a zero byte lies inside: for "AB", a zero byte and "C", len_ is 2 and
  // used_ is 4. The "C" stays in the slot, and used_ must count it so that a shorter text later
  // clears it.
  len_[f] = static_cast<uint8_t>(len);
  used_[f] = static_cast<uint8_t>(n);
}

bool log_records_read(const LogStore& log, std::vector<LogTexts>* out, std::string* err) {
  out->clear();
  out->reserve(static_cast<size_t>(log.count));
  return log_records_scan(
      log,
      [&](const LogTextViews& v) {
        LogTexts t;
        for (int f = 0; f < kFieldCount; ++f) t[f].assign(v[f]);
        out->push_back(std::move(t));
      },
      err);
}

bool log_records_scan(const LogStore& log, const std::function<void(const LogTextViews&)>& each, std::string* err) {
  constexpr long kBlock = 1024;
  // Room past the last record for zero_bits' reads.
  std::vector<unsigned char> entries(kBlock * kIndexEntrySize + 40), records(kBlock * kDataRecordSize + 40);
  LogTextViews t;
  for (long i = 0; i < log.count;) {
    long want = log.count - i < kBlock ? log.count - i : kBlock;
    long ne = read_records(*log.files, log.idx_fd, i, kIndexEntrySize, entries.data(), want);
    // Asks for no more records than entries were read, so both buffers start at record i and each
    // k pairs the two halves of one record.
    long nr = ne > 0 ? read_records(*log.files, log.dat_fd, i, kDataRecordSize, records.data(), ne) : 0;
    if (nr <= 0) {
      *err = (ne <= 0 ? log.idx_name : log.dat_name) + ": read error at record " + std::to_string(i);
      return false;
    }
    for (long k = 0; k < nr; ++k) {
      const char* entry = reinterpret_cast<const char*>(&entries[k * kIndexEntrySize]);
      const char* record = reinterpret_cast<const char*>(&records[k * kDataRecordSize]);
      uint16_t ze[12] = {}, zr[12] = {};
      // Zero bytes are marked once for the whole entry and the whole record; each field's length
      // then comes from those marks by its offset and width.
      zero_bits(entry, kIndexEntrySize, ze);
      zero_bits(record, kDataRecordSize, zr);
      for (int f = 0; f < kFieldCount; ++f) {
        const size_t at = static_cast<size_t>(kFieldSlots[f].offset), w = static_cast<size_t>(kFieldSlots[f].width);
        const char* base = f == kFieldCall ? entry : record;
        t[f] = std::string_view(base + at, text_len_of(f == kFieldCall ? ze : zr, at, w));
      }
      each(t);
    }
    // Advances by the records read, not the entries: entries whose records did not come are read
    // again in the next round.
    i += nr;
  }
  return true;
}

bool log_records_append(LogStore& log, const LogTexts& texts, std::string* err) {
  if (log.count >= kMaxRecords) {
    *err = "the log holds " + std::to_string(kMaxRecords) + " records and takes no more";
    return false;
  }
  unsigned char entry[kIndexEntrySize] = {};
  unsigned char record[kDataRecordSize] = {};
  // The record number goes in low byte first whatever the machine's byte order: 300 is stored as
  // 0x2C, 0x01.
  entry[0] = static_cast<unsigned char>(static_cast<uint16_t>(log.count) & 0xFF);
  entry[1] = static_cast<unsigned char>(static_cast<uint16_t>(log.count) >> 8);
  for (int f = 0; f < kFieldCount; ++f) {
    unsigned char* base = f == kFieldCall ? entry : record;
    field_put(reinterpret_cast<char*>(base) + kFieldSlots[f].offset, static_cast<size_t>(kFieldSlots[f].width),
              texts[f].data(), texts[f].size());
  }
  // The entry goes before the record, since a record beside an index without entries would keep
  // zaro from starting.
  if (!write_record(*log.files, log.idx_fd, log.count, kIndexEntrySize, entry)) {
    log_index_written(log, log.count, nullptr);
    *err = why(log.idx_name, "write error");
    return false;
  }
  log_index_written(log, log.count, entry);
  if (!write_record(*log.files, log.dat_fd, log.count, kDataRecordSize, record)) {
    *err = why(log.dat_name, "write error");
    return false;
  }
  // Counted only once both halves are written; after a failure the next append writes to the same
  // place.
  ++log.count;
  return true;
}

bool log_records_append_all(LogStore& log, long n, const std::function<const RecordImage&(long i)>& record,
                            long* appended, std::string* err) {
  *appended = 0;
  // With 32765 records held and 5 to add, room and fit are 2: those two are appended, then the
  // call returns false. When fit is 0 nothing is synced here, so earlier Qsl changes still need
  // log_records_sync.
  long room = kMaxRecords - log.count;
  long fit = n < room ? n : room;
  if (fit > 0) {
    // Every entry in one write and every record in one.
    const size_t m = static_cast<size_t>(fit);
    // Left unfilled by new[]; the copies below set every byte.
    std::unique_ptr<unsigned char[]> entries(new unsigned char[m * kIndexEntrySize]);
    std::unique_ptr<unsigned char[]> records(new unsigned char[m * kDataRecordSize]);
    for (size_t k = 0; k < m; ++k) {
      const RecordImage& r = record(static_cast<long>(k));
      // The image carries no record number, so numbering the entries is left to
      // log_store_append_synced.
      std::memcpy(&entries[k * kIndexEntrySize], r.entry(), kIndexEntrySize);
      std::memcpy(&records[k * kDataRecordSize], r.record(), kDataRecordSize);
    }
    int done = 0;
    LogStatus st = log_store_append_synced(log, entries.get(), records.get(), static_cast<int>(fit), &done);
    *appended = done;
    if (!st.ok()) {
      *err = st.detail;
      return false;
    }
  }
  if (fit < n) {
    *err = "the log holds " + std::to_string(kMaxRecords) + " records and takes no more";
    return false;
  }
  return true;
}

bool log_records_set_qsl(LogStore& log, int16_t n, const std::string& qsl, std::string* err) {
  unsigned char entry[kIndexEntrySize];
  unsigned char record[kDataRecordSize];
  // The range is checked before anything is read; n equal to log.count, the next append's place,
  // is refused too.
  if (n < 0 || n >= log.count || log_read_block(log, n, 1, entry, record) != 1) {
    *err = log.dat_name + ": read error at record " + std::to_string(n);
    return false;
  }
  field_put(reinterpret_cast<char*>(log.record) + kFieldSlots[kFieldQsl].offset,
            static_cast<size_t>(kFieldSlots[kFieldQsl].width), qsl.data(), qsl.size());
  // Written by the store as record n, not synced on its own: the import's
  // closing append or log_records_sync syncs every change together.
  const int16_t current = log.current;
  const bool sync = log.sync;
  log.current = n;
  log.sync = false;
  LogStatus st = log_store_rewrite_record(log);
  // Put back before the status is looked at, so a failed rewrite also leaves the caller's current
  // record and sync setting as they were.
  log.current = current;
  log.sync = sync;
  if (!st.ok()) {
    *err = st.detail;
    return false;
  }
  return true;
}

bool log_records_sync(LogStore& log, std::string* err) {
  LogStatus st = log_store_sync(log);
  if (!st.ok()) *err = st.detail;
  return st.ok();
}

}  // namespace zaro
