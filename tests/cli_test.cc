// zaro as a user or a script meets it: the built binary run in a fresh folder,
// with its standard input, output, exit code, trace and files looked at.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "common/cp932.h"
#include "tests/helpers/run_process.h"

namespace fs = std::filesystem;

namespace {

const std::string kZaro = std::string(ZARO_BINARY_DIR) + "/zaro";

std::string sj(const std::string& utf8) {
  std::string out;
  EXPECT_TRUE(utf8_to_cp932(utf8, out)) << utf8;
  return out;
}

class Cli : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = make_temp_dir("cli");
    env_ = program_env();
    env_["ZARO_TRACE"] = dir_ + "/trace";
    write_file(path("ZARO.CFG"), "DATA_PATH=./\r\nRSNUM=599");
  }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(dir_);
  }
  std::string path(const std::string& name) const { return dir_ + "/" + name; }

  ProcessResult zaro(const std::vector<std::string>& args, const std::string& in = "") {
    write_file(path("trace"), "");
    std::vector<std::string> argv = {kZaro};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_process(argv, env_, dir_, in);
  }
  // Under /bin/sh with a file size limit (512-byte blocks), SIGXFSZ ignored
  // by the shell (or left to zaro itself).
  ProcessResult zaro_limited(int blocks, const std::vector<std::string>& args, const std::string& in,
                             bool trap = true) {
    write_file(path("trace"), "");
    std::string cmd = std::string(trap ? "trap '' XFSZ; " : "") + "ulimit -f " + std::to_string(blocks) +
                      "; exec \"$0\" \"$@\"";
    std::vector<std::string> argv = {"/bin/sh", "-c", cmd, kZaro};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_process(argv, env_, dir_, in);
  }
  // An ordinary run on the headless console with this key script.
  ProcessResult ordinary(const std::string& keys, const std::vector<std::string>& args = {"ZARO.CFG"}) {
    write_file(path("keys"), keys);
    env_["ZARO_KEYS"] = path("keys");
    ProcessResult r = zaro(args);
    env_.erase("ZARO_KEYS");
    return r;
  }
  std::vector<std::string> trace() const {
    return lines_of(without_voice_lines(read_file(path("trace"))));
  }
  // Restores this backup text (UTF-8 here) into the log with answer 1.
  void restore(const std::string& utf8_text) {
    write_file(path("in.txt"), sj(utf8_text));
    ProcessResult r = zaro({"/b", "ZARO.CFG", "in.txt"}, "1\n");
    ASSERT_EQ(r.exit_code, 1) << r.out << r.err;
    ASSERT_NE(r.out.find("登録"), std::string::npos) << r.out;
  }
  // The log as /t writes it, in UTF-8.
  std::string backup() {
    ProcessResult r = zaro({"/t", "ZARO.CFG", "out.txt"});
    EXPECT_EQ(r.exit_code, 1) << r.out << r.err;
    return cp932_to_utf8(read_file(path("out.txt")));
  }
  static std::string lines(int n, int from = 0) {
    std::string t;
    for (int i = from; i < from + n; ++i) {
      t += "JA" + std::to_string(i) + ",Jan/05/1994,12:34,7.050CW,599,579,TARO,TOKYO,*,*,J--,PM95\r\n";
    }
    return t;
  }
  std::string dir_;
  std::map<std::string, std::string> env_;
};

const char kUsage[] =
    "usage: a>zaro [/b | /t]  [zaro制御ﾌｧｲﾙ名]  [対象となる ﾃｷｽﾄﾌｧｲﾙ名]\n"
    "\nﾊﾟﾗﾒｰﾀ:\n"
    "    /t .. zaroのﾃﾞｰﾀをﾃｷｽﾄﾊﾞｯｸｱｯﾌﾟ\n"
    "    /b .. ﾃｷｽﾄﾊﾞｯｸｱｯﾌﾟﾌｧｲﾙから　zaroのﾃﾞｰﾀを作成\n"
    "    /e .. zaroのﾃﾞｰﾀを ADIF(.adi .adx)か CSV(.csv)へ\n"
    "    /i .. ADIF(.adi .adx)か CSVから zaroのﾃﾞｰﾀへ追加･QSL確認\n";
const char kPrompt[] = "\nﾃｷｽﾄ から ﾃﾞｰﾀﾌｧｲﾙを作成します\n１：上書き     ２：追加     ３：中止 ?\n";

