// Backup (/t) and restore (/b): the log as a text of one line per record, the
// twelve field texts joined by commas.
#include "zaro/backup.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/cp932.h"
#include "common/field.h"
#include "common/text_clean.h"
#include "platform/file.h"
#include "platform/file_replace.h"
#include "zaro/program_exit.h"
#include "platform/side_by_side.h"
#include "platform/stretches.h"
#include "platform/whole_file.h"
#include "platform/speech.h"
#include "zaro/log_report.h"
#include "zaro/log_store.h"
#include "zaro/run_files.h"
#include "zaro/state.h"
#include "zaro/texts.h"

namespace zaro {
namespace {

constexpr int kMaxField = kSlotSize - 1;  // bytes a field of the text may hold

void print_name(const char* name, const char* what) {
  std::printf("%s%s", name, what);
  std::fflush(stdout);
}

// Records read at once by the backup, into the whole log's image.
constexpr int kBackupBlock = 4096;

static_assert(std::endian::native == std::endian::little, "a field's bytes are read as little-endian words");
constexpr uint64_t kOneBits = 0x0101010101010101ULL, kHighBits = 0x8080808080808080ULL;
// The high bit of each zero byte of v; the lowest bit set is exact, bits above
// a zero byte may be set besides.
inline uint64_t zero_bytes(uint64_t v) { return (v - kOneBits) & ~v & kHighBits; }
// The text is handed to the stream a block at a time.
constexpr size_t kTextBlock = 64 * 1024;
// The most bytes one record's line takes, with room for a word written past
// its end: every field's width, a comma after each, CR LF.
constexpr size_t kMostLine = kIndexEntrySize + kDataRecordSize + kFieldCount + 2 + 8;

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
      const uint64_t breaks = (zero_bytes(v ^ (kOneBits * '\r')) | zero_bytes(v ^ (kOneBits * '\n'))) & in_text;
      if ((zero_bytes(v ^ (kOneBits * ',')) & in_text) | breaks) bad = true;
      if (breaks) {
        // A line break inside a text (a log of an earlier version) would cut
        // the record's line in two: it is written as a blank.
        for (size_t b = 0; b < here; ++b) {
          char& c = line[n + k + b];
          if (c == '\r' || c == '\n') c = ' ';
        }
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
  long made = 0;   // records made: those of the first `room` lines
  std::unique_ptr<unsigned char[]> entries, records;
};

// One line of the text as the log's index entry and data record (both
// given zeroed): each
// field's text as the entry buffer holds it (at most kMaxField bytes, up to a
// zero byte; a field the line does not give is "*"), stored within its width.
// Returns how many control bytes of the stored texts became blanks: a text
// keeps no byte that would act on a screen or a terminal (a zero byte ends
// the text, as it does in the field).
size_t pack_line(std::string_view line, int nf, const size_t* start, const size_t* len, unsigned char* entry,
                 unsigned char* record) {
  static constexpr char kEmpty[1] = {kEmptyMark};
  const bool controls = text_has_controls(line);
  const bool zeros = controls && std::memchr(line.data(), 0, line.size()) != nullptr;
  size_t blanked = 0;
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
    const size_t stored = ascii ? (n < width ? n : width) : cp932_cut(t, n, width);
    unsigned char* slot = base + kFieldSlots[k].offset;
    std::memcpy(slot, t, stored);
    if (!controls) continue;
    for (size_t i = 0; i < stored; ++i) {
      if (slot[i] != 0 && text_is_control(slot[i])) {
        slot[i] = ' ';
        ++blanked;
      }
    }
  }
  return blanked;
}

// A stretch of the text, from the start or just after a line end on: how
// many lines it has, how many of them are not empty, and what is wrong with
// any of them, each line counted from the stretch's first.
struct TextStretch {
  std::string_view text;
  long lines = 0, filled = 0;
  struct Fault {
    long line;
    int field;    // 0: the line has `count` fields, more than a record takes
    size_t count;  // -1: `count` control characters of its texts became blanks (not a fault)
                   // else: field `field` has `count` bytes, more than it takes
  };
  std::vector<Fault> faults;
};

// Each line of t as the text's reader gives it: up to a line end (LF, a CR
// before it dropped), the last one without an end if anything is left.
template <class F>
void each_line(std::string_view t, F&& f) {
  for (size_t at = 0; at < t.size();) {
    const void* nl = std::memchr(t.data() + at, '\n', t.size() - at);
    const size_t end = nl ? static_cast<size_t>(static_cast<const char*>(nl) - t.data()) : t.size();
    size_t len = end - at;
    if (nl && len > 0 && t[end - 1] == '\r') --len;
    f(t.substr(at, len));
    at = end + 1;
  }
}

// The lines of a stretch checked, and made into records from number `made`
// on as long as they are among the first `room`.
void check_stretch(TextStretch* st, long made, long room, RestoreRecords* out) {
  size_t start[kFieldCount], len[kFieldCount];
  long lineno = 0;
  each_line(st->text, [&](std::string_view line) {
    ++lineno;
    if (line.empty()) return;
    int nf = split_line(line, kFieldCount, start, len);
    if (nf > kFieldCount) st->faults.push_back({lineno, 0, static_cast<size_t>(nf)});
    int placed = nf < kFieldCount ? nf : kFieldCount;
    for (int k = 0; k < placed; ++k) {
      if (len[k] > static_cast<size_t>(kMaxField)) st->faults.push_back({lineno, k + 1, len[k]});
    }
    if (made < room) {
      unsigned char* e = &out->entries[static_cast<size_t>(made) * kIndexEntrySize];
      unsigned char* r = &out->records[static_cast<size_t>(made) * kDataRecordSize];
      std::memset(e, 0, kIndexEntrySize);
      std::memset(r, 0, kDataRecordSize);
      if (size_t blanked = pack_line(line, placed, start, len, e, r)) st->faults.push_back({lineno, -1, blanked});
    }
    ++made;
  });
}

// Checks the whole text before anything is written: every line that would not
// fit the entry buffer is named. The first `room` lines are made into records
// on the way (what is written is what was checked). A long text is checked
// in stretches side by side: first their lines counted, then each checked
// knowing where its lines fall. Returns false after the bad lines were
// printed.
bool read_text(std::string_view text, long room, RestoreRecords* out) {
  constexpr size_t kLeastStretch = 256 * 1024, kMostStretches = 4;
  const size_t k = stretch_count(text.size(), kLeastStretch, std::min(kMostStretches, usable_processors()));
  std::vector<TextStretch> st(k);
  for (size_t i = 0, at = 0; i < k; ++i) {
    size_t end = i + 1 == k ? text.size() : std::max(at, text.size() / k * (i + 1));
    if (end < text.size()) {
      const void* nl = std::memchr(text.data() + end, '\n', text.size() - end);
      end = nl ? static_cast<size_t>(static_cast<const char*>(nl) - text.data()) + 1 : text.size();
    }
    st[i].text = text.substr(at, end - at);
    at = end;
  }
  in_stretches(k, k, [&](size_t i, size_t, size_t) {
    each_line(st[i].text, [&](std::string_view line) {
      ++st[i].lines;
      if (!line.empty()) ++st[i].filled;
    });
  });
  std::vector<long> first_line(k), first_record(k);
  for (size_t i = 0; i < k; ++i) {
    first_line[i] = i == 0 ? 0 : first_line[i - 1] + st[i - 1].lines;
    first_record[i] = i == 0 ? 0 : first_record[i - 1] + st[i - 1].filled;
  }
  out->lines = first_record[k - 1] + st[k - 1].filled;
  out->made = std::min(out->lines, room);
  out->entries.reset(new unsigned char[static_cast<size_t>(out->made) * kIndexEntrySize + 1]);
  out->records.reset(new unsigned char[static_cast<size_t>(out->made) * kDataRecordSize + 1]);
  in_stretches(k, k, [&](size_t i, size_t, size_t) { check_stretch(&st[i], first_record[i], room, out); });
  bool good = true;
  for (size_t i = 0; i < k; ++i) {
    for (const TextStretch::Fault& f : st[i].faults) {
      const long lineno = first_line[i] + f.line;
      if (f.field < 0) continue;  // (said below, for a text that is restored)
      if (f.field == 0) {
        std::printf("line %ld: %zu fields (at most %d)\n", lineno, f.count, kFieldCount);
      } else {
        std::printf("line %ld: field %d has %zu bytes (at most %d)\n", lineno, f.field, f.count, kMaxField);
      }
      good = false;
    }
  }
  for (size_t i = 0; good && i < k; ++i) {
    for (const TextStretch::Fault& f : st[i].faults) {
      if (f.field < 0) std::printf("line %ld: %zu control characters replaced by blanks\n", first_line[i] + f.line, f.count);
    }
  }
  std::fflush(stdout);
  return good;
}

// The backup's lines: the whole log read first (room for a word read past
// its last field), a block at a time, up to a block that cannot be read;
// then the lines made in stretches side by side, each into text of its own.
struct BackupLines {
  struct Stretch {
    std::unique_ptr<char[]> text;
    std::vector<uint32_t> ends;  // where each record's line ends, CR LF included
    std::vector<size_t> bad;     // records whose line cannot be read back
  };
  std::vector<Stretch> stretches;
  bool read_ok = true;  // every record was read
};

void make_lines(LogStore& log, BackupLines* out) {
  const size_t count = static_cast<size_t>(log.count < 0 ? 0 : log.count);
  std::unique_ptr<unsigned char[]> entries(new unsigned char[count * kIndexEntrySize + 8]);
  std::unique_ptr<unsigned char[]> records(new unsigned char[count * kDataRecordSize + 8]);
  std::memset(&entries[count * kIndexEntrySize], 0, 8);
  std::memset(&records[count * kDataRecordSize], 0, 8);
  size_t got = 0;
  while (got < count) {
    int want = static_cast<int>(std::min<size_t>(count - got, kBackupBlock));
    int n = log_read_block(log, static_cast<int16_t>(got), want, &entries[got * kIndexEntrySize],
                           &records[got * kDataRecordSize]);
    if (n <= 0) {
      out->read_ok = false;
      break;
    }
    got += static_cast<size_t>(n);
  }
  constexpr size_t kLeastStretch = 4096, kMostStretches = 4;
  out->stretches.resize(stretch_count(got, kLeastStretch, std::min(kMostStretches, usable_processors())));
  in_stretches(got, out->stretches.size(), [&](size_t i, size_t from, size_t to) {
    BackupLines::Stretch& l = out->stretches[i];
    l.text.reset(new char[(to - from) * kMostLine]);
    l.ends.reserve(to - from);
    size_t at = 0;
    for (size_t k = from; k < to; ++k) {
      size_t n;
      if (record_line(&entries[k * kIndexEntrySize], &records[k * kDataRecordSize], l.text.get() + at, &n)) l.bad.push_back(k);
      at += n;
      l.text[at++] = '\r';
      l.text[at++] = '\n';
      l.ends.push_back(static_cast<uint32_t>(at));
    }
  });
}

}  // namespace

