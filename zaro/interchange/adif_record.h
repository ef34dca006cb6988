// ADIF's data model, shared by the tagged-text (.adi) and XML (.adx) forms:
// a header and records of named fields. Names are held in capitals (an
// application field as APP_PROGRAM_NAME); values are UTF-8 text.
#pragma once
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

struct AdifFile {
  std::vector<AdifField> header;
  std::vector<AdifRecord> records;
  std::vector<std::string> notes;  // lines for the report: what was passed over and why
};

// The value of the first field of that name, or nullptr.
inline const std::string* adif_find(const std::vector<AdifField>& fields, std::string_view name) {
  for (const AdifField& f : fields) {
    if (f.name == name) return &f.value;
  }
  return nullptr;
}

// True when every byte is printable ASCII (32-126), as ADIF's String holds.
inline bool adif_ascii(std::string_view s) {
  for (unsigned char c : s) {
    if (c < 32 || c > 126) return false;
  }
  return true;
}

}  // namespace zaro