TEST_F(Cli, UsageAndSwitchError) {
  for (auto args : std::vector<std::vector<std::string>>{{"/t", "ZARO.CFG"}, {"/t", "a", "b", "c"}, {"/b"}}) {
    ProcessResult r = zaro(args);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, kUsage);
  }
  EXPECT_FALSE(fs::exists(path("ZARO.DBC")));

  ProcessResult r = zaro({"/q", "ZARO.CFG", "OUT.TXT"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, "新規ﾃﾞｰﾀ作成しました\nswitch error\n");
  EXPECT_EQ(trace(), std::vector<std::string>{"speak 新規ﾃﾞｰﾀ作成しました"});
  EXPECT_TRUE(fs::exists(path("ZARO.DBC")));
  EXPECT_TRUE(fs::exists(path("ZARO.DBL")));
  EXPECT_FALSE(fs::exists(path("OUT.TXT")));
}

TEST_F(Cli, ControlFileMessages) {
  fs::remove(path("ZARO.CFG"));
  ProcessResult r = zaro({});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, "制御ﾌｧｲﾙ ZARO.CFG  not found\n");
  write_file(path("ZARO.CFG"), ";DATA_PATH=./\r\ndata_path=./\r\n");
  r = zaro({"/t", "ZARO.CFG", "x.txt"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, "ﾃﾞｰﾀﾊﾟｽの指定がないか　制御ﾌｧｲﾙではありません。\n");
  std::string long_name(300, 'c');
  r = zaro({long_name + ".CFG"});
  EXPECT_EQ(r.out, "制御ﾌｧｲﾙ " + long_name + ".CFG  not found\n");
  // A FIFO nobody writes to, or a device, is no control file: never waited on.
  ASSERT_EQ(mkfifo(path("FIFO.CFG").c_str(), 0600), 0);
  for (const std::string& name : {std::string("FIFO.CFG"), std::string("/dev/zero")}) {
    r = zaro({"/t", name, "x.txt"});
    EXPECT_EQ(r.exit_code, 1) << name;
    EXPECT_EQ(r.out, "制御ﾌｧｲﾙ " + name + "  not found\n");
  }
  EXPECT_FALSE(fs::exists(path("x.txt")));
}

TEST_F(Cli, BackupAndRestoreRoundTrip) {
  ProcessResult r = zaro({"/t", "ZARO.CFG", "out.txt"});
  EXPECT_EQ(r.out, "新規ﾃﾞｰﾀ作成しました\n0 件 作成\n");
  EXPECT_EQ(read_file(path("out.txt")), "");

  std::string text = lines(4) + "JH1XYZ,Jan/06/1994,01:02,14.050CW,579,599,花子,東京都,100101,ﾒﾓ,N--,PM9";
  write_file(path("in.txt"), sj(text));
  r = zaro({"/b", "ZARO.CFG", "in.txt"}, "1\n");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, std::string(kPrompt) + "5 件 登録\n");
  EXPECT_EQ(fs::file_size(path("ZARO.DBC")), 70u);
  EXPECT_EQ(fs::file_size(path("ZARO.DBL")), 655u);
  EXPECT_EQ(backup(), text + "\r\n");

  // Append three, then overwrite with those three alone.
  write_file(path("in.txt"), lines(3, 10));
  r = zaro({"/B", "ZARO.CFG", "in.txt"}, "2\n");
  EXPECT_EQ(r.out, std::string(kPrompt) + "3 件 登録\n");
  EXPECT_EQ(backup(), text + "\r\n" + lines(3, 10));
  r = zaro({"/b", "ZARO.CFG", "in.txt"}, "1\n");
  EXPECT_EQ(backup(), lines(3, 10));
  EXPECT_EQ(fs::file_size(path("ZARO.DBC")), 42u);

  r = zaro({"/b", "ZARO.CFG", "missing.txt"}, "3\n");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, kPrompt);
  r = zaro({"/b", "ZARO.CFG", "missing.txt"}, "1\n");
  EXPECT_EQ(r.out, std::string(kPrompt) + "missing.txt not found");
  EXPECT_EQ(backup(), lines(3, 10));
}

