#include "common/aja_record.h"

#include <cstring>

#include "common/cp932_check.h"

namespace aja {

bool line_to_record(std::string_view line, unsigned char rec[kRecordSize]) {
  // A comma is never the second byte of a double-byte character, so once the
  // line is whole CP932 text its commas are real ones.
  if (!cp932_well_formed(line.data(), line.size())) return false;
  size_t c1 = line.find(',');
  size_t code_len = c1 == std::string_view::npos ? line.size() : c1;
  size_t rest = c1 == std::string_view::npos ? line.size() : c1 + 1;
  size_t c2 = line.find(',', rest);
  size_t name_len = (c2 == std::string_view::npos ? line.size() : c2) - rest;
  size_t reading_at = c2 == std::string_view::npos ? line.size() : c2 + 1;
  size_t reading_len = line.size() - reading_at;
  if (code_len > kCodeMax || name_len > kNameMax || reading_len > kReadingMax) return false;
  std::memset(rec, 0, kRecordSize);
  std::memcpy(rec + kCodeAt, line.data(), code_len);
  std::memcpy(rec + kNameAt, line.data() + rest, name_len);
  std::memcpy(rec + kReadingAt, line.data() + reading_at, reading_len);
  return true;
}

size_t record_to_text(const unsigned char rec[kRecordSize], char* out) {
  // Each field's zero byte within its width (the field's bytes after it are
  // not looked at).
  size_t n = cp932_field_copy(rec + kCodeAt, kCodeMax + 1, true, false, out);
  if (n == kNoFieldText) return kNoLine;
  out[n++] = ',';
  size_t m = cp932_field_copy(rec + kNameAt, kNameMax + 1, true, false, out + n);
  if (m == kNoFieldText) return kNoLine;
  n += m;
  out[n++] = ',';
  m = cp932_field_copy(rec + kReadingAt, kReadingMax + 1, true, true, out + n);
  if (m == kNoFieldText) return kNoLine;
  return n + m;
}

}  // namespace aja
