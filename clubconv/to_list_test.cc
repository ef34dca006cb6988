// clubconv /b: club.txt -> club.dbl, run as the operator runs it.
#include <string>

#include "tests/helpers/club_records.h"

namespace conv_test {
namespace {

TEST(ClubconvToList, SampleLineMakesExactRecord) {
  WorkDir w;
  w.put("club.txt", "JA1ABC,101,TOKYO,MEMBER\r\n");
  ProcessResult r = w.run("clubconv", {"/b"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "1 件登録\n");
  EXPECT_EQ(w.get("club.dbl"), club_rec("JA1ABC", "101", "TOKYO", "MEMBER"));
}

// Each field is cut to its width at a character boundary; fields that a line
// does not give are empty; every line is converted, the last one too.
TEST(ClubconvToList, FieldsCutToWidthMissingFieldsEmpty) {
  struct Case {
    std::string line, call, code, place, memo;
  };
  const std::string place32 = sj("東京都千代田区千代田丸の内一丁目");  // 16 kanji, 32 bytes
  const std::vector<Case> cases = {
      {"JA1ABCDEF,1,P,M", "JA1ABCDEF", "1", "P", "M"},    // 9 bytes: no zero byte
      {"JA1ABCDEFG,1,P,M", "JA1ABCDEF", "1", "P", "M"},   // 10 bytes: cut to 9
      {"JA1A,2,P," + std::string(40, 'm'), "JA1A", "2", "P", std::string(32, 'm')},
      {"JA1B," + sj("1234567東") + ",P,M", "JA1B", "1234567", "P", "M"},  // no half kanji
      {"JA1C,3," + place32 + sj("区"), "JA1C", "3", place32, ""},
      {"JA1D,4", "JA1D", "4", "", ""},  // nothing left over from the lines before
      {"", "", "", "", ""},
      {",,,", "", "", "", ""},
      {"JA1E\r,5,P,M", "JA1E ", "5", "P", "M"},  // a CR that is no line end: a blank
      {"JA1F,6,P," + std::string(100000, 'x'), "JA1F", "6", "P", std::string(32, 'x')},
  };
  std::string text, want;
  for (size_t i = 0; i < cases.size(); ++i) {
    text += cases[i].line + (i % 2 ? "\n" : "\r\n");
    want += club_rec(cases[i].call, cases[i].code, cases[i].place, cases[i].memo);
  }
  text += "JA1G,7,P,MEMO";  // no line end
  want += club_rec("JA1G", "7", "P", "MEMO");
  WorkDir w;
  w.put("club.txt", text);
  ProcessResult r = w.run("clubconv", {"/b"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "9 line: 1 control characters replaced by blanks\n" + std::to_string(cases.size() + 1) + " 件登録\n");
  EXPECT_EQ(w.get("club.dbl"), want);
}

// A line that cannot be a record stops the run at its number; the records of
// the lines before it stay written.
TEST(ClubconvToList, BadLineStopsWithItsNumber) {
  const std::vector<std::pair<const char*, std::string>> bad = {
      {"fifth field", "JA1C,3,P,M,X"},
      {"only commas", ",,,,"},
      {"byte 0x80", "JA1C,3,\x80,M"},
      {"lead byte without trail", "JA1C,3,P,\x93"},
      {"zero byte", std::string("JA1C,3\0,P,M", 11)},
  };
  for (const auto& [what, line] : bad) {
    SCOPED_TRACE(what);
    WorkDir w;
    w.put("club.txt", "JA1A,1,P,M\r\nJA1B,2,P,M\r\n" + line + "\r\nJA1D,4,P,M\r\n");
    ProcessResult r = w.run("clubconv", {"/b"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "3 line error\n");
    EXPECT_EQ(w.get("club.dbl"), club_rec("JA1A", "1", "P", "M") + club_rec("JA1B", "2", "P", "M"));
  }
}

TEST(ClubconvToList, CtrlZEndsTheText) {
  WorkDir w;
  w.put("club.txt", "JA1A,1,P,M\r\n\x1A");
  ProcessResult r = w.run("clubconv", {"/b"});
  EXPECT_EQ(r.out, "1 件登録\n");
  EXPECT_EQ(w.get("club.dbl"), club_rec("JA1A", "1", "P", "M"));
}

TEST(ClubconvToList, EmptyTextAndLetterCaseOfTheName) {
  WorkDir w;
  w.put("CLUB.TXT", "");
  w.put("club.dbl", club_rec("OLD", "1", "P", "M"));
  ProcessResult r = w.run("clubconv", {"/b"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "0 件登録\n");
  EXPECT_EQ(w.get("club.dbl"), "");
}

TEST(ClubconvToList, MissingTextAndUnwritableList) {
  for (bool as_directory : {false, true}) {
    WorkDir w;
    if (as_directory) w.mkdir("club.txt");
    ProcessResult r = w.run("clubconv", {"/b"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "club.txt not foudn\n");
    EXPECT_FALSE(w.exists("club.dbl"));
  }
  {
    WorkDir w;
    w.put("club.txt", "JA1A,1,P,M\r\n");
    w.mkdir("club.dbl");
    ProcessResult r = w.run("clubconv", {"/b"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "club.dbl create error\n");
  }
  {
    WorkDir w;
    w.put("club.txt", "JA1A,1,P,M\r\n");
    w.full_disk("club.dbl");
    ProcessResult r = w.run("clubconv", {"/b"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "club.dbl write error\n");  // never a count
  }
}

TEST(ClubconvToList, TheOldListStaysWholeUntilTheNewOneIsWritten) {
  WorkDir w;
  std::string text;
  for (int i = 0; i < 20; ++i) text += "JA1A" + std::to_string(i) + ",1,P,M\r\n";
  w.put("club.txt", text);
  w.put("club.dbl", "the old list");
  std::filesystem::permissions(w.path("club.dbl"), std::filesystem::perms(0640));
  // 20 records of 81 bytes do not fit 512 bytes: the old list stays as it was.
  ProcessResult r = w.run_limited(1, "clubconv", {"/b"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, "club.dbl write error\n");
  EXPECT_EQ(w.get("club.dbl"), "the old list");
  EXPECT_EQ(w.others({"club.txt", "club.dbl"}), std::vector<std::string>{});
  r = w.run("clubconv", {"/b"});
  EXPECT_EQ(r.out, "20 件登録\n");
  EXPECT_EQ(w.get("club.dbl").size(), 20u * 81);
  EXPECT_EQ(std::filesystem::status(w.path("club.dbl")).permissions(), std::filesystem::perms(0640));
  EXPECT_EQ(w.others({"club.txt", "club.dbl"}), std::vector<std::string>{});
}

TEST(ClubconvToList, BinaryGarbageIsRefused) {
  std::string garbage;
  unsigned x = 4242;
  for (int i = 0; i < 65536; ++i) {
    x = x * 1103515245u + 12345u;
    garbage.push_back(static_cast<char>(x >> 24));
  }
  WorkDir w;
  w.put("club.txt", garbage);
  ProcessResult r = w.run("clubconv", {"/b"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.out.find(" line error\n"), std::string::npos) << r.out;
  EXPECT_EQ(w.get("club.dbl").size() % 81, 0u);
}

}  // namespace
}  // namespace conv_test
