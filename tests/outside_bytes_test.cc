// Bytes from outside the program, in whole runs: what an imported file, a
// list text or a log of an earlier version holds never acts on the
// terminal, the screen or the bell; what an import stores can always be
// backed up and restored; and a printer command that does not return holds
// nothing up.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "tests/helpers/folder_run_test.h"
#include "tests/helpers/live_zaro.h"
#include "tests/helpers/run_process.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;
const std::string kZaro = std::string(ZARO_BINARY_DIR) + "/zaro";
const std::string kClubconv = std::string(ZARO_BINARY_DIR) + "/clubconv";
const std::string kFixtures = std::string(ZARO_SOURCE_DIR) + "/tests/helpers/interchange/";
constexpr int kPrinterLimitMs = 10000;  // how long zaro lets a printer command run

// An ADIF field: <NAME:length>value.
std::string adif(const std::string& name, const std::string& value) {
  return "<" + name + ":" + std::to_string(value.size()) + ">" + value;
}

bool has_control_byte(const std::string& s) {
  return std::any_of(s.begin(), s.end(), [](char c) {
    unsigned char b = static_cast<unsigned char>(c);
    return (b < 0x20 && b != '\n') || b == 0x7F;
  });
}

class OutsideBytes : public FolderRunTest {
 protected:
  void SetUp() override { open_folder("outside"); }
  // Field bytes written into the log's files as an earlier version could
  // have stored them: Call at offset 2 of entry n, Qra at 38 of record n.
  void patch_log(int n, const std::string& call, const std::string& qra) {
    std::string idx = read_file(path("T.DBC")), dat = read_file(path("T.DBL"));
    if (!call.empty()) idx.replace(static_cast<size_t>(n) * 14 + 2, call.size(), call);
    if (!qra.empty()) dat.replace(static_cast<size_t>(n) * 131 + 38, qra.size(), qra);
    write_file(path("T.DBC"), idx);
    write_file(path("T.DBL"), dat);
  }
  // One headless run of these keys; the trace's lines and the screen at
  // the script's "screen".
  std::vector<std::string> run_keys(const std::string& keys, std::string* screen) {
    write_file(path("keys"), keys);
    std::map<std::string, std::string> env = env_;
    env["ZARO_KEYS"] = path("keys");
    env["ZARO_TRACE"] = path("trace");
    env["ZARO_SCREEN"] = path("screen");
    write_file(path("trace"), "");
    write_file(path("screen"), "");
    run_process({kZaro, "T.CFG"}, env, dir_, "");
    *screen = read_file(path("screen"));
    *screen = screen->substr(0, screen->find("--\n"));  // the screen of the script's "screen"
    return lines_of(read_file(path("trace")));
  }
};

const char kLine[] = "JA1ABC,Jan/05/1994,12:34,7.050_CW,599,579,TARO,TOKYO,100101,*,J--,PM95\r\n";

