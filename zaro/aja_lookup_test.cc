// The AJA lookup against small list files written byte by byte from the
// record layout: search modes, the area character, missing and damaged lists.
#include "zaro/aja_lookup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/cp932.h"
#include "platform/console.h"
#include "platform/speech.h"
#include "tests/helpers/no_wait.h"
#include "tests/helpers/run_process.h"
#include "tests/helpers/global_state.h"
#include "zaro/state.h"

namespace fs = std::filesystem;
using zaro::g;

namespace {

std::string cp(const std::string& utf8) {
  std::string out;
  EXPECT_TRUE(utf8_to_cp932(utf8, out)) << utf8;
  return out;
}

// One 72-byte record: code 8, name 32, reading 32, each zero-padded.
std::string aja_rec(const std::string& code, const std::string& name, const std::string& reading) {
  auto slot = [](std::string t, size_t w) {
    t = cp(t);
    t.resize(w, '\0');
    return t;
  };
  return slot(code, 8) + slot(name, 32) + slot(reading, 32);
}

std::string code_of_buffer() { return std::string(reinterpret_cast<const char*>(g.aja), strnlen(reinterpret_cast<const char*>(g.aja), 8)); }
std::string name_of_buffer() {
  return cp932_to_utf8(std::string(reinterpret_cast<const char*>(g.aja + 8), strnlen(reinterpret_cast<const char*>(g.aja + 8), 32)));
}

int open_fds() {
  int n = 0;
  DIR* d = opendir("/proc/self/fd");
  while (d && readdir(d)) ++n;
  if (d) closedir(d);
  return n;
}

class AjaLookup : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = make_temp_dir("aja");
    setenv("ZARO_SPEECH", "none", 1);
    setenv("ZARO_TRACE", (dir_ + "/trace").c_str(), 1);
    zaro::state_reset();
    speech_start();
    start_keys("");
    g.cfg.aja_path = dir_ + "/";
    write_file(dir_ + "/1AJA.DBL",
               aja_rec("100101", "札幌市", "ｻｯﾎﾟﾛｼ") + aja_rec("100102", "札幌市中央区", "ｻｯﾎﾟﾛｼﾁｭｳｵｳｸ") +
                   aja_rec("1001", "東京都", "TOKYO") + aja_rec("0501", "アキタ", "ｱｷﾀ") +
                   aja_rec("100103", "中央", "ﾁｭｳｵｳ"));
    write_file(dir_ + "/4AJA.DBL", aja_rec("3501", "広島市", "ﾋﾛｼﾏｼ"));
  }
  void TearDown() override {
    con_end();
    speech_end();
    unsetenv("ZARO_KEYS");
    unsetenv("ZARO_TRACE");
    fs::remove_all(dir_);
  }
  // (Re)starts the headless console on a key script.
  void start_keys(const std::string& script) {
    con_end();
    write_file(dir_ + "/keys", script);
    setenv("ZARO_KEYS", (dir_ + "/keys").c_str(), 1);
    ASSERT_EQ(con_start(), 0);
  }
  std::string trace() { return fs::exists(dir_ + "/trace") ? without_voice_lines(read_file(dir_ + "/trace")) : ""; }
  int lookup(const char* call, int f, const std::string& text_utf8) {
    return zaro::aja_lookup(*g.files, g.cfg, call, f, cp(text_utf8).c_str(), g.aja);
  }
  std::string dir_;
};

TEST_F(AjaLookup, SearchModeFollowsTheFieldAndTheFirstByte) {
  struct Case {
    int field;
    const char* text;
    int answer;
    const char* code;  // of the record left in the buffer
  } cases[] = {
      // Qth: half-width kana and ASCII search the reading, kanji the name.
      {zaro::kFieldQth, "ｻｯﾎﾟﾛ", zaro::kAjaByReading, "100101"},
      {zaro::kFieldQth, "ﾁｭｳｵｳ", zaro::kAjaByReading, "100102"},
      {zaro::kFieldQth, "TOKYO", zaro::kAjaByReading, "1001"},
      {zaro::kFieldQth, "中央", zaro::kAjaByName, "100102"},  // the first name that holds it
      {zaro::kFieldQth, "東京", zaro::kAjaByName, "1001"},
      {zaro::kFieldQth, "大阪", zaro::kAjaNone, nullptr},
      {zaro::kFieldQth, "札幌市中央区西", zaro::kAjaNone, nullptr},
      // JccG: the code must be equal in full.
      {zaro::kFieldJccg, "1001", zaro::kAjaByCode, "1001"},
      {zaro::kFieldJccg, "100", zaro::kAjaNone, nullptr},
      {zaro::kFieldJccg, "10010", zaro::kAjaNone, nullptr},
      {zaro::kFieldJccg, "1001011", zaro::kAjaNone, nullptr},
      // Any other field searches the names, whatever its first byte.
      {zaro::kFieldMemo, "東京", zaro::kAjaByName, "1001"},
      {zaro::kFieldMemo, "ｻｯﾎﾟﾛ", zaro::kAjaNone, nullptr},
      {zaro::kFieldCall, "JA1ABC", zaro::kAjaNone, nullptr},
      // A bytewise comparison: "A" is the second byte of the katakana ア (0x83 0x41).
      {zaro::kFieldMemo, "A", zaro::kAjaByName, "0501"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " on field " + std::to_string(c.field));
    EXPECT_EQ(lookup("JA1ABC", c.field, c.text), c.answer);
    if (c.code) {
      EXPECT_EQ(code_of_buffer(), c.code);
    }
  }
  // One beep for each record found, nothing spoken by the lookup itself.
  std::string want;
  for (const Case& c : cases) {
    if (c.code) want += "beep\n";
  }
  EXPECT_EQ(trace(), want);
}

