#include "zaro/interchange/import.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "zaro/interchange/export.h"
#include "tests/helpers/interchange_log.h"
#include "tests/helpers/watched_files.h"

using namespace zaro;
using ixtest::TempLog;

namespace {

const std::string kFixtures = std::string(ZARO_SOURCE_DIR) + "/tests/helpers/interchange/";

// Contacts that make every part of a record travel: kanji, a Qth that fills
// its 32 bytes (no zero byte), a code CP932 holds twice (0xED40, which comes
// back from UTF-8 as 0xFA5C), a control character, a text of no bytes at
// all, Frq&Mode without a separator, a Date that is no date, the route N and
// the marks, two contacts with one station on one band within half an
// hour, and one contact twice.
const std::vector<std::vector<std::string>> kLog = {
    {"JA1ABC", "Dec/21/2026", "08:30", "7.050_CW", "599", "579", "TARO", "TOKYO", "1001", "*", "J--", "PM95"},
    {"JA1ABC", "Dec/21/2026", "08:45", "7.052_CW", "599", "599", "TARO", "TOKYO", "1001", "2nd", "J--", "PM95"},
    {"JH1XYZ/1", "Jan/06/1994", "08:00", "21.200 SSB", "59", "59", "\x8E\x52\x93\x63",  // 山田
     "\x89\xA1\x95\x6C\x8E\x73\x90\xBC\x8B\xE6\x82\xA0\x82\xA2\x82\xA4\x82\xA6\x82\xA8\x82\xA9\x82\xAB\x82\xAD"
     "\x82\xAF\x82\xB1\x82\xB3",  // 横浜市西区あいうえおかきくけこさ: 32 bytes
     "110103", "\xED\x40 \x01", "N*-", ""},
    {"W1AW", "Dec/21/2026", "09:00", "14.074FT8", "-10", "-12", "", "*", "*", "hello, \"world\"", "JL*", "FN31"},
    {"VK2XX", "not a date", "25:99", "430.10 FM", "59", "59", "*", "*", "*", "*", "JE-", "*"},
    {"JA1ABC", "Dec/21/2026", "08:30", "7.050_CW", "599", "579", "TARO", "TOKYO", "1001", "*", "J--", "PM95"},
};

// A record's texts as an import stores them: a control character a blank,
// a comma the full-width comma (the backup text parts its fields by commas).
std::vector<std::string> as_imported(std::vector<std::string> r) {
  for (std::string& t : r) {
    std::string out;
    for (char c : t) {
      if (c == ',') {
        out += "\x81\x43";  // "，"
      } else {
        out.push_back(static_cast<unsigned char>(c) < 0x20 ? ' ' : c);
      }
    }
    t = out;
  }
  return r;
}

class Interchange : public ixtest::Dir {
 protected:
  void fill(TempLog& l) {
    for (const auto& r : kLog) l.add(r);
  }
  // The log of fill as an import of it stores it.
  void fill_as_imported(TempLog& l) {
    for (const auto& r : kLog) l.add(as_imported(r));
  }
  std::string export_text(TempLog& l, Format f, ExportResult* out = nullptr) {
    ExportResult r = export_log(l.log(), f, tokyo_, "20261222 000000");
    EXPECT_TRUE(r.ok) << r.error;
    if (out) *out = r;
    return r.text;
  }
  ImportResult import(TempLog& l, const std::string& text, Format f) {
    ImportResult r = import_text(l.log(), text, f, tokyo_);
    EXPECT_TRUE(r.ok) << r.error;
    return r;
  }
};

TEST_F(Interchange, AdxBringsTheLogBackByteForByteAndASecondImportChangesNothing) {
  TempLog a(dir_, "A"), b(dir_, "B"), want(dir_, "W");
  fill(a);
  fill_as_imported(want);  // byte for byte but for the comma and the control character
  std::string adx = export_text(a, Format::kAdx);
  ImportResult r = import(b, adx, Format::kAdx);
  EXPECT_EQ(r.added, static_cast<long>(kLog.size()));
  EXPECT_EQ(r.refused, 0);
  EXPECT_EQ(want.bytes(), b.bytes());
  ImportResult again = import(b, adx, Format::kAdx);
  EXPECT_EQ(again.added, 0);
  EXPECT_EQ(again.already, static_cast<long>(kLog.size()));
  EXPECT_EQ(want.bytes(), b.bytes());
  // Of the contacts whose texts were changed, each says so once.
  std::vector<std::string> said;
  for (const std::string& l : r.lines) {
    if (l.find("replaced") != std::string::npos) said.push_back(l);
  }
  ASSERT_EQ(said.size(), 2u) << testing::PrintToString(r.lines);
  EXPECT_EQ(said[0].substr(said[0].find(": JH1XYZ/1 ")).substr(28),
            ": control characters replaced by blanks: Memo 1");
  EXPECT_EQ(said[1].substr(said[1].find(": W1AW ")).substr(24), ": commas replaced by full-width commas (\x81\x43): Memo 1");
}

TEST_F(Interchange, AdiHoldsAsciiOnlyAndBringsBackEveryAsciiRecord) {
  TempLog a(dir_, "A"), b(dir_, "B");
  fill(a);
  ExportResult e;
  std::string adi = export_text(a, Format::kAdi, &e);
  for (unsigned char c : adi) ASSERT_TRUE(c == '\r' || c == '\n' || (c >= 32 && c < 127)) << int(c);
  EXPECT_EQ(e.adx_only_texts, 3);  // Qra, Qth and Memo (a control character in it) of JH1XYZ/1
  ImportResult r = import(b, adi, Format::kAdi);
  EXPECT_EQ(r.added, static_cast<long>(kLog.size()));
  TempLog w(dir_, "W");
  fill_as_imported(w);
  std::vector<LogTexts> want = w.records(), got = b.records();
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    if (i == 2) {
      EXPECT_EQ(got[i][kFieldQra], "*");  // left out of the .adi file
      EXPECT_EQ(got[i][kFieldCall], want[i][kFieldCall]);
      EXPECT_EQ(got[i][kFieldQsl], want[i][kFieldQsl]);
    } else {
      EXPECT_EQ(got[i], want[i]) << "record " << i;
    }
  }
}

