// zaro /e and /i as an operator runs them: the built binary in a fresh
// folder, the log made by /b, the files looked at, and the export read by an
// ADIF reader of another maker (adif-parser-ts under node, installed by the
// test itself with npm ci from tests/node).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "common/cp932.h"
#include "tests/helpers/folder_run_test.h"
#include "tests/helpers/run_process.h"

namespace fs = std::filesystem;

namespace {

const std::string kFixtures = std::string(ZARO_SOURCE_DIR) + "/tests/helpers/interchange/";

// A text that CP932 cannot hold fails the test but does not stop it; the caller still gets what
// out contains.
std::string sj(const std::string& utf8) {
  std::string out;
  EXPECT_TRUE(utf8_to_cp932(utf8, out)) << utf8;
  return out;
}

// One station's contacts as a backup text: an ASCII one at 08:30 JST on the
// 21st (2330 UTC on the 20th), one with kanji, one on FT4.
std::string backup_text() {
  // Twelve fields a line, in the order call, date, time, frequency with mode, two reports, name,
  // place, area number, memo, QSL marks and grid. The tests below count on these three records and
  // on their order.
  return "JA1ABC,Dec/21/2026,08:30,7.050_CW,599,579,TARO,TOKYO,1001,*,J--,PM95\r\n"
         "JH1XYZ," + sj("Jan/06/1994,08:00,21.200_SSB,59,59,山田,横浜市,110103,ﾒﾓ,N*-,*") + "\r\n"
         "W1AW,Dec/21/2026,09:00,14.080_FT4,-10,-12,HIRAM,NEWINGTON,*,hello,JL*,FN31\r\n";
}

class InterchangeRun : public FolderRunTest {
 protected:
  // The trace path goes into the environment before a run, so that the program writes its spoken
  // lines where the tests read them.
  void SetUp() override {
    open_folder("ix");
    env_["ZARO_TRACE"] = dir_ + "/trace";
  }
  // Each run's trace holds that run alone.
  void before_run() override { write_file(path("trace"), ""); }
  void make_log(const std::string& text = backup_text()) { restore(text); }
};

// The three cases all mean nine hours ahead of UTC. In the first and third the process has another
// zone, so the right export shows that the TIMEZONE key wins over TZ; in the second there is no
// key and TZ alone decides. 08:30 less nine hours is 23:30 of the day before, hence 20261220 and
// 2330.
TEST_F(InterchangeRun, TheStationsZoneFromTheKeyOrFromTheProcess) {
  const struct {
    const char* tz;
    const char* key;
  } cases[] = {{"UTC", "TIMEZONE=Asia/Tokyo\r\n"}, {"Asia/Tokyo", ""}, {"America/New_York", "TIMEZONE=+0900\r\n"}};
  for (const auto& c : cases) {
    env_["TZ"] = c.tz;
    write_file(path("T.CFG"), std::string("DATA_PATH=./\r\n") + c.key);
    make_log();
    ProcessResult r = zaro({"/e", "T.CFG", "out.adi"});
    // A switch run that succeeds ends with 1 too, as do the refused ones further down, so the exit
    // code alone does not tell them apart; the printed text does.
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.out.find("3 records exported to out.adi"), std::string::npos) << r.out;
    std::string adi = read_file(path("out.adi"));
    EXPECT_NE(adi.find("<CALL:6>JA1ABC <QSO_DATE:8>20261220 <TIME_ON:4>2330 "), std::string::npos) << c.tz << adi;
    // And back into an empty log, under the same zone: the same texts.
    write_file(path("E.CFG"), std::string("DATA_PATH=./\r\n") + c.key);
    // The control file's name picks the log: E.CFG works on E.DBC and E.DBL, apart from the log T
    // that was exported.
    r = zaro({"/i", "E.CFG", "out.adi"});
    EXPECT_NE(r.out.find("3 records: 3 added, 0 confirmed"), std::string::npos) << r.out;
    r = zaro({"/t", "E.CFG", "e.txt"});
    std::vector<std::string> want = lines_of(backup_text()), got = lines_of(read_file(path("e.txt")));
    ASSERT_EQ(got.size(), 3u);
    // Only the first line is compared, because the second record's kanji texts do not pass through
    // an .adi file.
    EXPECT_EQ(got[0], want[0]);
    // The next case expects 3 added again, which needs log E to be gone; left in place, its
    // records would already be there.
    fs::remove(path("E.DBC"));
    fs::remove(path("E.DBL"));
  }
  // A zone name that cannot be found must stop the export before the output file is created,
  // rather than let it go on with another zone.
  write_file(path("T.CFG"), "DATA_PATH=./\r\nTIMEZONE=Asia/Tokio\r\n");
  ProcessResult r = zaro({"/e", "T.CFG", "bad.adi"});
  EXPECT_NE(r.out.find("TIMEZONE=Asia/Tokio names no time zone"), std::string::npos) << r.out;
  EXPECT_FALSE(fs::exists(path("bad.adi")));
}

