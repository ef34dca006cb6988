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

bool cp932_field_text(const char* s, size_t n, bool comma_ok) {
  size_t i = 0;
  while (i < n) {
    unsigned char b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      // None of these can be a trail byte: looked for among single bytes only.
      if (b == 0 || b == '\n' || b == kDosEofMark || (b == ',' && !comma_ok)) return false;
      ++i;
    } else if (cp932_is_kana(b)) {
      ++i;
    } else if (cp932_is_lead(b) && i + 1 < n && cp932_is_trail(static_cast<unsigned char>(s[i + 1]))) {
      i += 2;
    } else {
      return false;
    }
  }
  return true;
}
