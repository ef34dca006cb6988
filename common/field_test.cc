#include "common/field.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

struct CutCase {
  const char* text;
  size_t width;
  size_t want;
};

// "漢字" is 0x8A 0xBF 0x8E 0x9A; "ｶﾅ" is 0xB6 0xC5 (one byte each).
TEST(Cp932Cut, NeverSplitsADoubleByteCharacter) {
  const CutCase cases[] = {
      {"ABCDEF", 3, 3},
      {"ABC", 5, 3},
      {"\x8A\xBF\x8E\x9A", 4, 4},
      {"\x8A\xBF\x8E\x9A", 3, 2},   // the second kanji would be split: dropped whole
      {"\x8A\xBF\x8E\x9A", 1, 0},
      {"A\x8A\xBF", 2, 1},
      {"A\x8A", 5, 1},              // a lead byte that stands alone at the end is dropped
      {"\xB6\xC5", 1, 1},           // half-width kana are single bytes
      {"\xB6\x8A\xBF" "B", 3, 3},
      {"", 4, 0},
  };
  for (const CutCase& c : cases) {
    EXPECT_EQ(cp932_cut(c.text, std::strlen(c.text), c.width), c.want) << c.text << " / " << c.width;
  }
}

TEST(Field, FullWidthTextHasNoZeroByteAndReadsBackWhole) {
  char f[8];
  std::memset(f, 'x', sizeof f);
  EXPECT_EQ(field_put(f, 8, "ABCDEFGH"), 8u);
  EXPECT_EQ(std::string(f, 8), "ABCDEFGH");
  EXPECT_EQ(field_len(f, 8), 8u);
  char out[9];
  field_get(f, 8, out);
  EXPECT_STREQ(out, "ABCDEFGH");

  EXPECT_EQ(field_put(f, 8, "AB"), 2u);
  EXPECT_EQ(std::string(f, 8), std::string("AB\0\0\0\0\0\0", 8));
  field_get(f, 8, out);
  EXPECT_STREQ(out, "AB");
  // A text longer than the field, cut at a character boundary.
  EXPECT_EQ(field_put(f, 8, "1234567\x8A\xBF"), 7u);
  EXPECT_EQ(std::string(f, 8), std::string("1234567\0", 8));
}

TEST(Field, TextCopyLeavesRoomForTheZeroByte) {
  char out[4];
  EXPECT_EQ(text_copy(out, sizeof out, "ABCDEF"), 3u);
  EXPECT_STREQ(out, "ABC");
  EXPECT_EQ(text_copy(out, sizeof out, "A\x8A\xBF\x8E\x9A"), 3u);
  EXPECT_STREQ(out, "A\x8A\xBF");
  EXPECT_EQ(text_copy(out, sizeof out, "AB\x8A\xBF"), 2u);
  EXPECT_STREQ(out, "AB");
}

TEST(Field, LettersCompareWithoutRegardToCase) {
  EXPECT_TRUE(starts_with_icase("JA1ABC", 6, "ja1", 3));
  EXPECT_TRUE(starts_with_icase("JA1ABC", 6, "", 0));
  EXPECT_FALSE(starts_with_icase("JA", 2, "JA1", 3));
  EXPECT_FALSE(starts_with_icase("JA1", 3, "JB", 2));
  EXPECT_TRUE(ascii_ieq('z', 'Z'));
  EXPECT_FALSE(ascii_ieq('[', '{'));  // only letters fold
  EXPECT_FALSE(ascii_ieq(0xE1, 0xC1));
  EXPECT_TRUE(field_is_empty("*abc"));
  EXPECT_FALSE(field_is_empty("a*"));
}

}  // namespace