TEST_F(Interchange, CsvBringsBackEveryFieldItHas) {
  TempLog a(dir_, "A"), b(dir_, "B");
  // Texts the CSV holds as they are: Frq&Mode with "_", Date and Time as the
  // field store makes them, Memo for Remarks1.
  a.add({"JA1ABC", "Dec/21/2026", "08:30", "7.050_CW", "599", "579", "TARO", "TOKYO", "1001", "memo", "J--", "PM95"});
  a.add({"JH1XYZ/1", "Jan/06/1994", "23:59", "21.200_SSB", "59", "59", "\x8E\x52\x93\x63",
         "\x89\xA1\x95\x6C\x8E\x73", "110103", "\x83\x81\x83\x82", "N*-", "*"});
  a.add({"W1AW", "Feb/29/2024", "00:00", "14.074_FT8", "-10", "-12", "*", "*", "*", "say \"hi\", ok", "JL*", "FN31"});
  std::string csv = export_text(a, Format::kCsv);
  EXPECT_NE(csv.find("\"JA1ABC\",\"26/12/21\",\"08:30J\",\"599\",\"579\",\"7.050\",\"CW\",\"1001\",\"PM95\",\"J  \","
                     "\"TARO\",\"TOKYO\",\"memo\",\"\",\"\"\r\n"),
            std::string::npos)
      << csv;
  ImportResult r = import(b, csv, Format::kCsv);
  EXPECT_EQ(r.added, 3);
  std::string want = a.bytes();
  // (the Memo one byte longer within its field: one zero byte fewer after it)
  want.replace(want.find("say \"hi\", ok"), 13, std::string("say \"hi\"\x81\x43 ok"));
  EXPECT_EQ(want, b.bytes());
  EXPECT_EQ(import(b, csv, Format::kCsv).added, 0);
}

