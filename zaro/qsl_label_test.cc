/*
 * Checks the label code at two levels. The pieces that parse the remarks and split the frequency
 * are called directly with tables of input and expected output. The whole of qsl_label runs on a
 * real log in a temporary directory: a test adds records, writes ZARO.RMK, calls show() to select
 * a record, then compares the answer, the bytes of ZARO.TAC or of the printer command's output,
 * and the spoken lines. The failure tests use real file system objects, permissions and limits to
 * bring about each error.
 */
#include "zaro/qsl_label.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "tests/helpers/temp_log_dir.h"
#include "zaro/log_report.h"
#include "zaro/log_store.h"
#include "tests/helpers/global_state.h"
#include "zaro/state.h"

namespace fs = std::filesystem;
using zaro::g;

namespace {

using Lines = std::vector<std::string>;

// A log in a fresh working directory (ZARO.RMK and ZARO.TAC live there),
// with records given as backup lines.
class QslLabel : public TempLogDir {
 protected:
  void SetUp() override {
    TempLogDir::SetUp();
    start("");
    zaro::log_open(zaro::g);
  }
  void TearDown() override {
    // The environment belongs to the process: a command left here would carry over to the next
    // test.
    unsetenv("ZARO_PRINTER");
    TempLogDir::TearDown();
  }

