#include "zaro/backup.h"

#include <fcntl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/helpers/forwarding_files.h"
#include "tests/helpers/temp_log_dir.h"
#include "zaro/log_report.h"
#include "zaro/log_store.h"
#include "tests/helpers/global_state.h"
#include "zaro/state.h"

using zaro::g;
namespace fs = std::filesystem;

namespace {

const char kLine[] = "JA1ABC,Jan/05/1994,12:34,7.050CW,599,579,TARO,TOKYO,*,*,J--,PM95";

// The log of a switch run in a temporary folder; backup and restore run in
// this process with standard input taken from a file.
class Backup : public Headless {
 protected:
  void SetUp() override {
    Headless::SetUp();
    start_silent_speech(dir_);
    open_log();
  }
  void TearDown() override {
    close_log();
    Headless::TearDown();
  }
  void open_log() {
    zaro::state_reset();
    g.cfg.data_path = dir_ + "/";
    g.run.switch_run = true;
    testing::internal::CaptureStdout();
    zaro::log_open(zaro::g);
    testing::internal::GetCapturedStdout();
  }
  void close_log() {
    if (g.log.idx_fd >= 0) close(g.log.idx_fd);
    if (g.log.dat_fd >= 0) close(g.log.dat_fd);
    g.log.idx_fd = g.log.dat_fd = -1;
  }
  void append(const std::string& call, const std::string& memo = "*") {
    std::memset(g.log.entry, 0, sizeof g.log.entry);
    for (int f = 0; f < zaro::kFieldCount; ++f) std::strcpy(g.log.entry[f], "*");
    std::strcpy(g.log.entry[0], call.c_str());
    std::strcpy(g.log.entry[zaro::kFieldMemo], memo.c_str());
    g.log.current = g.log.count;
    ASSERT_EQ(zaro::log_append(zaro::g), 0);
  }
  // Runs a switch operation; returns its exit code; standard output in out_.
  template <class F>
  int run(F f, const std::string& answer = "") {
    write_file(dir_ + "/stdin", answer);
    EXPECT_NE(std::freopen((dir_ + "/stdin").c_str(), "rb", stdin), nullptr);
    return exit_code_of(f, &out_);
  }
  int backup(const std::string& name) {
    return run([&] { zaro::backup_write(zaro::g, (dir_ + "/" + name).c_str()); });
  }
  int restore(const std::string& text, const std::string& answer) {
    write_file(dir_ + "/in.txt", text);
    return run([&] { zaro::backup_restore(zaro::g, (dir_ + "/in.txt").c_str()); }, answer);
  }
  // The log as /t writes it, after opening it afresh.
  std::string log_text() {
    close_log();
    open_log();
    EXPECT_EQ(backup("log.txt"), 1);
    return read_file(dir_ + "/log.txt");
  }
  std::string out_;
};

const std::string kPrompt = "\nﾃｷｽﾄ から ﾃﾞｰﾀﾌｧｲﾙを作成します\n１：上書き     ２：追加     ３：中止 ?\n";

TEST_F(Backup, BackupOfAnEmptyLog) {
  EXPECT_EQ(backup("out.txt"), 1);
  EXPECT_EQ(read_file(dir_ + "/out.txt"), "");
  EXPECT_EQ(out_, "0 件 作成\n");
}

TEST_F(Backup, RestoreAndBackupGiveTheSameLines) {
  std::string text = std::string(kLine) + "\r\nJH1XYZ,Jan/06/1994,01:02,14.050CW,579,599,HANAKO,\x93\x8C\x8B\x9E,100101,memo,N--,PM9\r\n";
  EXPECT_EQ(restore(text, "1\n"), 1);
  EXPECT_EQ(out_, kPrompt + "2 件 登録\n");
  EXPECT_EQ(log_text(), text);
  EXPECT_EQ(out_, "2 件 作成\n");
  EXPECT_EQ(fs::file_size(dir_ + "/ZARO.DBC"), 28u);
}

TEST_F(Backup, FieldsAreSplitAsWritten) {
  // A,,B gives A and ",B"; a shorter last field does not keep the line
  // before's rest; missing fields are empty ("*"); the last line needs no break.
  EXPECT_EQ(restore(std::string(kLine) + "\r\nA,,B\r\nX,d,t,f,h,m,q,qth,j,memo,J--,PM9\r\nLAST,a,b", "1\n"), 1);
  EXPECT_EQ(out_, kPrompt + "4 件 登録\n");
  EXPECT_EQ(log_text(), std::string(kLine) +
                            "\r\nA,,B,*,*,*,*,*,*,*,*,*,*\r\nX,d,t,f,h,m,q,qth,j,memo,J--,PM9\r\nLAST,a,b,*,*,*,*,*,*,*,*,*\r\n");
}

TEST_F(Backup, OverwriteLeavesExactlyTheRestoredRecords) {
  for (const char* c : {"A1", "A2", "A3", "A4", "A5"}) append(c);
  EXPECT_EQ(restore("B1\r\nB2\r\nB3\r\n", "1\n"), 1);
  EXPECT_EQ(fs::file_size(dir_ + "/ZARO.DBC"), 42u);
  EXPECT_EQ(fs::file_size(dir_ + "/ZARO.DBL"), 393u);
  std::string t = log_text();
  EXPECT_EQ(g.log.count, 3);
  EXPECT_EQ(t, "B1,*,*,*,*,*,*,*,*,*,*,*\r\nB2,*,*,*,*,*,*,*,*,*,*,*\r\nB3,*,*,*,*,*,*,*,*,*,*,*\r\n");
  std::string ix = read_file(dir_ + "/ZARO.DBC");
  for (int n = 0; n < 3; ++n) EXPECT_EQ(ix[n * 14], n);
}

TEST_F(Backup, AppendAddsAfterTheLog) {
  for (const char* c : {"A1", "A2", "A3", "A4", "A5"}) append(c);
  EXPECT_EQ(restore("B1\r\nB2\r\nB3\r\n", " 2\n"), 1);
  std::string t = log_text();
  EXPECT_EQ(g.log.count, 8);
  std::string ix = read_file(dir_ + "/ZARO.DBC");
  for (int n = 0; n < 8; ++n) EXPECT_EQ(ix[n * 14], n);
  EXPECT_EQ(t.substr(t.size() - 26), "B3,*,*,*,*,*,*,*,*,*,*,*\r\n");
}

TEST_F(Backup, AnyOtherAnswerEndsWithoutReadingTheText) {
  append("A1");
  for (const char* answer : {"3\n", "0\n", "12\n", "x\n", "", "-1\n"}) {
    EXPECT_EQ(run([&] { zaro::backup_restore(zaro::g, (dir_ + "/none.txt").c_str()); }, answer), 1) << answer;
    EXPECT_EQ(out_, kPrompt) << answer;
  }
  EXPECT_EQ(fs::file_size(dir_ + "/ZARO.DBC"), 14u);
  EXPECT_EQ(run([&] { zaro::backup_restore(zaro::g, (dir_ + "/none.txt").c_str()); }, "1\n"), 1);
  EXPECT_EQ(out_, kPrompt + dir_ + "/none.txt not found");
  EXPECT_EQ(fs::file_size(dir_ + "/ZARO.DBC"), 14u);
}

TEST_F(Backup, LinesThatDoNotFitAreNamedAndNothingIsWritten) {
  append("KEEP");
  std::string long_field(40, 'x');
  std::string text = std::string(kLine) + "\r\n" +                 // 1: fine
                     "A,b,c,d,e,f,g,h,i,j,k,l,m\r\n" +             // 2: 13 fields
                     "A," + long_field + "\r\n" +                  // 3: a field of 40 bytes
                     "A," + std::string(39, 'y') + ",,,\r\n";     // 4: fine (39 bytes; ",," is one field)
  EXPECT_EQ(restore(text, "1\n"), 1);
  EXPECT_NE(out_.find("line 2: 13 fields"), std::string::npos) << out_;
  EXPECT_NE(out_.find("line 3: field 2 has 40 bytes"), std::string::npos) << out_;
  EXPECT_EQ(out_.find("line 1"), std::string::npos) << out_;
  EXPECT_EQ(out_.find("line 4"), std::string::npos) << out_;
  EXPECT_EQ(out_.find("登録"), std::string::npos) << out_;
  EXPECT_EQ(log_text(), "KEEP,*,*,*,*,*,*,*,*,*,*,*\r\n");
}

// A long text is checked in stretches side by side: its lines are numbered
// and stored in the text's order wherever the stretches meet, empty lines
// (counted, not stored) and lines ended by LF alone among them, and a line
// that does not fit is named by its number in the whole text.
TEST_F(Backup, ALongTextsLinesAreNumberedAndStoredInTheTextsOrder) {
  constexpr int kLines = 24000;
  auto record = [](int i) {
    return "JA" + std::to_string(i) + ",Jan/05/1994,12:34,7.050CW,599,579,TARO,TOKYO,*,M" + std::to_string(i) +
           ",J--,PM95";
  };
  std::string text, want;
  for (int i = 0; i < kLines; ++i) {
    if (i % 997 == 5) {
      text += i % 2 ? "\r\n" : "\n";  // an empty line
    } else {
      text += record(i) + (i % 7 == 0 ? "\n" : "\r\n");
      want += record(i) + "\r\n";
    }
  }
  const int stored = kLines - (kLines - 6) / 997 - 1;
  ASSERT_GT(text.size(), 4u * 256 * 1024);  // more than the least a stretch takes, four times
  EXPECT_EQ(restore(text + record(kLines), "1\n"), 1);  // the last line without its end
  EXPECT_EQ(out_, kPrompt + std::to_string(stored + 1) + " 件 登録\n");
  EXPECT_EQ(log_text(), want + record(kLines) + "\r\n");

  // Lines that do not fit, here and there, the first and the last among them.
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size();) {
    size_t nl = text.find('\n', at);
    lines.push_back(text.substr(at, nl + 1 - at));
    at = nl + 1;
  }
  std::string told;
  for (size_t n = 0; n < lines.size(); n += 1499) {
    lines[n] = "A,b,c,d,e,f,g,h,i,j,k,l,m,n\r\n";
    told += "line " + std::to_string(n + 1) + ": 14 fields (at most 12)\n";
  }
  lines.back() = "A," + std::string(40, 'x') + ",c," + std::string(41, 'y') + "\r\n";
  told += "line " + std::to_string(lines.size()) + ": field 2 has 40 bytes (at most 39)\n" + "line " +
          std::to_string(lines.size()) + ": field 4 has 41 bytes (at most 39)\n";
  std::string bad;
  for (const std::string& l : lines) bad += l;
  EXPECT_EQ(restore(bad, "1\n"), 1);
  EXPECT_EQ(out_, kPrompt + told + "nothing restored: the log is unchanged\n");
  EXPECT_EQ(g.log.count, stored + 1);
}