// Whatever the form, a control character (C1 too, in UTF-8) is stored as a
// blank and a comma as the full-width comma, and the contact's line says so.
TEST_F(Interchange, ControlCharactersAndCommasAreReplacedInEveryForm) {
  const std::string name_c1 = "Ta\xC2\x9Bro";  // U+009B (CSI) in UTF-8
  const struct {
    const char* what;
    Format format;
    std::string text;
  } cases[] = {
      {".adi", Format::kAdi,
       "<EOH><CALL:6>JA1ABC<QSO_DATE:8>20261220<TIME_ON:4>2330<NAME:6>" + name_c1 + "<QTH:9>Tokyo,\tJP<EOR>"},
      {".adx", Format::kAdx,
       "<?xml version=\"1.0\"?><ADX><RECORDS><RECORD><CALL>JA1ABC</CALL><QSO_DATE>20261220</QSO_DATE>"
       "<TIME_ON>2330</TIME_ON><NAME_INTL>" + name_c1 + "</NAME_INTL><QTH>Tokyo,\tJP</QTH></RECORD></RECORDS></ADX>"},
      // (a text of the CSV is UTF-8 when it is not CP932: here the lead byte 0x9B ends it)
      {".csv", Format::kCsv, "JA1ABC,26/12/21,08:30J,599,579,7.050,CW,,,,\"Ta\xC2\x9B\",\"Tokyo,\tJP\",,,\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(dir_ + "/T.DBC");
    std::filesystem::remove(dir_ + "/T.DBL");
    TempLog l(dir_);
    ImportResult r = import(l, c.text, c.format);
    ASSERT_EQ(r.added, 1) << testing::PrintToString(r.lines);
    std::vector<LogTexts> got = l.records();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0][kFieldQra], c.format == Format::kCsv ? "Ta " : "Ta ro");
    EXPECT_EQ(got[0][kFieldQth], "Tokyo\x81\x43 JP");
    std::string said;
    for (const std::string& line : r.lines) said += line + "\n";
    EXPECT_NE(said.find(": control characters replaced by blanks: Qra 1, Qth 1\n"), std::string::npos) << said;
    EXPECT_NE(said.find(": commas replaced by full-width commas (\x81\x43): Qth 1\n"), std::string::npos) << said;
  }
}

TEST_F(Interchange, CsvRowsOfOtherLoggers) {
  TempLog l(dir_);
  std::string csv =
      "JA1AAA,26/12/20,23:30U,599,579,7.050,CW,1001,PM95,J *,TARO,TOKYO,r1,r2,0,extra\r\n"  // 16 fields, UTC
      "JA1BBB,26/12/21,08:30\r\n"                                                      // 3 fields
      "\"JA1CCC\",\"26/13/01\",\"08:30J\",,,,,,,,,,,,\r\n"                            // no such day
      + std::string(39, ',') + "\r\n";                                                 // 40 fields
  ImportResult r = import(l, csv, Format::kCsv);
  EXPECT_EQ(r.added, 1);
  EXPECT_EQ(r.refused, 3);
  std::vector<LogTexts> got = l.records();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], ixtest::texts({"JA1AAA", "Dec/21/2026", "08:30", "7.050_CW", "599", "579", "TARO", "TOKYO",
                                   "1001", "r1 r2", "J*-", "PM95"}));  // the CSV's received mark is its third
  std::string lines;
  for (const std::string& s : r.lines) lines += s + "\n";
  EXPECT_NE(lines.find("line 2: refused: 3 fields (15 or 16 wanted)"), std::string::npos) << lines;
  EXPECT_NE(lines.find("line 4: refused: 40 fields"), std::string::npos) << lines;
  EXPECT_NE(lines.find("line 3: refused: Date 26/13/01"), std::string::npos) << lines;
}

TEST_F(Interchange, HandMadeAdifGoesInAsTheOperatorWouldHaveTypedIt) {
  TempLog l(dir_);
  std::string adi = read_file(kFixtures + "handmade.adi");
  ASSERT_EQ(format_of_text(adi, Format::kUnknown), Format::kAdi);
  ImportResult r = import(l, adi, Format::kAdi);
  EXPECT_EQ(r.records, 6);
  EXPECT_EQ(r.added, 4);
  EXPECT_EQ(r.refused, 2);
  std::vector<LogTexts> got = l.records();
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0], ixtest::texts({"JA1XYZ", "Dec/21/2026", "08:30", "7.012_CW", "599", "579", "*", "*", "*", "*",
                                   "J--", "*"}));
  EXPECT_EQ(got[1], ixtest::texts({"W1AW/", "Dec/21/2026", "10:05", "40m_LSB", "*", "*",
                                   "\x8ER\x93\x63\x91\xBE\x98Y",  // 山田太郎: its length counted characters
                                   "*", "*", "*", "J--", "*"}));
  EXPECT_EQ(got[2][kFieldFrq], "1296.123_FT4");  // band and mode whole in 12 bytes
  EXPECT_EQ(got[3][kFieldJccg], "100105");
  EXPECT_EQ(got[3][kFieldQth], "A PLACE NAME THAT IS LONGER THAN");
  std::string lines;
  for (const std::string& s : r.lines) lines += s + "\n";
  EXPECT_NE(lines.find("record 4 (byte "), std::string::npos) << lines;
  EXPECT_NE(lines.find("refused: no CALL"), std::string::npos) << lines;
  EXPECT_NE(lines.find("record 5 (byte "), std::string::npos) << lines;
  EXPECT_NE(lines.find("Qth cut to 32 bytes"), std::string::npos) << lines;
  // A second import finds what the first one added.
  ImportResult again = import(l, adi, Format::kAdi);
  EXPECT_EQ(again.added, 0);
  EXPECT_EQ(again.already, 4);
}

