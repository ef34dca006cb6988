/*
 * Runs the cleaning functions over tables of byte strings and compares the resulting text and,
 * where there is one, the replacement count. A row's label is printed when it fails, and blanking
 * works on a copy so that the row keeps its input.
 */
#include "common/text_clean.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(TextClean, ControlBytesBecomeBlanksAndAreCounted) {
  struct {
    const char* what;
    // A std::string, not a C string, so that a row can hold a zero byte: "a\0b" is given its
    // length of 3.
    std::string in, out;
    size_t count;
  } cases[] = {
      {"plain text", "JA1ABC", "JA1ABC", 0},
      {"three bells", "\a\a\a", "   ", 3},
      {"escape sequence", "JA1\x1b[2J", "JA1 [2J", 1},
      {"CR LF and DEL", "a\r\nb\x7f", "a  b ", 3},
      {"zero byte", std::string("a\0b", 3), "a b", 1},
      // Trail bytes 0x40-0x7E and 0x80-0xFC: none is a control byte.
      {"kanji kept", "\x93\x8C\x8B\x9E\x83\x5C", "\x93\x8C\x8B\x9E\x83\x5C", 0},
      {"half-width kana kept", "\xC4\xB3\xB7\xAE\xB3", "\xC4\xB3\xB7\xAE\xB3", 0},
  };
  for (auto& c : cases) {
    std::string s = c.in;
    // Detection and blanking must agree: a text is flagged exactly when at least one byte gets
    // blanked.
    EXPECT_EQ(text_has_controls(c.in), c.count > 0) << c.what;
    EXPECT_EQ(text_blank_controls(&s), c.count) << c.what;
    EXPECT_EQ(s, c.out) << c.what;
  }
}

// A C1 control is two bytes but counts once: C2 85, x, BEL gives blank, x, blank and a count of 2.
TEST(TextClean, Utf8C1ControlsBecomeOneBlankEach) {
  struct {
    const char* what;
    std::string in, out;
    size_t count;
  } cases[] = {
      {"CSI U+009B", "A\xC2\x9B" "5mB", "A 5mB", 1},
      {"NEL U+0085 and a bell", "\xC2\x85x\a", " x ", 2},
      {"no-break space U+00A0 is a character", "\xC2\xA0\xC3\xA9", "\xC2\xA0\xC3\xA9", 0},
      {"a lone C2 at the end", "a\xC2", "a\xC2", 0},
      {"kanji", "\xE6\x9D\xB1\xE4\xBA\xAC", "\xE6\x9D\xB1\xE4\xBA\xAC", 0},
  };
  for (auto& c : cases) {
    std::string s = c.in;
    EXPECT_EQ(text_blank_controls_utf8(&s), c.count) << c.what;
    EXPECT_EQ(s, c.out) << c.what;
  }
}

TEST(TextClean, CommasBecomeFullWidthCommas) {
  std::string s = "Tokyo, Chiyoda,";
  // Fifteen bytes take one eight-byte step and up to seven single ones; the first comma already
  // lies in the word "Tokyo, C".
  EXPECT_TRUE(text_has_controls(s, true));
  EXPECT_FALSE(text_has_controls(s));
  EXPECT_EQ(text_widen_commas(&s), 2u);
  EXPECT_EQ(s, "Tokyo\x81\x43 Chiyoda\x81\x43");
  // With no comma the function returns early and leaves the string untouched.
  std::string none = "\x93\x8C\x8B\x9E";
  EXPECT_EQ(text_widen_commas(&none), 0u);
  EXPECT_EQ(none, "\x93\x8C\x8B\x9E");
}

TEST(TextClean, EscapedForTheTerminal) {
  struct {
    const char* what;
    std::string in;
    bool keep_line_ends;
    // The two expectations differ only for C2 9B: as CP932 both bytes lie above 0x7F and stay, as
    // UTF-8 they form one C1 control.
    std::string cp932, utf8;
  } cases[] = {
      {"title sequence", "\x1b]2;OWNED\a", false, "\\x1b]2;OWNED\\x07", "\\x1b]2;OWNED\\x07"},
      {"blink", "2026\x1b[5m", false, "2026\\x1b[5m", "2026\\x1b[5m"},
      {"line ends escaped", "a\r\n\tb", false, "a\\x0d\\x0a\\x09b", "a\\x0d\\x0a\\x09b"},
      {"line ends kept, CR not", "a\r\n\tb", true, "a\\x0d\n\tb", "a\\x0d\n\tb"},
      {"DEL and zero", std::string("\x7f\0", 2), false, "\\x7f\\x00", "\\x7f\\x00"},
      // A backslash is a trail byte in CP932 (0x83 0x5C): never touched.
      {"trail byte 0x5C", "\x83\x5C", false, "\x83\x5C", "\x83\x5C"},
      {"C1 CSI in UTF-8", "\xC2\x9B" "2J", false, "\xC2\x9B" "2J", "\\xc2\\x9b2J"},
      {"UTF-8 text kept", "\xE6\x9D\xB1", false, "\xE6\x9D\xB1", "\xE6\x9D\xB1"},
  };
  for (auto& c : cases) {
    EXPECT_EQ(text_escaped(c.in, c.keep_line_ends), c.cp932) << c.what;
    EXPECT_EQ(text_escaped_utf8(c.in, c.keep_line_ends), c.utf8) << c.what;
  }
}

}  // namespace
