// UTF-8's shape, read byte by byte: how many bytes a lead byte says its
// character takes, and whether a whole character stands at a place. The
// characters themselves are converted by iconv (common/cp932.h).
#pragma once
#include <cstddef>
#include <string_view>

// 1 for ASCII, 2-4 for the lead byte of a longer character; 0 for a byte
// that begins none (a continuation byte, 0xF8 and above).
inline size_t utf8_length(unsigned char lead) {
  return lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
}

// A byte that continues a character (10xxxxxx).
inline bool utf8_continues(unsigned char b) { return (b & 0xC0) == 0x80; }

// The bytes of the whole character at s[at]: its lead byte and as many
// continuation bytes as it says; 0 when no whole character stands there.
inline size_t utf8_char_at(std::string_view s, size_t at) {
  if (at >= s.size()) return 0;
  const size_t n = utf8_length(static_cast<unsigned char>(s[at]));
  if (n == 0 || at + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k) {
    if (!utf8_continues(static_cast<unsigned char>(s[at + k]))) return 0;
  }
  return n;
}
