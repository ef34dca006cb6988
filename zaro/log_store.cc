// The log store: two files of fixed-size entries addressed by record number.
// Every write is checked; a failed or short one ends the program, so that a
// contact is never reported as written when it is not.
#include "zaro/log_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/cp932.h"
#include "common/dos_path.h"
#include "common/field.h"
#include "common/record_file.h"
#include "platform/program_exit.h"
#include "platform/speech.h"
#include "zaro/message_line.h"
#include "zaro/startup.h"

namespace zaro {

const FieldSlot kFieldSlots[NFIELDS] = {
    {2, 12},  {0, 12},  {12, 6},  {18, 12}, {30, 4},   {34, 4},
    {38, 10}, {48, 32}, {80, 8},  {88, 32}, {120, 4},  {124, 7},
};

namespace {

const char kNewLog[] = "\x90V\x8BK\xC3\xDE\xB0\xC0\x8D\xEC\x90\xAC\x82\xB5\x82\xDC\x82\xB5\x82\xBD";  // "新規ﾃﾞｰﾀ作成しました"
const char kNoDataFile[] = "\xDB\xB8\xDE\xCC\xA7\xB2\xD9\xB6\xDE\xC2\xB8\xDA\xCF\xBE\xDD";  // "ﾛｸﾞﾌｧｲﾙｶﾞﾂｸﾚﾏｾﾝ"
const char kCannotCreate[] = "\xDB\xB8\xDE\xCC\xA7\xB2\xD9\xB6\xDE \xC2\xB8\xDA\xCF\xBE\xDD";  // "ﾛｸﾞﾌｧｲﾙｶﾞ ﾂｸﾚﾏｾﾝ"
const char kWriteError[] = "\xB6\xB7\xBA\xD0\xB4\xD7\xB0";  // "ｶｷｺﾐｴﾗｰ"
const char kInUse[] = "\xDB\xB8\xDE\xCC\xA7\xB2\xD9\xB6\xDE \xBC\xD6\xB3\xC1\xAD\xB3\xC3\xDE\xBD";  // "ﾛｸﾞﾌｧｲﾙｶﾞ ｼﾖｳﾁｭｳﾃﾞｽ"
const char kNoIndex[] = "\xB2\xDD\xC3\xDE\xAF\xB8\xBD\xCC\xA7\xB2\xD9\xB6\xDE \xB1\xD8\xCF\xBE\xDD";  // "ｲﾝﾃﾞｯｸｽﾌｧｲﾙｶﾞ ｱﾘﾏｾﾝ"
const char kLogFull[] = "\xC3\xDE\xB0\xC0\xB6\xDE \xB2\xAF\xCA\xDF\xB2\xC3\xDE\xBD";  // "ﾃﾞｰﾀｶﾞ ｲｯﾊﾟｲﾃﾞｽ"
const char kTornTail[] = "\xCC\xB6\xDD\xBE\xDE\xDD\xC5 \xC3\xDE\xB0\xC0\xA6 \xD1\xBC\xBC\xCF\xBD";  // "ﾌｶﾝｾﾞﾝﾅ ﾃﾞｰﾀｦ ﾑｼｼﾏｽ"

// Entries of the index read at once by the search.
constexpr long kSearchBlock = 4096;
unsigned char g_block[kSearchBlock * INDEX_SIZE];

std::string errtext(int e) { return std::strerror(e); }

// A message the operator must notice: on the message line in an ordinary run;
// in a switch run (no screen) spoken and printed as a line.
void notice(const char* cp932) {
  if (g.run.switch_run) {
    speak(cp932);
    stdout_text(cp932_to_locale(cp932) + "\n");
  } else {
    message_line(cp932, ML_MESSAGE);
  }
}

// A fatal log-file error: spoken, with a line for standard output naming the
// file and the cause, then the end of the program with exit code 1.
[[noreturn]] void fatal(const char* spoken, const std::string& detail) {
  speak(spoken);
  stdout_text("zaro: " + detail + "\n");
  program_exit(1);
}

[[noreturn]] void write_failed(const std::string& name, int e) {
  fatal(kWriteError, name + ": write error: " + errtext(e));
}

// A second zaro on the same log would interleave its writes with ours.
void lock_index(int fd, const std::string& name) {
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) return;
  if (errno == EWOULDBLOCK) {
    close(fd);
    fatal(kInUse, name + " is in use by another zaro");
  }
  // A file system without locks: the log is still usable.
}

void put_number(unsigned char* e, int16_t n) {
  e[0] = static_cast<unsigned char>(static_cast<uint16_t>(n) & 0xFF);
  e[1] = static_cast<unsigned char>(static_cast<uint16_t>(n) >> 8);
}

void sync_fd(int fd, const std::string& name) {
  if (fdatasync(fd) != 0 && errno != EINVAL) write_failed(name, errno);
}

void write_entry(const void* buf, int fd, size_t size, const std::string& name) {
  if (g.log.current < 0) write_failed(name, EINVAL);
  if (rec_write(fd, g.log.current, size, buf) != 0) write_failed(name, errno);
  if (g.log.sync) sync_fd(fd, name);
}

inline unsigned char fold(unsigned char c) { return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 32) : c; }

