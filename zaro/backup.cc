// Backup (/t) and restore (/b): the log as a text of one line per record, the
// twelve field texts joined by commas.
#include "zaro/backup.h"

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "common/cp932.h"
#include "common/dos_text.h"
#include "common/field.h"
#include "platform/file.h"
#include "platform/side_by_side.h"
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

// Records read at once by the backup; the blocks end in room for a word read
// past the last field.
constexpr int kBackupBlock = 512;
unsigned char g_entries[kBackupBlock * kIndexEntrySize + 8];
unsigned char g_records[kBackupBlock * kDataRecordSize + 8];

static_assert(std::endian::native == std::endian::little, "a field's bytes are read as little-endian words");
constexpr uint64_t kOneBits = 0x0101010101010101ULL, kHighBits = 0x8080808080808080ULL;
// The high bit of each zero byte of v; the lowest bit set is exact, bits above
// a zero byte may be set besides.
inline uint64_t zero_bytes(uint64_t v) { return (v - kOneBits) & ~v & kHighBits; }
// The text's lines are gathered here and handed to the stream a block at a time.
constexpr size_t kTextBlock = 64 * 1024;
char g_text[kTextBlock + kFieldCount * 33 + kFieldCount + 2];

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
    const size_t width = static_cast<size_t>(kFieldSlots[f].width);
    if (f > 0) line[n++] = ',';
    // The text up to its zero byte (or the width), eight bytes a step: each
    // step copied whole (the bytes past the text are written over by what
    // follows), its end and any comma or line break found by word arithmetic.
    size_t t = 0;
    for (size_t k = 0; k < width; k += 8) {
      uint64_t v;
      std::memcpy(&v, base + k, 8);
      std::memcpy(line + n + k, &v, 8);
      uint64_t stop = zero_bytes(v);
      const size_t left = width - k;
      if (left < 8) stop |= kHighBits << (left * 8);  // the width ends the text too
      const size_t here = stop ? static_cast<size_t>(std::countr_zero(stop)) / 8 : 8;
      const uint64_t in_text = here == 8 ? ~0ULL : (1ULL << (here * 8)) - 1;
      if ((zero_bytes(v ^ (kOneBits * ',')) | zero_bytes(v ^ (kOneBits * '\r')) | zero_bytes(v ^ (kOneBits * '\n'))) &
          in_text) {
        bad = true;
      }
      t = k + here;
      if (here < 8) break;
    }
    if (t == 0 && f < kFieldCount - 1) bad = true;
    n += t;
  }
  *len = n;
  return bad;
}

// The fields of one line of the text: each takes at least one character; a
// "," after a character ends it, and the comma is dropped. Returns the number
// of fields; their starts and lengths go to start/len (room for max fields;
// fields beyond max are counted but not placed).
// Where the first comma from i on is (s.size() for none), eight bytes a
// step: the lowest zero byte of the word XOR commas is the first comma.
size_t next_comma(std::string_view s, size_t i) {
  const size_t n = s.size();
  for (; i + 8 <= n; i += 8) {
    uint64_t v;
    std::memcpy(&v, s.data() + i, 8);
    if (uint64_t hit = zero_bytes(v ^ (kOneBits * ','))) return i + static_cast<size_t>(std::countr_zero(hit)) / 8;
  }
  while (i < n && s[i] != ',') ++i;
  return i;
}

// True when every byte of s is below 0x80.
bool ascii_only(std::string_view s) {
  uint64_t any = 0;
  size_t i = 0;
  for (; i + 8 <= s.size(); i += 8) {
    uint64_t v;
    std::memcpy(&v, s.data() + i, 8);
    any |= v;
  }
  for (; i < s.size(); ++i) any |= static_cast<unsigned char>(s[i]);
  return (any & kHighBits) == 0;
}