TEST_F(Interchange, LotwReportConfirmsWithoutReplacingACard) {
  TempLog l(dir_);
  l.add({"JA1ABC", "Dec/21/2026", "08:30", "7.050_CW", "599", "579", "*", "*", "1001", "*", "J--", "*"});
  l.add({"W1AW", "Dec/21/2026", "09:00", "14.074_FT8", "-10", "-12", "*", "*", "*", "*", "J*-", "*"});
  std::string report = read_file(kFixtures + "lotwreport.adi");
  ImportResult r = import(l, report, Format::kAdi);
  EXPECT_EQ(r.confirmed, 1);
  EXPECT_EQ(r.already, 1);
  EXPECT_EQ(r.added, 1);
  std::vector<LogTexts> got = l.records();
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0][kFieldQsl], "JL-");  // View mode's keyword "JL" finds it
  EXPECT_EQ(got[1][kFieldQsl], "J*-");  // the paper card's mark stays
  EXPECT_EQ(got[2][kFieldCall], "VK2XX");
  EXPECT_EQ(got[2][kFieldFrq], "15m_SSB");
  EXPECT_EQ(got[2][kFieldQsl], "JL-");
  std::string before = l.bytes();
  ImportResult again = import(l, report, Format::kAdi);
  EXPECT_EQ(again.confirmed + again.added, 0);
  EXPECT_EQ(l.bytes(), before);
}

