#include "platform/spoken_form.h"

#include <gtest/gtest.h>

#include <string>

#include "common/cp932.h"

namespace {

std::string sj(const std::string& utf8) {
  std::string out;
  EXPECT_TRUE(utf8_to_cp932(utf8, out)) << utf8;
  return out;
}

std::string said(SpokenKind k, const std::string& cp932) { return cp932_to_utf8(spoken_form(k, cp932)); }

// The bytes a voice may be given: letters, digits, blanks, half-width kana
// and whole double-byte characters; no control byte, no symbol.
::testing::AssertionResult only_speakable(const std::string& s) {
  for (size_t i = 0; i < s.size(); ++i) {
    unsigned char b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      if (!(b == ' ' || (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z')))
        return ::testing::AssertionFailure() << "byte " << int(b) << " at " << i << " in " << cp932_to_utf8(s);
    } else if (cp932_is_lead(b)) {
      if (i + 1 >= s.size() || !cp932_is_trail(static_cast<unsigned char>(s[i + 1])))
        return ::testing::AssertionFailure() << "lone lead byte at " << i;
      ++i;
    } else if (!cp932_is_kana(b)) {
      return ::testing::AssertionFailure() << "byte " << int(b) << " at " << i;
    }
  }
  if (!s.empty() && (s.front() == ' ' || s.back() == ' ' || s.find("  ") != std::string::npos))
    return ::testing::AssertionFailure() << "stray blanks in \"" << s << "\"";
  return ::testing::AssertionSuccess();
}

// Every rule's example is said as the table says: the table is what the
// code does.
TEST(SpokenForm, EveryRuleSaysItsExample) {
  for (size_t i = 0; i < kSpokenRuleCount; ++i) {
    const SpokenRule& r = kSpokenRules[i];
    std::string got = spoken_form(r.kind, r.example);
    EXPECT_EQ(cp932_to_utf8(got), cp932_to_utf8(r.said))
        << "rule " << i << " (" << cp932_to_utf8(r.from) << "): " << cp932_to_utf8(r.example);
    EXPECT_TRUE(only_speakable(got)) << "rule " << i;
  }
}

// Texts that differ on the screen differ in what the voice is given.
TEST(SpokenForm, DifferentTextsAreHeardDifferently) {
  struct Pair {
    SpokenKind kind;
    const char* a;
    const char* b;
  } pairs[] = {
      {SpokenKind::kQsl, "J--", "J*-"},
      {SpokenKind::kQsl, "J*-", "J**"},
      {SpokenKind::kQsl, "J--", "J-*"},
      {SpokenKind::kQsl, "J--", "n--"},
      {SpokenKind::kCall, "7K1XYZ/1", "7K1XYZ1"},
      {SpokenKind::kCall, "JA1ABC/P", "JA1ABCP"},
      {SpokenKind::kText, "←→: 項目移動", "↑↓: 項目移動"},
      {SpokenKind::kText, "F5: AJAﾃﾞｰﾀ検索/登録", "F5: AJAﾃﾞｰﾀ検索登録"},
      {SpokenKind::kName, "A-B", "AB"},
      {SpokenKind::kName, "A&B", "A B"},
      {SpokenKind::kDate, "Jan/05/1994", "Jan/06/1994"},
      {SpokenKind::kTime, "12:34", "12:43"},
      {SpokenKind::kFrqMode, "7.050_CW", "7.005_CW"},
      {SpokenKind::kDigits, "599", "59"},
  };
  for (const Pair& p : pairs) {
    EXPECT_NE(said(p.kind, sj(p.a)), said(p.kind, sj(p.b))) << p.a << " / " << p.b;
  }
}

// Codes, reports, call signs and locators never reach the voice as a number
// of two digits or more; every character is there.
TEST(SpokenForm, CodesAreSaidDigitByDigit) {
  struct Case {
    SpokenKind kind;
    const char* text;
    const char* spoken;
  } cases[] = {
      {SpokenKind::kDigits, "599", "5 9 9"},
      {SpokenKind::kDigits, "59", "5 9"},
      {SpokenKind::kDigits, "100103", "1 0 0 1 0 3"},
      {SpokenKind::kDigits, "10005A", "1 0 0 0 5 A"},
      {SpokenKind::kDigits, "１２３", "1 2 3"},
      {SpokenKind::kCall, "8J100A", "8 J 1 0 0 A"},
      {SpokenKind::kCall, "JA1ABC/MM", "J A 1 A B C ｽﾗｯｼｭ M M"},
      {SpokenKind::kCall, "JA1-ABC", "J A 1 ﾊｲﾌﾝ A B C"},
      {SpokenKind::kGrid, "QM05", "Q M 0 5"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(said(c.kind, sj(c.text)), c.spoken) << c.text;
  }
}

// Bad input from the log, the lists and the radio: said as something or
// skipped, never handed over raw, and never more than the bound.
TEST(SpokenForm, BadInputIsSkippedNeverHandedOverRaw) {
  struct Case {
    SpokenKind kind;
    std::string text;  // CP932 bytes
    const char* spoken;
  } cases[] = {
      {SpokenKind::kText, std::string("\xB1\x01\xB2\x1F\xB3\x7F", 6), "ｱ ｲ ｳ"},
      {SpokenKind::kText, std::string("\xB1\0\xB2", 3), "ｱ ｲ"},
      {SpokenKind::kText, "\xB1\x81", "ｱ"},                       // a lead byte at the end
      {SpokenKind::kText, "\x81 \xB1", "ｱ"},                      // a lead byte before a blank
      {SpokenKind::kText, "\x80\xA0\xFD\xFE\xFF" "A", "A"},       // bytes of no character
      {SpokenKind::kText, "\xDE\xB1\xDF", "ｱ"},                   // a voiced mark with nothing before it
      {SpokenKind::kText, "\x88\xA2\xDE", "阿"},                   // ... or after a kanji
      {SpokenKind::kText, "OK\xDE", "ｵｰｹｰ"},                        // ... or after a word
      {SpokenKind::kText, "\xB1\xDE\xB6\xDF\xCA\xDF", "ｱｶﾊﾟ"},       // ... or on a kana that takes none
      {SpokenKind::kText, "\xF0\x40\xB1", "ｱ"},                   // a user-defined character
      {SpokenKind::kText, "\x84\xA0\x87\x40\xB1", "ｱ"},           // box drawing, a circled digit
      {SpokenKind::kName, "\x83\xBF\xB1", "ｱ"},                   // a Greek letter
      {SpokenKind::kDate, "\x01/05/1994", "ｽﾗｯｼｭ 05 ｽﾗｯｼｭ 1994"},
      {SpokenKind::kTime, "99:99", "99 ｺﾛﾝ 99"},
      {SpokenKind::kFrqMode, "7.050_C/W", "7 ﾃﾝ 0 5 0 ｱﾝﾀﾞｰﾊﾞｰ C ｽﾗｯｼｭ W"},
      {SpokenKind::kQsl, "J", "J"},
      {SpokenKind::kQsl, "J\x01-", "J ﾊｲﾌﾝ"},
      {SpokenKind::kCall, "\x81", ""},
      {SpokenKind::kText, "", ""},
  };
  for (const Case& c : cases) {
    std::string got = spoken_form(c.kind, c.text);
    EXPECT_EQ(cp932_to_utf8(got), c.spoken);
    EXPECT_TRUE(only_speakable(got));
  }
  // Very long texts: bounded, whole characters, no stray blank.
  for (const std::string& unit : {std::string("A"), std::string("*"), std::string("\x81\xA9"), std::string("1/"),
                                  std::string("\x82\xA0"), std::string("\x81")}) {
    std::string t;
    while (t.size() < 100000) t += unit;
    for (SpokenKind k : {SpokenKind::kText, SpokenKind::kCall, SpokenKind::kName, SpokenKind::kQsl}) {
      std::string got = spoken_form(k, t);
      EXPECT_LE(got.size(), kSpokenMaxOut);
      EXPECT_TRUE(only_speakable(got)) << unit;
    }
  }
}

}  // namespace