// What an input method types finds what the list holds: a reading in
// full-width katakana or hiragana is the half-width one, a Qth that ends
// with a name (or a reading) of the list finds its longest such end, at a
// character's start, and a name in full-width kana is still a name.
TEST_F(AjaLookup, ReadingsInEveryWidthAndQthsThatEndWithAName) {
  write_file(dir_ + "/2AJA.DBL", aja_rec("9", "区", "ｸ") + aja_rec("1001", "港区", "ﾐﾅﾄｸ") +
                                     aja_rec("2001", "名古屋市", "ﾅｺﾞﾔｼ") + aja_rec("7777", "A", "") +
                                     aja_rec("3001", "シーサイド", "") + aja_rec("4001", "中央区", "ﾁｭｳｵｳｸ"));
  struct Case {
    int field;
    const char* text;
    int answer;
    const char* code;
  } cases[] = {
      {zaro::kFieldQth, "ﾅｺﾞﾔｼ", zaro::kAjaByReading, "2001"},
      {zaro::kFieldQth, "ナゴヤシ", zaro::kAjaByReading, "2001"},
      {zaro::kFieldQth, "なごやし", zaro::kAjaByReading, "2001"},
      {zaro::kFieldQth, "ﾅｺﾞﾔ", zaro::kAjaByReading, "2001"},
      {zaro::kFieldQth, "アイチケンナゴヤシ", zaro::kAjaByReading, "2001"},  // the reading's end
      {zaro::kFieldQth, "東京都港区", zaro::kAjaByName, "1001"},              // not "区", met first
      {zaro::kFieldQth, "東京都中央区", zaro::kAjaByName, "4001"},
      {zaro::kFieldQth, "愛知県名古屋市", zaro::kAjaByName, "2001"},
      {zaro::kFieldQth, "港区", zaro::kAjaByName, "1001"},
      {zaro::kFieldQth, "シーサイド", zaro::kAjaByName, "3001"},  // no reading: a name in kana
      {zaro::kFieldQth, "東京都港", zaro::kAjaNone, nullptr},
      {zaro::kFieldQth, "ミナトク", zaro::kAjaByReading, "1001"},
      // "ア" is 0x83 0x41: its second byte is no "A" at a character's start.
      {zaro::kFieldMemo, "東京ア", zaro::kAjaNone, nullptr},
      // Codes are equal in full, never an end.
      {zaro::kFieldJccg, "91001", zaro::kAjaNone, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(lookup("JA2ABC", c.field, c.text), c.answer);
    if (c.code) EXPECT_EQ(code_of_buffer(), c.code);
  }
}

TEST_F(AjaLookup, FoundRecordIsLeftWhole) {
  ASSERT_EQ(lookup("JA1ABC", zaro::kFieldQth, "ﾁｭｳｵｳｸ"), zaro::kAjaByReading);
  EXPECT_EQ(code_of_buffer(), "100102");
  EXPECT_EQ(name_of_buffer(), "札幌市中央区");
  EXPECT_EQ(cp932_to_utf8(reinterpret_cast<const char*>(g.aja + 40)), "ｻｯﾎﾟﾛｼﾁｭｳｵｳｸ");
}

TEST_F(AjaLookup, AreaCharacterComesFromTheCallSign) {
  // After the first "/"; else the third character.
  EXPECT_EQ(lookup("JA1ABC/4", zaro::kFieldQth, "ﾋﾛｼﾏ"), zaro::kAjaByReading);
  EXPECT_EQ(lookup("JA1ABC", zaro::kFieldQth, "ﾋﾛｼﾏ"), zaro::kAjaNone);
  EXPECT_EQ(lookup("JR4XYZ/1/4", zaro::kFieldQth, "ｻｯﾎﾟﾛ"), zaro::kAjaByReading);
  EXPECT_EQ(lookup("JR4XYZ", zaro::kFieldQth, "ﾋﾛｼﾏ"), zaro::kAjaByReading);
  EXPECT_EQ(trace(), "beep\nbeep\nbeep\n");
}

TEST_F(AjaLookup, AreaWithoutAListIsAMissingFileSaidWithItsArea) {
  const std::string missing = "AJAﾌｧｲﾙｶﾞ ｱﾘﾏｾﾝ";
  struct Case {
    const char* call;
    std::string said;
  } cases[] = {
      {"JA1ABC/P", "Pｴﾘｱﾉ " + missing},
      {"JA9ABC", "9ｴﾘｱﾉ " + missing},
      // No third character, or nothing after "/": the name ends after AJAPATH,
      // which is a directory here and not a list; there is no area to say.
      {"JA", missing},
      {"J", missing},
      {"JA1ABC/", missing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    fs::remove(dir_ + "/trace");
    speech_end();
    speech_start();
    EXPECT_EQ(lookup(c.call, zaro::kFieldQth, "ｻｯﾎﾟﾛ"), zaro::kAjaNone);
    EXPECT_EQ(trace(), "speak " + c.said + "\n");
  }
}

TEST_F(AjaLookup, AFifoListIsRefusedWithoutWaiting) {
  const std::string fifo = dir_ + "/8AJA.DBL";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  int got = 0;
  EXPECT_TRUE(returns_without_waiting([&] { got = lookup("JA8ABC", zaro::kFieldQth, "ｻｯﾎﾟﾛ"); }, {fifo}));
  EXPECT_EQ(got, zaro::kAjaNone);
  EXPECT_EQ(trace(), "speak 8ｴﾘｱﾉ AJAﾌｧｲﾙｶﾞ ｱﾘﾏｾﾝ\n");  // as a list that is not there
}

TEST_F(AjaLookup, CallSignBeginningWith7AsksForTheArea) {
  start_keys("type 4\n");
  EXPECT_EQ(lookup("7K1ABC", zaro::kFieldQth, "ﾋﾛｼﾏ"), zaro::kAjaByReading);
  EXPECT_EQ(trace(), "speak ｴﾘｱﾅﾝﾊﾞｰ?\nbeep\n");
}

TEST_F(AjaLookup, EscAtTheAreaQuestionStandsAsCharacter0xFF) {
  start_keys("key ESC\n");
  EXPECT_EQ(lookup("7K1ABC", zaro::kFieldQth, "ﾋﾛｼﾏ"), zaro::kAjaNone);
  // The name holds the byte 0xFF, which is no area to say.
  EXPECT_EQ(trace(), "speak ｴﾘｱﾅﾝﾊﾞｰ?\nspeak AJAﾌｧｲﾙｶﾞ ｱﾘﾏｾﾝ\n");
}

TEST_F(AjaLookup, ListNamesHeldWholeAndFoundAsDosWould) {
  // A deep AJAPATH far past 31 characters.
  std::string deep = dir_;
  for (int i = 0; i < 12; ++i) deep += "/directory_" + std::to_string(i);
  fs::create_directories(deep);
  fs::copy_file(dir_ + "/4AJA.DBL", deep + "/4AJA.DBL");
  g.cfg.aja_path = deep + "/";
  EXPECT_EQ(lookup("JA4ABC", zaro::kFieldQth, "ﾋﾛｼﾏ"), zaro::kAjaByReading);
  // A list written in small letters is found under the name the lookup makes.
  fs::rename(deep + "/4AJA.DBL", deep + "/4aja.dbl");
  EXPECT_EQ(lookup("JA4ABC", zaro::kFieldQth, "ﾋﾛｼﾏ"), zaro::kAjaByReading);
  // A directory that does not exist.
  g.cfg.aja_path = dir_ + "/no/such/place/";
  EXPECT_EQ(lookup("JA4ABC", zaro::kFieldQth, "ﾋﾛｼﾏ"), zaro::kAjaNone);
  EXPECT_EQ(trace(), "beep\nbeep\nspeak 4ｴﾘｱﾉ AJAﾌｧｲﾙｶﾞ ｱﾘﾏｾﾝ\n");
}

TEST_F(AjaLookup, EmptyAjaPathMeansTheCurrentDirectory) {
  std::string here = fs::current_path();
  ASSERT_EQ(chdir(dir_.c_str()), 0);
  g.cfg.aja_path.clear();
  int answer = lookup("JA4ABC", zaro::kFieldQth, "ﾋﾛｼﾏ");
  int missing = lookup("JA5ABC", zaro::kFieldQth, "ﾋﾛｼﾏ");
  ASSERT_EQ(chdir(here.c_str()), 0);
  EXPECT_EQ(answer, zaro::kAjaByReading);
  EXPECT_EQ(missing, zaro::kAjaNone);
  EXPECT_EQ(trace(), "beep\nspeak 5ｴﾘｱﾉ AJAﾌｧｲﾙｶﾞ ｱﾘﾏｾﾝ\n");
}

TEST_F(AjaLookup, DamagedListsNeitherCrashNorMatchWhatIsNotARecord) {
  // A torn last record: its first bytes would match, but it is not whole.
  std::string torn = aja_rec("3501", "広島市", "ﾋﾛｼﾏｼ") + aja_rec("3502", "呉市", "ｸﾚｼ").substr(0, 50);
  write_file(dir_ + "/4AJA.DBL", torn);
  EXPECT_EQ(lookup("JA4ABC", zaro::kFieldJccg, "3502"), zaro::kAjaNone);
  EXPECT_EQ(lookup("JA4ABC", zaro::kFieldJccg, "3501"), zaro::kAjaByCode);

  // Garbage: fields without a zero byte are read within their widths; a
  // good record after them is still found.
  std::string junk(72 * 3, '\xFF');
  junk[72 + 10] = 0;
  write_file(dir_ + "/4AJA.DBL", junk + aja_rec("3501", "広島市", "ﾋﾛｼﾏｼ"));
  EXPECT_EQ(lookup("JA4ABC", zaro::kFieldQth, "ﾋﾛｼﾏ"), zaro::kAjaByReading);
  EXPECT_EQ(code_of_buffer(), "3501");
  // An eight-byte code with no zero byte equals an eight-byte JccG text.
  write_file(dir_ + "/4AJA.DBL", std::string("12345678") + std::string(64, 'x'));
  EXPECT_EQ(lookup("JA4ABC", zaro::kFieldJccg, "12345678"), zaro::kAjaByCode);
  EXPECT_EQ(lookup("JA4ABC", zaro::kFieldJccg, "1234567"), zaro::kAjaNone);

  // Empty list, and a list shorter than one record: nothing found, nothing said.
  write_file(dir_ + "/4AJA.DBL", "");
  EXPECT_EQ(lookup("JA4ABC", zaro::kFieldQth, "ﾋﾛｼﾏ"), zaro::kAjaNone);
  write_file(dir_ + "/4AJA.DBL", "3501");
  EXPECT_EQ(lookup("JA4ABC", zaro::kFieldJccg, "3501"), zaro::kAjaNone);
  EXPECT_EQ(trace(), "beep\nbeep\nbeep\n");
}

TEST_F(AjaLookup, FirstMatchWinsInALongList) {
  std::string list;
  for (int i = 0; i < 3000; ++i) list += aja_rec(std::to_string(10000 + i), "町", "ﾏﾁ");
  list += aja_rec("9999", "最後の町", "ｻｲｺﾞﾉﾏﾁ") + aja_rec("9998", "最後の町", "ｻｲｺﾞﾉﾏﾁ");
  write_file(dir_ + "/4AJA.DBL", list);
  EXPECT_EQ(lookup("JA4ABC", zaro::kFieldQth, "ﾏﾁ"), zaro::kAjaByReading);
  EXPECT_EQ(code_of_buffer(), "10000");
  EXPECT_EQ(lookup("JA4ABC", zaro::kFieldQth, "最後"), zaro::kAjaByName);
  EXPECT_EQ(code_of_buffer(), "9999");
  EXPECT_EQ(lookup("JA4ABC", zaro::kFieldJccg, "12999"), zaro::kAjaByCode);
  // A miss leaves the last record of the file in the buffer.
  EXPECT_EQ(lookup("JA4ABC", zaro::kFieldJccg, "77"), zaro::kAjaNone);
  EXPECT_EQ(code_of_buffer(), "9998");
}

TEST_F(AjaLookup, EachLookupClosesItsList) {
  int before = open_fds();
  for (int i = 0; i < 30; ++i) ASSERT_EQ(lookup("JA1ABC", zaro::kFieldJccg, "1001"), zaro::kAjaByCode);
  for (int i = 0; i < 5; ++i) ASSERT_EQ(lookup("JA1ABC", zaro::kFieldJccg, "0000"), zaro::kAjaNone);
  EXPECT_EQ(open_fds(), before);
}

}  // namespace
