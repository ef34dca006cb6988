#include "zaro/control_file.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "zaro/program_exit.h"
#include "tests/helpers/run_process.h"
#include "tests/helpers/global_state.h"
#include "zaro/state.h"

using zaro::g;

namespace {

class ControlFile : public ::testing::Test {
 protected:
  void SetUp() override {
    zaro::state_reset();
    dir_ = make_temp_dir("cfg");
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Reads a control file of these bytes; returns the exit code, or -1 when the
  // program goes on. What was printed lands in out_.
  int read(const std::string& bytes, const std::string& name = "ZARO.CFG") {
    write_file(dir_ + "/" + name, bytes);
    return read_name(dir_ + "/" + name);
  }
  int read_name(const std::string& path) {
    testing::internal::CaptureStdout();
    int code = -1;
    if (!zaro::control_file_read(*g.files, path.c_str(), &g.cfg)) code = 1;
    out_ = testing::internal::GetCapturedStdout();
    return code;
  }
  std::string dir_, out_;
};

const char kNoDataPath[] = "ﾃﾞｰﾀﾊﾟｽの指定がないか　制御ﾌｧｲﾙではありません。\n";

TEST_F(ControlFile, ExampleFile) {
  ASSERT_EQ(read("DATA_PATH=C:\\LOG\\\r\nAJAPATH=C:\\AJA\\\r\n;FREQ=7.050CW\r\nRSNUM=599\r\nAUTOJUMP=N\r\n"), -1);
  EXPECT_EQ(g.cfg.data_path, "C:\\LOG\\");
  EXPECT_EQ(g.cfg.aja_path, "C:\\AJA\\");
  EXPECT_STREQ(g.cfg.freq, "");
  EXPECT_STREQ(g.cfg.rsnum, "599");
  EXPECT_STREQ(g.cfg.memo, "*");
  EXPECT_EQ(g.cfg.autojump, 'N');
  EXPECT_EQ(g.cfg.knjqra, 'N');
  EXPECT_EQ(g.cfg.knjqth, 'N');
  EXPECT_EQ(g.cfg.database1, "");
  EXPECT_EQ(out_, "");
}

struct LineCase {
  const char* text;  // after a DATA_PATH line
  const char* freq;
  const char* rsnum;
  const char* memo;
  char autojump, knjqra, knjqth;
};

TEST_F(ControlFile, ValuesDefaultsAndCuts) {
  const LineCase cases[] = {
      // The last line without a line break keeps its last character.
      {"RSNUM=599", "", "599", "*", 'Y', 'N', 'N'},
      {"RSNUM=57\r\nRSNUM=", "", "59", "*", 'Y', 'N', 'N'},
      {"MEMO=\r\n", "", "59", "*", 'Y', 'N', 'N'},
      // The first key named anywhere in the line takes it.
      {"MEMO=FREQ CHECK\r\n", "FREQ CHECK", "59", "*", 'Y', 'N', 'N'},
      {"DATA_PATH = X\r\nMEMO= a b \r\n", "", "59", " a b ", 'Y', 'N', 'N'},
      // Longer than the field: cut to its width.
      {"FREQ=1234567890ABCDEF\r\nRSNUM=5999\r\n", "1234567890AB", "599", "*", 'Y', 'N', 'N'},
      {"MEMO=123456789012345678901234567890\x8A\xBF\r\n", "", "59", "123456789012345678901234567890", 'Y', 'N', 'N'},
      {"MEMO=1234567890123456789012345678\x8A\xBF\x8E\x9A\r\n", "", "59",
       "1234567890123456789012345678\x8A\xBF", 'Y', 'N', 'N'},
      // A key named without "=" is passed over.
      {"RSNUM=57\r\nRSNUM\r\nMEMO\r\n", "", "57", "*", 'Y', 'N', 'N'},
      // A long line is one line: a key name in its far part is not a line of its own.
      {";xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx RSNUM=111\r\n", "", "59", "*",
       'Y', 'N', 'N'},
      {"AUTOJUMP=No\r\nKNJQTH=Y\r\n", "", "59", "*", 'N', 'N', 'Y'},
      {"AUTOJUMP=y\r\nKNJQRA=YES\r\nKNJQTH=n\r\n", "", "59", "*", 'Y', 'Y', 'N'},
      {"AUTOJUMP=\r\n", "", "59", "*", 'Y', 'N', 'N'},
      {"freq=7.050\r\n\x81\xFF\xFE\x01 garbage\r\n", "", "59", "*", 'Y', 'N', 'N'},
  };
  for (const LineCase& c : cases) {
    zaro::state_reset();
    ASSERT_EQ(read(std::string("DATA_PATH=./\r\n") + c.text), -1) << c.text;
    EXPECT_STREQ(g.cfg.freq, c.freq) << c.text;
    EXPECT_STREQ(g.cfg.rsnum, c.rsnum) << c.text;
    EXPECT_STREQ(g.cfg.memo, c.memo) << c.text;
    EXPECT_EQ(g.cfg.autojump, c.autojump) << c.text;
    EXPECT_EQ(g.cfg.knjqra, c.knjqra) << c.text;
    EXPECT_EQ(g.cfg.knjqth, c.knjqth) << c.text;
  }
  ASSERT_EQ(read("DATA_PATH = X\r\n"), -1);
  EXPECT_EQ(g.cfg.data_path, " X");
}

TEST_F(ControlFile, RadioKeysComeAfterTheNine) {
  struct Case {
    const char* text;  // after a DATA_PATH line
    const char* rig;
    char rigspeak;
    const char* memo;
  } cases[] = {
      {"RIG=localhost:4532\r\n", "localhost:4532", 'N', "*"},
      {"RIG=localhost:4532\r\nRIGSPEAK=Y\r\n", "localhost:4532", 'Y', "*"},
      // A line naming one of the nine is that key's line.
      {"MEMO=RIG 100W\r\n", "", 'N', "RIG 100W"},
      // RIGSPEAK is looked for before RIG.
      {"RIGSPEAK=Y\r\n", "", 'Y', "*"},
      {"RIGSPEAK=yes\r\nRIG\r\n", "", 'N', "*"},
      // The value is held whole, blanks and all; the last line wins.
      {"RIG=a:1\r\nRIG= [::1]:4532 \r\n", " [::1]:4532 ", 'N', "*"},
      {"RIG=\r\n", "", 'N', "*"},
  };
  for (const Case& c : cases) {
    zaro::state_reset();
    ASSERT_EQ(read(std::string("DATA_PATH=./\r\n") + c.text), -1) << c.text;
    EXPECT_EQ(g.cfg.rig, c.rig) << c.text;
    EXPECT_EQ(g.cfg.rigspeak, c.rigspeak) << c.text;
    EXPECT_STREQ(g.cfg.memo, c.memo) << c.text;
  }
}

// The cluster's keys and RIGTUNE come after the nine too; of the later keys,
// the one named first in the line decides.
TEST_F(ControlFile, ClusterKeysComeAfterTheNine) {
  struct Case {
    const char* text;  // after a DATA_PATH line
    const char* cluster;
    const char* mycall;
    const char* speak;
    const char* bands;
    char rigtune;
    const char* rig;
    const char* memo;
  } cases[] = {
      {"CLUSTER=dx.example.net:7300\r\nMYCALL=JA1XYZ\r\nCLUSTERSPEAK=Y\r\nCLUSTERBANDS=40m,20m\r\nRIGTUNE=Y\r\n",
       "dx.example.net:7300", "JA1XYZ", "Y", "40m,20m", 'Y', "", "*"},
      // A host whose name holds another key's name is still the cluster's.
      {"CLUSTER=RIGEL.JP:7300\r\n", "RIGEL.JP:7300", "", "", "", 'N', "", "*"},
      {"RIG=CLUSTER.LAN:4532\r\n", "", "", "", "", 'N', "CLUSTER.LAN:4532", "*"},
      {"MYCALL=RIGTUNE\r\n", "", "RIGTUNE", "", "", 'N', "", "*"},
      {"CLUSTERSPEAK=NEW\r\nCLUSTERBANDS=\r\n", "", "", "NEW", "", 'N', "", "*"},
      // One of the nine still wins.
      {"MEMO=CLUSTER NIGHT\r\n", "", "", "", "", 'N', "", "CLUSTER NIGHT"},
      // RIGTUNE takes its first character, Y or N; anything else is N.
      {"RIGTUNE=yes\r\n", "", "", "", "", 'N', "", "*"},
      {"RIGTUNE=Y\r\nRIG=localhost:4532\r\n", "", "", "", "", 'Y', "localhost:4532", "*"},
  };
  for (const Case& c : cases) {
    zaro::state_reset();
    ASSERT_EQ(read(std::string("DATA_PATH=./\r\n") + c.text), -1) << c.text;
    EXPECT_EQ(g.cfg.cluster, c.cluster) << c.text;
    EXPECT_EQ(g.cfg.mycall, c.mycall) << c.text;
    EXPECT_EQ(g.cfg.clusterspeak, c.speak) << c.text;
    EXPECT_EQ(g.cfg.clusterbands, c.bands) << c.text;
    EXPECT_EQ(g.cfg.rigtune, c.rigtune) << c.text;
    EXPECT_EQ(g.cfg.rig, c.rig) << c.text;
    EXPECT_STREQ(g.cfg.memo, c.memo) << c.text;
  }
}

TEST_F(ControlFile, PathsAreHeldWhole) {
  std::string deep(300, 'd');
  ASSERT_EQ(read("DATA_PATH=/" + deep + "/\r\nAJAPATH=/aja/" + deep + "\r\nDATABASE1=" + deep + ".dbl"), -1);
  EXPECT_EQ(g.cfg.data_path, "/" + deep + "/");
  EXPECT_EQ(g.cfg.aja_path, "/aja/" + deep);
  EXPECT_EQ(g.cfg.database1, deep + ".dbl");
}

// TIMEZONE is looked for after the nine keys of old: a line that names one of
// those goes to it, and a file without the key leaves the process's zone.
TEST_F(ControlFile, TimezoneAfterTheNineKeys) {
  const struct {
    const char* text;
    const char* timezone;
    const char* memo;
    const char* rig = "";
    char rigspeak = 'N';
  } cases[] = {
      {"DATA_PATH=./\r\nTIMEZONE=Asia/Tokyo\r\n", "Asia/Tokyo", "*"},
      {"DATA_PATH=./\r\nTIMEZONE=+0900\r\nTIMEZONE=UTC\r\n", "UTC", "*"},
      {"DATA_PATH=./\r\nMEMO=TIMEZONE=UTC\r\n", "", "TIMEZONE=UTC"},
      {"DATA_PATH=./\r\n;TIMEZONE=UTC\r\ntimezone=UTC\r\n", "", "*"},
      {"TIMEZONE=Asia/Tokyo\r\nDATA_PATH=./\r\n", "Asia/Tokyo", "*"},
      // Beside the radio's keys, each goes to its own.
      {"DATA_PATH=./\r\nRIG=localhost:4532\r\nTIMEZONE=UTC\r\nRIGSPEAK=Y\r\n", "UTC", "*", "localhost:4532", 'Y'},
  };
  for (const auto& c : cases) {
    zaro::state_reset();
    ASSERT_EQ(read(c.text), -1) << c.text;
    EXPECT_EQ(g.cfg.timezone, c.timezone) << c.text;
    EXPECT_STREQ(g.cfg.memo, c.memo) << c.text;
    EXPECT_EQ(g.cfg.rig, c.rig) << c.text;
    EXPECT_EQ(g.cfg.rigspeak, c.rigspeak) << c.text;
  }
}

TEST_F(ControlFile, NoDataPath) {
  const std::string files[] = {"", ";DATA_PATH=./\r\n", "data_path=./\r\n", "DATA_PATH=\r\n", "DATA_PATH\r\n",
                               std::string("\x00\x01\x02\xFF\r\nDATA_PATH=\x00/x\r\n", 21)};
  for (const std::string& bytes : files) {
    zaro::state_reset();
    EXPECT_EQ(read(bytes), 1) << bytes;
    EXPECT_EQ(out_, kNoDataPath) << bytes;
  }
}

TEST_F(ControlFile, MissingUnreadableOrADirectory) {
  EXPECT_EQ(read_name(dir_ + "/NONE.CFG"), 1);
  EXPECT_EQ(out_, "制御ﾌｧｲﾙ " + dir_ + "/NONE.CFG  not found\n");
  std::filesystem::create_directory(dir_ + "/D.CFG");
  EXPECT_EQ(read_name(dir_ + "/D.CFG"), 1);
  EXPECT_EQ(out_, "制御ﾌｧｲﾙ " + dir_ + "/D.CFG  not found\n");
  if (geteuid() != 0) {
    write_file(dir_ + "/L.CFG", "DATA_PATH=./\r\n");
    std::filesystem::permissions(dir_ + "/L.CFG", std::filesystem::perms::none);
    EXPECT_EQ(read_name(dir_ + "/L.CFG"), 1);
  }
}

TEST_F(ControlFile, FoundWhateverTheCaseOfItsName) {
  ASSERT_EQ(read("DATA_PATH=./\r\n", "zaro.cfg"), -1);
  EXPECT_EQ(g.cfg.data_path, "./");
  EXPECT_EQ(read_name(dir_ + "/ZARO.CFG"), -1);
}

}  // namespace
