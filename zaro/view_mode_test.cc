#include "zaro/view_mode.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/helpers/temp_log_dir.h"
#include "zaro/keyword_export.h"
#include "zaro/log_report.h"
#include "zaro/log_store.h"
#include "tests/helpers/global_state.h"
#include "zaro/state.h"

namespace fs = std::filesystem;
using zaro::g;

namespace {

using Lines = std::vector<std::string>;

// View mode in-process on a log written straight into the two files.
class ViewMode : public TempLogDir {
 protected:
  // n records: Call "JR<i>" except where call_of gives one; Qsl "J--".
  void write_log(int n, const char* (*call_of)(int) = nullptr) {
    std::string idx(static_cast<size_t>(n) * zaro::kIndexEntrySize, '\0');
    std::string dat(static_cast<size_t>(n) * zaro::kDataRecordSize, '\0');
    for (int i = 0; i < n; ++i) {
      char* e = &idx[static_cast<size_t>(i) * zaro::kIndexEntrySize];
      // The record number, low byte first: record 32766 is 0x7FFE, stored as FE 7F.
      e[0] = static_cast<char>(i & 0xFF);
      e[1] = static_cast<char>(i >> 8);
      const char* c = call_of ? call_of(i) : nullptr;
      if (c) {
        std::strcpy(e + 2, c);
      } else {
        std::snprintf(e + 2, 12, "JR%d", i);
      }
      char* r = &dat[static_cast<size_t>(i) * zaro::kDataRecordSize];
      std::strcpy(r + 0, "Jan/05/1994");
      std::strcpy(r + 12, "12:34");
      std::strcpy(r + 18, "7.050_CW");
      std::strcpy(r + 30, "599");
      std::strcpy(r + 34, "579");
      std::strcpy(r + 38, "*");
      std::strcpy(r + 48, "*");
      std::strcpy(r + 80, "*");
      std::strcpy(r + 88, "*");
      std::strcpy(r + 120, "J--");
      std::strcpy(r + 124, "*");
    }
    write_file(dir_ + "/ZARO.DBC", idx);
    write_file(dir_ + "/ZARO.DBL", dat);
  }

  // Runs View mode at record `at` with the key script; what was heard.
  Lines run(const std::string& script, int16_t at) {
    start(script);
    zaro::log_open(zaro::g);
    // Set after log_open and before view_mode, which starts at this record. The files must already
    // hold their final bytes when run is called.
    g.log.current = at;
    EXPECT_EQ(zaro::view_mode(zaro::g), 0);
    return trace();
  }