// One logged contact, JA1ABC at 2330 UTC on 40 m CW, against records of
// other programs.
TEST_F(Interchange, MatchingByCallBandModeGroupAndHalfAnHour) {
  struct Case {
    const char* fields;
    bool matches;
    char mark;  // the received mark afterwards
    const char* logged = "7.050_CW";  // the log's contact's Frq&Mode
  } cases[] = {
      {"<CALL:6>ja1abc<QSO_DATE:8>20261220<TIME_ON:4>2359<BAND:3>40m<MODE:2>CW<LOTW_QSL_RCVD:1>Y", true, 'L'},
      {"<CALL:6>JA1ABC<QSO_DATE:8>20261221<TIME_ON:4>0001<BAND:3>40m<MODE:2>CW", false, '-'},      // 31 minutes
      {"<CALL:6>JA1ABC<QSO_DATE:8>20261220<TIME_ON:4>2330<BAND:3>20m<MODE:2>CW", false, '-'},      // band
      {"<CALL:6>JA1ABC<QSO_DATE:8>20261220<TIME_ON:4>2330<BAND:3>40m<MODE:3>SSB", false, '-'},     // mode group
      {"<CALL:6>JA1ABC<QSO_DATE:8>20261220<TIME_ON:4>2300<FREQ:5>7.050<EQSL_QSL_RCVD:1>Y", true, 'E'},  // no mode
      {"<CALL:6>JA1ABC<QSO_DATE:8>20261220<TIME_ON:4>2330<BAND:3>40m<MODE:2>CW<QSL_RCVD:1>Y", true, '*'},  // a card
      {"<CALL:6>JA1ABD<QSO_DATE:8>20261220<TIME_ON:4>2330<BAND:3>40m<MODE:2>CW", false, '-'},
      // Every mode ADIF names is in its group; one the table does not know
      // matches only its own letters.
      {"<CALL:6>JA1ABC<QSO_DATE:8>20261220<TIME_ON:4>2336<BAND:4>70cm<MODE:4>JT6M", false, '-', "430.1_AM"},
      {"<CALL:6>JA1ABC<QSO_DATE:8>20261220<TIME_ON:4>2335<BAND:3>20m<MODE:5>ISCAT<QSL_RCVD:1>Y", true, '*',
       "14.1_OPERA"},
      {"<CALL:6>JA1ABC<QSO_DATE:8>20261220<TIME_ON:4>2330<BAND:3>20m<MODE:3>FAX<QSL_RCVD:1>Y", true, '*',
       "14.23_SSTV"},
      {"<CALL:6>JA1ABC<QSO_DATE:8>20261220<TIME_ON:4>2330<BAND:3>40m<MODE:2>CW", false, '-', "7.050_CWX"},
      {"<CALL:6>JA1ABC<QSO_DATE:8>20261220<TIME_ON:4>2330<BAND:3>40m<MODE:3>cwx<QSL_RCVD:1>Y", true, '*',
       "7.050_CWX"},
      {"<CALL:6>JA1ABC<QSO_DATE:8>20261220<TIME_ON:4>2330<BAND:3>40m<MODE:3>CWY", false, '-', "7.050_CWX"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(dir_ + "/T.DBC");
    std::filesystem::remove(dir_ + "/T.DBL");
    TempLog l(dir_);
    l.add({"JA1ABC", "Dec/21/2026", "08:30", c.logged, "599", "579", "*", "*", "*", "*", "J--", "*"});
    ImportResult r = import(l, std::string(c.fields) + "<EOR>", Format::kAdi);
    EXPECT_EQ(r.added, c.matches ? 0 : 1) << c.fields;
    EXPECT_EQ(l.records()[0][kFieldQsl][1], c.mark) << c.fields;
  }
}

// Files whose records match each other: the second import must find every
// contact the first one added or confirmed, and change nothing.
TEST_F(Interchange, ASecondImportFindsWhatTheFirstOneAddedOrConfirmed) {
  const char* const files[] = {
      // A confirmation ten minutes off, then a record closer to the contact
      // that matches nothing in the log: it is added, and the confirmation
      // goes to it.
      "<CALL:6>JA1ABC<QSO_DATE:8>20261220<TIME_ON:4>2340<BAND:3>40m<MODE:2>CW<LOTW_QSL_RCVD:1>Y<EOR>"
      "<CALL:6>JA1ABC<QSO_DATE:8>20261220<TIME_ON:4>2350<BAND:3>40m<MODE:2>CW<EOR>",
      // zaro's own record twice, the second one confirmed.
      "<APP_ZARO_CALL:4>W1AW<APP_ZARO_DATE:11>Dec/21/2026<APP_ZARO_TIME:5>09:00<QSO_DATE:8>20261221"
      "<TIME_ON:4>0000<EOR>"
      "<APP_ZARO_CALL:4>W1AW<APP_ZARO_DATE:11>Dec/21/2026<APP_ZARO_TIME:5>09:00<QSO_DATE:8>20261221"
      "<TIME_ON:4>0000<LOTW_QSL_RCVD:1>Y<EOR>",
      // Texts the log's fields hold otherwise: a lead byte alone at the end,
      // a zero byte inside.
      "<APP_ZARO_CALL:4>K1AB<APP_ZARO_QRA_CP932:2>8E<APP_ZARO_MEMO_CP932:6>410042<QSO_DATE:8>20261221"
      "<TIME_ON:4>0100<EOR>",
      // zaro's own Date that is no date, then another program's record of
      // the same contact: the log's record has no time to match by.
      "<APP_ZARO_DATE:4>none<CALL:6>JH1ABC<QSO_DATE:8>20261221<TIME_ON:4>0400<FREQ:5>7.050<EOR>"
      "<CALL:6>JH1ABC<QSO_DATE:8>20261221<TIME_ON:4>0400<FREQ:5>7.050<QTH:1>X<EOR>",
      // zaro's own record and one of another program for the same contact.
      "<APP_ZARO_CALL:4>K1JT<APP_ZARO_QRA:3>JOE<QSO_DATE:8>20261221<TIME_ON:4>0100<EOR>"
      "<CALL:4>K1JT<QSO_DATE:8>20261221<TIME_ON:4>0100<EQSL_QSL_RCVD:1>Y<EOR>",
  };
  for (const char* file : files) {
    std::filesystem::remove(dir_ + "/T.DBC");
    std::filesystem::remove(dir_ + "/T.DBL");
    TempLog l(dir_);
    l.add({"JA1ABC", "Dec/21/2026", "08:30", "7.050_CW", "599", "579", "*", "*", "*", "*", "J--", "*"});
    import(l, file, Format::kAdi);
    std::string once = l.bytes();
    ImportResult again = import(l, file, Format::kAdi);
    EXPECT_EQ(again.added + again.confirmed, 0) << file;
    EXPECT_EQ(l.bytes(), once) << file;
  }
}

TEST_F(Interchange, AFullLogTakesWhatFitsAndSaysHowManyDidNot) {
  // A log two records short of full, written straight into its files.
  {
    std::string idx, dat;
    for (int i = 0; i < kMaxRecords - 2; ++i) {
      char e[kIndexEntrySize] = {static_cast<char>(i & 0xFF), static_cast<char>(i >> 8)};
      std::snprintf(e + 2, 12, "JA%d", i);
      char rec[kDataRecordSize] = {};
      std::memcpy(rec, "Jan/05/1994", 11);
      idx.append(e, sizeof e);
      dat.append(rec, sizeof rec);
    }
    write_file(dir_ + "/T.DBC", idx);
    write_file(dir_ + "/T.DBL", dat);
  }
  TempLog l(dir_);
  std::string before = l.bytes();
  std::string adi;
  for (int i = 0; i < 5; ++i) {
    adi += "<CALL:5>W1AW" + std::to_string(i) + "<QSO_DATE:8>20261220<TIME_ON:4>0000<BAND:3>40m<EOR>\n";
  }
  ImportResult r = import(l, adi, Format::kAdi);
  EXPECT_EQ(r.added, 2);
  EXPECT_EQ(r.not_fitted, 3);
  EXPECT_EQ(l.log().count, kMaxRecords);
  std::string after = l.bytes();
  size_t bar = before.find('|');
  EXPECT_EQ(after.compare(0, bar, before, 0, bar), 0);  // the index as it was, and more
}

TEST_F(Interchange, TextsThatCannotBeReadLeaveTheLogAsItWas) {
  const struct {
    const char* text;
    Format format;
  } cases[] = {
      {"<?xml version=\"1.0\"?><ADX><RECORDS><RECORD><CALL>JA1ABC</CALL></RECORDS></ADX>", Format::kAdx},
      {"<?xml version=\"1.0\"?><ADX><RECORDS><RECORD><CALL>JA1\xFF\xFE</CALL></RECORD></RECORDS></ADX>", Format::kAdx},
      {"<?xml version=\"1.0\"?><LOG><RECORD/></LOG>", Format::kAdx},
      {"no tags here at all", Format::kAdi},
      {"", Format::kCsv},
  };
  TempLog l(dir_);
  l.add(kLog[0]);
  std::string before = l.bytes();
  for (const auto& c : cases) {
    ImportResult r = import_text(l.log(), c.text, c.format, tokyo_);
    EXPECT_FALSE(r.ok) << c.text;
    EXPECT_FALSE(r.error.empty());
    EXPECT_EQ(l.bytes(), before);
  }
}

// Texts built to take memory: an .adx nested far deeper than ADX nests, a CSV
// line of a million commas, a text of thousands of refusals. Each is told
// in a bounded report, and the log keeps its records (or gains whole ones).
TEST_F(Interchange, HostileTextsAreToldWithinBounds) {
  TempLog l(dir_);
  l.add(kLog[0]);
  const std::string before = l.bytes();
  std::string deep = "<?xml version=\"1.0\"?><ADX><RECORDS><RECORD>";
  for (int i = 0; i < 100000; ++i) deep += "<X>";
  ImportResult r = import_text(l.log(), deep, Format::kAdx, tokyo_);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("nested more than 64 deep"), std::string::npos) << r.error;
  EXPECT_EQ(l.bytes(), before);

  r = import_text(l.log(), std::string(1000000, ',') + "\r\n", Format::kCsv, tokyo_);
  ASSERT_EQ(r.lines.size(), 1u);
  EXPECT_EQ(r.lines[0], "line 1: refused: 1000001 fields (15 or 16 wanted)");
  EXPECT_EQ(l.bytes(), before);

  std::string refusals;
  for (size_t i = 0; i < kImportLinesKept + 5; ++i) refusals += "x\r\n";
  refusals += "JA2ABC,26/12/20,23:30U,599,579,7.050,CW,,,J  ,,,,,\r\n";
  r = import_text(l.log(), refusals, Format::kCsv, tokyo_);
  EXPECT_EQ(r.refused, static_cast<long>(kImportLinesKept) + 5);
  EXPECT_EQ(r.lines.size(), kImportLinesKept);
  EXPECT_EQ(r.lines_left_out, 5);
  EXPECT_EQ(r.added, 1);
  EXPECT_EQ(l.log().count, 2);

  const std::string too_big(kMostImportBytes + 1, ' ');
  r = import_text(l.log(), too_big, Format::kAdi, tokyo_);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("larger than 64 MB"), std::string::npos) << r.error;
}