TEST_F(InterchangeRun, AnotherMakersReaderReadsTheAdi) {
  // The reader, installed as the test's own.
  const std::string node = std::string(ZARO_BINARY_DIR) + "/node";
  // The package files are copied into the build folder so that npm installs there and the source
  // tree stays as it is.
  fs::create_directories(node);
  for (const char* f : {"package.json", "package-lock.json"}) {
    fs::copy_file(std::string(ZARO_SOURCE_DIR) + "/tests/node/" + f, node + "/" + f,
                  fs::copy_options::overwrite_existing);
  }
  // An install found from an earlier run is used again, so npm is needed just once per build
  // folder. It gets 240 seconds, as it may have to download.
  if (!fs::exists(node + "/node_modules/adif-parser-ts/package.json")) {
    // The argument after the script becomes $0 in sh -c, so a folder name with spaces reaches cd
    // in one piece without being quoted into the script.
    ProcessResult npm = run_process({"/bin/sh", "-c", "cd \"$0\" && npm ci --no-audit --no-fund", node},
                                    current_env(), node, "", 240);
    ASSERT_EQ(npm.exit_code, 0) << npm.out << npm.err;
  }
  make_log();
  ASSERT_EQ(zaro({"/e", "T.CFG", "out.adi"}).exit_code, 1);
  std::map<std::string, std::string> env = current_env();
  env["NODE_PATH"] = node + "/node_modules";
  ProcessResult r = run_process(
      {"/bin/sh", "-c", "exec node \"$0\" \"$1\"", std::string(ZARO_SOURCE_DIR) + "/tests/node/read_adi.js",
       path("out.adi")},
      env, dir_, "");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::vector<std::string> lines = lines_of(r.out);
  // Each record's fields as that reader has them, joined.
  std::vector<std::string> records;
  std::string header;
  // A "header " line adds to the header text, a "record " line opens a new record, and any other
  // line is a field of the record opened last. Lines of another kind before the first record are
  // dropped.
  for (const std::string& l : lines) {
    if (l.compare(0, 7, "header ") == 0) {
      header += l.substr(7) + " ";
    } else if (l.compare(0, 7, "record ") == 0) {
      records.emplace_back();
    } else if (!records.empty()) {
      records.back() += l + " ";
    }
  }
  EXPECT_NE(header.find("adif_ver=3.1.4 programid=zaro "), std::string::npos) << header;
  ASSERT_EQ(records.size(), 3u) << r.out;
  // The UTC fields are worked out from the local ones, while the app_zaro_ fields keep the log's
  // own texts, so an import can restore them exactly. 7.050 gives band 40m, and state 10 is the
  // first two digits of the number 1001.
  EXPECT_EQ(records[0],
            "call=JA1ABC qso_date=20261220 time_on=2330 freq=7.050 band=40m mode=CW rst_sent=599 rst_rcvd=579 "
            "name=TARO qth=TOKYO cnty=1001 state=10 dxcc=339 gridsquare=PM95 qsl_sent_via=B qsl_sent=N qsl_rcvd=N "
            "app_zaro_call=JA1ABC app_zaro_date=Dec/21/2026 app_zaro_time=08:30 app_zaro_frqmode=7.050_CW "
            "app_zaro_hrs=599 app_zaro_mrs=579 app_zaro_qra=TARO app_zaro_qth=TOKYO app_zaro_jccg=1001 "
            "app_zaro_memo=* app_zaro_qsl=J-- app_zaro_grid=PM95 ");
  // The kanji texts are not in the .adi file; the rest of the record is.
  EXPECT_EQ(records[1],
            "call=JH1XYZ qso_date=19940105 time_on=2300 freq=21.200 band=15m mode=SSB rst_sent=59 rst_rcvd=59 "
            "cnty=110103 state=11 dxcc=339 qsl_sent=I qsl_rcvd=I "
            "app_zaro_call=JH1XYZ app_zaro_date=Jan/06/1994 app_zaro_time=08:00 app_zaro_frqmode=21.200_SSB "
            "app_zaro_hrs=59 app_zaro_mrs=59 app_zaro_jccg=110103 app_zaro_qsl=N*- app_zaro_grid=* ");
  // ADIF has FT4 as a submode of MFSK, so the log's single mode text comes out as two fields.
  EXPECT_NE(records[2].find("freq=14.080 band=20m mode=MFSK submode=FT4 "), std::string::npos) << records[2];
  EXPECT_NE(records[2].find("qsl_sent=Y qsl_rcvd=N lotw_qsl_rcvd=Y "), std::string::npos) << records[2];
}