// The pattern of a search, letters folded once; '?' stands for any one
// character, and need not be there at all.
struct Pattern {
  unsigned char c[12];
  size_t n;    // positions within a Call's width
  bool never;  // a position past the width must be there: nothing matches
};

void make_pattern(const char* p, Pattern* out) {
  size_t n = std::strlen(p);
  out->never = false;
  for (size_t j = 12; j < n; ++j) {
    if (p[j] != '?') out->never = true;
  }
  out->n = n < 12 ? n : 12;
  for (size_t j = 0; j < out->n; ++j) out->c[j] = fold(static_cast<unsigned char>(p[j]));
}

// The Call of an index entry matches when every position of the pattern that
// is not "?" is present in it and equal, letters without regard to case.
bool call_matches(const unsigned char* call, const Pattern& p) {
  if (p.never) return false;
  for (size_t j = 0; j < p.n; ++j) {
    if (call[j] == 0) {
      // The Call has ended: only "?" may follow.
      for (size_t k = j; k < p.n; ++k) {
        if (p.c[k] != '?') return false;
      }
      return true;
    }
    if (p.c[j] != '?' && fold(call[j]) != p.c[j]) return false;
  }
  return true;
}

const char kRefuseAdvice[] =
    " holds records: zaro does not start, so that nothing is lost. Put the index file back, or "
    "move both files away and rebuild the log from a backup text with zaro /b.";

void open_existing(int ifd, const std::string& idx, const std::string& dat_found) {
  lock_index(ifd, idx);
  int dfd = open(dat_found.c_str(), O_RDWR | O_CLOEXEC);
  if (dfd < 0) {
    int e = errno;
    close(ifd);
    fatal(kNoDataFile, dat_found + ": " + errtext(e));
  }
  long long ilen = file_length(ifd), dlen = file_length(dfd);
  long entries = ilen < 0 ? 0 : static_cast<long>(ilen / INDEX_SIZE);
  long records = dlen < 0 ? 0 : static_cast<long>(dlen / RECORD_SIZE);
  // An index that holds no call sign beside records is as good as missing:
  // the next contact would be written over record 0.
  if (entries == 0 && records > 0) {
    close(dfd);
    close(ifd);
    fatal(kNoIndex, idx + " holds no entry, but " + dat_found + kRefuseAdvice);
  }
  g.log.idx_fd = ifd;
  g.log.dat_fd = dfd;
  g.log.idx_name = idx;
  g.log.dat_name = dat_found;
  // A torn append (an entry without its record) is not counted; the next
  // append writes over it.
  long n = entries < records ? entries : records;
  if (n > MAX_RECORDS) n = MAX_RECORDS;
  g.log.count = static_cast<int16_t>(n);
  g.log.current = 0;
  if (n > 0) log_read_entry(static_cast<int16_t>(n - 1));
  if (ilen % INDEX_SIZE != 0 || dlen % RECORD_SIZE != 0 || entries != records || entries > MAX_RECORDS) {
    stdout_text("zaro: " + idx + " and " + dat_found + " do not agree: " + std::to_string(n) +
                " whole records are used, the rest is written over by the next contact\n");
    notice(kTornTail);
  }
}