TEST_F(Interchange, DamagedAdiKeepsWhatCanBeRead) {
  TempLog l(dir_);
  const std::string good = "<CALL:6>JA1ABC<QSO_DATE:8>20261220<TIME_ON:4>2330<BAND:3>40m<EOR>";
  const struct {
    std::string tail;
    const char* note;
  } cases[] = {
      {"<CALL:6", "a tag without"},                         // truncated tag
      {"<CALL:60>JA2ABC<EOR>", "past the end of the file"},  // length past the end
      {"<CALL:999999999999>JA2", "no length"},               // huge length
      {"<CALL:6>JA2ABC<QSO_DATE:8>20261220", "without <EOR>"},
      {std::string("<CALL:6>JA2\0BC<QSO_DATE:8>20261220<TIME_ON:4>0000<EOR>", 54), "zero byte"},
  };
  for (const auto& c : cases) {
    ImportResult r = import(l, good + c.tail, Format::kAdi);
    std::string lines;
    for (const std::string& s : r.lines) lines += s + "\n";
    EXPECT_NE(lines.find(c.note), std::string::npos) << c.tail << "\n" << lines;
  }
  EXPECT_EQ(l.log().count, 2);  // JA1ABC once, and JA2 of the zero byte
}

TEST_F(Interchange, ARecordOfTenThousandFields) {
  std::string adi = "<CALL:4>W1AW<QSO_DATE:8>20261220<TIME_ON:4>0000", adx = "<ADX><RECORDS><RECORD>";
  for (int i = 0; i < 10000; ++i) {
    adi += "<F" + std::to_string(i) + ":1>x";
    adx += "<F" + std::to_string(i) + ">x</F" + std::to_string(i) + ">";
  }
  adi += "<EOR>";
  adx += "<CALL>W1AX</CALL><QSO_DATE>20261220</QSO_DATE><TIME_ON>0000</TIME_ON></RECORD></RECORDS></ADX>";
  TempLog l(dir_);
  EXPECT_EQ(import(l, adi, Format::kAdi).added, 1);
  EXPECT_EQ(import(l, adx, Format::kAdx).added, 1);
  EXPECT_EQ(l.records()[1][kFieldCall], "W1AX");
}

