// Readings in the forms an input method gives, narrowed to the half-width
// katakana of the lists.
#include "common/kana_narrow.h"

#include <gtest/gtest.h>

#include <string>

#include "common/cp932.h"
#include "tests/helpers/speechd_server.h"

namespace {

std::string cp(const std::string& utf8) {
  std::string out;
  EXPECT_TRUE(utf8_to_cp932(utf8, out)) << utf8;
  return out;
}

std::string narrow(const std::string& utf8) { return cp932_to_utf8(cp932_narrow_kana(cp(utf8))); }

TEST(KanaNarrow, FullWidthKatakanaAndHiraganaBecomeTheListsReading) {
  struct Case {
    const char* typed;
    const char* reading;
  } cases[] = {
      {"ナゴヤシ", "ﾅｺﾞﾔｼ"},
      {"なごやし", "ﾅｺﾞﾔｼ"},
      {"ﾅｺﾞﾔｼ", "ﾅｺﾞﾔｼ"},               // already the list's form
      {"ナごﾔし", "ﾅｺﾞﾔｼ"},             // widths and kinds mixed
      {"サッポロシチュウオウク", "ｻｯﾎﾟﾛｼﾁｭｳｵｳｸ"},
      {"ぱぴぷぺぽ", "ﾊﾟﾋﾟﾌﾟﾍﾟﾎﾟ"},
      {"ヴァー・ヲン", "ｳﾞｧｰ･ｦﾝ"},
      {"ヮヰヱヵヶ", "ﾜｲｴｶｹ"},           // no half-width forms of their own
      {"ＴＯＫＹＯ１", "TOKYO1"},
      {"港区みなと", "港区ﾐﾅﾄ"},         // kanji stay
      {"7K1XYZ", "7K1XYZ"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(narrow(c.typed), c.reading) << c.typed;
}

TEST(KanaNarrow, BytesThatAreNoTextStayAsTheyAre) {
  // A lone lead byte at the end, a lead byte with no trail, a control byte.
  for (const std::string& t : {std::string("\xB1\x83"), std::string("\x83\x01\xB1"), std::string("\x01\x7F")}) {
    EXPECT_EQ(cp932_narrow_kana(t), t);
  }
}

// Every half-width katakana, alone and with each sound mark, comes back from
// its full-width form (NFKC) and from that form's hiragana.
TEST(KanaNarrow, TheWideFormOfEveryHalfWidthKanaNarrowsBack) {
#ifndef ZARO_TEST_GLIB
  GTEST_SKIP() << "no GLib to make the NFKC forms";
#else
  int checked = 0;
  for (unsigned b = 0xA6; b <= 0xDD; ++b) {
    for (const char* mark : {"", "\xDE", "\xDF"}) {
      const std::string half = std::string(1, static_cast<char>(b)) + mark;
      const std::string wide_utf8 = nfkc(cp932_to_utf8(half));
      std::string wide;
      // A mark that does not join its kana has no one-character wide form.
      if (!utf8_to_cp932(wide_utf8, wide) || wide.size() != 2) continue;
      EXPECT_EQ(cp932_narrow_kana(wide), half) << wide_utf8;
      ++checked;
      // Hiragana U+3041.. stand 0x60 below their katakana.
      if (wide_utf8.size() == 3) {
        char32_t c = ((wide_utf8[0] & 0x0F) << 12) | ((wide_utf8[1] & 0x3F) << 6) | (wide_utf8[2] & 0x3F);
        if (c >= 0x30A1 && c <= 0x30F3) {  // ヴ has no hiragana in CP932
          char32_t h = c - 0x60;
          std::string hu = {static_cast<char>(0xE0 | (h >> 12)), static_cast<char>(0x80 | ((h >> 6) & 0x3F)),
                            static_cast<char>(0x80 | (h & 0x3F))};
          std::string hira;
          if (utf8_to_cp932(hu, hira)) EXPECT_EQ(cp932_narrow_kana(hira), half) << hu;
        }
      }
    }
  }
  EXPECT_GT(checked, 70);  // the katakana with their voiced and semi-voiced forms
#endif
}

}  // namespace
