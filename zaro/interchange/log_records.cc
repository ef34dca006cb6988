#include "zaro/interchange/log_records.h"

#include <cerrno>
#include <cstring>

#include "common/field.h"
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
  return got < 0 ? 0 : got / static_cast<long>(size);
}

bool write_record(FileSystem& files, int fd, long n, size_t size, const unsigned char* buf) {
  return files.write_at(fd, static_cast<long long>(n) * static_cast<long long>(size), buf, size);
}

}  // namespace

int field_width(int f) { return kFieldSlots[f].width; }

bool log_records_read(const LogStore& log, std::vector<LogTexts>* out, std::string* err) {
  out->clear();
  out->reserve(static_cast<size_t>(log.count));
  constexpr long kBlock = 1024;
  std::vector<unsigned char> entries(kBlock * kIndexEntrySize), records(kBlock * kDataRecordSize);
  for (long i = 0; i < log.count;) {
    long want = log.count - i < kBlock ? log.count - i : kBlock;
    long ne = read_records(*log.files, log.idx_fd, i, kIndexEntrySize, entries.data(), want);
    long nr = ne > 0 ? read_records(*log.files, log.dat_fd, i, kDataRecordSize, records.data(), ne) : 0;
    if (nr <= 0) {
      *err = (ne <= 0 ? log.idx_name : log.dat_name) + ": read error at record " + std::to_string(i);
      return false;
    }
    for (long k = 0; k < nr; ++k) {
      LogTexts t;
      for (int f = 0; f < kFieldCount; ++f) {
        const unsigned char* base = f == kFieldCall ? &entries[k * kIndexEntrySize] : &records[k * kDataRecordSize];
        const char* p = reinterpret_cast<const char*>(base) + kFieldSlots[f].offset;
        t[f].assign(p, field_len(p, static_cast<size_t>(kFieldSlots[f].width)));
      }
      out->push_back(std::move(t));
    }
    i += nr;
  }
  return true;
}

namespace {

// The length of a field's text (up to its zero byte or its width), eight
// bytes at a time: p may be read up to 8 bytes past the width.
size_t text_len(const char* p, size_t width) {
  for (size_t i = 0; i < width; i += 8) {
    uint64_t v;
    std::memcpy(&v, p + i, 8);
    uint64_t zero = (v - 0x0101010101010101ULL) & ~v & 0x8080808080808080ULL;
    if (zero) {
      size_t n = i + static_cast<size_t>(__builtin_ctzll(zero)) / 8;
      return n < width ? n : width;
    }
  }
  return width;
}

}  // namespace

bool log_records_scan(const LogStore& log, const std::function<void(const LogTextViews&)>& each, std::string* err) {
  constexpr long kBlock = 1024;
  // Room past the last record for text_len's reads.
  std::vector<unsigned char> entries(kBlock * kIndexEntrySize + 40), records(kBlock * kDataRecordSize + 40);
  LogTextViews t;
  for (long i = 0; i < log.count;) {
    long want = log.count - i < kBlock ? log.count - i : kBlock;
    long ne = read_records(*log.files, log.idx_fd, i, kIndexEntrySize, entries.data(), want);
    long nr = ne > 0 ? read_records(*log.files, log.dat_fd, i, kDataRecordSize, records.data(), ne) : 0;
    if (nr <= 0) {
      *err = (ne <= 0 ? log.idx_name : log.dat_name) + ": read error at record " + std::to_string(i);
      return false;
    }
    for (long k = 0; k < nr; ++k) {
      for (int f = 0; f < kFieldCount; ++f) {
        const unsigned char* base = f == kFieldCall ? &entries[k * kIndexEntrySize] : &records[k * kDataRecordSize];
        const char* p = reinterpret_cast<const char*>(base) + kFieldSlots[f].offset;
        t[f] = std::string_view(p, text_len(p, static_cast<size_t>(kFieldSlots[f].width)));
      }
      each(t);
    }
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
  entry[0] = static_cast<unsigned char>(static_cast<uint16_t>(log.count) & 0xFF);
  entry[1] = static_cast<unsigned char>(static_cast<uint16_t>(log.count) >> 8);
  for (int f = 0; f < kFieldCount; ++f) {
    unsigned char* base = f == kFieldCall ? entry : record;
    field_put(reinterpret_cast<char*>(base) + kFieldSlots[f].offset, static_cast<size_t>(kFieldSlots[f].width),
              texts[f].data(), texts[f].size());
  }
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
  ++log.count;
  return true;
}

bool log_records_set_qsl(LogStore& log, int16_t n, const std::string& qsl, std::string* err) {
  unsigned char record[kDataRecordSize];
  if (n < 0 || n >= log.count || read_records(*log.files, log.dat_fd, n, kDataRecordSize, record, 1) != 1) {
    *err = log.dat_name + ": read error at record " + std::to_string(n);
    return false;
  }
  field_put(reinterpret_cast<char*>(record) + kFieldSlots[kFieldQsl].offset,
            static_cast<size_t>(kFieldSlots[kFieldQsl].width), qsl.data(), qsl.size());
  if (!write_record(*log.files, log.dat_fd, n, kDataRecordSize, record)) {
    *err = why(log.dat_name, "write error");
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