// Each case runs on the same log, and its bytes are compared with those taken at the start, so a
// refusal that still touched the log would show. The cases cover a wrong extension, the log's own
// files as target or source, a missing file, a wrong field count, unknown content and a file that
// is too big.
TEST_F(InterchangeRun, TheLogsOwnFilesAndUnknownFormatsAreRefused) {
  make_log();
  const std::string before = log_bytes();
  const struct {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {{"/e", "T.CFG", "out.txt"}, "the format follows the file's extension: .adi, .adx or .csv; nothing written"},
      {{"/e", "T.CFG", "T.DBL"}, "T.DBL is a file of the log itself; the log is unchanged"},
      {{"/E", "T.CFG", "./t.dbc.adi"}, nullptr},  // a name like the log's is no log file
      {{"/i", "T.CFG", "T.DBC"}, "T.DBC is a file of the log itself; the log is unchanged"},
      {{"/i", "T.CFG", "missing.adi"}, "missing.adi cannot be read; the log is unchanged"},
      {{"/i", "T.CFG", "in.txt"}, "line 1: refused: 12 fields (15 or 16 wanted)"},  // the backup text
      {{"/i", "T.CFG", "notes.txt"}, "is not ADIF (.adi), ADX (.adx) or the Japanese logger's CSV (.csv)"},
      {{"/i", "T.CFG", "huge.adi"}, "huge.adi is larger than 64 MB, more than a log of 32767 records takes; "
                                    "the log is unchanged"},
  };
  write_file(path("notes.txt"), "hello\r\n");
  write_file(path("huge.adi"), "");
  fs::resize_file(path("huge.adi"), 1ULL << 30);  // 1 GB (sparse): refused by its size, never read
  for (const auto& c : cases) {
    ProcessResult r = zaro(c.args);
    EXPECT_EQ(r.exit_code, 1);
    // The case without a text is the one that is accepted; for it just the exit code and the
    // unchanged log are checked.
    if (c.says) {
      EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
    }
    EXPECT_EQ(log_bytes(), before) << c.args[2];
  }
  EXPECT_FALSE(fs::exists(path("out.txt")));
  // Said and spoken.
  zaro({"/i", "T.CFG", "notes.txt"});
  // The trace is compared as a whole, not searched. This works because it is emptied before each
  // run, so it holds the speech of the import just above and nothing from the table of cases.
  EXPECT_EQ(without_voice_lines(read_file(path("trace"))), "speak \xEF\xBD\xB9\xEF\xBD\xB2\xEF\xBD\xBC\xEF\xBD\xB7\xEF\xBD\xB6\xEF\xBE\x9E "
                                      "\xEF\xBE\x9C\xEF\xBD\xB6\xEF\xBE\x98\xEF\xBE\x8F\xEF\xBD\xBE\xEF\xBE\x9D\n");
}

// A file whose extension is missing or names another format is read as its
// content says, and the run says so.
TEST_F(InterchangeRun, TheFormatIsKnownByItsContent) {
  make_log();
  ASSERT_EQ(zaro({"/e", "T.CFG", "out.csv"}).exit_code, 1);
  ASSERT_EQ(zaro({"/e", "T.CFG", "out.adx"}).exit_code, 1);
  // The CSV gets a misleading extension and the ADX file none at all, one case for each way a name
  // can fail to tell the format.
  fs::rename(path("out.csv"), path("IN.adi"));
  fs::rename(path("out.adx"), path("exported"));
  const struct {
    const char* cfg;
    const char* file;
    const char* says;
  } cases[] = {
      {"C.CFG", "IN.adi", "IN.adi (.csv, by its content): 3 records: 3 added"},
      {"X.CFG", "exported", "exported (.adx, by its content): 3 records: 3 added"},
  };
  // Each import has a control file of its own and so starts with an empty log; otherwise the
  // second would not report 3 added.
  for (const auto& c : cases) {
    write_file(path(c.cfg), "DATA_PATH=./\r\n");
    ProcessResult r = zaro({"/i", c.cfg, c.file});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
  }
  // For the ADX file the round trip has to be exact: the imported log equals the exported one byte
  // for byte.
  EXPECT_TRUE(log_bytes("X") == log_bytes("T"));
}

