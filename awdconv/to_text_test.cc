// awdconv /t: AJA list file -> AJA text file, run as the operator runs it.
#include <algorithm>
#include <string>

#include "tests/helpers/aja_records.h"

namespace conv_test {
namespace {

// The three records cover the extremes: stray bytes after a terminator, every field empty, and
// every field at its longest (7, 30 and 30 bytes).
TEST(AwdconvToText, EveryRecordGivesOneLine) {
  std::string full = aja_rec("1234567", sj("東京都千代田区千代田丸の内一二"), std::string(30, '\xB1'));
  std::string noisy = aja_rec("A1", sj("東京"), sj("ﾄｳｷｮｳ"));
  // The code "A1" has its zero byte at 2, so index 3 is the first byte that must be ignored.
  noisy[3] = 'Z';   // bytes behind a field's zero byte mean nothing
  noisy[46] = 'Q';  // the reading's zero byte is at 45
  WorkDir w;
  w.put("1AJA.DBL", noisy + aja_rec("", "", "") + full);
  ProcessResult r = w.run("awdconv", {"/t"}, "1\033");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, kHeadToText + kPrompt + "1   ok\n" + kPrompt);
  EXPECT_EQ(w.get("1AJA.TXT"), sj("A1,東京,ﾄｳｷｮｳ\r\n,,\r\n1234567,東京都千代田区千代田丸の内一二,") +
                                   std::string(30, '\xB1') + "\r\n");
}

// Zero records is a success, so the replacement is still committed and the old text gives way to
// an empty file.
TEST(AwdconvToText, EmptyListGivesEmptyText) {
  WorkDir w;
  w.put("1AJA.DBL", "");
  w.put("1AJA.TXT", "old text\r\n");
  ProcessResult r = w.run("awdconv", {"/t"}, "1\033");
  EXPECT_EQ(r.out, kHeadToText + kPrompt + "1   ok\n" + kPrompt);
  EXPECT_TRUE(w.exists("1AJA.TXT"));
  EXPECT_EQ(w.get("1AJA.TXT"), "");
}

TEST(AwdconvToText, IncompleteTailIsLeftOutAndSaidSo) {
  WorkDir w;
  // The explicit length 10 keeps the embedded zero bytes, which would otherwise end the string at
  // "A3". The list is 154 bytes: 154 / 72 gives 2 records and 154 % 72 gives the tail of 10 named
  // in the message.
  w.put("1AJA.DBL", aja_rec("A1", "a", "b") + aja_rec("A2", "c", "d") + std::string("A3\0\0\0\0\0\0xy", 10));
  ProcessResult r = w.run("awdconv", {"/t"}, "1\033");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, kHeadToText + kPrompt + "1" + "\n1AJA.DBL  最後の10ﾊﾞｲﾄは1件に満たないので変換しませんでした\n" +
                       "   ok\n" + kPrompt);
  EXPECT_EQ(w.get("1AJA.TXT"), "A1,a,b\r\nA2,c,d\r\n");
}

// A record that no text line converts back into stops the run at its number;
// the lines of the records before it stay written.
TEST(AwdconvToText, RecordThatNoLineCanHoldStopsWithItsNumber) {
  std::string no_zero = aja_rec("", "a", "b");
  // Eight bytes replace eight, so the record keeps its size and the records after it stay aligned.
  no_zero.replace(0, 8, "ABCDEFGH");  // an 8-byte code runs into the name
  // The name field runs from 8 to 39, so 31 bytes still leave room for a zero byte; the record is
  // refused for the 30-byte limit, not for a missing terminator.
  std::string long_name = aja_rec("A", std::string(31, 'n'), "b");
  const std::vector<std::pair<const char*, std::string>> bad = {
      {"code without its zero byte", no_zero},
      {"31-byte name", long_name},
      {"comma in the code", aja_rec("A,B", "a", "b")},
      {"comma in the name", aja_rec("A", "a,b", "c")},
      {"line feed in the reading", aja_rec("A", "a", "b\nc")},
      {"Ctrl-Z in the name", aja_rec("A", "a\x1A", "c")},
      {"byte 0x80", aja_rec("A", "\x80", "c")},
      {"lead byte without trail", aja_rec("A", "a", "\x93")},
  };
  for (const auto& [what, rec] : bad) {
    SCOPED_TRACE(what);
    WorkDir w;
    // The bad record has index 1 and is reported as 2. The good record after it shows that
    // conversion stops there instead of skipping on.
    w.put("1AJA.DBL", aja_rec("A1", "a", "b") + rec + aja_rec("A3", "c", "d"));
    ProcessResult r = w.run("awdconv", {"/t"}, "1\033");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, kHeadToText + kPrompt + "1" + "2件目に異常があります");
    // A bad record leaves keep true in aja_to_text, so the partial text is committed, unlike after
    // a read or write error.
    EXPECT_EQ(w.get("1AJA.TXT"), "A1,a,b\r\n");
  }
}