int split_line(std::string_view s, int max, size_t* start, size_t* len) {
  int nf = 0;
  size_t i = 0, n = s.size();
  size_t field_start = 0;
  for (;;) {
    field_start = i;
    if (i < n) ++i;  // at least one character
    i = next_comma(s, i);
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

// The restore's records, made from the text before anything is written:
// index entries (their Calls; the record numbers are set when written) and
// data records, as an append stores them.
struct RestoreRecords {
  long lines = 0;  // lines to restore (every line that is not empty)
  std::vector<unsigned char> entries, records;  // those of the first `room` lines
};

// One line of the text as the log's index entry and data record (both
// given zeroed): each
// field's text as the entry buffer holds it (at most kMaxField bytes, up to a
// zero byte; a field the line does not give is "*"), stored within its width.
void pack_line(std::string_view line, int nf, const size_t* start, const size_t* len, unsigned char* entry,
               unsigned char* record) {
  static constexpr char kEmpty[1] = {kEmptyMark};
  const bool zeros = std::memchr(line.data(), 0, line.size()) != nullptr;
  const bool ascii = ascii_only(line);  // no double-byte character to keep whole
  for (int k = 0; k < kFieldCount; ++k) {
    const char* t = kEmpty;
    size_t n = 1;
    if (k < nf) {
      t = line.data() + start[k];
      n = len[k] < static_cast<size_t>(kMaxField) ? len[k] : static_cast<size_t>(kMaxField);
      if (const void* zero = zeros ? std::memchr(t, 0, n) : nullptr) {
        n = static_cast<size_t>(static_cast<const char*>(zero) - t);
      }
    }
    // Within the width and cut at a character's end, as field_put stores
    // it (the rest of the field stays zero).
    unsigned char* base = k == kFieldCall ? entry : record;
    const size_t width = static_cast<size_t>(kFieldSlots[k].width);
    std::memcpy(base + kFieldSlots[k].offset, t, ascii ? (n < width ? n : width) : cp932_cut(t, n, width));
  }
}

// Checks the whole text before anything is written: every line that would not
// fit the entry buffer is named. The first `room` lines are made into records
// on the way (what is written is what was checked). Returns false after the
// bad lines were printed.
bool read_text(FILE* f, long room, RestoreRecords* out) {
  DosLineReader in(f);
  std::string_view line;
  long lineno = 0, bad = 0;
  size_t start[kFieldCount], len[kFieldCount];
  while (in.next(&line)) {
    ++lineno;
    if (line.empty()) continue;
    ++out->lines;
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
    if (bad == 0 && out->lines <= room) {
      const size_t e = out->entries.size(), r = out->records.size();
      out->entries.resize(e + kIndexEntrySize);
      out->records.resize(r + kDataRecordSize);
      pack_line(line, placed, start, len, &out->entries[e], &out->records[r]);
    }
  }
  std::fflush(stdout);
  return bad == 0;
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
  size_t pending = 0;  // bytes of g_text not yet handed to out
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
      if (record_line(g_entries + k * kIndexEntrySize, g_records + k * kDataRecordSize, g_text + pending, &n)) {
        std::printf("record %d: a field holds a comma or a line break, or no text; this line cannot be restored as it is\n",
                    i + k);
      }
      pending += n;
      g_text[pending++] = '\r';
      g_text[pending++] = '\n';
      if (pending >= kTextBlock) {
        ok = std::fwrite(g_text, 1, pending, out) == pending;
        pending = 0;
        if (!ok) break;
      }
      ++written;
    }
    i = static_cast<int16_t>(i + got);
  }
  if (ok && pending > 0) ok = std::fwrite(g_text, 1, pending, out) == pending;
  // The count printed below is the operator's word that the text is kept:
  // it and its name reach the disk first, the name (its folder) on a thread
  // of its own while the text is synced here.
  if (std::fflush(out) != 0) ok = false;
  bool named = false, synced = false;
  side_by_side([&] { named = files.sync_folder(text_name); }, [&] { synced = files.sync(out_fd); });
  if (!named || !synced) ok = false;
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
  long base = overwrite ? 0 : s.log.count;
  RestoreRecords text;
  // Room for as many as may be made (only the pages used are touched).
  text.entries.reserve(static_cast<size_t>(kMaxRecords - base) * kIndexEntrySize);
  text.records.reserve(static_cast<size_t>(kMaxRecords - base) * kDataRecordSize);
  bool good = read_text(in, kMaxRecords - base, &text);
  const bool read_failed = std::ferror(in) != 0;
  std::fclose(in);
  if (read_failed) {
    print_name(text_name, " read error\n");
    program_exit(1);
  }
  if (!good) {
    std::printf("nothing restored: the log is unchanged\n");
    std::fflush(stdout);
    program_exit(1);
  }
  const long lines = text.lines;
  if (base + lines > kMaxRecords) {
    speak(log_full_text());
    cp932_printf("%s\n", log_full_text());
    std::printf("the log holds at most %d records: %ld and %ld lines do not fit; the log is unchanged\n",
                kMaxRecords, base, lines);
    std::fflush(stdout);
    program_exit(1);
  }

  // What the log store runs into is said once the records are written.
  LogStatus st;
  if (overwrite) {
    s.log.current = s.log.count = 0;
    st = log_store_truncate(s.log, 0);
  } else {
    s.log.current = s.log.count;
  }
  // Every record in one write for each file, then both synced side by side,
  // a log emptied or new having its first entry on the disk before any
  // record (see log_store_append_synced).
  long restored = 0;
  if (st.ok() && lines > 0) {
    int appended = 0;
    st = log_store_append_synced(s.log, text.entries.data(), text.records.data(), static_cast<int>(lines), &appended);
    restored = appended;
  }
  log_report(st, s.run.switch_run);  // a full log: its message, and the records so far are kept; a failure: the end
  if (!st.ok() || restored == 0) log_sync(s);  // (what was appended is on the disk already)
  cp932_printf(text::kRestored, static_cast<int>(restored));
  program_exit(1);
}

}  // namespace zaro
