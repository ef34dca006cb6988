// The keyword search: one pass over the log, record 0 to the last, testing the
// beginning of one field of each against the keyword; optionally each match
// is written to an export file in the layout of a backup line, ended by LF.
#include "zaro/keyword_export.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "common/ascii_fold.h"
#include "common/field.h"
#include "common/zero_bits.h"
#include "platform/file.h"
#include "platform/file_replace.h"
#include "platform/speech.h"
#include "zaro/log_store.h"
#include "zaro/message_line.h"
#include "zaro/run_files.h"
#include "zaro/state.h"
#include "zaro/texts.h"

namespace zaro {
namespace {

// The same line from an entry and a record of a block, each with at least
// 32 bytes readable past every field's start: the zero bytes of both found
// sixteen at a step, and each field moved in one step of its widest (the
// line buffer has room past the line for what is moved beyond it).
size_t export_line_of(const unsigned char* entry, const unsigned char* record, char* out) {
  uint16_t ze[12] = {}, zr[12] = {};
  zero_bits(reinterpret_cast<const char*>(entry), kIndexEntrySize, ze);
  zero_bits(reinterpret_cast<const char*>(record), kDataRecordSize, zr);
  size_t n = 0;
  for (int f = 0; f < kFieldCount; ++f) {
    const size_t at = static_cast<size_t>(kFieldSlots[f].offset), width = static_cast<size_t>(kFieldSlots[f].width);
    const unsigned char* base = (f == kFieldCall ? entry : record) + at;
    if (f > 0) out[n++] = ',';
    std::memcpy(out + n, base, 32);
    n += text_len_of(f == kFieldCall ? ze : zr, at, width);
  }
  out[n++] = '\n';
  return n;
}

// The twelve texts of the record last read into log, as stored, joined by
// ",", then LF. Returns the line's length (at most 143 + 11 + 1 bytes).
size_t export_line(const LogStore& log, char* out) {
  unsigned char entry[kIndexEntrySize + 32] = {}, record[kDataRecordSize + 32] = {};
  std::memcpy(entry, log.index_entry, kIndexEntrySize);
  std::memcpy(record, log.record, kDataRecordSize);
  return export_line_of(entry, record, out);
}

// Records read at a time: the pass is one sequential read of both files.
constexpr int kBlock = 2048;
unsigned char g_records[kBlock * kDataRecordSize + 32];  // room for export_line_of's reads past the last
// Export lines are gathered here and handed to the stream a block at a time.
constexpr size_t kOutBlock = 64 * 1024;
char g_out[kOutBlock + 256];

}  // namespace

namespace {

// The field's text in an entry or record of a block begins with the keyword
// (letters without regard to case): the field read as record_field_get reads
// it, within its width up to its zero byte.
bool field_begins_with(const unsigned char* field, size_t width, const unsigned char* folded_keyword, size_t n) {
  if (n > width) return false;
  for (size_t i = 0; i < n; ++i) {
    if (field[i] == 0 || ascii_upper(field[i]) != folded_keyword[i]) return false;
  }
  return true;
}

}  // namespace

int keyword_scan(LogStore& log, int f, const char* keyword, FILE* out) {
  const size_t keyword_len = std::strlen(keyword);
  if (log.count > 0 && (f == kFieldHrs || f == kFieldMrs)) {
    // These fields cannot be searched: the first record is read and the search ends.
    log_read_entry(log, 0);
    log_read_record(log, 0);
    return -1;
  }
  unsigned char folded[kLineSize];
  const size_t n = keyword_len < sizeof folded ? keyword_len : sizeof folded - 1;
  for (size_t i = 0; i < n; ++i) folded[i] = ascii_upper(static_cast<unsigned char>(keyword[i]));
  const bool in_entry = f == kFieldCall;
  const size_t at = static_cast<size_t>(kFieldSlots[f].offset), width = static_cast<size_t>(kFieldSlots[f].width);
  // A keyword of at most eight bytes is looked for in the first eight bytes
  // of the field as one word (of a Call, as the copy of the index holds
  // them): letters (in capitals in the keyword) made small on both sides,
  // every other byte compared as it is. The keyword holds no zero byte, so
  // that a field that ends before it differs there.
  const bool by_word = keyword_len <= 8 && (in_entry || width >= 8);
  uint64_t word = 0, care = 0, letters = 0;
  for (size_t i = 0; by_word && i < keyword_len; ++i) {
    const bool is_letter = folded[i] >= 'A' && folded[i] <= 'Z';
    word |= static_cast<uint64_t>(is_letter ? folded[i] | 0x20 : folded[i]) << (8 * i);
    care |= 0xFFULL << (8 * i);
    if (is_letter) letters |= 0x20ULL << (8 * i);
  }
  int matches = 0;
  size_t pending = 0;  // bytes of g_out not yet handed to out
  // The index entries from the store's copy, the records from the data file.
  long held = 0;
  const IndexCopy& index = log_index_copy(log, &held);
  unsigned char entry[kIndexEntrySize + 32] = {};  // an entry, and room for export_line_of's reads
  for (int first = 0; first < log.count; first += kBlock) {
    const int want = log.count - first < kBlock ? log.count - first : kBlock;
    long got_e = held - first < 0 ? 0 : held - first;
    // A count on Call looks at the index alone: of the data file only the
    // last block is read, for the record the buffers end holding (the records
    // of the matches before it would be replaced by it; were the last record
    // not to be read, the record buffer keeps what it held before the count).
    const bool records_skipped = in_entry && out == nullptr && first + want < log.count;
    long got_r = records_skipped ? want
                                 : log.files->read_at(log.dat_fd, static_cast<long long>(first) * kDataRecordSize,
                                                      g_records, static_cast<size_t>(want) * kDataRecordSize);
    if (!records_skipped) got_r = got_r < 0 ? 0 : got_r / kDataRecordSize;
    for (int j = 0; j < want; ++j) {
      const int16_t i = static_cast<int16_t>(first + j);
      bool match;
      if (j < got_e && j < got_r) {
        // Looked at where it was read; the two buffers get a record only when
        // it is written out, and the last one at the end, as reading each
        // in turn would leave them.
        if (by_word) {
          uint64_t w;
          if (in_entry) {
            w = index.head(i);
          } else {
            std::memcpy(&w, g_records + j * kDataRecordSize + at, 8);
          }
          match = (((w | letters) ^ word) & care) == 0;
        } else {
          if (in_entry) index.entry(i, entry);
          const unsigned char* base = in_entry ? entry : g_records + j * kDataRecordSize;
          match = field_begins_with(base + at, width, folded, keyword_len);
        }
        // A line is made from the block itself: the buffers are given the
        // last record, which every record before it would be replaced by (or
        // the one whose line could not be written, where the export stops).
        const unsigned char* record = g_records + j * kDataRecordSize;
        if (match || i == log.count - 1) index.entry(i, entry);
        if (match) ++matches;
        if (match && out) {
          pending += export_line_of(entry, record, g_out + pending);
          if (pending >= kOutBlock) {
            if (std::fwrite(g_out, 1, pending, out) != pending) {
              std::memcpy(log.index_entry, entry, kIndexEntrySize);
              std::memcpy(log.record, record, kDataRecordSize);
              return -2;
            }
            pending = 0;
          }
        }
        if (i == log.count - 1) {
          std::memcpy(log.index_entry, entry, kIndexEntrySize);
          if (!records_skipped) std::memcpy(log.record, record, kDataRecordSize);
        }
        continue;
      } else {
        // Not read with its block: each buffer as read entry and read record
        // leave it (a record that could not be read leaves it as it was).
        if (j < got_e) {
          index.entry(i, log.index_entry);
        } else {
          log_read_entry(log, i);
        }
        if (j < got_r) {
          std::memcpy(log.record, g_records + j * kDataRecordSize, kDataRecordSize);
        } else {
          log_read_record(log, i);
        }
        char text[33];
        record_field_get(log, f, text);
        match = starts_with_icase(text, std::strlen(text), keyword, keyword_len);
      }
      if (!match) continue;
      ++matches;
      if (out) {
        pending += export_line(log, g_out + pending);
        if (pending >= kOutBlock) {
          if (std::fwrite(g_out, 1, pending, out) != pending) return -2;
          pending = 0;
        }
      }
    }
  }
  if (out && pending > 0 && std::fwrite(g_out, 1, pending, out) != pending) return -2;
  return matches;
}

int keyword_search(State& s, int f, bool export_file) {
  std::string file_name;
  if (export_file) {
    char name[kLineSize] = {};
    if (message_line(text::kAskFile, kMessageLine, name) != 0) return -1;
    file_name = name;
  }
  char keyword[kLineSize] = {};  // the whole answer: a typed line holds at most 63 bytes
  if (message_line(text::kAskKeyword, kMessageLine, keyword) != 0) return -1;

  // The file is written beside the one it replaces, which stays whole until
  // the new one is complete; never over one of the run's own files (the
  // log's, the control file, the lists).
  FILE* out = nullptr;
  FileReplacement file(*s.files);
  if (export_file) {
    if (run_file_named(s, file_name).empty() && file.begin(file_name)) {
      out = file_stream(*s.files, file.fd(), "wb", false);
    }
    if (!out) {
      speak(text::kNotCreated);
      return -1;
    }
  }
  int matches = keyword_scan(s.log, f, keyword, out);
  if (out) {
    // Buffered lines reach the file only at the end: a failure there is a
    // failed write too. A failed write leaves the old file as it was.
    bool ok = matches != -2 && std::fflush(out) == 0;
    ok = std::fclose(out) == 0 && ok;
    ok = ok && file.commit();
    if (!ok) {
      file.abandon();
      speak(text::kExportWriteError);
      return -1;
    }
  }
  if (matches < 0) return -1;  // hRS or mRS: nothing is said

  if (matches == 0) {
    speak(text::kNoMatch);
  } else if (export_file) {
    speakf(text::kMatchesWritten, matches);
  } else {
    speakf(text::kCounted, matches);
  }
  return 0;
}

}  // namespace zaro
