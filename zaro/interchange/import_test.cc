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
    EXPECT_TRUE(r.read) << r.error;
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
  } cases[] = {
      {"<CALL:6>ja1abc<QSO_DATE:8>20261220<TIME_ON:4>2359<BAND:3>40m<MODE:2>CW<LOTW_QSL_RCVD:1>Y", true, 'L'},
      {"<CALL:6>JA1ABC<QSO_DATE:8>20261221<TIME_ON:4>0001<BAND:3>40m<MODE:2>CW", false, '-'},      // 31 minutes
      {"<CALL:6>JA1ABC<QSO_DATE:8>20261220<TIME_ON:4>2330<BAND:3>20m<MODE:2>CW", false, '-'},      // band
      {"<CALL:6>JA1ABC<QSO_DATE:8>20261220<TIME_ON:4>2330<BAND:3>40m<MODE:3>SSB", false, '-'},     // mode group
      {"<CALL:6>JA1ABC<QSO_DATE:8>20261220<TIME_ON:4>2300<FREQ:5>7.050<EQSL_QSL_RCVD:1>Y", true, 'E'},  // no mode
      {"<CALL:6>JA1ABC<QSO_DATE:8>20261220<TIME_ON:4>2330<BAND:3>40m<MODE:2>CW<QSL_RCVD:1>Y", true, '*'},  // a card
      {"<CALL:6>JA1ABD<QSO_DATE:8>20261220<TIME_ON:4>2330<BAND:3>40m<MODE:2>CW", false, '-'},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(dir_ + "/T.DBC");
    std::filesystem::remove(dir_ + "/T.DBL");
    TempLog l(dir_);
    l.add({"JA1ABC", "Dec/21/2026", "08:30", "7.050_CW", "599", "579", "*", "*", "*", "*", "J--", "*"});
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
    EXPECT_FALSE(r.read) << c.text;
    EXPECT_FALSE(r.error.empty());
    EXPECT_EQ(l.bytes(), before);
  }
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

// A text of many records, each of its own: ADIF with a header, fields in
// two orders, names in either case, a comment that holds "<EOR>", a name in
// UTF-8, records refused, a confirmation of a record before, and a record
// left without <EOR> at the end; ADX of the same, with two elements of
// records, names in either case and zaro's own fields; or the CSV with its marks, times in J and
// U, rows refused, empty lines and no line end at the end. Starts fall
// either side of New York's autumn change, and in the hour it repeats.
std::string many_records(Format f, int second_records_at = 236) {
  std::string t = f == Format::kAdi   ? "made by hand\r\n<ADIF_VER:5>3.1.4<EOH>\r\n"
                  : f == Format::kAdx ? "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<ADX>\r\n<HEADER><PROGRAMID>x"
                                        "</PROGRAMID></HEADER>\r\n<RECORDS>\r\n"
                                      : "";
  for (int i = 0; i < 240; ++i) {
    char call[16], date[16], time[16], csv_date[16], csv_time[16];
    std::snprintf(call, sizeof call, "JA%dX%c", i % 37, 'A' + i % 26);
    const int day = 1 + i % 3, hour = (i * 7) % 24, minute = (i * 13) % 60;
    std::snprintf(date, sizeof date, "202611%02d", day);
    std::snprintf(time, sizeof time, "%02d%02d", hour, minute);
    std::snprintf(csv_date, sizeof csv_date, "26/11/%02d", day);
    std::snprintf(csv_time, sizeof csv_time, "%02d:%02d%c", hour, minute, i % 5 == 0 ? 'U' : 'J');
    const char* frq = i % 3 == 0 ? "7.050" : i % 3 == 1 ? "14.074" : "430.10";
    const char* mode = i % 2 ? "CW" : "FT8";
    if (f != Format::kCsv) {
      auto field = [&](const std::string& name, const std::string& v) {
        t += f == Format::kAdx ? "<" + name + ">" + v + "</" + name + ">"
                               : "<" + name + ":" + std::to_string(v.size()) + ">" + v + " ";
      };
      const std::string rec = i % 23 == 1 ? "record" : "RECORD";
      if (f == Format::kAdx) {
        if (i == second_records_at) t += "</RECORDS>\r\n<Records>\r\n";  // a second element of records
        t += "<" + rec + ">";
      }
      if (i % 29 != 7) field(i % 2 ? "CALL" : "call", call);
      if (i % 4 == 0) {
        field("TIME_ON", time);
        field("QSO_DATE", date);
      } else {
        field("QSO_DATE", date);
        field("TIME_ON", time);
      }
      field("FREQ", frq);
      field("MODE", mode);
      if (i % 17 == 3) field("COMMENT", f == Format::kAdx ? "holds &lt;/RECORD&gt; in it" : "holds <EOR> in it");
      if (i % 31 == 5) field("NAME", "\xE5\xB1\xB1\xE7\x94\xB0");  // 山田
      if (i % 11 == 10) field("QSL_RCVD", "Y");
      if (f == Format::kAdi) {
        t += i % 23 == 1 ? "<eor>\r\n" : "<EOR>\r\n";
      } else {
        if (i % 19 == 2) t += "<APP PROGRAMID=\"ZARO\" FIELDNAME=\"QTH\" TYPE=\"S\">TOKYO</APP>";
        t += "</" + rec + ">\r\n";
      }
    } else {
      if (i % 13 == 4) t += "\r\n";
      if (i % 29 == 7) {
        t += std::string(call) + ",not a date,00:00\r\n";
        continue;
      }
      t += "\"" + std::string(call) + "\",\"" + csv_date + "\",\"" + csv_time + "\",\"599\",\"579\",\"" + frq +
           "\",\"" + mode + "\",\"\",\"\",\"" + (i % 11 == 10 ? "J *" : "J  ") + "\",\"" +
           (i % 31 == 5 ? "\x8E\x52\x93\x63" : "TARO") + "\",\"\",\"\",\"\",\"\"\r\n";
    }
  }
  if (f == Format::kAdx) {
    t += "</Records>\r\n</ADX>\r\n";
  } else if (f == Format::kAdi) {
    t += "<CALL:6>JA2ABC<QSO_DATE:8>20261220";
  } else {
    t += "JA2ABC,26/12/20,23:30U,599,579,7.050,CW,,,J  ,,,,,";
  }
  return t;
}

