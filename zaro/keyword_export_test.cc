#include "zaro/keyword_export.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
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

const char* const kLog[] = {
    "JA1ABC,Jan/05/1994,12:34,7.050_CW,599,579,TARO,ABCDEFGHIJKLMNOPQRSTUVWXYZ012345,100101,*,J*-,PM95",
    "JH2XYZ,Jan/06/1994,08:00,21_SSB,59,55,HANAKO,*,2001,*,J--,PM85",
    "ja1xyz,Feb/10/1994,21:15,7.025_CW,57,57,JIRO,*,4701,*,J**,PL36",
};

// A log of the records above in a fresh working directory; the prompts are
// answered from the key script given to run().
class KeywordSearch : public TempLogDir {
 protected:
  void open_log(int records) {
    zaro::log_open(zaro::g);
    for (int i = 0; i < records; ++i) append_csv(kLog[i]);
  }

  // Runs the search with the answers typed from `script`; returns its answer,
  // and what was heard in *heard (the new-log message left out).
  int run(const std::string& script, int f, bool export_file, Lines* heard, int records = 3) {
    start(script);
    open_log(records);
    size_t before = trace().size();
    int answer = zaro::keyword_search(zaro::g, f, export_file);
    Lines all = trace();
    heard->assign(all.begin() + before, all.end());
    return answer;
  }

  // Back to no log and no console, for the next run() of the same test.
  void again() {
    zaro::log_close(zaro::g.log);
    con_end();
    speech_end();
    fs::remove(dir_ + "/ZARO.DBC");
    fs::remove(dir_ + "/ZARO.DBL");
  }
};

const char kAskKeyword[] = "speak 検索するｷｰﾜｰﾄﾞ: ";
const char kAskFile[] = "speak 保存するﾌｧｲﾙ名: ";

TEST_F(KeywordSearch, CountsFieldBeginningsWithoutRegardToCase) {
  Lines heard;
  EXPECT_EQ(run("type JA1\nkey RET\n", zaro::kFieldCall, false, &heard), 0);
  EXPECT_EQ(heard, (Lines{kAskKeyword, "speak ｶﾞｲﾄｰﾃﾞｰﾀﾜ 2 ｹﾝｱﾘﾏｽ"}));
}

TEST_F(KeywordSearch, StoredMarksAreFoundByTheirText) {
  struct Case {
    const char* keyword;
    int field;
    const char* result;
  } cases[] = {
      {"*", zaro::kFieldQth, "speak ｶﾞｲﾄｰﾃﾞｰﾀﾜ 2 ｹﾝｱﾘﾏｽ"},  // empty Qth
      {"J*", zaro::kFieldQsl, "speak ｶﾞｲﾄｰﾃﾞｰﾀﾜ 2 ｹﾝｱﾘﾏｽ"},  // card received
      {"j-", zaro::kFieldQsl, "speak ｶﾞｲﾄｰﾃﾞｰﾀﾜ 1 ｹﾝｱﾘﾏｽ"},
      {"7.0", zaro::kFieldFrq, "speak ｶﾞｲﾄｰﾃﾞｰﾀﾜ 2 ｹﾝｱﾘﾏｽ"},
      {"PM95X", zaro::kFieldGrid, "speak ｶﾞｲﾄｰﾃﾞｰﾀﾜｱﾘﾏｾﾝ"},  // longer than the stored text
  };
  for (const Case& c : cases) {
    Lines heard;
    EXPECT_EQ(run(std::string("type ") + c.keyword + "\nkey RET\n", c.field, false, &heard), 0)
        << c.keyword;
    EXPECT_EQ(heard, (Lines{kAskKeyword, c.result})) << c.keyword;
    again();
  }
}

TEST_F(KeywordSearch, KeywordIsHeldWhole) {
  // The stored Qth is 32 bytes; a keyword of 36 bytes that begins with it is
  // longer than the field and must not match, however the first bytes compare.
  Lines heard;
  EXPECT_EQ(run("type ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789\nkey RET\n", zaro::kFieldQth, false, &heard), 0);
  EXPECT_EQ(heard.back(), "speak ｶﾞｲﾄｰﾃﾞｰﾀﾜｱﾘﾏｾﾝ");
  again();
  EXPECT_EQ(run("type ABCDEFGHIJKLMNOPQRSTUVWXYZ012345\nkey RET\n", zaro::kFieldQth, false, &heard), 0);
  EXPECT_EQ(heard.back(), "speak ｶﾞｲﾄｰﾃﾞｰﾀﾜ 1 ｹﾝｱﾘﾏｽ");
}

