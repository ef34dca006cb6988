// ADIF's data model, shared by the tagged-text (.adi) and XML (.adx) forms:
// a header and records of named fields. Names are held in capitals (an
// application field as APP_PROGRAM_NAME); values are UTF-8 text.
#pragma once
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace zaro {

// What a UTF-8 file may begin with; the readers pass over it.
inline constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";  // the UTF-8 byte-order mark

struct AdifField {
  std::string name;   // "CALL", "APP_ZARO_QRA"
  std::string value;  // UTF-8
  bool adx_only = false;  // written to .adx only (the _INTL fields, non-ASCII texts)
};

struct AdifRecord {
  std::vector<AdifField> fields;
  long position = 0;  // 1 for the file's first record
  long offset = 0;    // byte where the record begins
};

// The fields an import reads, each name recognised once as it is read: the
// first field of a name in a record is the one that counts.
enum AdifSlot : int {
  kAdifCall, kAdifQsoDate, kAdifTimeOn, kAdifFreq, kAdifBand, kAdifMode, kAdifSubmode,
  kAdifRstSent, kAdifRstRcvd, kAdifName, kAdifNameIntl, kAdifQth, kAdifQthIntl, kAdifComment,
  kAdifCommentIntl, kAdifGridsquare, kAdifCnty, kAdifDxcc, kAdifQslRcvd, kAdifQslSent,
  kAdifLotwQslRcvd, kAdifEqslQslRcvd,
  kAdifOwnEmpty,                    // APP_ZARO_EMPTY
  kAdifOwn,                         // APP_ZARO_CALL .. APP_ZARO_GRID, in the log's field order
  kAdifOwnHex = kAdifOwn + 12,      // APP_ZARO_CALL_CP932 ..
  kAdifSlotCount = kAdifOwnHex + 12,
};

// The slot of a field name in capitals, or -1 for a name the import does
// not read.
int adif_slot(std::string_view upper_name);
// The same for a name of len bytes given as three words, its bytes in
// order from the lowest byte of the first, the rest zero (as a reader makes
// them on the way); -1 for len past 24.
int adif_slot_words(unsigned long long w0, unsigned long long w1, unsigned long long w2, size_t len);
// True for a name in capitals that a LoTW report's fields have (APP_LOTW_...).
inline bool adif_lotw_name(std::string_view upper_name) { return upper_name.substr(0, 9) == "APP_LOTW_"; }

// One record as the import reads it: the value of each slot's first field.
// The values point into the text read, or into the reader's own copies
// (AdifFile::owned), and live as long as those.
struct AdifFields {
  std::string_view value[kAdifSlotCount];
  unsigned long long have = 0;  // bit s: slot s has a field
  // bit s: slot s's value is at most 16 bytes of ASCII without a zero byte,
  // and the 16 bytes from its first can be read (they lie in the text the
  // reader was given); a reader may leave a bit clear for any value.
  unsigned long long plain16 = 0;
  long position = 0;            // 1 for the file's first record
  long offset = 0;              // byte where the record begins
  const std::string_view* find(int slot) const { return have >> slot & 1 ? &value[slot] : nullptr; }
  // The slot's first value, with its plain16 mark.
  void set(int slot, std::string_view v, bool is_plain16 = false) {
    if (slot < 0 || (have >> slot & 1)) return;
    have |= 1ULL << slot;
    plain16 |= static_cast<unsigned long long>(is_plain16) << slot;
    value[slot] = v;
  }
};
static_assert(kAdifSlotCount <= 64);

// The fields of an AdifRecord as the import reads them (its values must
// outlive the result).
AdifFields adif_fields_of(const AdifRecord& r);

// What a reader found besides the records it hands over one by one.
constexpr size_t kAdifNotesKept = 10000;
struct AdifFile {
  long records = 0;                // records handed over
  bool lotw = false;               // an APP_LoTW_ field in the header or a record: a LoTW report
  std::vector<std::string> notes;  // lines for the report: what was passed over and why, up to kAdifNotesKept
  long notes_left_out = 0;         // notes past those
  std::deque<std::string> owned;   // values that are not the text's own bytes (cleared per record)
};

// True when every byte is printable ASCII (32-126), as ADIF's String holds.
inline bool adif_ascii(std::string_view s) {
  for (unsigned char c : s) {
    if (c < 32 || c > 126) return false;
  }
  return true;
}

}  // namespace zaro