TEST_F(Backup, LongLinesAreNeverCutIntoRecords) {
  // Under DOS a line was read in pieces of 159 bytes, each piece a record.
  std::string line = "JA1ABC," + std::string(39, 'a') + "," + std::string(39, 'b') + "," +
                     std::string(39, 'c') + "," + std::string(39, 'd') + ",x";
  ASSERT_GT(line.size(), 160u);
  EXPECT_EQ(restore(line + "\r\n", "1\n"), 1);
  EXPECT_EQ(out_, kPrompt + "1 件 登録\n");
  std::string t = log_text();
  EXPECT_EQ(g.log.count, 1);
  // Each field cut to its width in the log.
  EXPECT_EQ(t, "JA1ABC," + std::string(12, 'a') + "," + std::string(6, 'b') + "," + std::string(12, 'c') +
                   "," + std::string(4, 'd') + ",x,*,*,*,*,*,*\r\n");
}

TEST_F(Backup, ARestoreOfManyBlocksStoresEachLineAsItsOwnAppendWould) {
  // Records are written many at a time: a text longer than a block, after
  // records already there, its lines each stored as when written one by one
  // (a zero byte ends a text; a lead byte alone at a field's end is dropped;
  // a text longer than its field is cut), numbered on without a gap.
  append("A1");
  append("A2");
  const std::string odd[] = {
      std::string("Z\0Q,Jan/05/1994,12:34", 22),                  // Call "Z"
      "LEAD,Jan/05/1994,12:3\x81,7.050CW",                         // Time "12:3" (width 6)
      "CUT,Jan/05/1994,12:34,7.050CW,59999,579,TARO,TOKYO,1001",  // hRS "5999" (width 4)
  };
  const std::string stored[] = {
      "Z,Jan/05/1994,12:34,*,*,*,*,*,*,*,*,*",
      "LEAD,Jan/05/1994,12:3,7.050CW,*,*,*,*,*,*,*,*",
      "CUT,Jan/05/1994,12:34,7.050CW,5999,579,TARO,TOKYO,1001,*,*,*",
  };
  std::string text, want = "A1,*,*,*,*,*,*,*,*,*,*,*\r\nA2,*,*,*,*,*,*,*,*,*,*,*\r\n";
  constexpr int kLines = 9000;
  for (int i = 0; i < kLines; ++i) {
    if (i % 1000 == 999) {
      text += odd[i / 1000 % 3] + "\r\n";
      want += stored[i / 1000 % 3] + "\r\n";
    } else {
      std::string l = "JA" + std::to_string(i) + ",Jan/05/1994,12:34,7.050CW,599,579,TARO,TOKYO,*,*,J--,PM95";
      text += l + "\r\n";
      want += l + "\r\n";
    }
  }
  EXPECT_EQ(restore(text, "2\n"), 1);
  EXPECT_EQ(out_, kPrompt + std::to_string(kLines) + " 件 登録\n");
  EXPECT_EQ(log_text(), want);
  std::string ix = read_file(dir_ + "/ZARO.DBC");
  ASSERT_EQ(ix.size(), (kLines + 2) * 14u);
  for (int n = 0; n < kLines + 2; ++n) {
    ASSERT_EQ(static_cast<unsigned char>(ix[n * 14]) | static_cast<unsigned char>(ix[n * 14 + 1]) << 8, n);
  }
  // Nothing of a text after its zero byte is stored: the field is zero after it.
  EXPECT_EQ(ix.substr((2 + 999) * 14 + 2, 12), std::string("Z") + std::string(11, '\0'));
}