TEST_F(Cli, BadBackupTextIsRefusedWhole) {
  restore(lines(2));
  std::string bad = lines(1) + "A,B,C,D,E,F,G,H,I,J,K,L,M\r\n" + std::string(50, 'x') + "\r\n" +
                    std::string("\x81\xFF\x00\x1B[2J,\xFE", 9) + "\r\n";
  write_file(path("in.txt"), bad);
  ProcessResult r = zaro({"/b", "ZARO.CFG", "in.txt"}, "1\n");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.out.find("line 2:"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("line 3:"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("line 1:"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("line 4:"), std::string::npos) << r.out;
  EXPECT_EQ(backup(), lines(2));

  // Bytes that are not CP932 are kept as they are; a control byte becomes a
  // blank, and the line is named.
  write_file(path("in.txt"), "\x81\xFF\x1B[2J,\xFE\r\n");
  r = zaro({"/b", "ZARO.CFG", "in.txt"}, "2\n");
  EXPECT_EQ(r.out, std::string(kPrompt) + "line 1: 1 control characters replaced by blanks\n1 件 登録\n");
  zaro({"/t", "ZARO.CFG", "out.txt"});
  std::string t = read_file(path("out.txt"));
  EXPECT_EQ(t.substr(t.size() - 30), "\x81\xFF [2J,\xFE,*,*,*,*,*,*,*,*,*,*\r\n");
}

TEST_F(Cli, MissingIndexBesideDataRefusesToStart) {
  restore(lines(3));
  fs::remove(path("ZARO.DBC"));
  std::string data = read_file(path("ZARO.DBL"));
  for (auto args : std::vector<std::vector<std::string>>{{"/t", "ZARO.CFG", "out.txt"}, {"/b", "ZARO.CFG", "in.txt"}}) {
    ProcessResult r = zaro(args, "1\n");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.out.find("./ZARO.DBC is missing, but ./ZARO.DBL holds records"), std::string::npos) << r.out;
    EXPECT_FALSE(fs::exists(path("ZARO.DBC")));
    EXPECT_EQ(read_file(path("ZARO.DBL")), data);
  }
  ProcessResult r = ordinary("key ESC\n");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.out.find("ZARO.DBC is missing"), std::string::npos) << r.out;
  EXPECT_EQ(trace(), std::vector<std::string>{"speak ｲﾝﾃﾞｯｸｽﾌｧｲﾙｶﾞ ｱﾘﾏｾﾝ"});
  EXPECT_FALSE(fs::exists(path("ZARO.DBC")));
  EXPECT_EQ(read_file(path("ZARO.DBL")), data);
  // An index that holds no entry is refused the same way, and stays as it is.
  write_file(path("ZARO.DBC"), "");
  r = ordinary("key ESC\n");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.out.find("./ZARO.DBC holds no entry, but ./ZARO.DBL holds records"), std::string::npos) << r.out;
  EXPECT_EQ(read_file(path("ZARO.DBL")), data);
  EXPECT_EQ(read_file(path("ZARO.DBC")), "");
}

TEST_F(Cli, ASecondZaroOnTheSameLogIsRefused) {
  restore(lines(2));
  int fd = open(path("ZARO.DBC").c_str(), O_RDONLY);
  ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);  // as a running zaro holds it
  std::string before = read_file(path("ZARO.DBC"));
  ProcessResult r = zaro({"/b", "ZARO.CFG", "in.txt"}, "2\n");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, "zaro: ./ZARO.DBC is in use by another zaro\n");
  EXPECT_EQ(trace(), std::vector<std::string>{"speak ﾛｸﾞﾌｧｲﾙｶﾞ ｼﾖｳﾁｭｳﾃﾞｽ"});
  r = ordinary("key ESC\n");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, "zaro: ./ZARO.DBC is in use by another zaro\n");
  EXPECT_EQ(read_file(path("ZARO.DBC")), before);
  close(fd);
  r = zaro({"/t", "ZARO.CFG", "out.txt"});
  EXPECT_EQ(r.out, "2 件 作成\n");
}

TEST_F(Cli, TheRunsOwnFilesAreNeitherWrittenOverNorReadAsATextUnderAnyName) {
  restore(lines(3));
  write_file(path("ZARO.CFG"), "DATA_PATH=./\r\nRSNUM=599\r\nDATABASE1=club.dbl\r\nAJAPATH=aja/\r\n");
  write_file(path("ZARO.RMK"), "remarks\r\n");
  write_file(path("club.dbl"), std::string(81, 'C'));
  fs::create_directory(path("aja"));
  write_file(path("aja/1AJA.DBL"), std::string(100, 'A'));
  fs::create_hard_link(path("ZARO.CFG"), path("cfg.txt"));
  fs::create_symlink("club.dbl", path("club.txt"));
  fs::create_symlink("aja/1AJA.DBL", path("aja.txt"));
  const std::vector<std::string> kept = {"ZARO.CFG", "ZARO.RMK", "club.dbl", "aja/1AJA.DBL", "ZARO.DBC", "ZARO.DBL"};
  std::vector<std::string> bytes;
  for (const std::string& k : kept) bytes.push_back(read_file(path(k)));
  struct Case {
    const char* name;
    const char* which;
  } cases[] = {
      {"ZARO.CFG", "the control file"},     {"cfg.txt", "the control file"}, {"./ZARO.RMK", "the remarks file"},
      {"club.txt", "the club list"},        {"aja.txt", "an AJA list"},     {"aja/1AJA.DBL", "an AJA list"},
      {"ZARO.DBL", "a file of the log itself"},
  };
  for (const Case& c : cases) {
    for (const char* sw : {"/t", "/e", "/b"}) {
      SCOPED_TRACE(std::string(sw) + " " + c.name);
      ProcessResult r = zaro({sw, "ZARO.CFG", c.name}, "1\n");
      EXPECT_EQ(r.exit_code, 1);
      EXPECT_NE(r.out.find(std::string(c.name) + " is " + c.which), std::string::npos) << r.out;
      for (size_t i = 0; i < kept.size(); ++i) EXPECT_EQ(read_file(path(kept[i])), bytes[i]) << kept[i];
    }
  }
  EXPECT_TRUE(fs::is_symlink(path("club.txt")));
  EXPECT_EQ(fs::hard_link_count(path("ZARO.CFG")), 2u);
}

