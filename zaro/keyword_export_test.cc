#include "zaro/keyword_export.h"

#include <gtest/gtest.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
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
  // The keyword typed is said back once RET ends it.
  EXPECT_EQ(heard, (Lines{kAskKeyword, "echo JA1", "speak ｶﾞｲﾄｰﾃﾞｰﾀﾜ 2 ｹﾝｱﾘﾏｽ"}));
}

// Passes over several blocks (the count on Call reads only the index and the
// last block of records, the others both files, the export gathers its lines):
// what reading each record in turn finds, each match's line, and the two
// buffers end holding the last record, whatever they held before.
TEST_F(KeywordSearch, PassesOverManyBlocksFindWhatEachRecordSays) {
  start("");
  open_log(0);
  const int kRecords = 5000;
  for (int i = 0; i < kRecords; ++i) {
    std::string call = (i % 7 == 0 ? "JA1M" : "JH2M") + std::to_string(i);
    std::string qth = i % 5 == 0 ? "TOKYO" : "OSAKA";
    append_csv(call + ",Jan/05/1994,12:34,7_CW,599,599,TARO," + qth + ",100101,*,J--,PM95");
  }
  struct Case {
    int f;
    const char* keyword;
    bool exported;
  };
  for (const Case& c : {Case{zaro::kFieldCall, "ja1", false}, Case{zaro::kFieldCall, "ja1", true},
                        Case{zaro::kFieldQth, "tokyo", false}, Case{zaro::kFieldQth, "tokyo", true}}) {
    SCOPED_TRACE(std::string(c.keyword) + (c.exported ? " exported" : " counted"));
    int want = 0;
    std::string want_lines;
    for (int16_t i = 0; i < kRecords; ++i) {
      zaro::log_read_entry(g.log, i);
      zaro::log_read_record(g.log, i);
      char t[33];
      zaro::record_field_get(g.log, c.f, t);
      if (strncasecmp(t, c.keyword, std::strlen(c.keyword)) != 0) continue;
      ++want;
      for (int f = 0; f < zaro::kFieldCount; ++f) {
        zaro::record_field_get(g.log, f, t);
        want_lines += (f ? "," : "") + std::string(t);
      }
      want_lines += "\n";
    }
    std::memset(g.log.index_entry, 0xAA, sizeof g.log.index_entry);
    std::memset(g.log.record, 0xAA, sizeof g.log.record);
    FILE* out = c.exported ? std::tmpfile() : nullptr;
    EXPECT_EQ(zaro::keyword_scan(g.log, c.f, c.keyword, out), want);
    const std::string idx = read_file(dir_ + "/ZARO.DBC"), dat = read_file(dir_ + "/ZARO.DBL");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(g.log.index_entry), zaro::kIndexEntrySize),
              idx.substr((kRecords - 1) * zaro::kIndexEntrySize));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(g.log.record), zaro::kDataRecordSize),
              dat.substr((kRecords - 1) * zaro::kDataRecordSize));
    if (out) {
      std::string got;
      std::rewind(out);
      char buf[4096];
      for (size_t n; (n = std::fread(buf, 1, sizeof buf, out)) > 0;) got.append(buf, n);
      std::fclose(out);
      EXPECT_EQ(got, want_lines);
    }
  }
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
    EXPECT_EQ(heard, (Lines{kAskKeyword, std::string("echo ") + c.keyword, c.result})) << c.keyword;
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
  EXPECT_EQ(heard, (Lines{kAskFile, "echo " + name, kAskKeyword, "echo 7", "speak ｶﾞｲﾄｰﾃﾞｰﾀ 2 ｹﾝｶｷｺﾐﾏｼﾀ"}));
  EXPECT_EQ(read_file(name), std::string(kLog[0]) + "\n" + kLog[2] + "\n");
}

TEST_F(KeywordSearch, CancelledAtEitherPromptMakesNoFile) {
  Lines heard;
  EXPECT_EQ(run("key RET\n", zaro::kFieldCall, true, &heard), -1);
  EXPECT_EQ(heard, Lines{kAskFile});
  again();
  EXPECT_EQ(run("type OUT.TXT\nkey RET\nkey RET\n", zaro::kFieldCall, true, &heard), -1);
  EXPECT_EQ(heard, (Lines{kAskFile, "echo OUT.TXT", kAskKeyword}));
  EXPECT_FALSE(fs::exists("OUT.TXT"));
}

TEST_F(KeywordSearch, ReportAndRadioFieldsEndSilentlyWithAnEmptyFile) {
  for (int f : {zaro::kFieldHrs, zaro::kFieldMrs}) {
    Lines heard;
    EXPECT_EQ(run("type RS.TXT\nkey RET\ntype 5\nkey RET\n", f, true, &heard), -1);
    EXPECT_EQ(heard, (Lines{kAskFile, "echo RS.TXT", kAskKeyword, "echo 5"}));
    EXPECT_EQ(read_file("RS.TXT"), "");
    again();
  }
}

TEST_F(KeywordSearch, EmptyLogFindsNothingOnAnyField) {
  for (int f : {zaro::kFieldCall, zaro::kFieldHrs}) {
    Lines heard;
    EXPECT_EQ(run("type J\nkey RET\n", f, false, &heard, 0), 0);
    EXPECT_EQ(heard, (Lines{kAskKeyword, "echo J", "speak ｶﾞｲﾄｰﾃﾞｰﾀﾜｱﾘﾏｾﾝ"}));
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
    EXPECT_EQ(heard, (Lines{kAskFile, std::string("echo ") + c.name, kAskKeyword, "echo J", c.heard})) << c.name;
    EXPECT_EQ(fs::file_size("ZARO.DBC"), 3u * zaro::kIndexEntrySize) << c.name;
    EXPECT_EQ(fs::file_size("ZARO.DBL"), 3u * zaro::kDataRecordSize) << c.name;
    again();
  }
  EXPECT_TRUE(fs::is_directory("ADIR"));
}

}  // namespace
