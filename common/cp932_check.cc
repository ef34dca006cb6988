#include "common/cp932_check.h"

#include "common/cp932.h"
#include "common/dos_text_end.h"

bool cp932_well_formed(const char* s, size_t n) {
  size_t i = 0;
  while (i < n) {
    unsigned char b = static_cast<unsigned char>(s[i]);
    if (b == 0) return false;
    if (b < 0x80 || cp932_is_kana(b)) {
      ++i;
    } else if (cp932_is_lead(b) && i + 1 < n && cp932_is_trail(static_cast<unsigned char>(s[i + 1]))) {
      i += 2;
    } else {
      return false;  // 0x80, 0xA0, 0xFD-0xFF, or a lead byte without its trail byte
    }
  }
  return true;
}

size_t cp932_field_copy(const unsigned char* f, size_t limit, bool zero_needed, bool comma_ok, char* out) {
  size_t i = 0;
  while (i < limit) {
    unsigned char b = f[i];
    if (b < 0x80) {
      if (b == 0) return i;
      // None of these can be a trail byte: looked for among single bytes only.
      if (b == '\n' || b == kDosEofMark || (b == ',' && !comma_ok)) return kNoFieldText;
      out[i++] = static_cast<char>(b);
    } else if (cp932_is_kana(b)) {
      out[i++] = static_cast<char>(b);
    } else if (cp932_is_lead(b) && i + 1 < limit && cp932_is_trail(f[i + 1])) {
      out[i] = static_cast<char>(b);
      out[i + 1] = static_cast<char>(f[i + 1]);
      i += 2;
    } else {
      return kNoFieldText;  // 0x80, 0xA0, 0xFD-0xFF, or a lead byte without its trail byte
    }
  }
  return zero_needed ? kNoFieldText : i;
}