// However the text is cut into pieces read side by side, the import gives
// what it gives read as one: the same report and the same log files.
TEST_F(Interchange, ReadInPiecesAsAsOne) {
  const std::string ny_adi = read_file(kFixtures + "export_new_york.adi");
  const struct {
    const char* what;
    std::string text;
    Format format;
    bool in_pieces;  // in Tokyo: all of it read side by side
  } texts[] = {
      {"many .adi", many_records(Format::kAdi), Format::kAdi, true},
      {"many .csv", many_records(Format::kCsv), Format::kCsv, true},
      {"many .adx", many_records(Format::kAdx), Format::kAdx, true},
      {"export_tokyo.adx", read_file(kFixtures + "export_tokyo.adx"), Format::kAdx, true},
      {"export_london.adx", read_file(kFixtures + "export_london.adx"), Format::kAdx, true},
      {".adx that only expat reads", "<?xml version=\"1.0\"?><ADX><RECORDS><RECORD><CALL>JA1ABC</CALL><QSO_DATE>"
                                     "20261220</QSO_DATE><TIME_ON>0000</TIME_ON></RECORD><RECORD><CALL>JA1ABD</CALL>"
                                     "<QSO_DATE>20261220</QSO_DATE><TIME_ON>0000</TIME_ON></RECORD></RECORDS></ADX>",
       Format::kAdx, false},
      {".adx cut short", many_records(Format::kAdx).substr(0, 9000), Format::kAdx, false},
      // Not well-formed: the second element of records is closed by the first's name.
      {".adx with an element closed by another's name",
       many_records(Format::kAdx, 60).replace(many_records(Format::kAdx, 60).rfind("</Records>"), 10, "</RECORDS>"),
       Format::kAdx, false},
      {"handmade.adi", read_file(kFixtures + "handmade.adi"), Format::kAdi, true},
      {"export_new_york.adi", ny_adi, Format::kAdi, true},
      {"export_tokyo.csv", read_file(kFixtures + "export_tokyo.csv"), Format::kCsv, true},
      {"a LoTW report", read_file(kFixtures + "lotwreport.adi"), Format::kAdi, false},
      // In New York W1BBB's 01:30 has two readings: which one the zone gives
      // follows the start it gave before (W1AAA's, of one reading); W1BBB's
      // 01:50 matches it or not by that.
      {"the hour New York repeats, after a summer time",
       "<CALL:5>W1AAA<QSO_DATE:8>20261031<TIME_ON:4>1600<FREQ:5>7.050<MODE:2>CW<EOR>\r\n"
       "<CALL:5>W1BBB<QSO_DATE:8>20261101<TIME_ON:4>0630<FREQ:5>7.050<MODE:2>CW<EOR>\r\n"
       "<CALL:5>W1BBB<QSO_DATE:8>20261101<TIME_ON:4>0550<FREQ:5>7.050<MODE:2>CW<EOR>\r\n",
       Format::kAdi, true},
      {"a length that runs past a cut", "<CALL:6>JA1ABC<QSO_DATE:8>20261220<TIME_ON:4>0000<COMMENT:40><EOR><EOR>"
                                        "<EOR><EOR><EOR><EOR><EOR><EOR><EOR><EOR><EOR>",
       Format::kAdi, false},
  };
  for (const char* zone_name : {"Asia/Tokyo", "America/New_York"}) {
    for (const auto& t : texts) {
      for (bool filled : {false, true}) {
        auto run = [&](const char* base, const ImportPieces& how, std::string* bytes) {
          StationZone zone;
          std::string err;
          EXPECT_TRUE(zone.set(zone_name, &err)) << err;
          // What the C library was asked last (mktime starts from it) was
          // a summer time: each run leaves it as it may.
          struct tm summer = {};
          summer.tm_year = 2026 - 1900;
          summer.tm_mon = 6;
          summer.tm_mday = 15;
          summer.tm_hour = 12;
          summer.tm_isdst = -1;
          mktime(&summer);
          TempLog l(dir_, base);
          if (filled) fill(l);
          ImportResult r = import_text(l.log(), t.text, t.format, zone, how);
          *bytes = l.bytes();
          return r;
        };
        std::string one_bytes;
        const ImportResult one = run(filled ? "F1" : "E1", ImportPieces{1, 0}, &one_bytes);
        EXPECT_EQ(one.pieces, 1u);
        for (size_t most : {2, 3, 5, 8}) {
          SCOPED_TRACE(std::string(t.what) + " in " + zone_name + (filled ? ", log filled" : ", log empty") + ", " +
                       std::to_string(most) + " pieces");
          std::string bytes;
          const ImportResult r = run(filled ? ("F" + std::to_string(most)).c_str() : ("E" + std::to_string(most)).c_str(),
                                     ImportPieces{most, 1, 3}, &bytes);
          if (std::strcmp(zone_name, "Asia/Tokyo") == 0) {
            EXPECT_EQ(r.pieces > 1, t.in_pieces);
          }
          EXPECT_EQ(r.read, one.read);
          EXPECT_EQ(r.error, one.error);
          EXPECT_EQ(r.records, one.records);
          EXPECT_EQ(r.added, one.added);
          EXPECT_EQ(r.confirmed, one.confirmed);
          EXPECT_EQ(r.already, one.already);
          EXPECT_EQ(r.refused, one.refused);
          EXPECT_EQ(r.not_fitted, one.not_fitted);
          EXPECT_EQ(r.lines, one.lines);
          EXPECT_EQ(bytes, one_bytes);
        }
      }
    }
  }
}

