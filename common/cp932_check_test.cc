#include "common/cp932_check.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

// A field's text stands in a list's line when it is well-formed CP932 with
// no line break, Ctrl-Z or (where the field may not hold one) comma among its
// characters: checked in one pass against the two checks made apart, over
// random texts of the bytes that matter (trail bytes that look like ASCII,
// lead bytes, kana, bytes that are no character), and a few by hand.
bool two_checks(const std::string& s, bool comma_ok) {
  if (!cp932_well_formed(s.data(), s.size())) return false;
  for (char c : s) {
    if (c == '\n' || c == 0x1A || (c == ',' && !comma_ok)) return false;
  }
  return true;
}

TEST(Cp932Check, AFieldTextIsCheckedInOnePassAsByTheTwoChecks) {
  const unsigned char bytes[] = {0x00, '\n', 0x1A, ',', 'A', 0x40, 0x7E, 0x7F, 0x80, 0x81,
                                 0x9F, 0xA0, 0xA1, 0xDF, 0xE0, 0xFC, 0xFD, 0xFF};
  std::mt19937 rng(7);
  for (int i = 0; i < 200000; ++i) {
    std::string s(rng() % 6, '\0');
    for (char& c : s) c = static_cast<char>(bytes[rng() % sizeof bytes]);
    for (bool comma_ok : {false, true}) {
      ASSERT_EQ(cp932_field_text(s.data(), s.size(), comma_ok), two_checks(s, comma_ok)) << i;
    }
  }
  struct Case {
    const char* text;
    bool comma_ok, stands;
  } cases[] = {
      {"\x93\x8C\x8B\x9E", false, true},  // 東京
      {"\xC4\xB3\xB7\xAE\xB3", false, true},  // ﾄｳｷｮｳ
      {"A,B", false, false},
      {"A,B", true, true},
      {"\x81\x2C", true, false},  // a lead byte before a comma: no character
      {"AB\x81", false, false},   // a lead byte at the end
      {"A\x1A", false, false},
      {"", false, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cp932_field_text(c.text, std::char_traits<char>::length(c.text), c.comma_ok), c.stands) << c.text;
  }
}

}  // namespace
