#include "common/club_record.h"

#include <cstring>

#include "common/cp932_check.h"
#include "common/field.h"

namespace club {

bool line_to_record(std::string_view line, unsigned char rec[kRecordSize]) {
  // A comma is never the second byte of a double-byte character, so once the
  // line is whole CP932 text its commas are real ones.
  if (!cp932_well_formed(line.data(), line.size())) return false;
  std::memset(rec, 0, kRecordSize);
  size_t at = 0;
  for (size_t i = 0; i < kFields; ++i) {
    size_t comma = line.find(',', at);
    size_t end = comma == std::string_view::npos ? line.size() : comma;
    char* f = reinterpret_cast<char*>(rec + kFieldAt[i]);
    field_put(f, kFieldWidth[i], line.data() + at, end - at);
    if (comma == std::string_view::npos) return true;
    at = comma + 1;
  }
  return false;  // a comma after the memo starts a fifth field
}

size_t record_to_text(const unsigned char rec[kRecordSize], char* out) {
  size_t n = 0;
  for (size_t i = 0; i < kFields; ++i) {
    if (i > 0) out[n++] = ',';
    size_t m = cp932_field_copy(rec + kFieldAt[i], kFieldWidth[i], false, false, out + n);
    if (m == kNoFieldText) return kNoLine;
    n += m;
  }
  return n;
}

}  // namespace club
