// awdconv /b: AJA text file -> AJA list file, run as the operator runs it.
#include <string>

#include "tests/helpers/aja_records.h"

namespace conv_test {
namespace {

TEST(AwdconvToList, SampleLineMakesExactRecordAndPromptsAgain) {
  WorkDir w;
  w.put("1AJA.TXT", sj("A1,東京,ﾄｳｷｮｳ\r\n"));
  ProcessResult r = w.run("awdconv", {"/b"}, "1\033");
  EXPECT_EQ(r.exit_code, 1);  // ESC ends with 1 like every end
  EXPECT_EQ(r.out, kHeadToList + kPrompt + "1   ok\n" + kPrompt);
  EXPECT_EQ(w.get("1AJA.DBL"), aja_rec("A1", sj("東京"), sj("ﾄｳｷｮｳ")));
}

// Every line is one record, cut at its commas exactly, whatever its length.
TEST(AwdconvToList, FieldsAreCutAtTheirCommasAndLinesReadWhole) {
  struct Case {
    std::string line, code, name, reading;
  };
  const std::string name30 = sj("東京都千代田区千代田丸の内一二");  // 15 kanji, 30 bytes
  const std::string reading30(30, '\xB1');                           // 30 x ｱ
  const std::vector<Case> cases = {
      {sj("A1,東京,ﾄｳｷｮｳ"), "A1", sj("東京"), sj("ﾄｳｷｮｳ")},
      {sj("A2,東京,ﾄｳｷｮｳ,ﾄｼﾏ,X"), "A2", sj("東京"), sj("ﾄｳｷｮｳ,ﾄｼﾏ,X")},  // reading keeps commas
      {"", "", "", ""},
      {sj(",東京,ﾄｳｷｮｳ"), "", sj("東京"), sj("ﾄｳｷｮｳ")},  // empty code stays empty
      {sj("A3,,ﾄｳｷｮｳ"), "A3", "", sj("ﾄｳｷｮｳ")},          // empty name stays empty
      {",,,,", "", "", ",,"},
      {"A4", "A4", "", ""},
      {sj("A5,渋谷"), "A5", sj("渋谷"), ""},
      {"1234567," + name30 + "," + reading30, "1234567", name30, reading30},  // 69 characters
      {"A6\rX,b,c", "A6 X", "b", "c"},  // a CR inside a line is no line end: a blank
  };
  std::string text, want;
  for (size_t i = 0; i < cases.size(); ++i) {
    text += cases[i].line + (i % 2 ? "\n" : "\r\n");  // CR LF and LF alike
    want += aja_rec(cases[i].code, cases[i].name, cases[i].reading);
  }
  text += "A7,x,yz";  // the last line without a line end keeps its last character
  want += aja_rec("A7", "x", "yz");
  WorkDir w;
  w.put("1AJA.TXT", text);
  ProcessResult r = w.run("awdconv", {"/b"}, "1\033");
  EXPECT_EQ(r.out, kHeadToList + kPrompt + "1\n10 line: 1 control characters replaced by blanks\n   ok\n" + kPrompt);
  EXPECT_EQ(w.get("1AJA.DBL"), want);
}

// A line that cannot be a record stops the run at its number; the records of
// the lines before it stay written, whole.
TEST(AwdconvToList, BadLineStopsWithItsNumber) {
  const std::vector<std::pair<const char*, std::string>> bad = {
      {"8-byte code", "12345678,a,b"},
      {"31-byte name", "A," + std::string(31, 'n') + ",b"},
      {"31-byte reading", "A,b," + std::string(31, '\xB1')},
      {"very long line", std::string(200000, 'x')},
      {"byte 0x80", "A,\x80,b"},
      {"byte 0xFF", "A,b,\xFF"},
      {"lead byte without trail", "A,b,\x93"},
      {"lead byte before comma", "A\x93,b,c"},
      {"zero byte", std::string("A,b\0c,d", 7)},
  };
  for (const auto& [what, line] : bad) {
    SCOPED_TRACE(what);
    WorkDir w;
    w.put("1AJA.TXT", "A1,a,b\r\nA2,c,d\r\n" + line + "\r\nA4,e,f\r\n");
    ProcessResult r = w.run("awdconv", {"/b"}, "1\033");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, kHeadToList + kPrompt + "1" + "3行目に異常があります");
    EXPECT_EQ(w.get("1AJA.DBL"), aja_rec("A1", "a", "b") + aja_rec("A2", "c", "d"));
  }
}

// Files written under DOS may end with Ctrl-Z: the text ends there.
TEST(AwdconvToList, CtrlZEndsTheText) {
  const std::vector<std::string> texts = {"A1,a,b\r\n\x1A", "A1,a,b\x1A\r\nA2,c,d\r\n"};
  for (const std::string& t : texts) {
    WorkDir w;
    w.put("1AJA.TXT", t);
    ProcessResult r = w.run("awdconv", {"/b"}, "1\033");
    EXPECT_EQ(r.out, kHeadToList + kPrompt + "1   ok\n" + kPrompt);
    EXPECT_EQ(w.get("1AJA.DBL"), aja_rec("A1", "a", "b"));
  }
}

TEST(AwdconvToList, EmptyTextGivesEmptyListAndReplacesOldOne) {
  WorkDir w;
  w.put("1AJA.TXT", "");
  w.put("1AJA.DBL", aja_rec("OLD", "x", "y"));
  ProcessResult r = w.run("awdconv", {"/b"}, "1\033");
  EXPECT_EQ(r.out, kHeadToList + kPrompt + "1   ok\n" + kPrompt);
  EXPECT_TRUE(w.exists("1AJA.DBL"));
  EXPECT_EQ(w.get("1AJA.DBL"), "");
}

TEST(AwdconvToList, TextFileFoundWhateverItsLetterCase) {
  WorkDir w;
  w.put("1aja.txt", "A1,a,b\r\n");
  ProcessResult r = w.run("awdconv", {"/b"}, "1\033");
  EXPECT_EQ(r.out, kHeadToList + kPrompt + "1   ok\n" + kPrompt);
  EXPECT_EQ(w.get("1AJA.DBL"), aja_rec("A1", "a", "b"));  // created under the name as made
}

TEST(AwdconvToList, MissingOrUnreadableTextFile) {
  for (bool as_directory : {false, true}) {
    WorkDir w;
    if (as_directory) w.mkdir("1AJA.TXT");
    ProcessResult r = w.run("awdconv", {"/b"}, "1\033");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, kHeadToList + kPrompt + "1" + "1AJA.TXT  not found");
    EXPECT_FALSE(w.exists("1AJA.DBL"));
  }
}