  std::string call_on_disk(int n) {
    std::string idx = read_file(dir_ + "/ZARO.DBC");
    return std::string(idx.c_str() + n * zaro::kIndexEntrySize + 2);
  }
  // Gives all four bytes, not just the text up to a NUL, so stray marks behind a short text show
  // up.
  std::string qsl_on_disk(int n) {
    std::string dat = read_file(dir_ + "/ZARO.DBL");
    return dat.substr(static_cast<size_t>(n) * zaro::kDataRecordSize + 120, 4);
  }
};

TEST_F(ViewMode, FullLogEndsAtItsLastRecordAndIsWrittenThere) {
  write_log(zaro::kMaxRecords, [](int i) -> const char* { return i == 0 || i == 32766 ? "JA1ABC" : nullptr; });
  Lines heard = run(
      "key ROLLUP\n"                        // the last record: nothing further
      "key CTRL DOWN\n"
      "type s\ntype ja1abc\nkey RET\n"      // nothing after the last record
      "type f\ntype ja1abc\nkey RET\n"      // the first from the start
      "type s\n"                            // and on to the last
      "key SHIFT RET\ntype JA9ZZZ\nkey RET\n"
      "key ROLLDOWN\n"
      "key HOME\n",
      32766);
  // At the last record ROLLUP and Ctrl+Down beep; a search that finds says
  // the call sign and date found before the field at the cursor. A line
  // typed is said back once RET ends it (its characters are said by the
  // console's line editor, which this run has no speech hooks on).
  EXPECT_EQ(heard, (Lines{"speak ﾋﾞｭｰ      ", "speak JA1ABC", "beep", "speak JA1ABC", "beep", "speak JA1ABC",
                          "speak 検索call:", "echo ja1abc", "speak 見つかりません", "speak JA1ABC",
                          "speak 検索Call:", "echo ja1abc", "speak JA1ABC", "speak Jan/05/1994", "speak JA1ABC",
                          "speak JA1ABC", "speak Jan/05/1994", "speak JA1ABC", "speak 新しいデータ :",
                          "echo JA9ZZZ", "speak 修正しました", "speak JA9ZZZ", "speak JR32765"}));
  EXPECT_EQ(g.log.current, 32765);
  EXPECT_EQ(call_on_disk(32766), "JA9ZZZ");
  EXPECT_EQ(call_on_disk(0), "JA1ABC");
}

TEST_F(ViewMode, QslMarksOnShortTextsStayInTheText) {
  write_log(3);
  // Record 0: "J" alone; record 1: "J*"; record 2: no text at all.
  std::string dat = read_file(dir_ + "/ZARO.DBL");
  std::memcpy(&dat[120], "J\0\0\0", 4);
  std::memcpy(&dat[zaro::kDataRecordSize + 120], "J*\0\0", 4);
  // The bytes after the NUL matter here: this text starts with a NUL and so reads as empty, though
  // dashes follow it.
  std::memcpy(&dat[2 * zaro::kDataRecordSize + 120], "\0--\0", 4);
  write_file(dir_ + "/ZARO.DBL", dat);
  write_file("ZARO.RMK", "");
  Lines heard = run(
      "key F1\n"            // J  -> J*
      "key ROLLUP\ntype w\n"  // J* -> J** with a label
      "key ROLLUP\nkey F1\nkey F2\n"
      "key ROLLDOWN\nkey ROLLDOWN\nkey F2\n"  // J* -> J**
      "key HOME\n",
      0);
  EXPECT_EQ(qsl_on_disk(0).substr(0, 4), std::string("J**\0", 4));
  EXPECT_EQ(qsl_on_disk(1).substr(0, 4), std::string("J**\0", 4));
  EXPECT_EQ(qsl_on_disk(2), std::string("\0--\0", 4));
  // F1 and F2 on the empty record 2 are each refused, which makes two, and its bytes stay as they
  // were.
  int refused = 0;
  for (const std::string& l : heard) refused += l == "speak ｼﾞｽｲｽﾞ ﾉﾝQSL";
  EXPECT_EQ(refused, 2);
}

TEST_F(ViewMode, QslLabelMarkWithoutTheReceivedMark) {
  write_log(1);
  std::string dat = read_file(dir_ + "/ZARO.DBL");
  std::memcpy(&dat[120], "J\0\0\0", 4);
  write_file(dir_ + "/ZARO.DBL", dat);
  write_file("ZARO.RMK", "");
  // F2 marks the third place; the unset second place becomes '-', as a NUL left there would cut
  // the text off before the mark.
  run("key F2\nkey HOME\n", 0);
  EXPECT_EQ(qsl_on_disk(0), std::string("J-*\0", 4));
}

TEST(KeywordScan, CoversEveryRecordInOrderAcrossBlocks) {
  // More records than one block of the pass, on a log made through the store.
  zaro::state_reset();
  std::string dir = make_temp_dir("zaro-scan");
  g.cfg.data_path = dir + "/";
  g.run.switch_run = true;
  zaro::log_open(zaro::g);
  for (int i = 0; i < 600; ++i) {
    for (auto& slot : g.log.entry) std::strcpy(slot, "*");
    std::snprintf(g.log.entry[zaro::kFieldCall], zaro::kSlotSize, "JA%d", i);
    g.log.current = g.log.count;
    ASSERT_EQ(zaro::log_append(zaro::g), 0);
  }
  FILE* out = tmpfile();
  EXPECT_EQ(zaro::keyword_scan(zaro::g.log, zaro::kFieldCall, "ja5", out), 111);  // JA5, JA50-59, JA500-599
  // The stream turns from writing to reading here, which C allows only after a flush or a
  // repositioning.
  rewind(out);
  std::vector<std::string> calls;
  char line[200];
  while (std::fgets(line, sizeof line, out)) calls.push_back(std::string(line, std::strcspn(line, ",")));
  fclose(out);
  // A wrong count ends the test here, since the indexing below could run past the end.
  ASSERT_EQ(calls.size(), 111u);
  EXPECT_EQ(calls.front(), "JA5");
  EXPECT_EQ(calls[1], "JA50");
  // JA5 takes place 0 and JA50 to JA59 places 1 to 10, so the three-digit numbers begin at 11.
  EXPECT_EQ(calls[11], "JA500");
  EXPECT_EQ(calls.back(), "JA599");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(g.log.index_entry) + 2), "JA599");  // the last read
  EXPECT_EQ(zaro::keyword_scan(zaro::g.log, zaro::kFieldMrs, "5", nullptr), -1);
  zaro::log_close(zaro::g.log);
  zaro::state_reset();
  fs::remove_all(dir);
}

}  // namespace
