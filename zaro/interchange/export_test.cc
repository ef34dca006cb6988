#include "zaro/interchange/export.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/helpers/interchange_log.h"

using namespace zaro;
using ixtest::TempLog;

namespace {

const std::string kFixtures = std::string(ZARO_SOURCE_DIR) + "/tests/helpers/interchange/";

// A log of every kind of record an export meets: kanji, half-width kana and
// PC-98 codes in Qra/Qth/Memo, a code CP932 holds twice, control characters,
// texts of no bytes and the empty mark, XML's and the CSV's special
// characters, dates that are none (Feb/30, a day of one digit, a Time cut by
// its field), the first and last days of the calendar, every mode the table
// maps and modes it does not, band names, the QSL routes and marks, local
// times that fall in a change of summer time (none, and two readings; the
// London file holds both), and Japanese calls with and without a city code.
const std::vector<std::vector<std::string>> kLog = {
    {"JA1ABC", "Dec/21/2026", "08:30", "7.050_CW", "599", "579", "TARO", "TOKYO", "1001", "*", "J--", "PM95"},
    {"JA1ABC", "Dec/21/2026", "08:45", "7.052_CW", "599", "599", "TARO", "TOKYO", "1001", "2nd", "J--", "PM95"},
    {"JH1XYZ/1", "Jan/06/1994", "08:00", "21.200 SSB", "59", "59", "\x8E\x52\x93\x63",
     "\x89\xA1\x95\x6C\x8E\x73\x90\xBC\x8B\xE6\x82\xA0\x82\xA2\x82\xA4\x82\xA6\x82\xA8\x82\xA9\x82\xAB\x82\xAD"
     "\x82\xAF\x82\xB1\x82\xB3",
     "110103", "\xED\x40 \x01", "N*-", ""},
    {"W1AW", "Dec/21/2026", "09:00", "14.074FT8", "-10", "-12", "", "*", "*", "hello, \"world\"", "JL*", "FN31"},
    {"VK2XX", "not a date", "25:99", "430.10 FM", "59", "59", "*", "*", "*", "*", "JE-", "*"},
    {"7K1AAA", "dec/01/2020", "12:34:56", "1296.1234", "5NN", "5NN", "A&B<C>", "Q\"T'H", "10", "<&>\t", "n*-", "QM05aa"},
    {"8J1XX", "FEB/29/2024", "00:00", "40m_CW", "", "", "", "", "12345678", "", "", ""},
    {"JR2ZZ", "Feb/30/2024", "23:59", "7.1_usb", "59", "59", "\xB1\xB2\xB3", "\x81\x40\x81\x41", "2001a", "\x83\x81\x83\x82", "X", "PM85"},
    {"ja3aaa", "Mar/31/2024", "01:30", "3.5_lsb", "57", "57", "*", "*", "25001", "\xFF\xFE", "J", "*"},
    {"JA4BBB", "Mar/31/2024", "02:30", "14.080_FT4", "*", "*", "*", "*", "*", "*", "JL", "*"},
    {"JA5CCC", "Oct/27/2024", "01:30", "18.1_JS8", "*", "*", "*", "*", "*", "*", "j*", "*"},
    {"JA6DDD", "Mar/10/2024", "02:30", "50.313_Q65", "*", "*", "*", "*", "*", "*", "N", "*"},
    {"JA7EEE", "Nov/03/2024", "01:30", "7.074_FST4", "*", "*", "*", "*", "*", "*", "JE*", "*"},
    {"JA8FFF", "Jul/04/1976", "12:00", "7.074_FST4W", "*", "*", "*", "*", "*", "*", "J**", "*"},
    {"JA9GGG", "Jan/01/1970", "00:00", "14.07_PSK31", "*", "*", "*", "*", "*", "*", "*--", "*"},
    {"JA0HHH", "Dec/31/1969", "23:59", "14.07_PSK63", "*", "*", "*", "*", "*", "*", "L", "*"},
    {"JD1III", "Jan/01/1900", "00:00", "14.07_BPSK31", "*", "*", "*", "*", "*", "*", "*", "*"},
    {"JE1JJJ", "Dec/31/9999", "23:59", "14.07_QPSK31", "*", "*", "*", "*", "*", "*", "*", "*"},
    {"JF1KKK", "Jan/01/0001", "00:00", "430_C4FM", "*", "*", "*", "*", "*", "*", "*", "*"},
    {"JG1LLL", "Jun/15/2030", "10:10", "430.5_DMR", "*", "*", "*", "*", "*", "*", "*", "*"},
    {"JH1MMM", "Jun/15/2040", "10:10", "430.5_DSTAR", "*", "*", "*", "*", "*", "*", "*", "*"},
    {"JI1NNN", "Mar/29/2043", "01:30", "14.2_FREEDV", "*", "*", "*", "*", "*", "*", "*", "*"},
    {"JJ1OOO", "Oct/25/2043", "01:30", "430_DV", "*", "*", "*", "*", "*", "*", "*", "*"},
    {"JK1PPP", "Mar/08/2043", "02:30", "144.1_PACKET", "*", "*", "*", "*", "*", "*", "*", "*"},
    {"JL1QQQ", "Nov/01/2043", "01:30", "14.1_PKTUSB", "*", "*", "*", "*", "*", "*", "*", "*"},
    {"JM1RRR", "Aug/01/2001", "07:07", "14.1_PKTLSB", "*", "*", "*", "*", "*", "*", "*", "*"},
    {"JN1SSS", "Aug/01/2001", "07:07", "145_PKTFM", "*", "*", "*", "*", "*", "*", "*", "*"},
    {"JO1TTT", "Aug/01/2001", "07:07", "7.01_CWR", "*", "*", "*", "*", "*", "*", "*", "*"},
    {"JP1UUU", "Aug/01/2001", "07:07", "14.08_RTTYR", "*", "*", "*", "*", "*", "*", "*", "*"},
    {"JQ1VVV", "Aug/01/2001", "07:07", "14.07_AMTOR", "*", "*", "*", "*", "*", "*", "*", "*"},
    {"JR1WWW", "Aug/01/2001", "07:07", "14.07_PACTOR", "*", "*", "*", "*", "*", "*", "*", "*"},
    {"JS1XXX", "Aug/01/2001", "07:07", "50.2_JT65A", "*", "*", "*", "*", "*", "*", "*", "*"},
    {"W2AAA", "Aug/01/2001", "07:07", "7.2_AM", "*", "*", "*", "*", "*", "*", "*", "*"},
    {"W2BBB", "Aug/01/2001", "07:07", "14.1_olivia", "*", "*", "*", "*", "*", "*", "*", "*"},
    {"W2CCC", "Aug/01/2001", "07:07", "14.1_WSPR", "*", "*", "*", "*", "*", "*", "*", "*"},
    {"W2DDD", "Aug/01/2001", "07:07", "14.1_\x83\x41", "*", "*", "*", "*", "*", "*", "*", "*"},
    {"W2EEE", "Aug/01/2001", "07:07", "14.1_XYZ", "*", "*", "*", "*", "*", "*", "*", "*"},
    {"W2FFF", "Aug/01/2001", "07:07", "hello", "*", "*", "*", "*", "*", "*", "*", "*"},
    {"W2GGG", "Aug/01/2001", "07:07", "99999_CW", "*", "*", "*", "*", "*", "*", "*", "*"},
    {"W2HHH", "Aug/01/2001", "07:07", "0.1357_CW", "*", "*", "*", "*", "*", "*", "*", "*"},
    {"W2III", "Aug/01/2001", "07:07", "10368.123456", "*", "*", "*", "*", "*", "*", "*", "*"},
    {"W2JJJ", "Aug/01/2001", "07:07", "2m FM", "*", "*", "*", "*", "*", "*", "*", "*"},
    {"W2KKK", "Aug/01/2001", "07:07", "*", "*", "*", "*", "*", "*", "*", "*", "*"},
    {"W2LLL", "Aug/01/2001", "07:07", "", "*", "*", "*", "*", "*", "*", "*", "*"},
    {"", "", "", "", "", "", "", "", "", "", "", ""},
    {"*", "*", "*", "*", "*", "*", "*", "*", "*", "*", "*", "*"},
    {"\x8E\x52\x93\x63", "Aug/01/2001", "7:07", "7.050_CW", "\x01", "59\x7F", "\xED\x40", "\x86\xA2\x86\xA3", "\x81", "\xA0\xFD", "J\x01-", "\x8E\x52"},
    {"JA1ABC", "Aug/1/2001", "07:07:5", "7.050 _CW", "599", "579", "  ", " x ", "0001", "  memo  ", "J -", "PM95"},
};

class Export : public ixtest::Dir {
 protected:
  void fill(TempLog& l) {
    for (const auto& r : kLog) l.add(r);
  }
};

std::string joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\n";
  return s;
}