TEST_F(KeywordSearch, ExportReplacesTheFileWithTheMatchingLines) {
  const std::string name = "AN_EXPORT_FILE_NAME_LONGER_THAN_31_BYTES.TXT";
  write_file(name, std::string(5000, 'x'));
  Lines heard;
  EXPECT_EQ(run("type " + name + "\nkey RET\ntype 7\nkey RET\n", zaro::kFieldFrq, true, &heard), 0);
  EXPECT_EQ(heard, (Lines{kAskFile, kAskKeyword, "speak ｶﾞｲﾄｰﾃﾞｰﾀ 2 ｹﾝｶｷｺﾐﾏｼﾀ"}));
  EXPECT_EQ(read_file(name), std::string(kLog[0]) + "\n" + kLog[2] + "\n");
}

TEST_F(KeywordSearch, CancelledAtEitherPromptMakesNoFile) {
  Lines heard;
  EXPECT_EQ(run("key RET\n", zaro::kFieldCall, true, &heard), -1);
  EXPECT_EQ(heard, Lines{kAskFile});
  again();
  EXPECT_EQ(run("type OUT.TXT\nkey RET\nkey RET\n", zaro::kFieldCall, true, &heard), -1);
  EXPECT_EQ(heard, (Lines{kAskFile, kAskKeyword}));
  EXPECT_FALSE(fs::exists("OUT.TXT"));
}

TEST_F(KeywordSearch, ReportAndRadioFieldsEndSilentlyWithAnEmptyFile) {
  for (int f : {zaro::kFieldHrs, zaro::kFieldMrs}) {
    Lines heard;
    EXPECT_EQ(run("type RS.TXT\nkey RET\ntype 5\nkey RET\n", f, true, &heard), -1);
    EXPECT_EQ(heard, (Lines{kAskFile, kAskKeyword}));
    EXPECT_EQ(read_file("RS.TXT"), "");
    again();
  }
}

TEST_F(KeywordSearch, EmptyLogFindsNothingOnAnyField) {
  for (int f : {zaro::kFieldCall, zaro::kFieldHrs}) {
    Lines heard;
    EXPECT_EQ(run("type J\nkey RET\n", f, false, &heard, 0), 0);
    EXPECT_EQ(heard, (Lines{kAskKeyword, "speak ｶﾞｲﾄｰﾃﾞｰﾀﾜｱﾘﾏｾﾝ"}));
    again();
  }
}

TEST_F(KeywordSearch, FilesThatCannotBeWrittenAreSaid) {
  fs::create_directory("ADIR");
  fs::create_symlink("ZARO.DBL", "LOG.LINK");
  struct Case {
    const char* name;
    const char* heard;
  } cases[] = {
      {"ADIR", "speak text file not create"},
      {"NO/SUCH/DIR.TXT", "speak text file not create"},
      {"/dev/full", "speak file write error"},
      {"ZARO.DBL", "speak text file not create"},  // the log's own files are no export file
      {"./ZARO.DBC", "speak text file not create"},
      {"LOG.LINK", "speak text file not create"},
  };
  for (const Case& c : cases) {
    Lines heard;
    EXPECT_EQ(run(std::string("type ") + c.name + "\nkey RET\ntype J\nkey RET\n", zaro::kFieldCall, true,
                  &heard),
              -1)
        << c.name;
    EXPECT_EQ(heard, (Lines{kAskFile, kAskKeyword, c.heard})) << c.name;
    EXPECT_EQ(fs::file_size("ZARO.DBC"), 3u * zaro::kIndexEntrySize) << c.name;
    EXPECT_EQ(fs::file_size("ZARO.DBL"), 3u * zaro::kDataRecordSize) << c.name;
    again();
  }
  EXPECT_TRUE(fs::is_directory("ADIR"));
}

}  // namespace