// The text keeps the list's bytes; made into a list again, its carriage
// returns (control bytes) become blanks.
TEST(AwdconvToText, CommasComeBackAndCarriageReturnsBecomeBlanks) {
  WorkDir w;
  w.put("1AJA.DBL", aja_rec("A\r", "a", "b,c,d\r"));
  w.run("awdconv", {"/t"}, "1\033");
  // The reading's own carriage return stands before the line's CR LF. On the way back only the
  // last one belongs to the line end, so the other becomes the blank after "b,c,d".
  EXPECT_EQ(w.get("1AJA.TXT"), "A\r,a,b,c,d\r\r\n");
  w.run("awdconv", {"/b"}, "1\033");
  EXPECT_EQ(w.get("1AJA.DBL"), aja_rec("A ", "a", "b,c,d "));
}

TEST(AwdconvToText, MissingListAndUnwritableText) {
  for (bool as_directory : {false, true}) {
    WorkDir w;
    if (as_directory) w.mkdir("1AJA.DBL");
    ProcessResult r = w.run("awdconv", {"/t"}, "1\033");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, kHeadToText + kPrompt + "1" + "1AJA.DBL  not found");
    // The list is opened before the output is begun, so a missing list creates no text file.
    EXPECT_FALSE(w.exists("1AJA.TXT"));
  }
  {
    WorkDir w;
    w.put("1AJA.DBL", aja_rec("A1", "a", "b"));
    // A directory holding the output's name makes the replacement fail at its start, before any
    // record is read.
    w.mkdir("1AJA.TXT");
    ProcessResult r = w.run("awdconv", {"/t"}, "1\033");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, kHeadToText + kPrompt + "1" + "1AJA.TXT  creat error");
  }
  {
    WorkDir w;
    w.put("1aja.dbl", aja_rec("A1", "a", "b"));  // found whatever its letter case
    w.full_disk("1AJA.TXT");
    ProcessResult r = w.run("awdconv", {"/t"}, "1\033");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, kHeadToText + kPrompt + "1" + "1AJA.TXT  write error");
  }
}

TEST(AwdconvToText, TheOldTextStaysWholeUntilTheNewOneIsWritten) {
  WorkDir w;
  std::string list;
  // The complete text would be 750 bytes: ten lines of 18 and thirty of 19.
  for (int i = 0; i < 40; ++i) list += aja_rec("A" + std::to_string(i), "place", "reading");
  w.put("1AJA.DBL", list);
  w.put("1AJA.TXT", "the old text");
  ProcessResult r = w.run_limited(1, "awdconv", {"/t"}, "1\033");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, kHeadToText + kPrompt + "1" + "1AJA.TXT  write error");
  EXPECT_EQ(w.get("1AJA.TXT"), "the old text");
  // Abandoning the replacement must also remove the file written beside the old text.
  EXPECT_EQ(w.others({"1AJA.DBL", "1AJA.TXT"}), std::vector<std::string>{});
  r = w.run("awdconv", {"/t"}, "1\033");
  const std::string text = w.get("1AJA.TXT");
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 40);
  EXPECT_EQ(w.others({"1AJA.DBL", "1AJA.TXT"}), std::vector<std::string>{});
}

TEST(AwdconvToText, BinaryGarbageIsRefused) {
  std::string garbage;
  unsigned x = 777;
  // 7205 bytes make 100 whole records and a tail of 5. The fixed seed gives the same bytes on
  // every run.
  for (int i = 0; i < 72 * 100 + 5; ++i) {
    x = x * 1103515245u + 12345u;
    // The top byte is taken because the low bits of such a generator repeat after short periods.
    garbage.push_back(static_cast<char>(x >> 24));
  }
  WorkDir w;
  w.put("1AJA.DBL", garbage);
  ProcessResult r = w.run("awdconv", {"/t"}, "1\033");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.out.find("件目に異常があります"), std::string::npos) << r.out;
  std::string text = w.get("1AJA.TXT");
  // Empty is allowed because the first record may already be bad; testing it first also keeps
  // size() - 2 from wrapping around.
  EXPECT_TRUE(text.empty() || text.substr(text.size() - 2) == "\r\n");
}

// The shipped sample lists come back byte for byte through both directions.
TEST(AwdconvToText, SampleListsComeBackWhole) {
  for (const char* area : {"1", "2"}) {
    SCOPED_TRACE(area);
    std::string name = std::string(area) + "AJA.TXT";
    std::string sample = read_file(std::string(ZARO_SOURCE_DIR) + "/data/" + name);
    // An empty sample would pass the final comparison without testing anything.
    ASSERT_FALSE(sample.empty());
    WorkDir w;
    w.put(name, sample);
    EXPECT_EQ(w.run("awdconv", {"/b"}, std::string(area) + "\033").out,
              kHeadToList + kPrompt + area + "   ok\n" + kPrompt);
    // The text is emptied so that the final comparison can only succeed on what /t wrote from the
    // list.
    w.put(name, "");
    EXPECT_EQ(w.run("awdconv", {"/t"}, std::string(area) + "\033").out,
              kHeadToText + kPrompt + area + "   ok\n" + kPrompt);
    EXPECT_EQ(w.get(name), sample);
  }
}

}  // namespace
}  // namespace conv_test
