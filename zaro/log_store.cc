// The log store: two files of fixed-size entries addressed by record number.
// Every write is checked; a failed or short one ends the program, so that a
// contact is never reported as written when it is not.
#include "zaro/log_store.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>

#include "common/cp932.h"
#include "common/dos_path.h"
#include "common/ascii_fold.h"
#include "common/field.h"
#include "platform/file.h"
#include "platform/side_by_side.h"

#include "zaro/texts.h"

namespace zaro {

static_assert(IndexCopy::kEntrySize == kIndexEntrySize);

const FieldSlot kFieldSlots[kFieldCount] = {
    {2, 12},  {0, 12},  {12, 6},  {18, 12}, {30, 4},   {34, 4},
    {38, 10}, {48, 32}, {80, 8},  {88, 32}, {120, 4},  {124, 7},
};

namespace {


// Forgets the copy of the index: the next search reads it from the file.
void drop_index_copy(LogStore& log) {
  log.index_copy.clear();
  log.index_held = false;
}

// The copy of the index after entries [n, ...) were cut from the file.
void index_cut(LogStore& log, long n) {
  if (log.index_held) log.index_copy.cut(n);
}

std::string errtext(int e) { return std::strerror(e); }

// Record n of a file of size-byte records into buf; false (buf untouched) at
// or past the end, or for a torn last record.
bool read_rec(FileSystem& files, int fd, long n, size_t size, void* buf) {
  if (n < 0) return false;
  unsigned char tmp[kDataRecordSize];
  if (size > sizeof tmp) return false;
  if (files.read_at(fd, static_cast<long long>(n) * static_cast<long long>(size), tmp, size) !=
      static_cast<long>(size)) {
    return false;
  }
  std::memcpy(buf, tmp, size);
  return true;
}

// Up to max whole records from record `first` on; how many were read.
long read_recs(FileSystem& files, int fd, long first, size_t size, void* buf, long max) {
  if (first < 0 || max <= 0) return 0;
  long got = files.read_at(fd, static_cast<long long>(first) * static_cast<long long>(size), buf,
                             size * static_cast<size_t>(max));
  return got < 0 ? 0 : got / static_cast<long>(size);
}

LogStatus notice(const char* spoken, const std::string& detail = std::string()) {
  return LogStatus{LogStatus::kNotice, spoken, detail};
}

LogStatus fatal(const char* spoken, const std::string& detail) {
  return LogStatus{LogStatus::kFatal, spoken, detail};
}

LogStatus write_failed(const std::string& name, int e) {
  return fatal(text::kWriteError, name + ": write error: " + errtext(e));
}

// A second zaro on the same log would interleave its writes with ours.
// Closes fd when it is refused.
LogStatus lock_index(FileSystem& files, int fd, const std::string& name) {
  if (files.lock(fd) == LockResult::kHeld) {
    files.close(fd);
    return fatal(text::kInUse, name + " is in use by another zaro");
  }
  // A file system without locks: the log is still usable.
  return LogStatus{};
}

void put_number(unsigned char* e, int16_t n) {
  e[0] = static_cast<unsigned char>(static_cast<uint16_t>(n) & 0xFF);
  e[1] = static_cast<unsigned char>(static_cast<uint16_t>(n) >> 8);
}

LogStatus sync_fd(FileSystem& files, int fd, const std::string& name) {
  if (!files.sync(fd)) return write_failed(name, errno);
  return LogStatus{};
}

LogStatus write_entry(LogStore& log, const void* buf, int fd, size_t size, const std::string& name) {
  if (log.current < 0) return write_failed(name, EINVAL);
  if (!(*log.files).write_at(fd, static_cast<long long>(log.current) * static_cast<long long>(size), buf, size)) {
    return write_failed(name, errno);
  }
  if (log.sync) return sync_fd(*log.files, fd, name);
  return LogStatus{};
}

static_assert(std::endian::native == std::endian::little, "call sign words are read little-endian");

// The pattern of a search, letters folded once; '?' stands for any one
// character, and need not be there at all. A Call's 12 bytes are compared as
// two words: `want` holds the pattern's bytes, `care` 0xFF at each position
// that is not '?', `letter` 0x20 at each letter (whose case is set aside by
// setting that bit on both sides).
struct Pattern {
  uint64_t want[2] = {0, 0}, care[2] = {0, 0}, letter[2] = {0, 0};
  int last_fixed = -1;  // the last position that is not '?', -1 for none
  bool never = false;   // a position past the width must be there: nothing matches
};

void make_pattern(const char* p, Pattern* out) {
  size_t n = std::strlen(p);
  for (size_t j = 12; j < n; ++j) {
    if (p[j] != '?') out->never = true;
  }
  if (n > 12) n = 12;
  for (size_t j = 0; j < n; ++j) {
    unsigned char c = ascii_upper(static_cast<unsigned char>(p[j]));
    if (c == '?') continue;
    bool is_letter = c >= 'A' && c <= 'Z';
    int shift = static_cast<int>(j % 8) * 8;
    out->want[j / 8] |= static_cast<uint64_t>(is_letter ? c | 0x20 : c) << shift;
    out->care[j / 8] |= 0xFFULL << shift;
    if (is_letter) out->letter[j / 8] |= 0x20ULL << shift;
    out->last_fixed = static_cast<int>(j);
  }
}

// The Call of an index entry matches when every position of the pattern that
// is not "?" is present in it and equal, letters without regard to case.
bool call_matches(const unsigned char* call, const Pattern& p) {
  uint64_t w[2] = {0, 0};
  std::memcpy(&w[0], call, 8);
  std::memcpy(&w[1], call + 8, 4);
  // Unequal at a position the pattern fixes: no match, whether or not the
  // Call has ended before it (nearly every entry stops here).
  if ((((w[0] | p.letter[0]) ^ p.want[0]) & p.care[0]) | (((w[1] | p.letter[1]) ^ p.want[1]) & p.care[1])) {
    return false;
  }
  if (p.never) return false;
  // Equal at every fixed position; the Call must not end before the last.
  for (int j = 0; j <= p.last_fixed; ++j) {
    if (call[j] == 0) return false;
  }
  return true;
}

// The first entry from j on (of the first got of the copy) whose Call
// matches, or got. The first eight bytes of each Call are looked at first:
// nearly every entry differs from the pattern there.
long next_match(const IndexCopy& index, long j, long got, const Pattern& p) {
  if (p.never) return got;
  // Four entries a step, one branch for the four while none of them can match.
  auto differs = [&](long k) -> unsigned { return (((index.head(k) | p.letter[0]) ^ p.want[0]) & p.care[0]) != 0; };
  for (; j + 4 <= got; j += 4) {
    if (differs(j) & differs(j + 1) & differs(j + 2) & differs(j + 3)) continue;
    break;
  }
  for (; j < got; ++j) {
    if (differs(j)) continue;
    unsigned char e[kIndexEntrySize];
    index.entry(j, e);
    if (call_matches(e + 2, p)) return j;
  }
  return got;
}

LogStatus open_log_files(LogStore& log, int ifd, const std::string& idx, const std::string& dat_found) {
  LogStatus locked = lock_index(*log.files, ifd, idx);
  if (!locked.ok()) return locked;
  int dfd = (*log.files).open(dat_found, FileMode::kReadWrite);
  if (dfd < 0) {
    int e = errno;
    (*log.files).close(ifd);
    return fatal(text::kNoDataFile, dat_found + ": " + errtext(e));
  }
  long long ilen = (*log.files).length(ifd), dlen = (*log.files).length(dfd);
  long entries = ilen < 0 ? 0 : static_cast<long>(ilen / kIndexEntrySize);
  long records = dlen < 0 ? 0 : static_cast<long>(dlen / kDataRecordSize);
  // An index that holds no call sign beside records is as good as missing:
  // the next contact would be written over record 0.
  if (entries == 0 && records > 0) {
    (*log.files).close(dfd);
    (*log.files).close(ifd);
    return fatal(text::kNoIndex, idx + " holds no entry, but " + dat_found + text::kRefuseAdvice);
  }
  log.idx_fd = ifd;
  log.dat_fd = dfd;
  log.idx_name = idx;
  log.dat_name = dat_found;
  // A torn append (an entry without its record) is not counted; the next
  // append writes over it.
  long n = entries < records ? entries : records;
  if (n > kMaxRecords) n = kMaxRecords;
  log.count = static_cast<int16_t>(n);
  log.current = 0;
  if (n > 0) log_read_entry(log, static_cast<int16_t>(n - 1));
  if (ilen % kIndexEntrySize != 0 || dlen % kDataRecordSize != 0 || entries != records || entries > kMaxRecords) {
    return notice(text::kTornTail, idx + " and " + dat_found + " do not agree: " + std::to_string(n) +
                                 " whole records are used, the rest is written over by the next contact");
  }
  return LogStatus{};
}

LogStatus create_new(LogStore& log, const std::string& idx_made, const std::string& dat_found) {
  // The call signs live only in the index file: without it the data file
  // cannot be read, and starting a new log over it would lose it.
  struct stat st;
  if (stat(dat_found.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    return fatal(text::kNoIndex, idx_made + " is missing, but " + dat_found + text::kRefuseAdvice);
  }
  // The data file is made first: a power cut between the two leaves an empty
  // data file, over which the next start makes the log again, where an index
  // without its data file would keep zaro from starting.
  const bool dat_was_there = stat(dat_found.c_str(), &st) == 0;
  int dfd = (*log.files).open(dat_found, FileMode::kCreate);
  if (dfd < 0) return fatal(text::kCannotCreate, dat_found + ": " + errtext(errno));
  int ifd = (*log.files).open(idx_made, FileMode::kCreate);
  if (ifd < 0) {
    int e = errno;
    (*log.files).close(dfd);
    if (!dat_was_there) (*log.files).remove(dat_found);  // ours, and empty
    return fatal(text::kCannotCreate, idx_made + ": " + errtext(e));
  }
  LogStatus locked = lock_index(*log.files, ifd, idx_made);
  if (!locked.ok()) {
    (*log.files).close(dfd);
    return locked;
  }
  // The new names must outlast a power cut before the first contact is
  // confirmed: until their folder (DATA_PATH, the same for both) is synced,
  // both files may vanish with every record written into them.
  if (!(*log.files).sync_folder(idx_made)) {
    int e = errno;
    (*log.files).close(dfd);
    (*log.files).close(ifd);
    return fatal(text::kCannotCreate, idx_made + ": " + errtext(e));
  }
  log.idx_fd = ifd;
  log.dat_fd = dfd;
  log.idx_name = idx_made;
  log.dat_name = dat_found;
  log.count = 0;
  log.current = 0;
  return notice(text::kNewLog);
}

}  // namespace

void log_names(const std::string& data_path, const std::string& control_name,
               std::string* idx_name, std::string* dat_name) {
  // The base name ends at the first "." of the file's own name (leading dots
  // skipped); a directory in the name stays, dots and all.
  size_t start = control_name.rfind('/');
  start = start == std::string::npos ? 0 : start + 1;
  while (start < control_name.size() && control_name[start] == '.') ++start;
  size_t dot = control_name.find('.', start);
  std::string base = control_name.substr(0, dot);
  *idx_name = data_path + base + ".DBC";
  *dat_name = data_path + base + ".DBL";
}

LogStatus log_store_open(LogStore& log, FileSystem& files, const std::string& data_path,
                         const std::string& control_name) {
  log.files = &files;
  drop_index_copy(log);
  std::string idx, dat;
  log_names(data_path, control_name, &idx, &dat);
  std::string idx_found = dos_find(idx), dat_found = dos_find(dat);
  int ifd = (*log.files).open(idx_found, FileMode::kReadWrite);
  if (ifd >= 0) return open_log_files(log, ifd, idx_found, dat_found);
  if (errno == ENOENT) return create_new(log, idx, dat_found);
  return fatal(text::kCannotCreate, idx_found + ": " + errtext(errno));
}

void log_close(LogStore& log) {
  if (log.idx_fd < 0) return;
  // An empty log leaves no files behind; removed while still locked, so that
  // no other zaro can have opened them in between.
  if (log.count == 0 && (*log.files).length(log.idx_fd) < kIndexEntrySize &&
      (*log.files).length(log.dat_fd) < kDataRecordSize) {
    (*log.files).remove(log.dat_name);
    (*log.files).remove(log.idx_name);
  }
  if (log.dat_fd >= 0) (*log.files).close(log.dat_fd);
  (*log.files).close(log.idx_fd);
  log.idx_fd = log.dat_fd = -1;
  drop_index_copy(log);
}

void log_release(LogStore& log) {
  if (log.dat_fd >= 0) (*log.files).close(log.dat_fd);
  if (log.idx_fd >= 0) (*log.files).close(log.idx_fd);
  log.idx_fd = log.dat_fd = -1;
  drop_index_copy(log);
}

void log_read_entry(LogStore& log, int16_t n) { read_rec(*log.files, log.idx_fd, n, kIndexEntrySize, log.index_entry); }

void log_read_record(LogStore& log, int16_t n) { read_rec(*log.files, log.dat_fd, n, kDataRecordSize, log.record); }

int log_read_block(LogStore& log, int16_t first, int n, unsigned char* entries, unsigned char* records) {
  long ne = read_recs(*log.files, log.idx_fd, first, kIndexEntrySize, entries, n);
  long nr = read_recs(*log.files, log.dat_fd, first, kDataRecordSize, records, ne);
  if (nr > 0) {
    std::memcpy(log.index_entry, entries + (nr - 1) * kIndexEntrySize, kIndexEntrySize);
    std::memcpy(log.record, records + (nr - 1) * kDataRecordSize, kDataRecordSize);
  }
  return static_cast<int>(nr);
}

namespace {

// The entry buffer as an index entry's Call (its record number left as it
// is) and a data record.
void entry_pack(const LogStore& log, unsigned char* entry, unsigned char* record) {
  for (int f = 0; f < kFieldCount; ++f) {
    const char* t = log.entry[f];
    unsigned char* base = f == kFieldCall ? entry : record;
    field_put(reinterpret_cast<char*>(base + kFieldSlots[f].offset), static_cast<size_t>(kFieldSlots[f].width), t,
              strnlen(t, kSlotSize));
  }
}

}  // namespace

LogStatus log_store_append(LogStore& log) {
  if (log.count >= kMaxRecords) return LogStatus{LogStatus::kFull, text::kLogFull, ""};
  unsigned char* e = log.index_entry;
  put_number(e, log.count);
  entry_pack(log, e, log.record);
  LogStatus st = write_entry(log, e, log.idx_fd, kIndexEntrySize, log.idx_name);
  if (!st.ok()) {
    drop_index_copy(log);  // the file may hold part of the entry
    return st;
  }
  log_index_written(log, log.count, e);
  st = write_entry(log, log.record, log.dat_fd, kDataRecordSize, log.dat_name);
  if (!st.ok()) return st;
  ++log.count;
  return LogStatus{};
}

namespace {

// Both files synced, the index on a thread of its own (when one is to be
// had) while the data file syncs here: false when either failed, *failed
// the file's name.
bool sync_both(FileSystem& files, const LogStore& log, const std::string** failed) {
  bool index_synced = false, data_synced = false;
  int index_errno = 0, data_errno = 0;  // (each thread has its own errno)
  side_by_side(
      [&] {
        index_synced = files.sync(log.idx_fd);
        index_errno = errno;
      },
      [&] {
        data_synced = files.sync(log.dat_fd);
        data_errno = errno;
      });
  if (!index_synced) {
    errno = index_errno;
    *failed = &log.idx_name;
    return false;
  }
  errno = data_errno;
  *failed = &log.dat_name;
  return data_synced;
}

// log_store_append_block; with synced, every record of the block on the
// disk when it returns, as log_store_append_synced says.
LogStatus append_block(LogStore& log, unsigned char* entries, const unsigned char* records, int n, int* appended,
                       bool synced) {
  *appended = 0;
  if (n <= 0) return LogStatus{};
  if (n > kMaxRecords - log.count) return LogStatus{LogStatus::kFull, text::kLogFull, ""};
  for (int k = 0; k < n; ++k) put_number(entries + static_cast<size_t>(k) * kIndexEntrySize, static_cast<int16_t>(log.count + k));
  const long long first = log.count;
  FileSystem& files = *log.files;
  // The entries first, as one append writes them: a record is counted only
  // once its entry and the record are both there.
  bool whole = true;
  int from = 0;
  if (synced && first == 0) {
    // An index that names no record yet: its first entry on the disk before
    // any record is written, so that no record can be there beside an index
    // without one (which keeps zaro from starting). Past it, entries and
    // records reach the disk in any order: the opening counts the records
    // both files hold.
    whole = files.write_at(log.idx_fd, 0, entries, kIndexEntrySize) && files.sync(log.idx_fd);
    from = 1;
  }
  if (whole && from < n) {
    whole = files.write_at(log.idx_fd, (first + from) * kIndexEntrySize, entries + static_cast<size_t>(from) * kIndexEntrySize,
                           static_cast<size_t>(n - from) * kIndexEntrySize);
  }
  if (whole && log.sync && !synced) whole = files.sync(log.idx_fd);
  if (whole) whole = files.write_at(log.dat_fd, first * kDataRecordSize, records, static_cast<size_t>(n) * kDataRecordSize);
  if (!whole) {
    // Written in part (a full disk), or not at all: the block's entries are
    // taken back, and the records written one at a time from the first, so
    // that the files end as appends of one record each would leave them:
    // what fits is kept, and the failure comes back at the record that did
    // not fit.
    // The data file first: records past its entries (part of the block)
    // must not lie beside an index cut to none.
    drop_index_copy(log);
    files.truncate(log.dat_fd, first * kDataRecordSize);
    files.truncate(log.idx_fd, first * kIndexEntrySize);
    for (int k = 0; k < n; ++k) {
      log.current = log.count;
      std::memcpy(log.index_entry, entries + static_cast<size_t>(k) * kIndexEntrySize, kIndexEntrySize);
      LogStatus st = write_entry(log, log.index_entry, log.idx_fd, kIndexEntrySize, log.idx_name);
      // A new log's first entry on the disk before its record, here too.
      if (st.ok() && synced && first == 0 && k == 0 && !log.sync) st = sync_fd(files, log.idx_fd, log.idx_name);
      if (st.ok()) {
        std::memcpy(log.record, records + static_cast<size_t>(k) * kDataRecordSize, kDataRecordSize);
        st = write_entry(log, log.record, log.dat_fd, kDataRecordSize, log.dat_name);
      }
      if (!st.ok()) return st;
      ++log.count;
      ++*appended;
    }
    log.current = log.count;
    return LogStatus{};
  }
  if (log.index_held && log.index_copy.size() == first) {
    log.index_copy.append(entries, n);
  } else {
    drop_index_copy(log);
  }
  std::memcpy(log.index_entry, entries + static_cast<size_t>(n - 1) * kIndexEntrySize, kIndexEntrySize);
  std::memcpy(log.record, records + static_cast<size_t>(n - 1) * kDataRecordSize, kDataRecordSize);
  log.count = static_cast<int16_t>(log.count + n);
  log.current = log.count;
  *appended = n;
  if (synced) {
    const std::string* failed = nullptr;
    if (!sync_both(files, log, &failed)) return write_failed(*failed, errno);
    return LogStatus{};
  }
  if (log.sync) return sync_fd(files, log.dat_fd, log.dat_name);
  return LogStatus{};
}

}  // namespace

LogStatus log_store_append_block(LogStore& log, unsigned char* entries, const unsigned char* records, int n,
                                 int* appended) {
  return append_block(log, entries, records, n, appended, false);
}

LogStatus log_store_append_synced(LogStore& log, unsigned char* entries, const unsigned char* records, int n,
                                  int* appended) {
  return append_block(log, entries, records, n, appended, true);
}

LogStatus log_store_rewrite_entry(LogStore& log) {
  LogStatus st = write_entry(log, log.index_entry, log.idx_fd, kIndexEntrySize, log.idx_name);
  if (st.ok()) {
    log_index_written(log, log.current, log.index_entry);
  } else {
    drop_index_copy(log);  // the file may hold part of the entry
  }
  return st;
}

LogStatus log_store_rewrite_record(LogStore& log) { return write_entry(log, log.record, log.dat_fd, kDataRecordSize, log.dat_name); }

const IndexCopy& log_index_copy(LogStore& log, long* n) {
  if (!log.index_held && log.idx_fd >= 0) {
    // Read once: every whole entry of the file, as the searches would read
    // it (a torn last entry is not taken), a block at a time.
    long long len = log.files->length(log.idx_fd);
    long want = len < 0 ? 0 : static_cast<long>(len / kIndexEntrySize);
    if (want > kMaxRecords) want = kMaxRecords;
    log.index_copy.clear();
    // Room for some appends too (a run adds contacts one at a time).
    log.index_copy.reserve(want + want / 16 + 64);
    constexpr long kBlock = 512;
    unsigned char block[kBlock * kIndexEntrySize];
    long got = 0;
    while (got < want) {
      long m = read_recs(*log.files, log.idx_fd, got, kIndexEntrySize, block, want - got < kBlock ? want - got : kBlock);
      if (m <= 0) break;
      log.index_copy.append(block, m);
      got += m;
    }
    // A read that failed is tried again at the next search.
    log.index_held = got == want;
  }
  long held = log.index_copy.size();
  *n = held < log.count ? held : log.count;
  return log.index_copy;
}

void log_index_written(LogStore& log, long n, const unsigned char* entry) {
  if (!log.index_held) return;
  if (entry == nullptr || n < 0) {
    drop_index_copy(log);
    return;
  }
  if (n < log.index_copy.size()) {
    log.index_copy.set(n, entry);
  } else if (n == log.index_copy.size() && n < kMaxRecords) {
    log.index_copy.append(entry, 1);
  } else {
    drop_index_copy(log);  // past a gap: read again from the file when next searched
  }
}

LogMatch log_find(LogStore& log, const char* pattern, int16_t start, bool all) {
  LogMatch m;
  Pattern p;
  make_pattern(pattern, &p);
  long got = 0;
  const IndexCopy& index = log_index_copy(log, &got);
  const long i = start < 0 ? 0 : start;
  if (i < got) {
    m.looked = true;
    for (long j = i; (j = next_match(index, j, got, p)) < got; ++j) {
      m.n = static_cast<int16_t>(j);
      m.found.push_back(m.n);
      if (!all) break;
    }
    if (m.n >= 0) index.entry(m.n, m.entry);
    // The last entry looked at: the one found first, or the last of all.
    const long last = m.n >= 0 && !all ? m.n : got - 1;
    index.entry(last, m.last_entry);
  }
  if (m.n >= 0) {
    m.record_read = log.files->read_at(log.dat_fd, static_cast<long long>(m.n) * kDataRecordSize, m.record, kDataRecordSize) ==
                    kDataRecordSize;
  }
  return m;
}

int16_t log_search(LogStore& log, const char* pattern, int16_t start, bool all, std::vector<int16_t>* found) {
  LogMatch m = log_find(log, pattern, start, all);
  if (found) *found = std::move(m.found);
  // The entry buffer ends holding the last entry looked at, as if each had
  // been read on its own.
  if (m.looked) std::memcpy(log.index_entry, m.last_entry, kIndexEntrySize);
  if (m.record_read) std::memcpy(log.record, m.record, kDataRecordSize);
  return m.n;
}

std::string log_read_field(const LogStore& log, int16_t n, int f) {
  if (n < 0 || n >= log.count || f <= kFieldCall || f >= kFieldCount || log.dat_fd < 0) return std::string();
  const FieldSlot slot = kFieldSlots[f];
  char raw[32] = {};
  char text[33] = {};
  long long at = static_cast<long long>(n) * kDataRecordSize + slot.offset;
  if (log.files->read_at(log.dat_fd, at, raw, static_cast<size_t>(slot.width)) != slot.width) return std::string();
  field_get(raw, static_cast<size_t>(slot.width), text);
  return text;
}

LogStatus log_store_sync(LogStore& log) {
  // The index first: entries on the disk without their records are not
  // counted, but records without any entry beside them would keep zaro from
  // starting (see log_open).
  LogStatus st = sync_fd(*log.files, log.idx_fd, log.idx_name);
  return st.ok() ? sync_fd(*log.files, log.dat_fd, log.dat_name) : st;
}

LogStatus log_store_truncate(LogStore& log, int16_t n) {
  if (n < 0) n = 0;
  // Each cut reaches the disk before anything else is written: were the old
  // index entries to outlast a cut of the data file, or the old records that
  // of the index, the records written next would be paired with call signs
  // (or the call signs with records) of the log being replaced.
  if (!(*log.files).truncate(log.dat_fd, static_cast<long long>(n) * kDataRecordSize)) {
    return write_failed(log.dat_name, errno);
  }
  LogStatus st = sync_fd(*log.files, log.dat_fd, log.dat_name);
  if (!st.ok()) return st;
  if (!(*log.files).truncate(log.idx_fd, static_cast<long long>(n) * kIndexEntrySize)) {
    drop_index_copy(log);
    return write_failed(log.idx_name, errno);
  }
  index_cut(log, n);
  st = sync_fd(*log.files, log.idx_fd, log.idx_name);
  if (!st.ok()) return st;
  if (log.count > n) log.count = n;
  return LogStatus{};
}

void record_field_get(const LogStore& log, int f, char* out) {
  out[0] = 0;
  if (f < 0 || f >= kFieldCount) return;
  const unsigned char* base = f == kFieldCall ? log.index_entry : log.record;
  field_get(reinterpret_cast<const char*>(base + kFieldSlots[f].offset),
            static_cast<size_t>(kFieldSlots[f].width), out);
}

void record_field_put(LogStore& log, int f, const char* text) {
  if (f < 0 || f >= kFieldCount) return;
  unsigned char* base = f == kFieldCall ? log.index_entry : log.record;
  field_put(reinterpret_cast<char*>(base + kFieldSlots[f].offset), static_cast<size_t>(kFieldSlots[f].width),
            text);
}

const char* log_full_text() { return text::kLogFull; }

std::string log_restore_mark_name(const std::string& idx_name) {
  const size_t dot = idx_name.rfind('.');
  const size_t slash = idx_name.rfind('/');
  const bool has_ext = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return (has_ext ? idx_name.substr(0, dot) : idx_name) + ".DBR";
}

bool log_restore_marked(const std::string& data_path, const std::string& control_name) {
  std::string idx, dat;
  log_names(data_path, control_name, &idx, &dat);
  struct stat st;
  return lstat(dos_find(log_restore_mark_name(idx)).c_str(), &st) == 0;
}

LogStatus log_store_mark_restore(LogStore& log) {
  static const char kMarkText[] =
      "A restore of this log from a backup text did not finish: the log may hold only part of it.\r\n"
      "Run zaro /b again; zaro starts on this log only once this file is gone.\r\n";
  const std::string name = log_restore_mark_name(log.idx_name);
  // A mark left by a restore that did not finish is on the disk already.
  int fd = (*log.files).open(name, FileMode::kCreateNew);
  if (fd < 0 && errno == EEXIST) return LogStatus{};
  if (fd < 0) return write_failed(name, errno);
  bool ok = (*log.files).write_at(fd, 0, kMarkText, sizeof kMarkText - 1) && (*log.files).sync(fd);
  int e = errno;
  (*log.files).close(fd);
  if (!ok) return write_failed(name, e);
  if (!(*log.files).sync_folder(name)) return write_failed(name, errno);
  return LogStatus{};
}

LogStatus log_store_clear_restore_mark(LogStore& log) {
  const std::string name = log_restore_mark_name(log.idx_name);
  if (!(*log.files).remove(name) && errno != ENOENT) return write_failed(name, errno);
  if (!(*log.files).sync_folder(name)) return write_failed(name, errno);
  return LogStatus{};
}

}  // namespace zaro