void backup_write(State& s, const char* text_name) {
  if (std::string which = run_file_named(s, text_name); !which.empty()) {
    print_name(text_name, " create error");
    std::printf("\nzaro: %s is %s; the log is unchanged, nothing written\n", text_name, which.c_str());
    std::fflush(stdout);
    program_exit(1);
  }
  FileSystem& files = *s.files;
  // The new text is written beside the old one, which stays whole until
  // the new one is complete on the disk and takes its name. It is made (and
  // what killed runs left removed) on a thread of its own while the lines
  // are made here.
  BackupLines lines;
  FileReplacement text(files);
  bool made = false;
  side_by_side([&] { made = text.begin(text_name); }, [&] { make_lines(s.log, &lines); });
  if (!made) {
    print_name(text_name, " create error");
    program_exit(1);
  }
  const int out_fd = text.fd();
  // The lines written in order, a block at a time, each record that cannot
  // be read back told before its line is written; the text's way to the
  // disk begun every few blocks, so that the sync has less left.
  constexpr size_t kStartEvery = size_t{512} << 10;
  long written = 0;
  bool ok = true;
  long long handed = 0, started = 0;
  for (size_t i = 0, first = 0; ok && i < lines.stretches.size(); ++i) {
    const BackupLines::Stretch& l = lines.stretches[i];
    size_t next_bad = 0, start = 0;
    for (size_t j = 0; j < l.ends.size(); ++j) {
      if (next_bad < l.bad.size() && l.bad[next_bad] == first + j) {
        std::printf("record %zu: a field holds a comma or a line break, or no text; this line cannot be restored as it is\n",
                    first + j);
        ++next_bad;
      }
      ++written;
      if (l.ends[j] - start >= kTextBlock || j + 1 == l.ends.size()) {
        const size_t n = l.ends[j] - start;
        ok = files.write_at(out_fd, handed, l.text.get() + start, n);
        start = l.ends[j];
        if (!ok) break;
        handed += static_cast<long long>(n);
        if (handed - started >= static_cast<long long>(kStartEvery)) {
          files.start_writeback(out_fd, started, static_cast<size_t>(handed - started));
          started = handed;
        }
      }
    }
    first += l.ends.size();
  }
  std::fflush(stdout);
  // The count printed below is the operator's word that the text is kept:
  // the text and its name reach the disk first. A log that could not be
  // read whole still gives the text of the records up to where it could
  // not (the operator's way back to them), and says so.
  if (!ok) {
    text.abandon();
  } else {
    ok = text.commit();
  }
  if (ok && !lines.read_ok) {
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

namespace {

// The end of a restore that changed nothing: a log made new for it leaves
// no files behind.
[[noreturn]] void restore_refused(State& s) {
  std::fflush(stdout);
  if (s.log.count == 0) log_close(s.log);  // (removes only files that hold no record)
  program_exit(1);
}

// The number of the text's line (counted from 1, empty lines too) that
// holds its n-th line that is not empty (counted from 1); 0 for none.
long line_of_record(std::string_view text, long n) {
  long lineno = 0, filled = 0, found = 0;
  each_line(text, [&](std::string_view line) {
    ++lineno;
    if (found == 0 && !line.empty() && ++filled == n) found = lineno;
  });
  return found;
}

}  // namespace

void backup_restore(State& s, const char* text_name) {
  cp932_printf("%s\n", text::kRestoreFromText);
  cp932_printf("%s\n", text::kRestoreQuestion);
  long answer = 0;
  if (!read_answer(&answer) || (answer != 1 && answer != 2)) restore_refused(s);
  bool overwrite = answer == 1;

  if (std::string which = run_file_named(s, text_name); !which.empty()) {
    std::printf("zaro: %s is %s, not a backup text; the log is unchanged\n", text_name, which.c_str());
    restore_refused(s);
  }
  int in = s.files->open(text_name, FileMode::kRead);
  if (in < 0) {
    print_name(text_name, " not found");
    restore_refused(s);
  }
  WholeFile whole;
  if (!read_whole(*s.files, in, &whole)) {
    print_name(text_name, " read error\n");
    restore_refused(s);
  }
  long base = overwrite ? 0 : s.log.count;
  RestoreRecords text;
  if (!read_text(whole.bytes(), kMaxRecords - base, &text)) {
    std::printf("nothing restored: the log is unchanged\n");
    restore_refused(s);
  }
  const long lines = text.lines;
  if (base + lines > kMaxRecords) {
    speak(log_full_text());
    cp932_printf("%s\n", log_full_text());
    const long over = base + lines - kMaxRecords;
    std::printf("the log holds at most %d records and has %ld: the text's lines from line %ld on do not fit "
                "(%ld records); the log is unchanged\n",
                kMaxRecords, base, line_of_record(whole.bytes(), kMaxRecords - base + 1), over);
    restore_refused(s);
  }

  // What the log store runs into is said once the records are written. An
  // overwriting restore marks the log before it cuts it, and clears the
  // mark only once every record is on the disk: a run that does not get
  // there leaves a log that no start takes for a whole one.
  LogStatus st;
  if (overwrite) {
    log_report(log_store_mark_restore(s.log), s.run.switch_run);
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
    st = log_store_append_synced(s.log, text.entries.get(), text.records.get(), static_cast<int>(lines), &appended);
    restored = appended;
  }
  log_report(st, s.run.switch_run);  // a full log: its message, and the records so far are kept; a failure: the end
  if (!st.ok() || restored == 0) log_sync(s);  // (what was appended is on the disk already)
  if (overwrite && restored == lines) log_report(log_store_clear_restore_mark(s.log), s.run.switch_run);
  cp932_printf(text::kRestored, static_cast<int>(restored));
  program_exit(1);
}

}  // namespace zaro