// An import of thousands of records, some confirmed by a later contact of
// the file after they were added: every byte of the log on the disk when it
// returns, and never a record written while the index on the disk names
// none. A disk that fills on the way keeps what fitted and says why.
TEST_F(Interchange, ALargeImportIsOnTheDiskWhenItReturns) {
  std::string text = "<ADIF_VER:5>3.1.4<EOH>\r\n";
  auto contact = [&](int i, bool confirmed) {
    char c[160];
    std::snprintf(c, sizeof c, "<CALL:7>JA%05d<QSO_DATE:8>202611%02d<TIME_ON:4>%02d%02d<FREQ:5>7.050<MODE:2>CW%s<EOR>\r\n",
                  i, 1 + i % 28, i / 60 % 24, i % 60, confirmed ? "<QSL_RCVD:1>Y" : "");
    text += c;
  };
  constexpr int kContacts = 3000;
  for (int i = 0; i < kContacts; ++i) contact(i, false);
  for (int i = 0; i < kContacts; i += 7) contact(i, true);  // each a confirmation of one before
  // Each data file write past this many bytes fails, as on a full disk.
  struct FullAt : WatchedFiles {
    long long most = -1;
    bool write_at(int fd, long long at, const void* buf, size_t n) override {
      if (fd != dat || most < 0 || at + static_cast<long long>(n) <= most) return WatchedFiles::write_at(fd, at, buf, n);
      if (at < most) WatchedFiles::write_at(fd, at, buf, static_cast<size_t>(most - at));
      errno = ENOSPC;
      return false;
    }
  };
  for (long long full_at : {-1LL, 1000LL * kDataRecordSize + 50}) {
    for (bool filled : {false, true}) {
      SCOPED_TRACE(std::string(filled ? "log filled" : "log empty") + (full_at < 0 ? "" : ", disk full"));
      const std::string in = dir_ + "/" + (filled ? "F" : "E") + (full_at < 0 ? "" : "D");
      std::filesystem::create_directories(in);
      TempLog l(in, "LOG");
      if (filled) fill(l);
      FullAt files;
      files.idx = l.log().idx_fd;
      files.dat = l.log().dat_fd;
      files.index.written = files.index.synced = static_cast<long long>(l.log().count) * kIndexEntrySize;
      files.data.written = files.data.synced = static_cast<long long>(l.log().count) * kDataRecordSize;
      files.most = full_at;
      l.log().files = &files;
      ImportResult r = import_text(l.log(), text, Format::kAdi, tokyo_);
      l.log().files = &posix_files();
      EXPECT_FALSE(files.record_beside_no_entry);
      if (full_at < 0) {
        EXPECT_EQ(r.error, "");
        EXPECT_EQ(r.added, kContacts);
        EXPECT_EQ(r.confirmed, (kContacts + 6) / 7);
        EXPECT_EQ(files.index.synced, static_cast<long long>(l.log().count) * kIndexEntrySize);
        EXPECT_EQ(files.data.synced, static_cast<long long>(l.log().count) * kDataRecordSize);
        // Each confirmed record holds its mark.
        std::vector<LogTexts> records = l.records();
        const size_t first = filled ? kLog.size() : 0;
        for (int i = 0; i < kContacts; ++i) {
          EXPECT_EQ(records[first + static_cast<size_t>(i)][kFieldQsl][1], i % 7 == 0 ? '*' : '-') << i;
        }
      } else {
        EXPECT_EQ(r.added, 1000 - (filled ? static_cast<long>(kLog.size()) : 0));
        EXPECT_FALSE(r.error.empty());
        EXPECT_EQ(l.log().count, 1000);
      }
    }
  }
}

