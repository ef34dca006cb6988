// clubconv /t: club.dbl -> club.txt, and the command line.
#include <string>

#include "tests/helpers/club_records.h"

namespace conv_test {
namespace {

// Runs clubconv as a separate program on small files and compares its exit code, its standard
// output and the text it leaves. The inputs are put into a WorkDir, the program is run there, and
// the results are read back from the same place. Tests that loop over cases make a new WorkDir for
// each one, so a file left by one case cannot satisfy the next.
TEST(ClubconvToText, EveryRecordGivesOneLine) {
  std::string noisy = club_rec("JA1ABC", "101", "TOKYO", "MEMBER");
  noisy[8] = 'Z';  // bytes behind a field's zero byte mean nothing
  WorkDir w;
  // The second record fills all its fields, 9 + 8 + 32 + 32 = 81 bytes, so no zero byte ends any
  // of them and only the widths separate them.
  w.put("club.dbl", noisy + club_rec("JA1ABCDEF", "12345678", std::string(32, 'p'), sj("東京都千代田区千代田丸の内一丁目")) +
                        club_rec("", "", "", ""));
  ProcessResult r = w.run("clubconv", {"/t"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "3 件作成\n");
  EXPECT_EQ(w.get("club.txt"), "JA1ABC,101,TOKYO,MEMBER\r\nJA1ABCDEF,12345678," + std::string(32, 'p') + "," +
                                   sj("東京都千代田区千代田丸の内一丁目") + "\r\n,,,\r\n");
}

TEST(ClubconvToText, EmptyListGivesEmptyText) {
  WorkDir w;
  // The upper-case name must be found as club.dbl, and the old text must be gone even though no
  // record replaces it.
  w.put("CLUB.DBL", "");
  w.put("club.txt", "old\r\n");
  ProcessResult r = w.run("clubconv", {"/t"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "0 件作成\n");
  EXPECT_EQ(w.get("club.txt"), "");
}

TEST(ClubconvToText, IncompleteTailIsLeftOutAndSaidSo) {
  WorkDir w;
  // Two records of 81 bytes and 4 more bytes: the length divides into 2 records, remainder 4.
  w.put("club.dbl", club_rec("JA1A", "1", "P", "M") + club_rec("JA1B", "2", "P", "M") + "JA1C");
  ProcessResult r = w.run("clubconv", {"/t"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "club.dbl  最後の4ﾊﾞｲﾄは1件に満たないので変換しませんでした\n2 件作成\n");
  EXPECT_EQ(w.get("club.txt"), "JA1A,1,P,M\r\nJA1B,2,P,M\r\n");
}

// A record that no line converts back into stops the run at its number; the
// lines of the records before it stay written.
TEST(ClubconvToText, RecordThatNoLineCanHoldStopsWithItsNumber) {
  std::string cut_kanji = club_rec("JA1C", "3", "P", "");
  // The memo starts at 9 + 8 + 32 = 49 and runs to the end of the record, so the lead byte in its
  // last place has no trail byte after it.
  cut_kanji.replace(49, 32, std::string(31, 'm') + "\x93");  // a full memo ending in half a kanji
  const std::vector<std::pair<const char*, std::string>> bad = {
      {"comma in the memo", club_rec("JA1C", "3", "P", "M,X")},
      {"comma in the call sign", club_rec("JA1,C", "3", "P", "M")},
      {"line feed in the place", club_rec("JA1C", "3", "P\nQ", "M")},
      {"Ctrl-Z in the code", club_rec("JA1C", "3\x1A", "P", "M")},
      {"byte 0xFF", club_rec("JA1C", "3", "\xFF", "M")},
      {"half a kanji at the end of a full field", cut_kanji},
  };
  for (const auto& [what, rec] : bad) {
    SCOPED_TRACE(what);
    WorkDir w;
    // The bad record stands between two good ones: the first must come out as a line, the third
    // must not, and the message counts from 1.
    w.put("club.dbl", club_rec("JA1A", "1", "P", "M") + rec + club_rec("JA1D", "4", "P", "M"));
    ProcessResult r = w.run("clubconv", {"/t"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "2 record error\n");
    EXPECT_EQ(w.get("club.txt"), "JA1A,1,P,M\r\n");
  }
}

TEST(ClubconvToText, MissingListAndUnwritableText) {
  for (bool as_directory : {false, true}) {
    WorkDir w;
    // A directory of that name gives the same message as no file at all.
    if (as_directory) w.mkdir("club.dbl");
    ProcessResult r = w.run("clubconv", {"/t"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "club.dbl not found\n");
    // The input is opened first, so this failure must not create the output.
    EXPECT_FALSE(w.exists("club.txt"));
  }
  {
    WorkDir w;
    w.put("club.dbl", club_rec("JA1A", "1", "P", "M"));
    w.mkdir("club.txt");
    ProcessResult r = w.run("clubconv", {"/t"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "club.txt create error\n");
  }
  {
    WorkDir w;
    w.put("club.dbl", club_rec("JA1A", "1", "P", "M"));
    // Here the file can be created and the failure comes later, at a write or at the close; both
    // give this one message and no count.
    w.full_disk("club.txt");
    ProcessResult r = w.run("clubconv", {"/t"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "club.txt write error\n");
  }
}

TEST(ClubconvToText, BinaryGarbageIsRefused) {
  std::string garbage;
  unsigned x = 99;
  // 100 whole records and a tail of 7 bytes, the same bytes on every run because the seed is
  // fixed.
  for (int i = 0; i < 81 * 100 + 7; ++i) {
    x = x * 1103515245u + 12345u;
    garbage.push_back(static_cast<char>(x >> 24));
  }
  WorkDir w;
  w.put("club.dbl", garbage);
  ProcessResult r = w.run("clubconv", {"/t"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.out.find(" record error\n"), std::string::npos) << r.out;
  std::string text = w.get("club.txt");
  // Records before the first bad one may happen to convert, so the text need not be empty, but it
  // must not end inside a line.
  EXPECT_TRUE(text.empty() || text.substr(text.size() - 2) == "\r\n");
}

TEST(ClubconvToText, SampleListComesBackWhole) {
  std::string sample = read_file(std::string(ZARO_SOURCE_DIR) + "/data/club.txt");
  ASSERT_FALSE(sample.empty());
  WorkDir w;
  w.put("club.txt", sample);
  EXPECT_EQ(w.run("clubconv", {"/b"}).exit_code, 0);
  // Emptied between the runs, so the sample can only come back out of club.dbl.
  w.put("club.txt", "");
  ProcessResult r = w.run("clubconv", {"/t"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(w.get("club.txt"), sample);
  EXPECT_EQ(r.out, std::to_string(w.get("club.dbl").size() / 81) + " 件作成\n");
}

TEST(ClubconvCommandLine, UsageWrongSwitchAndTheSecondCharacter) {
  const std::string usage =
      "usage: a>clubconv  /t | /b   <return>\n"
      "\t/t : club.dbl を ﾃｷｽﾄﾌｧｲﾙに変換\n"
      "\t/b : club.txt を club.dbl に変換\n";
  struct Case {
    std::vector<std::string> args;
    int exit_code;
    std::string out;
  };
  // "/" and "t" have no second character and count as wrong switches, which print nothing, while
  // the "x" of "/tx" and the extra argument "more" change nothing.
  const std::vector<Case> cases = {
      {{}, 1, usage},
      {{"/x"}, 1, ""},
      {{"/"}, 1, ""},
      {{"t"}, 1, ""},
      {{"/b"}, 0, "1 件登録\n"},
      {{"-b"}, 0, "1 件登録\n"},
      {{"/B", "more"}, 0, "1 件登録\n"},
      {{"/tx"}, 0, "0 件作成\n"},
      {{"-T"}, 0, "0 件作成\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.empty() ? "(none)" : c.args[0]);
    WorkDir w;
    // One line of text against an empty list: /b reports 1 and /t reports 0, so the output also
    // shows which direction ran.
    w.put("club.txt", "JA1A,1,P,M\r\n");
    w.put("club.dbl", "");
    ProcessResult r = w.run("clubconv", c.args);
    EXPECT_EQ(r.exit_code, c.exit_code);
    EXPECT_EQ(r.out, c.out);
  }
}

}  // namespace
}  // namespace conv_test
