// The libraries zaro loads only when it uses them (espeak-ng, MeCab, expat),
// taken away at run time: the program starts and goes on, says what is
// missing once in the run's notes, and only the part that needed the library
// does without it. Each run hides the library from zaro alone, in a mount
// namespace of its own (an empty file bound over it), which needs root.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "tests/helpers/live_zaro.h"
#include "tests/helpers/run_process.h"

namespace {

const std::string kZaro = std::string(ZARO_BINARY_DIR) + "/zaro";
const std::string kLibDir = "/usr/lib/x86_64-linux-gnu/";

class MissingLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0 || access("/usr/bin/unshare", X_OK) != 0) GTEST_SKIP() << "needs root and unshare";
    dir_ = make_temp_dir("missinglib");
    write_file(dir_ + "/ZARO.CFG", "DATA_PATH=./\r\n");
  }
  void TearDown() override {
    if (!dir_.empty()) (void)std::system(("rm -rf '" + dir_ + "'").c_str());
  }
  // The command line that runs zaro with args, library lib hidden from it.
  static std::vector<std::string> without(const std::string& lib, const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"/usr/bin/unshare", "-m", "/bin/sh", "-c",
                                     "mount --bind /dev/null '" + kLibDir + lib + "' && exec \"$0\" \"$@\"", kZaro};
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
  }
  std::string dir_;
};

TEST_F(MissingLibrary, ASpeechEngineOrReadingsMissingAreAFallbackNotAFailure) {
  struct Case {
    const char* lib;
    const char* speech;
    const char* note;  // in the run's notes (standard error here)
    bool speech_off;   // "ｵﾝｾｲｶﾞ ﾂｶｴﾏｾﾝ" with its beeps
  } cases[] = {
      {"libespeak-ng.so.1", "espeak", "espeak-ng is not there", true},
      {"libespeak-ng.so.1", "auto", "espeak-ng is not there", true},
      // Without MeCab the voice goes on, without readings of kanji.
      {"libmecab.so.2", "espeak", "MeCab is not there", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.lib) + " ZARO_SPEECH=" + c.speech);
    if (access((kLibDir + c.lib).c_str(), F_OK) != 0) continue;  // not installed here: nothing to take away
    auto e = program_env();
    e["ZARO_SPEECH"] = c.speech;
    e["ZARO_ESPEAK_AUDIO"] = "none";
    e["SPEECHD_ADDRESS"] = "unix_socket:" + dir_ + "/none.sock";
    LiveZaro z;
    ASSERT_TRUE(z.start(without(c.lib, {"ZARO.CFG"}), e, dir_, dir_ + "/trace")) << z.error();
    ASSERT_TRUE(z.wait_for("speak Call:")) << z.err();
    if (c.speech_off) {
      // Heard while the program waits, with its beeps.
      ASSERT_TRUE(z.wait_for("speak ｵﾝｾｲｶﾞ ﾂｶｴﾏｾﾝ")) << z.err();
      EXPECT_EQ(z.next_line(), "beep");
      EXPECT_EQ(z.next_line(), "beep");
      EXPECT_EQ(z.next_line(), "beep");
    }
    z.send("key RIGHT\n");
    ASSERT_TRUE(z.wait_for("speak Date:")) << z.err();
    z.send("key ESC\n");
    ASSERT_TRUE(z.wait_for("speak 終了します")) << z.err();
    EXPECT_EQ(z.finish(), 0);
    EXPECT_NE(z.err().find(c.note), std::string::npos) << z.err();
    if (!c.speech_off) {
      for (const std::string& l : z.seen()) EXPECT_NE(l, "speak ｵﾝｾｲｶﾞ ﾂｶｴﾏｾﾝ");
    }
  }
}

// Without expat an .adx file cannot be read: the import says why and leaves
// the log as it was; the other formats do not need it.
TEST_F(MissingLibrary, WithoutExpatAnAdxImportIsRefusedAndTheLogKept) {
  write_file(dir_ + "/in.adx",
             "<?xml version=\"1.0\"?><ADX><RECORDS><RECORD><CALL>JA1ABC</CALL><QSO_DATE>20261220</QSO_DATE>"
             "<TIME_ON>2330</TIME_ON><BAND>40m</BAND><MODE>CW</MODE></RECORD></RECORDS></ADX>\n");
  if (access((kLibDir + "libexpat.so.1").c_str(), F_OK) != 0) GTEST_SKIP() << "no expat here to take away";
  ProcessResult r = run_process(without("libexpat.so.1", {"/i", "ZARO.CFG", "in.adx"}), program_env(), dir_, "", 30);
  EXPECT_EQ(r.exit_code, 1) << r.out << r.err;
  EXPECT_NE(r.out.find("libexpat1"), std::string::npos) << r.out;
  // Nothing was added: a new log holds no record.
  EXPECT_TRUE(access((dir_ + "/ZARO.DBC").c_str(), F_OK) != 0 || read_file(dir_ + "/ZARO.DBC").empty()) << r.out;
}

}  // namespace