TEST_F(Cli, BackupAndExportNeverWriteThroughANameBesideTheirFileAndClearWhatKilledRunsLeft) {
  restore(lines(3));
  // A process number no process has: a child that has ended.
  pid_t gone = fork();
  if (gone == 0) _exit(0);
  waitpid(gone, nullptr, 0);
  write_file(path("victim"), "the operator's");
  fs::permissions(path("victim"), fs::perms(0600));
  for (const char* file : {"out.txt", "log.csv"}) {
    SCOPED_TRACE(file);
    const std::string left = std::string(file) + ".zaro-new-" + std::to_string(gone) + "-00000000deadbeef";
    write_file(path(left), "part of a killed run's file");
    // Links planted where a temporary file might be looked for.
    for (int pid = 1; pid < 40; ++pid) {
      fs::create_symlink("victim", path(std::string(file) + ".zaro-" + std::to_string(pid)));
    }
    write_file(path(file), "old");
    fs::permissions(path(file), fs::perms(0640));
    ProcessResult r = zaro({file[0] == 'o' ? "/t" : "/e", "ZARO.CFG", file});
    EXPECT_EQ(r.exit_code, 1) << r.out;
    EXPECT_NE(read_file(path(file)), "old");
    EXPECT_EQ(fs::status(path(file)).permissions(), fs::perms(0640));
    EXPECT_FALSE(fs::exists(path(left)));
    EXPECT_EQ(read_file(path("victim")), "the operator's");
    EXPECT_EQ(fs::status(path("victim")).permissions(), fs::perms(0600));
    for (const auto& e : fs::directory_iterator(dir_)) {
      EXPECT_EQ(e.path().filename().string().find(".zaro-new-"), std::string::npos) << e.path();
    }
  }
}

TEST_F(Cli, ARefusedRestoreLeavesNoFilesAndNamesTheLinesThatDoNotFit) {
  // A text of more lines than a log holds, an empty line among them.
  write_file(path("in.txt"), lines(10) + "\r\n" + lines(32767 - 10 + 5, 10));
  ProcessResult r = zaro({"/b", "ZARO.CFG", "in.txt"}, "1\n");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.out.find("the log holds at most 32767 records and has 0: the text's lines from line 32769 on do not fit "
                       "(5 records); the log is unchanged"),
            std::string::npos)
      << r.out;
  EXPECT_FALSE(fs::exists(path("ZARO.DBC")));
  EXPECT_FALSE(fs::exists(path("ZARO.DBL")));
  EXPECT_FALSE(fs::exists(path("ZARO.DBR")));
  // Lines that do not fit a field: refused the same way.
  write_file(path("in.txt"), "JA1,Jan/05/1994,12:34,7.050CW,599,579,TARO,TOKYO,*,*,J--,PM95,X\r\n");
  r = zaro({"/b", "ZARO.CFG", "in.txt"}, "1\n");
  EXPECT_NE(r.out.find("line 1: 13 fields (at most 12)"), std::string::npos) << r.out;
  EXPECT_FALSE(fs::exists(path("ZARO.DBC")));
  EXPECT_FALSE(fs::exists(path("ZARO.DBL")));
}