void create_new(const std::string& idx_made, const std::string& dat_found) {
  // The call signs live only in the index file: without it the data file
  // cannot be read, and starting a new log over it would lose it.
  struct stat st;
  if (stat(dat_found.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    fatal(kNoIndex, idx_made + " is missing, but " + dat_found + kRefuseAdvice);
  }
  int ifd = open(idx_made.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (ifd < 0) fatal(kCannotCreate, idx_made + ": " + errtext(errno));
  lock_index(ifd, idx_made);
  int dfd = open(dat_found.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (dfd < 0) {
    int e = errno;
    unlink(idx_made.c_str());  // ours, and empty
    close(ifd);
    fatal(kCannotCreate, dat_found + ": " + errtext(e));
  }
  g.log.idx_fd = ifd;
  g.log.dat_fd = dfd;
  g.log.idx_name = idx_made;
  g.log.dat_name = dat_found;
  g.log.count = 0;
  g.log.current = 0;
  notice(kNewLog);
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

void log_open() {
  std::string idx, dat;
  log_names(g.cfg.data_path, g.run.control_name, &idx, &dat);
  std::string idx_found = dos_find(idx), dat_found = dos_find(dat);
  int ifd = open(idx_found.c_str(), O_RDWR | O_CLOEXEC);
  if (ifd >= 0) {
    open_existing(ifd, idx_found, dat_found);
  } else if (errno == ENOENT) {
    create_new(idx, dat_found);
  } else {
    fatal(kCannotCreate, idx_found + ": " + errtext(errno));
  }
}

void log_close() {
  if (g.log.idx_fd < 0) return;
  // An empty log leaves no files behind; removed while still locked, so that
  // no other zaro can have opened them in between.
  if (g.log.count == 0 && file_length(g.log.idx_fd) < INDEX_SIZE &&
      file_length(g.log.dat_fd) < RECORD_SIZE) {
    unlink(g.log.dat_name.c_str());
    unlink(g.log.idx_name.c_str());
  }
  if (g.log.dat_fd >= 0) close(g.log.dat_fd);
  close(g.log.idx_fd);
  g.log.idx_fd = g.log.dat_fd = -1;
}

void log_release() {
  if (g.log.dat_fd >= 0) close(g.log.dat_fd);
  if (g.log.idx_fd >= 0) close(g.log.idx_fd);
  g.log.idx_fd = g.log.dat_fd = -1;
}

void log_read_entry(int16_t n) { rec_read(g.log.idx_fd, n, INDEX_SIZE, g.log.index_entry); }

void log_read_record(int16_t n) { rec_read(g.log.dat_fd, n, RECORD_SIZE, g.log.record); }

int log_read_block(int16_t first, int n, unsigned char* entries, unsigned char* records) {
  long ne = rec_read_block(g.log.idx_fd, first, INDEX_SIZE, entries, n);
  long nr = rec_read_block(g.log.dat_fd, first, RECORD_SIZE, records, ne);
  if (nr > 0) {
    std::memcpy(g.log.index_entry, entries + (nr - 1) * INDEX_SIZE, INDEX_SIZE);
    std::memcpy(g.log.record, records + (nr - 1) * RECORD_SIZE, RECORD_SIZE);
  }
  return static_cast<int>(nr);
}

int log_append() {
  if (g.log.count >= MAX_RECORDS) {
    notice(kLogFull);
    return -1;
  }
  unsigned char* e = g.log.index_entry;
  put_number(e, g.log.count);
  const char* call = g.log.entry[F_CALL];
  field_put(reinterpret_cast<char*>(e + 2), 12, call, strnlen(call, SLOT_SIZE));
  write_entry(e, g.log.idx_fd, INDEX_SIZE, g.log.idx_name);
  for (int f = F_DATE; f < NFIELDS; ++f) {
    const char* t = g.log.entry[f];
    field_put(reinterpret_cast<char*>(g.log.record + kFieldSlots[f].offset),
              static_cast<size_t>(kFieldSlots[f].width), t, strnlen(t, SLOT_SIZE));
  }
  write_entry(g.log.record, g.log.dat_fd, RECORD_SIZE, g.log.dat_name);
  ++g.log.count;
  return 0;
}

void log_rewrite_entry() { write_entry(g.log.index_entry, g.log.idx_fd, INDEX_SIZE, g.log.idx_name); }

void log_rewrite_record() { write_entry(g.log.record, g.log.dat_fd, RECORD_SIZE, g.log.dat_name); }

int16_t log_search(const char* pattern, int16_t start, bool all, std::vector<int16_t>* matches) {
  int16_t result = -1;
  Pattern p;
  make_pattern(pattern, &p);
  long i = start < 0 ? 0 : start;
  // The index is read in blocks; the entry buffer ends holding the last entry
  // looked at, as if each had been read on its own.
  while (i < g.log.count) {
    long want = g.log.count - i < kSearchBlock ? g.log.count - i : kSearchBlock;
    long got = rec_read_block(g.log.idx_fd, i, INDEX_SIZE, g_block, want);
    if (got <= 0) break;
    for (long j = 0; j < got; ++j) {
      const unsigned char* e = g_block + j * INDEX_SIZE;
      if (!call_matches(e + 2, p)) continue;
      result = static_cast<int16_t>(i + j);
      if (matches) matches->push_back(result);
      if (!all) {
        std::memcpy(g.log.index_entry, e, INDEX_SIZE);
        log_read_record(result);
        return result;
      }
    }
    std::memcpy(g.log.index_entry, g_block + (got - 1) * INDEX_SIZE, INDEX_SIZE);
    i += got;
    if (got < want) break;
  }
  if (result >= 0) log_read_record(result);
  return result;
}

void log_sync() {
  sync_fd(g.log.idx_fd, g.log.idx_name);
  sync_fd(g.log.dat_fd, g.log.dat_name);
}

void log_truncate(int16_t n) {
  if (n < 0) n = 0;
  if (ftruncate(g.log.idx_fd, static_cast<off_t>(n) * INDEX_SIZE) != 0) write_failed(g.log.idx_name, errno);
  if (ftruncate(g.log.dat_fd, static_cast<off_t>(n) * RECORD_SIZE) != 0) write_failed(g.log.dat_name, errno);
  if (g.log.count > n) g.log.count = n;
}

void record_field_get(int f, char* out) {
  out[0] = 0;
  if (f < 0 || f >= NFIELDS) return;
  const unsigned char* base = f == F_CALL ? g.log.index_entry : g.log.record;
  field_get(reinterpret_cast<const char*>(base + kFieldSlots[f].offset),
            static_cast<size_t>(kFieldSlots[f].width), out);
}

void record_field_put(int f, const char* text) {
  if (f < 0 || f >= NFIELDS) return;
  unsigned char* base = f == F_CALL ? g.log.index_entry : g.log.record;
  field_put(reinterpret_cast<char*>(base + kFieldSlots[f].offset), static_cast<size_t>(kFieldSlots[f].width),
            text);
}

const char* log_full_text() { return kLogFull; }

}  // namespace zaro
