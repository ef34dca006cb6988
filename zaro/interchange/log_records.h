// The log's records as the interchange switches use them: every record read
// at once as its twelve texts, and the two changes an import makes (append a
// record, rewrite a record's Qsl), each on the LogStore it is given and
// through its FileSystem. The writes are not synced one by one:
// log_records_sync ends an import.
#pragma once
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "zaro/log_store.h"
#include "zaro/state.h"

namespace zaro {

// The twelve field texts of a record, in screen order, as CP932 bytes:
// each exactly what the field holds (up to its zero byte or its width).
using LogTexts = std::array<std::string, kFieldCount>;

// The same texts as views into the block of the files being read: valid
// only while the callback that is given them runs.
using LogTextViews = std::array<std::string_view, kFieldCount>;

// The width of field f in the log files (Call 12, Date 12, Time 6 ...).
int field_width(int f);

// A record's twelve texts as the log files hold them: Call in its index
// entry, the others in its data record, each cut to its field's width at a
// character boundary with zero bytes after it (as log_records_append writes
// them), and each text's length. An import holds its contacts so: a text is
// cut once, and a record goes to the files as it is held.
class RecordImage {
 public:
  RecordImage() = default;  // every text empty
  explicit RecordImage(const LogTextViews& t);
  // Field f's text: its bytes up to its zero byte or its width.
  std::string_view operator[](int f) const {
    return {reinterpret_cast<const char*>(f == kFieldCall ? entry_ : record_) + kFieldSlots[f].offset, len_[f]};
  }
  // Field f holds t from now on, cut as the field holds it.
  void set(int f, std::string_view t);
  // Field f holds t when t fits as it stands (ASCII without a zero byte, no
  // longer than the field), copied as it is checked; false for any other
  // text, the field's text then to be given by a set() that must follow.
  bool try_set_plain(int f, std::string_view t) {
    const size_t w = static_cast<size_t>(kFieldSlots[f].width);
    if (t.size() > w) return false;
    unsigned char* slot = (f == kFieldCall ? entry_ : record_) + kFieldSlots[f].offset;
    for (size_t i = 0; i < t.size(); ++i) {
      const unsigned char c = static_cast<unsigned char>(t[i]);
      if (c - 1u >= 0x7Fu) {  // a zero byte, or past ASCII: past what was
        for (size_t k = used_[f]; k < i; ++k) slot[k] = 0;  // stored the slot holds zero bytes again
        return false;
      }
      slot[i] = c;
    }
    for (size_t i = t.size(); i < used_[f]; ++i) slot[i] = 0;
    len_[f] = used_[f] = static_cast<uint8_t>(t.size());
    return true;
  }
  // Field f holds the len bytes at p, as try_set_plain would store them,
  // in one copy of 16 bytes that leaves the fields after it as they are:
  // len no more than 16 and the field's width (false, nothing done, for a
  // longer text), the bytes ASCII without a zero byte, and the 16 bytes at p
  // there to be read.
  inline bool set_plain16(int f, const char* p, size_t len);
  // The byte at i of field f's text (i below its length) becomes c (not a
  // zero byte).
  void set_byte(int f, size_t i, char c) {
    (f == kFieldCall ? entry_ : record_)[kFieldSlots[f].offset + static_cast<int>(i)] = static_cast<unsigned char>(c);
  }
  // The bytes as the files hold them (the entry's record number aside).
  const unsigned char* entry() const { return entry_; }
  const unsigned char* record() const { return record_; }

 private:
  // Each with room for set_plain16's copy past its last field.
  unsigned char entry_[kIndexEntrySize + 16] = {};
  unsigned char record_[kDataRecordSize + 16] = {};
  uint8_t len_[kFieldCount] = {};
  uint8_t used_[kFieldCount] = {};  // bytes stored in the slot, a zero byte among them or not; zero bytes after
};

inline bool RecordImage::set_plain16(int f, const char* p, size_t len) {
  const size_t width = static_cast<size_t>(kFieldSlots[f].width);
  if (len > 16 || len > width) return false;
  unsigned char* slot = (f == kFieldCall ? entry_ : record_) + kFieldSlots[f].offset;
#if defined(__SSE2__)
  // The text's bytes, zero bytes after them to the field's end, and the
  // bytes past the field (another field's, or the room after the last) as
  // they were.
  const __m128i index = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  const __m128i text = _mm_cmpgt_epi8(_mm_set1_epi8(static_cast<char>(len)), index);
  const __m128i past = _mm_cmpgt_epi8(index, _mm_set1_epi8(static_cast<char>((width < 16 ? width : 16) - 1)));
  __m128i* at = reinterpret_cast<__m128i*>(slot);
  _mm_storeu_si128(at, _mm_or_si128(_mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), text),
                                    _mm_and_si128(_mm_loadu_si128(at), past)));
  for (size_t i = 16; i < used_[f]; ++i) slot[i] = 0;  // a longer text before, in a wide field
#else
  std::memcpy(slot, p, len);
  for (size_t i = len; i < used_[f]; ++i) slot[i] = 0;
#endif
  len_[f] = used_[f] = static_cast<uint8_t>(len);
  return true;
}

// Every record of the log, in record order. False (with *err) when a record
// could not be read.
bool log_records_read(const LogStore& log, std::vector<LogTexts>* out, std::string* err);

// Every record of the log in record order, read a block of records at a
// time, each given to each(texts) before the next block is read. False (with
// *err) when a record could not be read; the records before it were given.
bool log_records_scan(const LogStore& log, const std::function<void(const LogTextViews&)>& each, std::string* err);

// Appends texts as record log.count (each cut to its field's width at a
// character boundary) and counts it. False (with *err) when the log is full
// or a write failed; a failed write may leave a torn last record, which the
// next opening does not count.
bool log_records_append(LogStore& log, const LogTexts& texts, std::string* err);

// Appends n records as records log.count on, record(i) the i-th, all in one
// block, and syncs the log (log_store_append_synced): every record of the
// log on the disk when it returns true, and a power cut on the way leaves
// at most entries or records without their other half, which the next
// opening does not count. *appended: how many went in. False (with *err) as
// log_records_append: the log full (what fits is appended first) or a
// write failed (the records that fitted kept, as n calls of
// log_records_append would have left them).
bool log_records_append_all(LogStore& log, long n, const std::function<const RecordImage&(long i)>& record,
                            long* appended, std::string* err);
// Rewrites the Qsl field of record n with qsl.
bool log_records_set_qsl(LogStore& log, int16_t n, const std::string& qsl, std::string* err);

// Both files to disk, the index first (log_store_sync).
bool log_records_sync(LogStore& log, std::string* err);

}  // namespace zaro