TEST_F(Backup, ARecordWithACommaInAFieldIsWrittenAndNamed) {
  append("A1");
  append("A2", "ONE,TWO");
  append("A3");
  append("A4", "");  // an empty text (not the empty mark) before the last field
  EXPECT_EQ(backup("out.txt"), 1);
  EXPECT_EQ(read_file(dir_ + "/out.txt"),
            "A1,*,*,*,*,*,*,*,*,*,*,*\r\nA2,*,*,*,*,*,*,*,*,ONE,TWO,*,*\r\nA3,*,*,*,*,*,*,*,*,*,*,*\r\n"
            "A4,*,*,*,*,*,*,*,*,,*,*\r\n");
  EXPECT_NE(out_.find("record 1: a field holds a comma"), std::string::npos) << out_;
  EXPECT_NE(out_.find("record 3: a field holds"), std::string::npos) << out_;
  EXPECT_EQ(out_.find("record 0"), std::string::npos) << out_;
  EXPECT_EQ(out_.find("record 2"), std::string::npos) << out_;
  EXPECT_NE(out_.find("4 件 作成\n"), std::string::npos) << out_;
}

// A line is looked at eight bytes a step: a comma or line break is found at
// any place of a text, up to the last byte of a full-width field, and nothing
// after a text's zero byte counts (bytes another program left there).
TEST_F(Backup, ACommaOrLineBreakAnywhereInATextIsNamedAndNothingAfterIt) {
  const std::string full(32, 'm');  // Memo: 32 bytes wide
  struct Case {
    std::string memo;
    bool named;
  };
  const Case cases[] = {
      {"1234567,", true},             // the last byte of the first word
      {"12345678,", true},            // the first byte of the second
      {full.substr(0, 31) + ",", true},  // the field's last byte
      {full.substr(0, 15) + "\r", true},
      {full.substr(0, 23) + "\n", true},
      {full, false},
      {"12345678", false},
  };
  for (const Case& c : cases) append("A", c.memo);
  // A text ended by its zero byte with commas and line breaks stored after it.
  append("B", "ABCDEFGHIJ");
  {
    std::string dat = read_file(dir_ + "/ZARO.DBL");
    const size_t at = std::size(cases) * zaro::kDataRecordSize + zaro::kFieldSlots[zaro::kFieldMemo].offset;
    dat.replace(at + 10, 22, std::string("\0,\r\n,,,,,,,,,,,,,,,,,,", 22));
    write_file(dir_ + "/ZARO.DBL", dat);
  }
  EXPECT_EQ(backup("out.txt"), 1);
  for (size_t i = 0; i <= std::size(cases); ++i) {
    const bool named = out_.find("record " + std::to_string(i) + ":") != std::string::npos;
    EXPECT_EQ(named, i < std::size(cases) && cases[i].named) << "record " << i << "\n" << out_;
  }
  const std::string text = read_file(dir_ + "/out.txt");
  EXPECT_NE(text.find("B,*,*,*,*,*,*,*,*,ABCDEFGHIJ,*,*\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("A,*,*,*,*,*,*,*,*," + full + ",*,*\r\n"), std::string::npos) << text;
}

// A long log's lines are made in stretches side by side: they come out in
// the log's order, each record that cannot be read back named once and in
// order, wherever the stretches meet; a data file that cannot be read past
// a record gives the lines before it, then the read error.
TEST_F(Backup, ALongLogsLinesComeInOrderUpToWhereItCannotBeRead) {
  constexpr int kLines = 9000;
  auto line = [](int i, char memo) {
    return "JA" + std::to_string(i) + ",Jan/05/1994,12:34,7.050CW,599,579,TARO,TOKYO,*," + memo + std::to_string(i) +
           ",J--,PM95\r\n";
  };
  std::string text;
  for (int i = 0; i < kLines; ++i) text += line(i, 'M');
  ASSERT_EQ(restore(text, "1\n"), 1);
  // A comma for the Memo's first byte in records on either side of where
  // stretches of 2, 3 or 4 would meet.
  const int bad[] = {0, 2249, 2250, 2999, 3000, 4499, 4500, 6750, 8999};
  std::string dat = read_file(dir_ + "/ZARO.DBL");
  for (int b : bad) dat[static_cast<size_t>(b) * zaro::kDataRecordSize + zaro::kFieldSlots[zaro::kFieldMemo].offset] = ',';
  write_file(dir_ + "/ZARO.DBL", dat);
  auto want = [&](int upto) {
    std::string t, out;
    for (int i = 0; i < upto; ++i) {
      const bool named = std::find(std::begin(bad), std::end(bad), i) != std::end(bad);
      t += line(i, named ? ',' : 'M');
      if (named) {
        out += "record " + std::to_string(i) +
               ": a field holds a comma or a line break, or no text; this line cannot be restored as it is\n";
      }
    }
    return std::pair(t, out);
  };
  close_log();
  open_log();
  EXPECT_EQ(backup("out.txt"), 1);
  auto [all, told] = want(kLines);
  EXPECT_EQ(read_file(dir_ + "/out.txt"), all);
  EXPECT_EQ(out_, told + "9000 件 作成\n");

  // Every read of the data file past record 5000 fails, as on a bad sector.
  struct Unreadable : ForwardingFiles {
    int dat = -1;
    long read_at(int fd, long long at, void* buf, size_t n) override {
      constexpr long long kEnd = 5000LL * zaro::kDataRecordSize;
      if (fd != dat) return base_.read_at(fd, at, buf, n);
      if (at >= kEnd) {
        errno = EIO;
        return -1;
      }
      return base_.read_at(fd, at, buf, std::min<size_t>(n, static_cast<size_t>(kEnd - at)));
    }
  } unreadable;
  unreadable.dat = g.log.dat_fd;
  g.log.files = &unreadable;
  EXPECT_EQ(backup("part.txt"), 1);
  g.log.files = &posix_files();
  auto [part, part_told] = want(5000);
  EXPECT_EQ(read_file(dir_ + "/part.txt"), part);
  EXPECT_EQ(out_, part_told + g.log.dat_name + " read error\n");
}

TEST_F(Backup, BackupThatCannotBeWrittenSaysSo) {
  fs::create_directory(dir_ + "/adir");
  EXPECT_EQ(backup("adir"), 1);
  EXPECT_EQ(out_, dir_ + "/adir create error");
  append("A1");
  EXPECT_EQ(run([] { zaro::backup_write(zaro::g, "/dev/full"); }), 1);
  EXPECT_EQ(out_, "/dev/full write error\n");
}

TEST_F(Backup, TheLogsOwnFilesAreNeitherWrittenOverNorRestoredFrom) {
  append("A1");
  append("A2");
  const std::string idx = read_file(dir_ + "/ZARO.DBC"), dat = read_file(dir_ + "/ZARO.DBL");
  fs::create_symlink(dir_ + "/ZARO.DBL", dir_ + "/link.txt");
  for (const char* name : {"ZARO.DBL", "ZARO.DBC", "link.txt"}) {
    SCOPED_TRACE(name);
    const std::string path = dir_ + "/" + name;
    EXPECT_EQ(backup(name), 1);
    EXPECT_EQ(out_.rfind(path + " create error", 0), 0u) << out_;
    EXPECT_EQ(out_.find("作成"), std::string::npos) << out_;
    EXPECT_EQ(run([&] { zaro::backup_restore(zaro::g, path.c_str()); }, "1\n"), 1);
    EXPECT_NE(out_.find(path + " is a file of the log itself"), std::string::npos) << out_;
    EXPECT_EQ(out_.find("登録"), std::string::npos) << out_;
    EXPECT_EQ(read_file(dir_ + "/ZARO.DBC"), idx);
    EXPECT_EQ(read_file(dir_ + "/ZARO.DBL"), dat);
  }
  EXPECT_EQ(g.log.count, 2);
}

TEST_F(Backup, ARestoreThatWouldPassTheLimitIsRefused) {
  int fi = open((dir_ + "/ZARO.DBC").c_str(), O_RDWR), fd = open((dir_ + "/ZARO.DBL").c_str(), O_RDWR);
  ASSERT_EQ(ftruncate(fi, 32766L * 14), 0);
  ASSERT_EQ(ftruncate(fd, 32766L * 131), 0);
  close(fi);
  close(fd);
  close_log();
  open_log();
  ASSERT_EQ(g.log.count, 32766);
  EXPECT_EQ(restore("A\r\nB\r\n", "2\n"), 1);
  EXPECT_NE(out_.find("ﾃﾞｰﾀｶﾞ ｲｯﾊﾟｲﾃﾞｽ"), std::string::npos) << out_;
  EXPECT_EQ(fs::file_size(dir_ + "/ZARO.DBC"), 32766u * 14);
  EXPECT_EQ(trace().back(), "speak ﾃﾞｰﾀｶﾞ ｲｯﾊﾟｲﾃﾞｽ");
  close_log();
  open_log();
  EXPECT_EQ(restore("A\r\n", "2\n"), 1);  // the last one fits
  EXPECT_EQ(fs::file_size(dir_ + "/ZARO.DBC"), 32767u * 14);
}

}  // namespace
