#include "common/cp932.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Cp932, ConvertsBothWays) {
  // "新規ﾃﾞｰﾀ作成しました"
  const std::string sj = "\x90V\x8BK\xC3\xDE\xB0\xC0\x8D\xEC\x90\xAC\x82\xB5\x82\xDC\x82\xB5\x82\xBD";
  EXPECT_EQ(cp932_to_utf8(sj), "新規ﾃﾞｰﾀ作成しました");
  std::string back;
  ASSERT_TRUE(utf8_to_cp932("新規ﾃﾞｰﾀ作成しました", back));
  EXPECT_EQ(back, sj);
  ASSERT_TRUE(utf8_to_cp932("\xE3\x80\x80", back));  // the full-width space
  EXPECT_EQ(back, "\x81\x40");
}

TEST(Cp932, BytesThatAreNotCp932BecomeOnePlaceholderEach) {
  EXPECT_EQ(cp932_to_utf8("A\x80" "B"), "A\uFFFD" "B");
  EXPECT_EQ(cp932_to_utf8("\x81"), "\uFFFD");           // a lead byte at the end
  EXPECT_EQ(cp932_to_utf8("\x81\x20"), "\uFFFD ");      // a lead byte before a blank
  EXPECT_EQ(cp932_to_utf8("\x86\xA2\x86\xA4"), "─│");  // PC-98 line drawing
  std::string out;
  EXPECT_FALSE(utf8_to_cp932("\xF0\x9F\x98\x80", out));  // no CP932 form
  EXPECT_FALSE(utf8_to_cp932("\xE3\x80", out));          // cut short
}

}  // namespace