// Escape sequences in a file's fields, in the records /i reports on, reach
// standard output escaped ("\x1b"), and what is stored has blanks for them.
TEST_F(OutsideBytes, ImportReportLinesShowTheFilesControlBytesEscaped) {
  const std::string text =
      "<EOH>\n" + adif("CALL", "\x1b]2;OWNED\a\x1b[2J") + adif("TIME_ON", "1200") + "<EOR>\n" +
      adif("CALL", "JA1ZZZ") + adif("QSO_DATE", "2026\x1b[5m") + adif("TIME_ON", "1200") + "<EOR>\n" +
      adif("CALL", "JA1\x1b[2J") + adif("QSO_DATE", "20260105") + adif("TIME_ON", "1200") +
      adif("NAME", "\a\a\a") + adif("QTH", "Tokyo\r\nChiyoda") + adif("COMMENT", "\xC2\x9B" "5m \xE5\xB1\xB1") +
      "<EOR>\n";
  write_file(path("hostile.adi"), text);
  ProcessResult r = zaro({"/i", "T.CFG", "hostile.adi"});
  ASSERT_EQ(r.exit_code, 1) << r.out;
  EXPECT_FALSE(has_control_byte(r.out)) << r.out;
  EXPECT_NE(r.out.find("QSO_DATE 2026\\x1b[5m is not a date"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(": control characters replaced by blanks: Call 1, Qra 3, Qth 2, Memo 1\n"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("1 added"), std::string::npos) << r.out;
  // The log holds blanks where the file had control bytes.
  std::string problem;
  std::vector<LogRecord> log = read_log(path("T.DBC"), path("T.DBL"), &problem);
  ASSERT_EQ(log.size(), 1u) << problem;
  EXPECT_EQ(log[0].field[0], "JA1 [2J");
  EXPECT_EQ(log[0].field[6], "   ");
  EXPECT_EQ(log[0].field[7], "Tokyo  Chiyoda");
  EXPECT_EQ(log[0].field[9], " 5m \x8E\x52");  // the C1 control (UTF-8) a blank before the conversion
}

// /e's notes name a stored call sign; one that an earlier version stored
// with an escape sequence is printed escaped.
TEST_F(OutsideBytes, ExportNotesShowAStoredCallSignEscaped) {
  restore("JA1ABC,not a date,12:34,7.050_CW,599,579,TARO,TOKYO,100101,*,J--,PM95\r\n");
  patch_log(0, std::string("JA1\x1b[2J", 7), "");
  ProcessResult r = zaro({"/e", "T.CFG", "out.adi"});
  ASSERT_EQ(r.exit_code, 1) << r.out;
  EXPECT_FALSE(has_control_byte(r.out)) << r.out;
  EXPECT_NE(r.out.find("JA1\\x1b[2J"), std::string::npos) << r.out;
}

// A Qra of three BEL bytes rings no bell: through /i and through clubconv
// it is stored as blanks (each run says so), and one stored by an earlier
// version is shown escaped within its cell, the rest of the screen as with
// any other text.
TEST_F(OutsideBytes, BellsInATextRingNothing) {
  write_file(path("bells.adi"), "<EOH>\n" + adif("CALL", "JA1ABC") + adif("QSO_DATE", "19940105") +
                                    adif("TIME_ON", "0334") + adif("NAME", "\a\a\a") + "<EOR>\n");
  ProcessResult r = zaro({"/i", "T.CFG", "bells.adi"});
  EXPECT_NE(r.out.find(": control characters replaced by blanks: Qra 3"), std::string::npos) << r.out;
  std::string problem;
  std::vector<LogRecord> log = read_log(path("T.DBC"), path("T.DBL"), &problem);
  ASSERT_EQ(log.size(), 1u) << problem;
  EXPECT_EQ(log[0].field[6], "   ");

  // clubconv: the club list a lookup fills Qth and Memo from.
  write_file(path("club.txt"), "JA1ABC,101,\a\a\aTOKYO,\a\a\a\r\n");
  ProcessResult c = run_process({kClubconv, "/b"}, env_, dir_, "");
  EXPECT_EQ(c.exit_code, 0);
  EXPECT_NE(c.out.find("1 line: 6 control characters replaced by blanks"), std::string::npos) << c.out;
  EXPECT_EQ(read_file(path("club.dbl")).find('\a'), std::string::npos);

  // A log of an earlier version: the Qra cell in View mode.
  fs::remove(path("T.DBC"));
  fs::remove(path("T.DBL"));
  restore(kLine);
  const std::string keys = "key HOME\nkey RIGHT\nkey RIGHT\nkey RIGHT\nkey RIGHT\nkey RIGHT\nkey RIGHT\nscreen\n";
  std::string plain_screen, screen;
  std::vector<std::string> plain = run_keys(keys, &plain_screen);
  ASSERT_NE(std::find(plain.begin(), plain.end(), "speak TARO"), plain.end());
  patch_log(0, "", std::string("\a\a\a\0", 4));
  std::vector<std::string> trace = run_keys(keys, &screen);
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "beep"), 0) << testing::PrintToString(trace);
  ASSERT_EQ(screen.size(), plain_screen.size());
  // Row 8, the Qra cell from column 6: nine columns, whole escapes only.
  const size_t row8 = 7 * 81;
  EXPECT_EQ(screen.substr(row8 + 5, 9), "\\x07\\x07 ");
  std::string a = screen, b = plain_screen;
  a.replace(row8 + 5, 9, 9, '.');
  b.replace(row8 + 5, 9, 9, '.');
  // The message line (row 12) says the text too: escaped there as well.
  const size_t row12 = 11 * 81;
  EXPECT_EQ(screen.substr(row12, 80), "   \\x07\\x07\\x07" + std::string(65, ' '));
  a.replace(row12, 80, 80, '.');
  b.replace(row12, 80, 80, '.');
  EXPECT_EQ(a, b);
}

// An import of a logbook site's export whose names, places and comments
// hold commas, then /t, then /b into a new log: the same bytes, and /t has
// no line it cannot restore.
TEST_F(OutsideBytes, AnImportedLogIsBackedUpAndRestoredByteForByte) {
  fs::copy_file(kFixtures + "qrz_style.adi", path("qrz.adi"));
  ProcessResult i = zaro({"/i", "T.CFG", "qrz.adi"});
  ASSERT_EQ(i.exit_code, 1) << i.out;
  EXPECT_NE(i.out.find("8 records: 8 added"), std::string::npos) << i.out;
  size_t said = 0;
  for (const std::string& l : lines_of(i.out)) said += l.find(": commas replaced by full-width commas") != std::string::npos;
  EXPECT_EQ(said, 5u) << i.out;  // records with commas in NAME, QTH or COMMENT
  ProcessResult t = zaro({"/t", "T.CFG", "backup.txt"});
  ASSERT_EQ(t.exit_code, 1);
  EXPECT_EQ(t.out.find("cannot be restored"), std::string::npos) << t.out;
  EXPECT_NE(t.out.find("8 "), std::string::npos) << t.out;
  write_file(path("U.CFG"), "DATA_PATH=./\r\n");
  ProcessResult b = zaro({"/b", "U.CFG", "backup.txt"}, "1\n");
  ASSERT_EQ(b.exit_code, 1);
  EXPECT_EQ(b.out.find("fields (at most"), std::string::npos) << b.out;
  EXPECT_EQ(log_bytes("U"), log_bytes("T"));
}

