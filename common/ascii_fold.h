// Letters without regard to case, as the log's searches and the club lookup
// compare call signs: a-z are A-Z, every other byte (digits, signs, bytes of
// double-byte characters) is itself. The word form folds eight bytes at once.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

inline unsigned char ascii_upper(unsigned char b) {
  return b >= 'a' && b <= 'z' ? static_cast<unsigned char>(b - 32) : b;
}

// The same for a char of a text.
inline char ascii_upper_char(char c) { return static_cast<char>(ascii_upper(static_cast<unsigned char>(c))); }

inline uint64_t ascii_upper8(uint64_t x) {
  constexpr uint64_t kOnes = 0x0101010101010101ULL, kHigh = 0x8080808080808080ULL;
  uint64_t low7 = x & ~kHigh;
  uint64_t from_a = (low7 + (0x80 - 'a') * kOnes) & kHigh;     // 0x80 where the byte >= 'a'
  uint64_t past_z = (low7 + (0x80 - 'z' - 1) * kOnes) & kHigh;  // 0x80 where the byte > 'z'
  uint64_t small = from_a & ~past_z & ~x & kHigh;               // a-z, bytes below 0x80 only
  return x - (small >> 2);                                     // 0x80 >> 2 is the 0x20 between cases
}

// A text in capitals, and two texts the same letters case aside.
inline std::string ascii_upper_text(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(ascii_upper(static_cast<unsigned char>(c)));
  return out;
}
inline bool ascii_same_letters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (ascii_upper(static_cast<unsigned char>(a[i])) != ascii_upper(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}