  void add(const std::string& csv) { append_csv(csv); }
  // The record shown, as View mode holds it.
  void show(int16_t n) {
    // qsl_label reads the frequency for the band line from the record buffers before it reloads
    // the current record. So the buffers and current must both stand at n beforehand.
    g.log.current = n;
    zaro::log_read_entry(zaro::g.log, n);
    zaro::log_read_record(zaro::g.log, n);
  }
  // What was spoken since start(), without the new-log message.
  Lines spoken() const {
    Lines out;
    for (const std::string& l : trace()) {
      // Both words are needed to drop the new-log message: the label's own success message holds
      // the first word too and must stay in the list.
      if (l.rfind("speak ", 0) == 0 && l.find("作成しました") != std::string::npos &&
          l.find("新規") != std::string::npos)
        continue;
      out.push_back(l);
    }
    return out;
  }
  Lines spoken_after(size_t skip) const {
    // The clamp gives an empty list when skip is larger than the list, instead of an iterator past
    // its end.
    Lines all = spoken();
    return Lines(all.begin() + std::min(skip, all.size()), all.end());
  }
};

TEST(RemarksLine, IsTakenByTheFirstTestItPasses) {
  struct Case {
    const char* line;
    const char* frq;
    const char* remarks;
    const char* memo;
    const char* band;
  } cases[] = {
      {"REMARKS=PSE QSL TNX", "7.050_CW", "PSE QSL TNX", "", ""},
      {"MEMO=73", "7.050_CW", "", "73", ""},
      {"7.050_CW=RIG 100W", "7.050_CW", "", "", "RIG 100W"},
      {"7.050_cw=RIG 100W", "7.050_CW", "", "", "RIG 100W"},  // letters without regard to case
      {"7=RIG 100W", "7.050_CW", "", "", ""},                  // the whole Frq&Mode must begin it
      {"7.050_CW=MEMO KEYER", "7.050_CW", "", "MEMO KEYER", ""},  // MEMO anywhere: the memo line
      {"X MEMO REMARKS=A", "21", "A", "", ""},                 // REMARKS is tested first
      {"remarks=lower", "21", "", "", ""},                     // the names count in capitals only
      {"REMARKS", "21", "", "", ""},                           // no "=": passed over
      {"21", "21", "", "", ""},                                // no "=": passed over
      {"REMARKS=A=B", "21", "A=B", "", ""},                    // after the first "="
      {"MEMO=", "21", "", "", ""},
      {"REMARKS=PSE\x1b[2J QSL\a\t", "21", "PSE [2J QSL  ", "", ""},  // no control byte reaches a label
  };
  for (const Case& c : cases) {
    // Fresh values for each row, so an empty column proves that the line did not go to that field.
    // For "7=RIG 100W" with "7.050_CW" the second character already differs, and all three stay
    // empty.
    zaro::RemarksValues v;
    zaro::remarks_take_line(c.line, c.frq, &v);
    EXPECT_EQ(v.remarks, c.remarks) << c.line;
    EXPECT_EQ(v.memo, c.memo) << c.line;
    EXPECT_EQ(v.band, c.band) << c.line;
  }
}

// Gives a stream placed at its start; the rewind is also what allows reading after writing. The
// caller closes it, which deletes the temporary file.
FILE* file_of(const std::string& bytes) {
  FILE* f = tmpfile();
  fwrite(bytes.data(), 1, bytes.size(), f);
  rewind(f);
  return f;
}

TEST(RemarksFile, LastLineOfAKindWinsAndOnlyRealLineEndsGo) {
  const std::string value(300, 'V');  // far beyond 39 bytes: taken whole
  // REMARKS comes twice, so LAST must replace FIRST. "MEMO WITHOUT VALUE" has no "=", so it must
  // not replace 73.
  FILE* f = file_of("REMARKS=FIRST\r\nMEMO=73\r\n21_SSB=" + value +
                    "\r\nMEMO WITHOUT VALUE\r\nREMARKS=LAST");  // no line end at the end
  zaro::RemarksValues v;
  EXPECT_TRUE(zaro::remarks_read(f, "21_SSB", &v));
  fclose(f);
  EXPECT_EQ(v.remarks, "LAST");
  EXPECT_EQ(v.memo, "73");
  EXPECT_EQ(v.band, value);
}

TEST(RemarksFile, GarbageAndVeryLongLinesAreReadWhole) {
  // The fixed seed gives the same bytes on every run.
  std::mt19937 rng(7);
  std::string bytes;
  // 1048576 random bytes hold each byte value about 4096 times, NUL and 0x1A (the DOS end-of-file
  // mark) among them. None may end the reading before the REMARKS line that follows.
  for (int i = 0; i < 1 << 20; ++i) bytes.push_back(static_cast<char>(rng() & 0xFF));
  const std::string long_value(200000, '\xB1');  // half-width kana, one line of 200 KB
  // The leading CR LF ends the random bytes, so that REMARKS starts a line of its own. Otherwise
  // an earlier "=" in the same line would decide where the value begins.
  bytes += "\r\nREMARKS=" + long_value + "\r\n";
  // This tail is made of x and y only: without "=" it is passed over, and the long remarks value
  // stays.
  for (int i = 0; i < 1000; ++i) bytes.push_back(static_cast<char>(rng() & 0x7F) == '\n' ? 'x' : 'y');
  FILE* f = file_of(bytes);
  zaro::RemarksValues v;
  EXPECT_TRUE(zaro::remarks_read(f, "7.050_CW", &v));
  fclose(f);
  EXPECT_EQ(v.remarks, long_value);
}

TEST(FrqMode, SplitsAtTheFirstUnderscoreElseAtABlank) {
  struct Case {
    const char* frq_mode;
    const char* freq;
    const char* mode;
  } cases[] = {
      {"7.050_CW", "7.050", "CW"},
      {"14.195_SSB", "14.195", "SSB"},  // held whole, not cut to 5 bytes
      {"21 SSB", "21", "SSB"},
      {"50.12", "50.12", ""},
      {"7.050 CW_X", "7.050 CW", "X"},  // "_" before a blank
      {"_CW", "", "CW"},
      {"1296.100_FM", "1296.100", "FM"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    // Each part needs room for the whole text and its NUL, since a text without a separator goes
    // into freq entire. The longest row, "1296.100_FM", takes 12 bytes.
    char freq[13], mode[13];
    zaro::split_frq_mode(c.frq_mode, freq, mode);
    EXPECT_STREQ(freq, c.freq) << c.frq_mode;
    EXPECT_STREQ(mode, c.mode) << c.frq_mode;
  }
}

// The 7.050_cw entry must match the record's 7.050_CW. The last entry, "7", is only a beginning of
// that text, so it must not replace the band line although it comes later.
const char kRmk[] =
    "REMARKS=PSE QSL TNX\r\nMEMO=73\r\n7.050_cw=RIG 100W\r\n14.195_SSB=HEXBEAM\r\n7=NOT THIS\r\n";
// The free lines stand in the order band, remarks, memo, whatever their order in the remarks file.
// RS shows 599, the first of the record's two reports.
const char kLabel0[] =
    " TO RADIO: JA1ABC  (CONFIRMING OUR QSO)\r\n"
    "DATE/TIME: Jan/05/1994 12:34_JST\r\n"
    "     2WAY: 7.050MHz CW  RS: 599\r\n"
    "RIG 100W\r\n"
    "PSE QSL TNX\r\n"
    "73\r\n"
    "\r\n"
    "\r\n";
const char kLabel1[] =
    " TO RADIO: JH1XYZ/1  (CONFIRMING OUR QSO)\r\n"
    "DATE/TIME: Feb/10/1994 21:15_JST\r\n"
    "     2WAY: 14.195MHz SSB  RS: 57\r\n"
    "HEXBEAM\r\n"
    "PSE QSL TNX\r\n"
    "73\r\n"
    "\r\n"
    "\r\n";

// The printer gets the same label as the file but without the CR bytes, so one expected text
// serves both.
std::string lf_only(std::string s) {
  s.erase(std::remove(s.begin(), s.end(), '\r'), s.end());
  return s;
}

TEST_F(QslLabel, AppendsLabelsToTheLabelFileInDosText) {
  add("JA1ABC,Jan/05/1994,12:34,7.050_CW,599,579,TARO,TOKYO,100101,*,J-*,PM95");
  add("JH1XYZ/1,Feb/10/1994,21:15,14.195_SSB,57,57,*,*,*,*,J-*,*");
  write_file("zaro.rmk", kRmk);  // found as DOS would find ZARO.RMK
  // Counted here so that only what the label calls say is compared.
  size_t before = spoken().size();
  show(0);
  EXPECT_EQ(zaro::qsl_label(zaro::g, false), 0);
  EXPECT_EQ(read_file("ZARO.TAC"), kLabel0);  // created by the first label
  show(1);
  EXPECT_EQ(zaro::qsl_label(zaro::g, false), 0);
  // The second label must follow the first, not overwrite it.
  EXPECT_EQ(read_file("ZARO.TAC"), std::string(kLabel0) + kLabel1);
  EXPECT_EQ(spoken_after(before), (Lines{"speak 作成しました", "speak 作成しました"}));
}

// A record an earlier version stored with control bytes: none reaches the
// label (a printer would act on it), nor does one of the remarks file.
TEST_F(QslLabel, NoControlByteReachesALabel) {
  add("JA1\x1b[2J,Jan/05/1994,12:34\a,7.050_CW,599,579,TARO,TOKYO,100101,*,J-*,PM95");
  write_file("ZARO.RMK", "REMARKS=PSE\x1b(0QSL\r\n");
  show(0);
  EXPECT_EQ(zaro::qsl_label(zaro::g, false), 0);
  // Each control byte becomes one blank and the rest of its sequence stays as plain text:
  // "JA1\x1b[2J" gives "JA1 [2J". With no band or memo entry, those lines are empty.
  EXPECT_EQ(read_file("ZARO.TAC"),
            " TO RADIO: JA1 [2J  (CONFIRMING OUR QSO)\r\nDATE/TIME: Jan/05/1994 12:34 _JST\r\n"
            "     2WAY: 7.050MHz CW  RS: 599\r\n\r\nPSE (0QSL\r\n\r\n\r\n\r\n");
}

TEST_F(QslLabel, EmptyRemarksFileGivesEmptyLines) {
  add("JA9ZZZ,Mar/01/1994,10:00,50.12,59,59,*,*,*,*,B-*,*");
  write_file("ZARO.RMK", "");
  show(0);
  EXPECT_EQ(zaro::qsl_label(zaro::g, false), 0);
  // "50.12" has no separator, so the mode is empty and three blanks stand before RS. Five empty
  // lines follow: band, remarks, memo and the two closing ones.
  EXPECT_EQ(read_file("ZARO.TAC"),
            " TO RADIO: JA9ZZZ  (CONFIRMING OUR QSO)\r\nDATE/TIME: Mar/01/1994 10:00_JST\r\n"
            "     2WAY: 50.12MHz   RS: 59\r\n\r\n\r\n\r\n\r\n\r\n");
}

TEST_F(QslLabel, PrinterGetsEachLabelAsOneJobWithLineFeeds) {
  add("JA1ABC,Jan/05/1994,12:34,7.050_CW,599,579,TARO,TOKYO,100101,*,J-*,PM95");
  add("JH1XYZ/1,Feb/10/1994,21:15,14.195_SSB,57,57,*,*,*,*,J-*,*");
  write_file("ZARO.RMK", kRmk);
  // The command copies its input and then adds one line to jobs.txt, so that file counts how often
  // it ran.
  setenv("ZARO_PRINTER", "cat >> printed.txt; echo job >> jobs.txt", 1);
  show(0);
  EXPECT_EQ(zaro::qsl_label(zaro::g, true), 0);
  show(1);
  EXPECT_EQ(zaro::qsl_label(zaro::g, true), 0);
  show(0);
  EXPECT_EQ(zaro::qsl_label(zaro::g, true), 0);
  EXPECT_EQ(read_file("printed.txt"), lf_only(kLabel0) + lf_only(kLabel1) + lf_only(kLabel0));
  EXPECT_EQ(read_file("jobs.txt"), "job\njob\njob\n");
  EXPECT_FALSE(fs::exists("ZARO.TAC"));
}

// One way for a label to fail. A null printer_command leaves ZARO_PRINTER unset; prepare is a
// plain function pointer, so its lambdas capture nothing; tac_exists is the state expected after
// the call.
struct FailCase {
  const char* what;
  bool printer;
  const char* printer_command;
  void (*prepare)();
  const char* heard;
  bool tac_exists;
};

TEST_F(QslLabel, ALabelNotWrittenIsSaidAndAnswersOne) {
  add("JA1ABC,Jan/05/1994,12:34,7.050_CW,599,579,TARO,TOKYO,100101,*,J-*,PM95");
  // The FIFO case would hang the test if opening the remarks file waited for a writer. The printer
  // case without remarks shows that the remarks are read before any job starts.
  const FailCase cases[] = {
      {"no remarks file", false, nullptr, [] {}, "speak ZARO.RMK not found", false},
      {"no remarks file, printer", true, "cat > printed.txt", [] {}, "speak ZARO.RMK not found",
       false},
      {"remarks file is a directory", false, nullptr, [] { fs::create_directory("ZARO.RMK"); },
       "speak ZARO.RMK not found", false},
      {"remarks file is a FIFO nobody writes to", false, nullptr, [] { mkfifo("ZARO.RMK", 0600); },
       "speak ZARO.RMK not found", false},
      {"label file is a directory", false, nullptr,
       [] {
         write_file("ZARO.RMK", kRmk);
         fs::create_directory("ZARO.TAC");
       },
       "speak  ZARO.TAC  open error", true},
      {"label file takes no bytes", false, nullptr,
       [] {
         write_file("ZARO.RMK", kRmk);
         // /dev/full can be opened, but every write to it fails for lack of space, so this reaches
         // the write error and not the open error.
         fs::create_symlink("/dev/full", "ZARO.TAC");
       },
       "speak  ZARO.TAC  write error", true},
      {"printer exits 3", true, "exit 3", [] { write_file("ZARO.RMK", kRmk); },
       "speak printer error", false},
      {"printer command missing", true, "/nonexistent/printer-command",
       [] { write_file("ZARO.RMK", kRmk); }, "speak printer error", false},
      {"printer reads nothing and fails", true, "cat > /nonexistent/dir/out",
       [] { write_file("ZARO.RMK", kRmk); }, "speak printer error", false},
  };
  for (const FailCase& c : cases) {
    // What one case leaves would change the next. remove_all deletes the symlink itself, not the
    // device it points to.
    for (const char* n : {"ZARO.RMK", "ZARO.TAC"}) fs::remove_all(n);
    c.prepare();
    if (c.printer_command) {
      setenv("ZARO_PRINTER", c.printer_command, 1);
    } else {
      unsetenv("ZARO_PRINTER");
    }
    size_t before = spoken().size();
    show(0);
    EXPECT_EQ(zaro::qsl_label(zaro::g, c.printer), 1) << c.what;
    EXPECT_EQ(spoken_after(before), Lines{c.heard}) << c.what;
    // symlink_status does not follow links, so this tests the directory entry itself.
    EXPECT_EQ(fs::exists(fs::symlink_status("ZARO.TAC")), c.tac_exists) << c.what;
    EXPECT_FALSE(fs::exists("printed.txt")) << c.what;
  }
}

TEST_F(QslLabel, FilesWithoutPermissionGiveNoLabel) {
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
  add("JA1ABC,Jan/05/1994,12:34,7.050_CW,599,579,TARO,TOKYO,100101,*,J-*,PM95");
  write_file("ZARO.RMK", kRmk);
  write_file("ZARO.TAC", "OLD");
  // Read-only: the open for appending fails and the old content stays.
  chmod("ZARO.TAC", 0444);
  show(0);
  EXPECT_EQ(zaro::qsl_label(zaro::g, false), 1);
  EXPECT_EQ(read_file("ZARO.TAC"), "OLD");
  // With the remarks unreadable, the printer label ends before a job is made.
  chmod("ZARO.RMK", 0);
  EXPECT_EQ(zaro::qsl_label(zaro::g, true), 1);
  Lines s = spoken();
  // Guards the index two from the end below.
  ASSERT_GE(s.size(), 2u);
  EXPECT_EQ(s[s.size() - 2], "speak  ZARO.TAC  open error");
  EXPECT_EQ(s.back(), "speak ZARO.RMK not found");
}

TEST_F(QslLabel, AWriteThatRunsOutOfRoomLeavesTheLabelFileAsItWas) {
  add("JA1ABC,Jan/05/1994,12:34,7.050_CW,599,579,TARO,TOKYO,100101,*,J-*,PM95");
  write_file("ZARO.RMK", kRmk);
  const std::string old = std::string(kLabel0);
  write_file("ZARO.TAC", old);
  // The file may grow by 40 bytes only: the label is longer.
  struct rlimit saved;
  getrlimit(RLIMIT_FSIZE, &saved);
  struct rlimit lim = saved;
  // The label's first line alone takes 41 bytes with its CR LF, so the write cannot complete. Only
  // the soft limit is lowered, which lets it be raised again afterwards.
  lim.rlim_cur = old.size() + 40;
  // By default SIGXFSZ ends the process; ignored, the write fails with an error that the code can
  // handle.
  auto old_handler = signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &lim);
  show(0);
  int answer = zaro::qsl_label(zaro::g, false);
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, old_handler);
  EXPECT_EQ(answer, 1);
  // Bytes written before the limit was met must have been cut off again.
  EXPECT_EQ(read_file("ZARO.TAC"), old);
  EXPECT_EQ(spoken().back(), "speak  ZARO.TAC  write error");
}

}  // namespace
