/*
 * Shows texts on a screen held in memory and compares the bytes, kinds and attributes its cells
 * then hold with what the show rules call for. The tests share no buffer, so none depends on
 * another; the width test needs none at all, because shown_width is static. Columns and rows count
 * from 1 and string offsets from 0, so column c of a row is byte c - 1.
 */
#include "platform/screen_buffer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct ShowCase {
  const char* what;
  int col;
  std::string text;
  std::string expect;  // the row's bytes from col on (compared over its length)
  int bels;
};

// One show from a column, and what the row holds afterwards.
TEST(ScreenBuffer, ShowRules) {
  // The blanks in an expected "ab  " show that nothing was drawn after the stop: the line feed and
  // the NUL both leave columns 3 and 4 as they were.
  const ShowCase cases[] = {
      {"plain text", 4, "Call:", "Call:", 0},
      {"TAB is four blanks", 1, "a\tb", "a    b", 0},
      {"BEL beeps and takes no column", 1, "a\ab", "ab", 1},
      {"ESC and other controls show nothing", 1, "a\x1b[2Jb\x01\x7f" "c", "a[2Jbc", 0},
      {"line feed stops", 1, "ab\ncd", "ab  ", 0},
      {"kanji takes two columns", 1, "\x93\x6f\x98\x5e!", "\x93\x6f\x98\x5e!", 0},
      {"half-width kana one column", 1, "\xBA\xB0\xD9", "\xBA\xB0\xD9", 0},
      {"line-drawing codes kept", 1, "\x86\xA2\x86\xAE", "\x86\xA2\x86\xAE", 0},
      {"invalid single byte", 1, "a\x80" "b\xFF" "c", "a?b?c", 0},
      {"lead byte without trail", 1, "\x93 A", "? A", 0},
      {"unmapped pair keeps two columns", 1, "\x85\x40x", "\x81\xACx", 0},
      {"lead byte at end of text", 1, "ab\x93", "ab?", 0},
      {"double-byte cut at column 80", 79, "a\x93\x6f", "a ", 0},
      {"stops at column 80", 78, "abcdef", "abc", 0},
      {"TAB cut at column 80", 78, "\tZ", "   ", 0},
      {"NUL ends the text", 1, std::string("ab\0cd", 5), "ab  ", 0},
  };
  for (const ShowCase& c : cases) {
    ScreenBuffer s;
    int bels = s.show(c.col, 3, c.text);
    EXPECT_EQ(s.row_bytes(3).substr(c.col - 1, c.expect.size()), c.expect) << c.what;
    EXPECT_EQ(bels, c.bels) << c.what;
    EXPECT_EQ(s.row_bytes(3).size(), 80u);
  }
}

TEST(ScreenBuffer, AttributesAndClear) {
  ScreenBuffer s;
  s.set_attr(0xE5);
  s.show(4, 3, "Zaro");
  s.set_attr(0xE1);
  s.show(26, 3, "Data");
  EXPECT_EQ(s.cell(4, 3).attr, 0xE5);
  EXPECT_EQ(s.cell(7, 3).attr, 0xE5);
  // "Zaro" covers columns 4 to 7, so column 8 still has the attribute it started with.
  EXPECT_EQ(s.cell(8, 3).attr, 0xE1);
  EXPECT_EQ(s.cell(26, 3).attr, 0xE1);
  s.set_attr(0x85);
  s.clear();
  // Clearing leaves blanks in white, normal, whatever the current attribute.
  EXPECT_EQ(s.cell(4, 3).byte, ' ');
  EXPECT_EQ(s.cell(4, 3).attr, 0xE1);
  EXPECT_EQ(s.attr(), 0x85);
}

TEST(ScreenBuffer, OverwritingHalfACharacterBlanksTheOtherHalf) {
  ScreenBuffer s;
  s.show(10, 5, "\x93\x6f\x98\x5e");  // columns 10-13
  s.show(11, 5, "x");                 // the trail of the first
  s.show(12, 5, "y");                 // the lead of the second
  // Column 10 has lost its trail and column 13 its lead, so both turn blank around the x and the
  // y.
  EXPECT_EQ(s.row_bytes(5).substr(9, 4), " xy ");
  for (int c = 10; c <= 13; ++c) EXPECT_EQ(s.cell(c, 5).kind, ScreenBuffer::kSingle);
}

TEST(ScreenBuffer, OutOfRangeShowsNothing) {
  ScreenBuffer s;
  const std::string before = s.dump();
  s.show(1, 0, "x");
  s.show(1, 26, "x");
  s.show(0, 1, "x");
  s.show(81, 1, "x");
  EXPECT_EQ(s.dump(), before);
}

TEST(ScreenBuffer, DumpFormat) {
  ScreenBuffer s;
  s.show(1, 1, "top");
  s.show(78, 25, "end");
  std::string d = s.dump();
  ASSERT_EQ(d.size(), 25u * 81u + 3u);
  EXPECT_EQ(d.substr(0, 4), "top ");
  EXPECT_EQ(d[80], '\n');
  // Row 25 starts at 24 * 81 = 1944, as each row before it has its LF; column 78 is 77 bytes on,
  // at 2021.
  EXPECT_EQ(d.substr(24 * 81 + 77, 4), "end\n");
  EXPECT_EQ(d.substr(25 * 81), "--\n");
}

TEST(ScreenBuffer, ShownWidthFollowsTheRules) {
  EXPECT_EQ(ScreenBuffer::shown_width(1, "ab"), 2);
  EXPECT_EQ(ScreenBuffer::shown_width(1, "\x93\x6f"), 2);
  EXPECT_EQ(ScreenBuffer::shown_width(1, "\t\x1b"), 4);
  // Only columns 79 and 80 are left, so two of the four letters count.
  EXPECT_EQ(ScreenBuffer::shown_width(79, "abcd"), 2);
}

}  // namespace