TEST_F(InterchangeRun, AnExportReplacesTheOldFileWhole) {
  make_log();
  // The old file is far longer than the three new lines and consists of a letter the export does
  // not contain, so a single x left over would show that the old file was written over in place
  // and not replaced.
  write_file(path("out.csv"), std::string(100000, 'x'));
  ProcessResult r = zaro({"/e", "T.CFG", "out.csv"});
  EXPECT_NE(r.out.find("3 records exported to out.csv (.csv, times J in local)"), std::string::npos) << r.out;
  std::string csv = read_file(path("out.csv"));
  EXPECT_EQ(csv.find('x'), std::string::npos);
  EXPECT_EQ(lines_of(csv).size(), 3u);
  // A name with .zaro- in it would be a temporary file the export had left beside its target.
  for (const auto& e : fs::directory_iterator(dir_)) {
    EXPECT_EQ(e.path().filename().string().find(".zaro-"), std::string::npos) << e.path();
  }
}

// A file read whole, one read as a stream to its end (a pipe, which has no
// size), and one bigger than a read's buffer give the same log.
TEST_F(InterchangeRun, APipeIsImportedAsTheFileItself) {
  std::string text;
  // The calls run from JA1000 to JA2199, so no two records are alike and all 1200 must be added.
  for (int i = 0; i < 1200; ++i) {  // past 64 KB as ADIF
    text += "JA" + std::to_string(1000 + i) + ",Dec/21/2026,08:30,7.050_CW,599,579,TARO,TOKYO,1001,*,J--,PM95\r\n";
  }
  make_log(text);
  ASSERT_EQ(zaro({"/e", "T.CFG", "all.adi"}).exit_code, 1);
  // Makes sure the export is well past one buffer; with a smaller file the test would pass without
  // reading in several pieces.
  ASSERT_GT(fs::file_size(path("all.adi")), 200000u);
  write_file(path("F.CFG"), "DATA_PATH=./\r\n");
  write_file(path("P.CFG"), "DATA_PATH=./\r\n");
  ProcessResult from_file = zaro({"/i", "F.CFG", "all.adi"});
  ASSERT_EQ(from_file.exit_code, 1) << from_file.out;
  EXPECT_NE(from_file.out.find("1200 records: 1200 added"), std::string::npos) << from_file.out;
  ASSERT_EQ(mkfifo(path("pipe.adi").c_str(), 0600), 0);
  const std::string all = read_file(path("all.adi"));
  // Opening a FIFO for writing blocks until a reader opens it, so the writer needs its own thread
  // while this one starts zaro. When the stream is closed, the reader sees the end of the data.
  std::thread writer([&] {
    std::ofstream out(path("pipe.adi"), std::ios::binary);
    out << all;
  });
  ProcessResult from_pipe = zaro({"/i", "P.CFG", "pipe.adi"});
  writer.join();
  ASSERT_EQ(from_pipe.exit_code, 1) << from_pipe.out;
  EXPECT_NE(from_pipe.out.find("1200 records: 1200 added"), std::string::npos) << from_pipe.out;
  // The pipe's log equals the file's, and the file's equals the exported one, so all three are the
  // same.
  EXPECT_TRUE(log_bytes("P") == log_bytes("F"));
  EXPECT_TRUE(log_bytes("F") == log_bytes("T"));
}

TEST_F(InterchangeRun, ALotwReportTakenBack) {
  make_log();
  ProcessResult r = zaro({"/i", "T.CFG", kFixtures + "lotwreport.adi"});
  EXPECT_EQ(r.exit_code, 1);
  // The report has the contact at 08:40 and the log at 08:30, so a match allows for some
  // difference in time. The confirmation changes the second QSL mark alone, from J-- to JL-.
  EXPECT_NE(r.out.find("JA1ABC Dec/21/2026 08:40: confirms record 0 (Dec/21/2026 08:30), Qsl JL-"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("3 records: 1 added, 1 confirmed, 1 already in the log, 0 refused"), std::string::npos)
      << r.out;
  EXPECT_NE(without_voice_lines(read_file(path("trace"))).find("speak ﾂｲｶ 1 ｹﾝ ｶｸﾆﾝ 1 ｹﾝ"), std::string::npos);
  ASSERT_EQ(zaro({"/t", "T.CFG", "t.txt"}).exit_code, 1);
  std::vector<std::string> lines = lines_of(read_file(path("t.txt")));
  // Three contacts from the backup and one added from the report; the confirmed one and the one
  // already known add no line.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "JA1ABC,Dec/21/2026,08:30,7.050_CW,599,579,TARO,TOKYO,1001,*,JL-,PM95\r");
  // The added contact has a band, 15m, where the others have a frequency. The first 32 characters
  // reach just past that field's comma.
  EXPECT_EQ(lines[3].substr(0, 32), "VK2XX,Dec/21/2026,14:15,15m_SSB,");
}

}  // namespace