// A record of the log whose start has two readings (01:30 in the hour New
// York repeats) takes the one that follows the last start the zone gave
// when the text was read, read in pieces or as one: here the text's last
// contact, in winter time, after a summer's worth of them. W1OLD's 02:00
// that winter night is then the same contact, half an hour after 01:30 EST
// (and an hour and a half after 01:30 EDT).
TEST_F(Interchange, ALogStartOfTwoReadingsFollowsTheWholeTextInPiecesToo) {
  std::string text;
  auto line = [&](const std::string& call, const char* date, int minutes) {
    char time[8];
    std::snprintf(time, sizeof time, "%02d:%02d", minutes / 60 % 24, minutes % 60);
    text += "\"" + call + "\",\"" + date + "\",\"" + time +
            "J\",\"599\",\"579\",\"7.050\",\"CW\",\"\",\"FN31\",\"J  \",\"JOHN\",\"BOSTON\",\"\",\"\",\"\"\r\n";
  };
  for (int i = 0; i < 600; ++i) line("W1S" + std::to_string(i), "26/07/15", i);
  for (int i = 0; i < 600; ++i) line("W1W" + std::to_string(i), "26/12/15", i);
  line("W1OLD", "26/11/01", 120);
  auto run = [&](const char* base, const ImportPieces& how, std::string* bytes) {
    StationZone zone;
    std::string err;
    EXPECT_TRUE(zone.set("America/New_York", &err)) << err;
    TempLog l(dir_, base);
    l.add({"W1OLD", "Nov/01/2026", "01:30", "7.050_CW", "599", "579", "JOHN", "BOSTON", "*", "*", "J--", "FN31"});
    ImportResult r = import_text(l.log(), text, Format::kCsv, zone, how);
    *bytes = l.bytes();
    return r;
  };
  std::string one_bytes, bytes;
  const ImportResult one = run("ONE", ImportPieces{1, 0}, &one_bytes);
  const ImportResult r = run("FOUR", ImportPieces{4, 1, 3}, &bytes);
  EXPECT_EQ(one.already, 1);
  EXPECT_EQ(one.added, 1200);
  EXPECT_EQ(r.pieces, 4u);
  EXPECT_EQ(r.already, one.already);
  EXPECT_EQ(r.added, one.added);
  EXPECT_EQ(r.lines, one.lines);
  EXPECT_TRUE(bytes == one_bytes) << "the log files differ";
}