TEST_F(Cli, AFullDiskDuringARestore) {
  // 8 blocks of 512 bytes: room for 31 data records of 131 bytes.
  write_file(path("in.txt"), lines(100));
  ProcessResult r = zaro_limited(8, {"/b", "ZARO.CFG", "in.txt"}, "1\n");
  EXPECT_EQ(r.exit_code, 1) << r.out << r.err;
  EXPECT_EQ(trace(), (std::vector<std::string>{"speak 新規ﾃﾞｰﾀ作成しました", "speak ｶｷｺﾐｴﾗｰ"}));
  EXPECT_NE(r.out.find("ZARO.DBL: write error"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("登録"), std::string::npos) << r.out;  // never reported as done

  // The log holds part of the text only: the restore did not finish, and
  // nothing but another restore starts on it (not even a backup, which
  // might replace the operator's whole text with the part).
  r = zaro({"/t", "ZARO.CFG", "out.txt"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.out.find("ﾘｽﾄｱｶﾞ ｵﾜｯﾃｲﾏｾﾝ /b ｦ ﾓｳｲﾁﾄﾞ ｼﾞｯｺｳｼﾃｸﾀﾞｻｲ"), std::string::npos) << r.out;
  EXPECT_FALSE(fs::exists(path("out.txt")));

  // The same limit met by a backup text: not reported as written, and the
  // backup text from before is there as it was.
  restore(lines(100));
  write_file(path("out.txt"), lines(3, 500));
  r = zaro_limited(8, {"/t", "ZARO.CFG", "out.txt"}, "");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, "out.txt write error\n");
  EXPECT_EQ(read_file(path("out.txt")), lines(3, 500));

  // zaro does not let the limit's signal end it silently.
  restore("");
  write_file(path("in.txt"), lines(100));
  r = zaro_limited(8, {"/b", "ZARO.CFG", "in.txt"}, "1\n", false);
  EXPECT_EQ(r.exit_code, 1) << r.out << r.err;
  EXPECT_EQ(trace(), std::vector<std::string>{"speak ｶｷｺﾐｴﾗｰ"});
}

TEST_F(Cli, OrdinaryRunOpensAndClosesTheLog) {
  // An empty log: announced, counted, and gone at the end.
  write_file(path("MY.CFG"), "DATA_PATH=./\r\n");
  ProcessResult r = ordinary("key ESC\n", {"MY.CFG", "EXTRA", "WORDS"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  std::vector<std::string> t = trace();
  ASSERT_GE(t.size(), 3u);
  EXPECT_EQ(t[0], "speak 新規ﾃﾞｰﾀ作成しました");
  EXPECT_EQ(t[1], "speak ﾃﾞｰﾀ 0 ｹﾝ");
  EXPECT_EQ(t[2], "speak ｲﾝﾌﾟｯﾄ");
  EXPECT_FALSE(fs::exists(path("MY.DBC")));
  EXPECT_FALSE(fs::exists(path("MY.DBL")));

  // A log with records keeps its files; its count is spoken.
  restore(lines(3));
  r = ordinary("key ESC\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  t = trace();
  ASSERT_GE(t.size(), 2u);
  EXPECT_EQ(t[0], "speak ﾃﾞｰﾀ 3 ｹﾝ");
  EXPECT_EQ(t[1], "speak ｲﾝﾌﾟｯﾄ");
  EXPECT_EQ(fs::file_size(path("ZARO.DBC")), 42u);
}

TEST_F(Cli, EndsWithoutShutdownLeaveTheFilesAsTheyWere) {
  // The key script runs out: the empty log is not removed.
  ProcessResult r = ordinary("");
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_TRUE(fs::exists(path("ZARO.DBC")));
  fs::remove(path("ZARO.DBC"));
  fs::remove(path("ZARO.DBL"));

  // Neither a terminal nor a key script: nothing is opened.
  r = zaro({});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("no terminal"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(path("ZARO.DBC")));
}

TEST_F(Cli, DamagedLogFilesAreReadAsFarAsTheyAreWhole) {
  restore(lines(3));
  std::string ix = read_file(path("ZARO.DBC"));
  write_file(path("ZARO.DBC"), ix + "\x03");  // not a multiple of 14
  std::string dt = read_file(path("ZARO.DBL"));
  write_file(path("ZARO.DBL"), dt.substr(0, 300));  // shorter than the index says
  ProcessResult r = zaro({"/t", "ZARO.CFG", "out.txt"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.out.find("ﾌｶﾝｾﾞﾝﾅ ﾃﾞｰﾀｦ ﾑｼｼﾏｽ"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("2 件 作成"), std::string::npos) << r.out;
  EXPECT_EQ(read_file(path("out.txt")), lines(2));
  // Zero-length files are an empty log.
  write_file(path("ZARO.DBC"), "");
  write_file(path("ZARO.DBL"), "");
  r = zaro({"/t", "ZARO.CFG", "out.txt"});
  EXPECT_EQ(r.out, "0 件 作成\n");
}

}  // namespace
