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

namespace {

// Appends the text of one field to line; false when it cannot stand in a line.
bool take_field(const unsigned char* f, size_t max, bool comma_ok, std::string& line) {
  const char* s = reinterpret_cast<const char*>(f);
  const void* z = std::memchr(s, 0, max + 1);
  if (!z) return false;
  size_t n = static_cast<size_t>(static_cast<const char*>(z) - s);
  if (!cp932_field_text(s, n, comma_ok)) return false;
  line.append(s, n);
  return true;
}

}  // namespace

bool record_to_line(const unsigned char rec[kRecordSize], std::string& line) {
  line.clear();
  if (!take_field(rec + kCodeAt, kCodeMax, false, line)) return false;
  line += ',';
  if (!take_field(rec + kNameAt, kNameMax, false, line)) return false;
  line += ',';
  return take_field(rec + kReadingAt, kReadingMax, true, line);
}

}  // namespace aja