// Read in pieces, an import writes the records it adds as each piece is
// matched, and then what is left: the same log files as read as one, every
// byte of them on the disk when it returns, and never a record written
// while the index on the disk names none. A record confirmed by a contact
// of a later piece, after it was written, ends with its confirmation; a
// disk that fills on the way keeps what fitted, as read as one.
TEST_F(Interchange, RecordsWrittenAheadEndAsReadAsOne) {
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
      auto run = [&](const char* sub, const ImportPieces& how, FullAt* files) {
        const std::string in = dir_ + "/" + sub + (filled ? "F" : "E") + (full_at < 0 ? "" : "D");
        std::filesystem::create_directories(in);
        TempLog l(in, "LOG");  // one name, that the errors name the same file
        if (filled) fill(l);
        files->idx = l.log().idx_fd;
        files->dat = l.log().dat_fd;
        files->index.written = files->index.synced = static_cast<long long>(l.log().count) * kIndexEntrySize;
        files->data.written = files->data.synced = static_cast<long long>(l.log().count) * kDataRecordSize;
        files->most = full_at;
        l.log().files = files;
        ImportResult r = import_text(l.log(), text, Format::kAdi, tokyo_, how);
        l.log().files = &posix_files();
        EXPECT_FALSE(files->record_beside_no_entry);
        if (r.error.empty()) {
          EXPECT_EQ(files->index.synced, static_cast<long long>(l.log().count) * kIndexEntrySize);
          EXPECT_EQ(files->data.synced, static_cast<long long>(l.log().count) * kDataRecordSize);
        }
        return std::pair(r, l.bytes());
      };
      FullAt one_files, pieces_files;
      const auto [one, one_bytes] = run("ONE", ImportPieces{1, 0}, &one_files);
      const auto [r, bytes] = run("PIECES", ImportPieces{6, 1, 3}, &pieces_files);
      if (full_at < 0) {
        EXPECT_EQ(one.added, kContacts);
        EXPECT_EQ(one.confirmed, (kContacts + 6) / 7);
      } else {
        EXPECT_EQ(one.added, 1000 - (filled ? static_cast<long>(kLog.size()) : 0));
        EXPECT_FALSE(one.error.empty());
      }
      EXPECT_EQ(r.pieces, 6u);
      EXPECT_GT(pieces_files.data_writes, one_files.data_writes);  // written ahead, piece by piece
      EXPECT_EQ(r.added, one.added);
      EXPECT_EQ(r.confirmed, one.confirmed);
      auto named = [](const std::string& e) { return e.substr(std::min(e.size(), e.find("/LOG."))); };
      EXPECT_EQ(named(r.error), named(one.error));
      EXPECT_EQ(r.lines, one.lines);
      EXPECT_TRUE(bytes == one_bytes) << "the log files differ";
    }
  }
}

// A piece found unusable after records were written ahead has them cut
// away again before the text is read as one: here the last piece of an
// .adx text, whose second element of records is closed by another's name,
// which the text read as one refuses. The log files end as they were.
TEST_F(Interchange, WhatWasWrittenAheadIsCutAwayWhenAPieceIsNotUsed) {
  std::string text = many_records(Format::kAdx, 200);
  text.replace(text.rfind("</Records>"), 10, "</RECORDS>");
  for (bool filled : {false, true}) {
    SCOPED_TRACE(filled ? "log filled" : "log empty");
    auto run = [&](const char* base, const ImportPieces& how, WatchedFiles* files) {
      TempLog l(dir_, std::string(base) + (filled ? "F" : "E"));
      if (filled) fill(l);
      files->idx = l.log().idx_fd;
      files->dat = l.log().dat_fd;
      l.log().files = files;
      ImportResult r = import_text(l.log(), text, Format::kAdx, tokyo_, how);
      l.log().files = &posix_files();
      return std::pair(r, l.bytes());
    };
    TempLog before(dir_, filled ? "BF" : "BE");
    if (filled) fill(before);
    WatchedFiles one_files, pieces_files;
    const auto [one, one_bytes] = run("ONE", ImportPieces{1, 0}, &one_files);
    const auto [r, bytes] = run("PIECES", ImportPieces{6, 1, 3}, &pieces_files);
    EXPECT_FALSE(one.read);
    EXPECT_EQ(one_bytes, before.bytes());
    EXPECT_EQ(one_files.data_writes, 0);
    EXPECT_GT(pieces_files.data_writes, 0);  // written ahead, then cut away
    EXPECT_EQ(r.read, one.read);
    EXPECT_EQ(r.error, one.error);
    EXPECT_TRUE(bytes == one_bytes) << "the log files differ";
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
  EXPECT_EQ(format_of_text("hello", Format::kUnknown), Format::kUnknown);
}

}  // namespace
