/*
 * Checks how texts and settings are made ready for the speech worker: the widening of kana, the
 * replacing of kanji by readings, the values of the readings setting and the choice of the speech
 * server's socket. The widening is compared with a full NFKC from GLib, the other tests with fixed
 * tables and texts. What needs GLib or a MeCab dictionary is skipped where that is missing, so a
 * run without them still covers the rest.
 */
#include "platform/speech_readings.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "platform/speech_output.h"
#include "tests/helpers/speechd_server.h"

namespace {

// Covers code points up to 0xFFFF. The encoder in speech_readings.cc is in an unnamed namespace
// and cannot be called from here.
std::string utf8_of(unsigned cp) {
  std::string s;
  if (cp < 0x80) {
    s.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    s.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    s.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    s.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    s.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    s.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
  return s;
}

// The widening is the part of NFKC that the program's texts need: for every
// half-width katakana alone and with each sound mark after it, and every
// full-width ASCII character, it gives what NFKC gives.
TEST(SpeechReadings, WideningIsNfkcForHalfWidthKanaAndFullWidthAscii) {
#ifndef ZARO_TEST_GLIB
  GTEST_SKIP() << "no GLib to make the NFKC forms";
#else
  for (unsigned cp = 0xFF61; cp <= 0xFF9F; ++cp) {
    for (const char* mark : {"", "\xEF\xBE\x9E", "\xEF\xBE\x9F"}) {
      // The letter in front leaves out shorter than three bytes when cp is itself a sound mark, so
      // the unjoined case is met too; the digit shows that copying goes on correctly after a mark.
      std::string t = "a" + utf8_of(cp) + mark + "1";
      EXPECT_EQ(widen_kana(t), nfkc(t)) << std::hex << cp << " " << mark;
    }
  }
  for (unsigned cp = 0xFF01; cp <= 0xFF5E; ++cp) EXPECT_EQ(widen_kana(utf8_of(cp)), nfkc(utf8_of(cp))) << cp;
  const std::string mixed = "ﾃﾞｰﾀ 5 ｹﾝ、漢字と ｶﾞｲﾄｰﾃﾞｰﾀﾊﾐﾂｶﾘﾏｾﾝﾃﾞｼﾀ JA1ABC/3";
  EXPECT_EQ(widen_kana(mixed), nfkc(mixed));
#endif
}

TEST(SpeechReadings, KanjiBecomeReadingsAndOtherTextsStayByteForByte) {
  std::string note;
  // These come before the skip because a text without kanji returns before MeCab is asked for, so
  // they must hold on every machine.
  for (const char* t : {"ｶｺﾆQSOｶﾞｱﾘﾏｽ", "JA1ABC/3", "7.050 CW", "Call:", "\x08", ""})
    EXPECT_EQ(with_readings(t, &note), t);
  if (!readings_available(&note)) GTEST_SKIP() << note;
  EXPECT_EQ(with_readings("登録しました", &note), "トウロクシマシタ");
  EXPECT_EQ(with_readings("見つかりません", &note), "ミツカリマセン");
  // Half-width kana and a call sign beside kanji stay as they were.
  std::string r = with_readings("JA1ABC ﾃﾞｰﾀ作成", &note);
  // rfind from position 0 tests the beginning only. The prefix includes the blank between the
  // words, which with_readings has to put back itself.
  EXPECT_EQ(r.rfind("JA1ABC ﾃﾞｰﾀ", 0), 0u) << r;
  // Only the absence of the kanji is checked, which leaves the exact reading to the dictionary.
  EXPECT_EQ(r.find("作"), std::string::npos) << r;
}

TEST(SpeechReadings, SettingsValues) {
  struct Case {
    const char* value;
    ReadingsMode mode;
    bool noted;
  } cases[] = {{nullptr, ReadingsMode::kAuto, false}, {"", ReadingsMode::kAuto, false},
               {"auto", ReadingsMode::kAuto, false}, {"on", ReadingsMode::kOn, false},
               {"off", ReadingsMode::kOff, false},   {"ON", ReadingsMode::kAuto, true},
               {"yes please", ReadingsMode::kAuto, true}};
  for (const Case& c : cases) {
    // Fresh for each case, since a known value leaves the note as it was and an old one would
    // count as noted.
    std::string note;
    EXPECT_EQ(readings_mode_of(c.value, &note), c.mode) << (c.value ? c.value : "(unset)");
    EXPECT_EQ(!note.empty(), c.noted) << note;
  }
}

TEST(SpeechReadings, SpeechdAddresses) {
  // Fixed so that the default path in the table is predictable.
  setenv("XDG_RUNTIME_DIR", "/run/user/1000", 1);
  struct Case {
    const char* address;
    bool ok;
    const char* path;
    bool own;
  } cases[] = {
      {nullptr, true, "/run/user/1000/speech-dispatcher/speechd.sock", true},
      {"", true, "/run/user/1000/speech-dispatcher/speechd.sock", true},
      {"unix_socket", true, "/run/user/1000/speech-dispatcher/speechd.sock", false},
      {"unix_socket:/tmp/x.sock", true, "/tmp/x.sock", false},
      {"unix_socket:", false, "", false},
      {"inet_socket:localhost:6560", false, "", false},
      {"\x01\xFFgarbage", false, "", false},
  };
  for (const Case& c : cases) {
    std::string path, err;
    bool own = false;
    EXPECT_EQ(speechd_socket_path(c.address, &path, &own, &err), c.ok) << (c.address ? c.address : "(unset)");
    if (c.ok) {
      EXPECT_EQ(path, c.path);
      EXPECT_EQ(own, c.own);
    } else {
      EXPECT_FALSE(err.empty());
    }
  }
  unsetenv("XDG_RUNTIME_DIR");
}

}  // namespace