// A restore text's control bytes become blanks, and the run names the lines.
TEST_F(OutsideBytes, ARestoreTextsControlBytesBecomeBlanks) {
  restore(std::string(kLine) + "JA2\x1b[2J,Jan/05/1994,12:34,7.050_CW,599,579,\a\a\a,TOKYO,*,A\rB,J--,*\r\n");
  std::string problem;
  std::vector<LogRecord> log = read_log(path("T.DBC"), path("T.DBL"), &problem);
  ASSERT_EQ(log.size(), 2u) << problem;
  EXPECT_EQ(log[1].field[0], "JA2 [2J");
  EXPECT_EQ(log[1].field[6], "   ");
  EXPECT_EQ(log[1].field[9], "A B");
  write_file(path("in.txt"), "JA2\x1b[2J,Jan/05/1994\r\n");
  ProcessResult r = zaro({"/b", "T.CFG", "in.txt"}, "2\n");
  EXPECT_NE(r.out.find("line 1: 1 control characters replaced by blanks"), std::string::npos) << r.out;
}

// A Memo holding CR LF (an earlier version's log) is written into one line
// of the backup text, with blanks for the line break.
TEST_F(OutsideBytes, ALineBreakInAMemoKeepsTheBackupLineWhole) {
  restore(kLine);
  std::string dat = read_file(path("T.DBL"));
  dat.replace(88, 4, "A\r\nB");
  write_file(path("T.DBL"), dat);
  ProcessResult t = zaro({"/t", "T.CFG", "backup.txt"});
  EXPECT_EQ(read_file(path("backup.txt")),
            "JA1ABC,Jan/05/1994,12:34,7.050_CW,599,579,TARO,TOKYO,100101,A  B,J--,PM95\r\n");
}

// A printer command that does not return: the keys are answered while it
// runs, and after its time it is ended and "printer error" said.
TEST_F(OutsideBytes, APrinterThatDoesNotReturnHoldsNothingUp) {
  write_file(path("ZARO.CFG"), "DATA_PATH=./\r\n");
  restore(kLine, "ZARO.CFG");
  write_file(path("ZARO.RMK"), "REMARKS=PSE QSL TNX\r\n");
  std::map<std::string, std::string> env = env_;
  env["ZARO_PRINTER"] = "echo $$ > printer.pid; sleep 100";
  LiveZaro z;
  ASSERT_TRUE(z.start({kZaro, "ZARO.CFG"}, env, dir_, path("trace"))) << z.error();
  ASSERT_TRUE(z.wait_for("speak Call:")) << z.err();
  z.send("key HOME\n");
  ASSERT_TRUE(z.wait_for("speak JA1ABC")) << z.err();
  const auto asked = Clock::now();
  z.send("key SHIFT F2\n");
  // The mark's beep, and the field said again once the label has gone its way.
  ASSERT_TRUE(z.wait_for("beep")) << z.err();
  ASSERT_TRUE(z.wait_for("speak JA1ABC")) << z.err();
  // Keys, each answered at once, while the command runs.
  z.send("key RIGHT\n");
  ASSERT_TRUE(z.wait_for("speak Jan/05/1994")) << z.err();
  z.send("key RIGHT\n");
  ASSERT_TRUE(z.wait_for("speak 12:34")) << z.err();
  const auto answered = Clock::now();
  EXPECT_EQ(std::count(z.seen().begin(), z.seen().end(), "speak printer error"), 0);
  // Its end is said without a key (the bound only catches a hang).
  ASSERT_TRUE(z.wait_for("speak printer error", 40000)) << z.err();
  const auto told = Clock::now();
  EXPECT_LT(answered - asked, told - asked);
  EXPECT_GE(told - asked, std::chrono::milliseconds(kPrinterLimitMs));
  // The command's own process was ended with it.
  const std::string pid_text = read_file(path("printer.pid"));
  ASSERT_FALSE(pid_text.empty());
  const pid_t shell = static_cast<pid_t>(std::stol(pid_text));
  bool gone = false;
  for (int i = 0; i < 500 && !gone; ++i) {
    const std::string stat = read_file("/proc/" + std::to_string(shell) + "/stat");
    gone = stat.empty() || stat.find(") Z") != std::string::npos;
    if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(gone) << pid_text << " " << read_file("/proc/" + std::to_string(shell) + "/stat");
  z.send("key RIGHT\n");
  ASSERT_TRUE(z.wait_for("speak 7.050_CW")) << z.err();
  z.finish();
}

}  // namespace