TEST(Formats, KnownByExtensionAndByContent) {
  EXPECT_EQ(format_of_name("LOG.ADI"), Format::kAdi);
  EXPECT_EQ(format_of_name("a.b.Adx"), Format::kAdx);
  EXPECT_EQ(format_of_name("x.csv"), Format::kCsv);
  EXPECT_EQ(format_of_name("x.txt"), Format::kUnknown);
  EXPECT_EQ(format_of_text("\xEF\xBB\xBF<?xml version=\"1.0\"?><ADX/>", Format::kCsv), Format::kAdx);
  EXPECT_EQ(format_of_text("header\n<eoh>\n<call:4>W1AW<eor>", Format::kCsv), Format::kAdi);
  EXPECT_EQ(format_of_text("JA1ABC,26/12/21,08:30J,599\r\n", Format::kUnknown), Format::kCsv);
  EXPECT_EQ(format_of_text("JA1ABC,26/12/21\r\n", Format::kAdi), Format::kAdi);
  // The content wins over an extension that names another format.
  EXPECT_EQ(format_of_text("JA1ABC,26/12/21,08:30J,599\r\n", Format::kAdi), Format::kCsv);
  EXPECT_EQ(format_of_text("JA1ABC,26/12/21,08:30J,599\r\n", Format::kAdx), Format::kCsv);
  EXPECT_EQ(format_of_text("<call:4>W1AW<eor>", Format::kCsv), Format::kAdi);
  EXPECT_EQ(format_of_text("<?xml version=\"1.0\"?><ADX/>", Format::kAdi), Format::kAdx);
  // A header whose first line has commas, its end past the first 4 KB.
  EXPECT_EQ(format_of_text("made by a, b, c\n" + std::string(5000, ' ') + "<EOH>", Format::kUnknown), Format::kAdi);
  EXPECT_EQ(format_of_text("hello", Format::kUnknown), Format::kUnknown);
}

}  // namespace