TEST(AwdconvToList, ListFileThatCannotBeWritten) {
  {
    WorkDir w;
    w.put("1AJA.TXT", "A1,a,b\r\n");
    w.mkdir("1AJA.DBL");
    ProcessResult r = w.run("awdconv", {"/b"}, "1\033");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, kHeadToList + kPrompt + "1" + "1AJA.DBL not create");
  }
  {
    WorkDir w;
    w.put("1AJA.TXT", "A1,a,b\r\n");
    w.full_disk("1AJA.DBL");
    ProcessResult r = w.run("awdconv", {"/b"}, "1\033");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, kHeadToList + kPrompt + "1" + "1AJA.DBL  write error");  // never "ok"
  }
}

// Bytes of no text at all: a clear message, never a crash.
TEST(AwdconvToList, BinaryGarbageIsRefused) {
  std::string garbage;
  unsigned x = 12345;
  for (int i = 0; i < 65536; ++i) {
    x = x * 1103515245u + 12345u;
    garbage.push_back(static_cast<char>(x >> 24));
  }
  WorkDir w;
  w.put("1AJA.TXT", garbage);
  ProcessResult r = w.run("awdconv", {"/b"}, "1\033");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.out.find("行目に異常があります"), std::string::npos) << r.out;
  EXPECT_EQ(w.get("1AJA.DBL").size() % 72, 0u);
}

}  // namespace
}  // namespace conv_test
