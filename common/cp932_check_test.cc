#include "common/cp932_check.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

namespace {

// A list field as a line's text, in one pass, against the rule made of its
// parts: the text up to the zero byte (none within the limit: no text when
// one is needed, else the whole field), which must be well-formed CP932 with
// no line break, Ctrl-Z or (where the field may not hold one) comma. Random
// fields of the bytes that matter (trail bytes that look like ASCII, lead
// bytes, kana, bytes that are no character, zero), and a few by hand.
size_t by_parts(const std::string& f, bool zero_needed, bool comma_ok) {
  const void* z = std::memchr(f.data(), 0, f.size());
  if (!z && zero_needed) return kNoFieldText;
  size_t n = z ? static_cast<size_t>(static_cast<const char*>(z) - f.data()) : f.size();
  if (!cp932_well_formed(f.data(), n)) return kNoFieldText;
  for (size_t i = 0; i < n; ++i) {
    if (f[i] == '\n' || f[i] == 0x1A || (f[i] == ',' && !comma_ok)) return kNoFieldText;
  }
  return n;
}

size_t copied(const std::string& f, bool zero_needed, bool comma_ok, std::string* text = nullptr) {
  char out[64];
  size_t n = cp932_field_copy(reinterpret_cast<const unsigned char*>(f.data()), f.size(), zero_needed, comma_ok, out);
  if (text && n != kNoFieldText) text->assign(out, n);
  return n;
}

TEST(Cp932Check, AListFieldIsTakenAsTextInOnePassAsByItsParts) {
  const unsigned char bytes[] = {0x00, '\n', 0x1A, ',', 'A', 0x40, 0x7E, 0x7F, 0x80, 0x81,
                                 0x9F, 0xA0, 0xA1, 0xDF, 0xE0, 0xFC, 0xFD, 0xFF};
  std::mt19937 rng(7);
  for (int i = 0; i < 200000; ++i) {
    std::string f(rng() % 7, '\0');
    for (char& c : f) c = static_cast<char>(bytes[rng() % sizeof bytes]);
    for (bool zero_needed : {false, true}) {
      for (bool comma_ok : {false, true}) {
        std::string text;
        const size_t n = copied(f, zero_needed, comma_ok, &text);
        ASSERT_EQ(n, by_parts(f, zero_needed, comma_ok)) << i;
        if (n != kNoFieldText) {
          ASSERT_EQ(text, f.substr(0, n)) << i;
        }
      }
    }
  }
  struct Case {
    std::string field;
    bool zero_needed, comma_ok;
    size_t length;
  } cases[] = {
      {std::string("\x93\x8C\x8B\x9E\0\0", 6), true, false, 4},  // 東京
      {"\xC4\xB3\xB7\xAE\xB3", false, false, 5},                // ﾄｳｷｮｳ filling the field
      {"\xC4\xB3\xB7\xAE\xB3", true, false, kNoFieldText},       // no zero byte within it
      {std::string("A,B\0", 4), true, false, kNoFieldText},
      {std::string("A,B\0", 4), true, true, 3},
      {std::string("AB\x81\0", 4), true, false, kNoFieldText},   // a lead byte before the zero
      {"AB\x81", false, false, kNoFieldText},                    // a lead byte at the field's end
      {std::string("A\x1A\0", 3), true, false, kNoFieldText},
      {std::string("\0", 1), true, false, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(copied(c.field, c.zero_needed, c.comma_ok), c.length) << c.field;
}

}  // namespace
