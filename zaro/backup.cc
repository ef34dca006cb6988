// Backup (/t) and restore (/b): the log as a text of one line per record, the
// twelve field texts joined by commas.
#include "zaro/backup.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "common/cp932.h"
#include "common/dos_text.h"
#include "common/field.h"
#include "platform/file.h"
#include "platform/program_exit.h"
#include "platform/speech.h"
#include "zaro/log_report.h"
#include "zaro/log_store.h"
#include "zaro/state.h"
#include "zaro/texts.h"

namespace zaro {
namespace {

constexpr int kMaxField = kSlotSize - 1;  // bytes a field of the text may hold

void print_name(const char* name, const char* what) {
  std::printf("%s%s", name, what);
  std::fflush(stdout);
}

// True when st is one of the two open log files, under whatever name: a
// backup written over it, or a restore read from it, would destroy the log.
bool is_log_file(const LogStore& log, const char* name) {
  for (int fd : {log.idx_fd, log.dat_fd}) {
    if (fd >= 0 && log.files->same_file(name, fd)) return true;
  }
  return false;
}

// Records read at once by the backup.
constexpr int kBackupBlock = 512;
unsigned char g_entries[kBackupBlock * kIndexEntrySize];
unsigned char g_records[kBackupBlock * kDataRecordSize];

// The twelve texts of one log record, as stored, into line (CR LF not
// included). Returns true when a text holds a comma or a line break, or a
// field before the last holds no text (every field of a line read back takes
// at least one character), so that the line cannot be read back as the same
// record.
bool record_line(const unsigned char* entry, const unsigned char* record, char* line, size_t* len) {
  size_t n = 0;
  bool bad = false;
  for (int f = 0; f < kFieldCount; ++f) {
    const char* base = reinterpret_cast<const char*>(f == kFieldCall ? entry : record) + kFieldSlots[f].offset;
    size_t t = field_len(base, static_cast<size_t>(kFieldSlots[f].width));
    if (f > 0) line[n++] = ',';
    if (t == 0 && f < kFieldCount - 1) bad = true;
    for (size_t k = 0; k < t; ++k) {
      char c = base[k];
      if (c == ',' || c == '\r' || c == '\n') bad = true;
      line[n++] = c;
    }
  }
  *len = n;
  return bad;
}

// The fields of one line of the text: each takes at least one character; a
// "," after a character ends it, and the comma is dropped. Returns the number
// of fields; their starts and lengths go to start/len (room for max fields;
// fields beyond max are counted but not placed).
int split_line(const std::string& s, int max, size_t* start, size_t* len) {
  int nf = 0;
  size_t i = 0, n = s.size();
  size_t field_start = 0;
  for (;;) {
    field_start = i;
    if (i < n) ++i;  // at least one character
    while (i < n && s[i] != ',') ++i;
    if (nf < max) {
      start[nf] = field_start;
      len[nf] = i - field_start;
    }
    ++nf;
    if (i >= n) break;
    ++i;  // the comma
    if (i >= n) {  // a comma at the very end begins one more (empty) field
      if (nf < max) {
        start[nf] = i;
        len[nf] = 0;
      }
      ++nf;
      break;
    }
  }
  return nf;
}

// Reads one whole number typed on standard input, as a line: leading blanks
// and line breaks skipped, an optional sign, digits. false when there is none.
bool read_answer(long* out) {
  int c;
  do {
    c = std::getchar();
  } while (c == ' ' || c == '\t' || c == '\n' || c == '\r');
  bool neg = false;
  if (c == '+' || c == '-') {
    neg = c == '-';
    c = std::getchar();
  }
  if (c < '0' || c > '9') return false;
  long v = 0;
  while (c >= '0' && c <= '9') {
    if (v < 100000) v = v * 10 + (c - '0');
    c = std::getchar();
  }
  *out = neg ? -v : v;
  return true;
}

// Checks the whole text before anything is written: every line that would not
// fit the entry buffer is named. Returns the number of lines to restore, or
// -1 after the bad lines were printed.
long check_text(FILE* f) {
  std::string line;
  long lineno = 0, lines = 0, bad = 0;
  size_t start[kFieldCount], len[kFieldCount];
  while (dos_read_line(f, line)) {
    ++lineno;
    if (line.empty()) continue;
    ++lines;
    int nf = split_line(line, kFieldCount, start, len);
    bool wrong = nf > kFieldCount;
    if (wrong) std::printf("line %ld: %d fields (at most %d)\n", lineno, nf, kFieldCount);
    int placed = nf < kFieldCount ? nf : kFieldCount;
    for (int k = 0; k < placed; ++k) {
      if (len[k] > static_cast<size_t>(kMaxField)) {
        std::printf("line %ld: field %d has %zu bytes (at most %d)\n", lineno, k + 1, len[k], kMaxField);
        wrong = true;
      }
    }
    if (wrong) ++bad;
  }
  std::fflush(stdout);
  if (bad) return -1;
  return lines;
}

void fill_entry(LogStore& log, const std::string& line) {
  size_t start[kFieldCount], len[kFieldCount];
  int nf = split_line(line, kFieldCount, start, len);
  for (int k = 0; k < kFieldCount; ++k) {
    char* slot = log.entry[k];
    std::memset(slot, 0, kSlotSize);
    if (k < nf) {
      // The check pass refused longer fields; the file may have changed since.
      size_t n = len[k] < static_cast<size_t>(kMaxField) ? len[k] : static_cast<size_t>(kMaxField);
      std::memcpy(slot, line.data() + start[k], n);
    } else {
      slot[0] = kEmptyMark;  // a field the line does not give is empty
    }
  }
}

}  // namespace

void backup_write(State& s, const char* text_name) {
  if (is_log_file(s.log, text_name)) {
    print_name(text_name, " create error");
    std::printf("\nzaro: %s is a file of the log itself; the log is unchanged\n", text_name);
    std::fflush(stdout);
    program_exit(1);
  }
  FileSystem& files = *s.files;
  int out_fd = files.open(text_name, FileMode::kReplace);
  FILE* out = out_fd < 0 ? nullptr : file_stream(files, out_fd, "wb");
  if (!out) {
    print_name(text_name, " create error");
    program_exit(1);
  }
  char line[kFieldCount * 33 + kFieldCount];
  long written = 0;
  bool ok = true, read_ok = true;
  for (int16_t i = 0; ok && i < s.log.count;) {
    int want = s.log.count - i < kBackupBlock ? s.log.count - i : kBackupBlock;
    int got = log_read_block(s.log, i, want, g_entries, g_records);
    if (got <= 0) {
      read_ok = false;
      break;
    }
    for (int k = 0; k < got; ++k) {
      size_t n;
      if (record_line(g_entries + k * kIndexEntrySize, g_records + k * kDataRecordSize, line, &n)) {
        std::printf("record %d: a field holds a comma or a line break, or no text; this line cannot be restored as it is\n",
                    i + k);
      }
      if (!dos_write_line(out, line, n)) {
        ok = false;
        break;
      }
      ++written;
    }
    i = static_cast<int16_t>(i + got);
  }
  // The count printed below is the operator's word that the text is kept:
  // it and its name reach the disk first.
  if (std::fflush(out) != 0 || !files.sync(out_fd) || !files.sync_folder(text_name)) ok = false;
  if (std::fclose(out) != 0) ok = false;
  if (!read_ok) {
    print_name(s.log.dat_name.c_str(), " read error\n");
    program_exit(1);
  }
  if (!ok) {
    print_name(text_name, " write error\n");
    program_exit(1);
  }
  cp932_printf(text::kBackupWritten, static_cast<int>(written));
  program_exit(1);
}

void backup_restore(State& s, const char* text_name) {
  cp932_printf("%s\n", text::kRestoreFromText);
  cp932_printf("%s\n", text::kRestoreQuestion);
  long answer = 0;
  if (!read_answer(&answer) || (answer != 1 && answer != 2)) program_exit(1);
  bool overwrite = answer == 1;

  FILE* in = file_open_stream(*s.files, text_name, FileMode::kRead, "rb");
  if (!in) {
    print_name(text_name, " not found");
    program_exit(1);
  }
  if (is_log_file(s.log, text_name)) {
    std::fclose(in);
    std::printf("zaro: %s is a file of the log itself, not a backup text; the log is unchanged\n", text_name);
    std::fflush(stdout);
    program_exit(1);
  }
  long lines = check_text(in);
  if (std::ferror(in)) {
    std::fclose(in);
    print_name(text_name, " read error\n");
    program_exit(1);
  }
  if (lines < 0) {
    std::fclose(in);
    std::printf("nothing restored: the log is unchanged\n");
    std::fflush(stdout);
    program_exit(1);
  }
  long base = overwrite ? 0 : s.log.count;
  if (base + lines > kMaxRecords) {
    std::fclose(in);
    speak(log_full_text());
    cp932_printf("%s\n", log_full_text());
    std::printf("the log holds at most %d records: %ld and %ld lines do not fit; the log is unchanged\n",
                kMaxRecords, base, lines);
    std::fflush(stdout);
    program_exit(1);
  }

  // What the log store runs into is said once the text is closed.
  LogStatus st;
  if (overwrite) {
    s.log.current = s.log.count = 0;
    st = log_store_truncate(s.log, 0);
  } else {
    s.log.current = s.log.count;
  }
  std::rewind(in);
  std::string line;
  long restored = 0;
  while (st.ok() && dos_read_line(in, line)) {
    if (line.empty()) continue;
    fill_entry(s.log, line);
    st = log_store_append(s.log);
    if (!st.ok()) break;
    ++s.log.current;
    ++restored;
  }
  std::fclose(in);
  log_report(st, s.run.switch_run);  // a full log: its message, and the records so far are kept; a failure: the end
  log_sync(s);
  cp932_printf(text::kRestored, static_cast<int>(restored));
  program_exit(1);
}

}  // namespace zaro