// The files byte for byte as zaro has always written them, in three zones:
// Tokyo (no summer time since 1951), London and New York (times in a change
// of summer time, taken as mktime takes them, one record after another).
TEST_F(Export, FilesByteForByteInEachForm) {
  TempLog l(dir_);
  fill(l);
  const struct {
    const char* zone;
    Format format;
    const char* file;
    long adx_only_texts;
  } cases[] = {
      {"Asia/Tokyo", Format::kAdi, "export_tokyo.adi", 17},
      {"Asia/Tokyo", Format::kAdx, "export_tokyo.adx", 0},
      {"Asia/Tokyo", Format::kCsv, "export_tokyo.csv", 0},
      {"Europe/London", Format::kAdx, "export_london.adx", 0},
      {"America/New_York", Format::kAdi, "export_new_york.adi", 17},
  };
  for (const auto& c : cases) {
    StationZone zone;
    std::string err;
    ASSERT_TRUE(zone.set(c.zone, &err)) << err;
    ExportResult r = export_log(l.log(), c.format, zone, "20261222 000000");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.exported, static_cast<long>(kLog.size()));
    EXPECT_EQ(r.adx_only_texts, c.adx_only_texts) << c.file;
    EXPECT_TRUE(r.text == read_file(kFixtures + c.file)) << c.file << " differs";
    const char* lines = c.format == Format::kCsv ? "export_tokyo_csv.lines" : "export_tokyo_adif.lines";
    EXPECT_EQ(joined(r.lines), read_file(kFixtures + lines)) << c.file;
  }
}

// A data file shorter than its index: nothing is exported, and the error
// names the file and the first record it lacks.
TEST_F(Export, ALogThatCannotBeReadWholeGivesNoText) {
  TempLog l(dir_);
  for (int i = 0; i < 3; ++i) l.add(kLog[0]);
  ASSERT_EQ(truncate(l.log().dat_name.c_str(), 2 * kDataRecordSize + 10), 0);
  for (Format f : {Format::kAdi, Format::kAdx, Format::kCsv}) {
    ExportResult r = export_log(l.log(), f, tokyo_, "20261222 000000");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, l.log().dat_name + ": read error at record 2");
    EXPECT_EQ(r.text, "");
    EXPECT_EQ(r.exported, 0);
    EXPECT_TRUE(r.lines.empty());
  }
}

}  // namespace
