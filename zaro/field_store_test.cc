// The field store on a real log in a temporary directory: defaults, the Qsl
// rule, the size check, the call sign in capitals with its follow-ups, and
// the past-QSO check with the six fields it takes over.
#include "zaro/field_store.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common/cp932.h"
#include "platform/console.h"
#include "platform/pc98_keys.h"
#include "platform/speech.h"
#include "tests/helpers/run_process.h"
#include "tests/helpers/temp_log_dir.h"
#include "zaro/log_report.h"
#include "zaro/log_store.h"
#include "tests/helpers/global_state.h"
#include "zaro/state.h"

namespace fs = std::filesystem;
using namespace zaro;

namespace {

std::string cp(const std::string& utf8) {
  std::string out;
  EXPECT_TRUE(utf8_to_cp932(utf8, out)) << utf8;
  return out;
}

const char* const kLimits[kFieldCount] = {"12", "11", "6", "12", "3", "3", "10", "32", "8", "32", "4", "6"};

class FieldStore : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = make_temp_dir("fstore");
    setenv("ZARO_SPEECH", "none", 1);
    setenv("ZARO_TRACE", (dir_ + "/trace").c_str(), 1);
    write_file(dir_ + "/keys", "");
    setenv("ZARO_KEYS", (dir_ + "/keys").c_str(), 1);
    state_reset();
    speech_start();
    ASSERT_EQ(con_start(), 0);
    open_plain_log(dir_);
    clear_entry();
    clear_trace();
  }
  void TearDown() override {
    log_close(zaro::g.log);
    con_end();
    speech_end();
    unsetenv("ZARO_KEYS");
    unsetenv("ZARO_TRACE");
    fs::remove_all(dir_);
  }
  void clear_entry() {
    for (auto& s : g.log.entry) {
      std::memset(s, 0, kSlotSize);
      s[0] = '*';
    }
  }
  void clear_trace() { fs::resize_file(dir_ + "/trace", 0); }
  std::string trace() { return without_voice_lines(read_file(dir_ + "/trace")); }

  // A contact appended as Input mode's F10 does it; fields given as UTF-8.
  void add_contact(const std::vector<std::string>& fields) {
    clear_entry();
    for (size_t i = 0; i < fields.size(); ++i) std::strcpy(g.log.entry[i], cp(fields[i]).c_str());
    g.log.current = g.log.count;
    ASSERT_EQ(log_append(zaro::g), 0);
    clear_entry();
  }
  // Typing: the first byte's key begins the text, the rest is in the line buffer.
  int type(int f, const std::string& utf8) {
    std::string t = cp(utf8);
    char line[zaro::kLineSize] = {};
    EXPECT_LT(t.size(), sizeof line);
    std::memcpy(line, t.data(), std::min(t.size(), sizeof line - 1));
    return field_store(zaro::g, key_code_of_byte(static_cast<unsigned char>(t[0])), f, line);
  }
  std::string field(int f) { return cp932_to_utf8(g.log.entry[f]); }
  void set(int f, const std::string& utf8) { std::strcpy(g.log.entry[f], cp(utf8).c_str()); }

  std::string dir_;
};

TEST_F(FieldStore, ReturnPutsTheDefault) {
  struct Case {
    int f;
    const char* memo_cfg;
    const char* want;
  } cases[] = {
      {kFieldHrs, "*", "59"}, {kFieldMrs, "*", "59"}, {kFieldMemo, "*", "*"}, {kFieldMemo, "QRP 5W", "QRP 5W"},
      {kFieldQsl, "*", "J--"}, {kFieldGrid, "*", "*"}, {kFieldQra, "*", "*"}, {kFieldDate, "*", "*"}, {kFieldFrq, "*", "*"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.f);
    std::strcpy(g.cfg.memo, c.memo_cfg);
    set(c.f, "OLD");
    clear_trace();
    EXPECT_EQ(field_store(zaro::g, 0, c.f), 0);
    EXPECT_EQ(field(c.f), c.want);
    // The default that went in is said back; a field left empty says nothing.
    EXPECT_EQ(trace(), std::string(c.want) == "*" ? "" : "echo " + std::string(c.want) + "\n");
  }
  std::strcpy(g.cfg.rsnum, "599");
  clear_trace();
  EXPECT_EQ(field_store(zaro::g, 0, kFieldHrs), 0);
  EXPECT_EQ(field(kFieldHrs), "599");
  EXPECT_EQ(trace(), "echo 599\n");
}

TEST_F(FieldStore, QslTakesOnlyTheKeyThatBeganTheTyping) {
  EXPECT_EQ(type(kFieldQsl, "n"), 0);
  EXPECT_EQ(field(kFieldQsl), "n--");
  EXPECT_EQ(type(kFieldQsl, "JARL"), 0);
  EXPECT_EQ(field(kFieldQsl), "J--");
  // Even a text far past the line's room for Qsl: only its first key counts.
  EXPECT_EQ(type(kFieldQsl, "B" + std::string(62, 'x')), 0);
  EXPECT_EQ(field(kFieldQsl), "B--");
  // The first key decides, whatever the line buffer holds after BS and retyping.
  EXPECT_EQ(field_store(zaro::g, key::kSmallQ, kFieldQsl, "X"), 0);
  EXPECT_EQ(field(kFieldQsl), "q--");
}

TEST_F(FieldStore, SizeCheckRefusesTooLongTextsOnEveryField) {
  for (int f = 0; f < kFieldCount; ++f) {
    if (f == kFieldQsl) continue;  // typed Qsl texts are its first character and "--"
    SCOPED_TRACE(f);
    size_t limit = std::stoul(kLimits[f]);
    set(kFieldDate, "Dec/31/1993");
    set(kFieldTime, "23:59");
    set(f, "KEEP");
    for (size_t n : {limit + 1, size_t{63}}) {
      clear_trace();
      EXPECT_EQ(type(f, std::string(n, 'B')), -1);
      EXPECT_EQ(field(f), "KEEP");
      EXPECT_EQ(trace(), "speak サイズが大きすぎます\n");
    }
    // A refused Call leaves the date and time alone.
    EXPECT_EQ(field(kFieldDate), f == kFieldDate ? "KEEP" : "Dec/31/1993");
    EXPECT_EQ(field(kFieldTime), f == kFieldTime ? "KEEP" : "23:59");
    EXPECT_EQ(type(f, std::string(limit, 'B')), 0);
    EXPECT_EQ(field(f), std::string(limit, 'B'));
  }
  // Bytes count, not characters: six kanji are twelve bytes, too many for Grid;
  // sixteen kanji fill Qth to its full 32 bytes.
  EXPECT_EQ(type(kFieldGrid, "東京都千代田"), -1);
  EXPECT_EQ(type(kFieldQth, "東京都千代田区丸の内一丁目一番地"), 0);
  EXPECT_EQ(field(kFieldQth), "東京都千代田区丸の内一丁目一番地");
}

TEST_F(FieldStore, CallSignInCapitalsDatedAndTimed) {
  set(kFieldFrq, "7.050CW");
  char before[6], after[6];
  make_time_text(before);
  EXPECT_EQ(type(kFieldCall, "ja1abc"), 0);
  make_time_text(after);
  EXPECT_EQ(field(kFieldCall), "JA1ABC");
  EXPECT_EQ(field(kFieldDate), "Jan/05/1994");  // the start-up date, whatever today is
  EXPECT_TRUE(field(kFieldTime) == before || field(kFieldTime) == after) << field(kFieldTime);
  EXPECT_EQ(field(kFieldFrq), "7.050CW");  // no FREQ configured: unchanged
  EXPECT_EQ(g.run.past_qso, -1);

  std::strcpy(g.cfg.freq, "14.050CW");
  EXPECT_EQ(type(kFieldCall, "jh1xyz/1"), 0);
  EXPECT_EQ(field(kFieldCall), "JH1XYZ/1");
  EXPECT_EQ(field(kFieldFrq), "14.050CW");
  // Only letters change: the second byte of テ (0x83 0x65) is no small e.
  EXPECT_EQ(type(kFieldCall, "jaテb"), 0);
  EXPECT_EQ(field(kFieldCall), "JAテB");
  // Each is said back as it is kept, in capitals; nothing else is said.
  EXPECT_EQ(trace(), "echo JA1ABC\necho JH1XYZ/1\necho JAテB\n");
}

TEST_F(FieldStore, EmptyCallRunsNoFollowUps) {
  add_contact({"JA1ABC", "Jan/01/1994", "10:00", "7.050CW", "59", "59", "TARO"});
  set(kFieldDate, "Dec/31/1993");
  set(kFieldTime, "23:59");
  EXPECT_EQ(field_store(zaro::g, 0, kFieldCall), 0);  // RET
  EXPECT_EQ(field(kFieldCall), "*");
  EXPECT_EQ(type(kFieldCall, "*ja1abc"), 0);  // a text that begins with the empty mark
  EXPECT_EQ(field(kFieldCall).substr(0, 1), "*");
  EXPECT_EQ(field(kFieldDate), "Dec/31/1993");
  EXPECT_EQ(field(kFieldTime), "23:59");
  EXPECT_EQ(field(kFieldQra), "*");
  EXPECT_EQ(g.run.past_qso, -1);
  EXPECT_EQ(trace(), "");
}

TEST_F(FieldStore, PastQsoTakesSixFieldsFromTheLatestMatch) {
  for (int i = 0; i < 8; ++i) {
    if (i == 3) {
      add_contact({"JA1ABC", "Jan/01/1994", "10:00", "7.050CW", "59", "59", "TARO", "札幌市", "100101",
                   "OLD MEMO", "J**", "QN02"});
    } else if (i == 7) {
      add_contact({"ja1abc", "Jan/02/1994", "11:00", "3.5CW", "57", "58", "HANAKO",
                   "東京都千代田区丸の内一丁目一番地", "1001", "*", "n--", "PM95"});
    } else {
      add_contact({"JR" + std::to_string(i) + "ZZZ", "Jan/01/1994", "09:00", "7.050CW", "59"});
    }
  }
  set(kFieldHrs, "55");
  set(kFieldMemo, "TYPED");
  EXPECT_EQ(type(kFieldCall, "JA1ABC"), 0);
  // The call sign is heard before what follows from it.
  EXPECT_EQ(trace(), "echo JA1ABC\nbeep\nbeep\nspeak ｶｺﾆQSOｶﾞｱﾘﾏｽ\n");
  EXPECT_EQ(g.run.past_qso, 7);
  EXPECT_STREQ(g.run.remembered_call, "JA1ABC");
  EXPECT_EQ(field(kFieldQra), "HANAKO");
  EXPECT_EQ(field(kFieldQth), "東京都千代田区丸の内一丁目一番地");  // a full 32-byte field
  EXPECT_EQ(field(kFieldJccg), "1001");
  EXPECT_EQ(field(kFieldMemo), "*");  // an empty field is taken over as empty
  EXPECT_EQ(field(kFieldQsl), "n--");
  EXPECT_EQ(field(kFieldGrid), "PM95");
  EXPECT_EQ(field(kFieldHrs), "55");  // the others are the new contact's own
  EXPECT_EQ(field(kFieldFrq), "*");
  EXPECT_EQ(field(kFieldDate), "Jan/05/1994");

  // A call sign that begins the stored one matches too.
  clear_trace();
  EXPECT_EQ(type(kFieldCall, "ja1ab"), 0);
  EXPECT_EQ(g.run.past_qso, 7);
  EXPECT_STREQ(g.run.remembered_call, "JA1AB");
  EXPECT_EQ(trace(), "echo JA1AB\nbeep\nbeep\nspeak ｶｺﾆQSOｶﾞｱﾘﾏｽ\n");

  // A station not in the log: nothing said, nothing taken, nothing remembered.
  clear_trace();
  set(kFieldQra, "MINE");
  EXPECT_EQ(type(kFieldCall, "JA1ABD"), 0);
  EXPECT_EQ(g.run.past_qso, -1);
  EXPECT_STREQ(g.run.remembered_call, "");
  EXPECT_EQ(field(kFieldQra), "MINE");
  EXPECT_EQ(trace(), "echo JA1ABD\n");
}

TEST_F(FieldStore, RememberedCallSignIsHeldWhole) {
  add_contact({"JA1ABC/MM123", "Jan/01/1994", "10:00", "7.050CW", "59", "59", "SEA"});
  EXPECT_EQ(type(kFieldCall, "ja1abc/mm123"), 0);  // twelve bytes, the whole Call
  EXPECT_EQ(g.run.past_qso, 0);
  EXPECT_STREQ(g.run.remembered_call, "JA1ABC/MM123");
  EXPECT_EQ(field(kFieldQra), "SEA");
}

TEST_F(FieldStore, EmptyLogGivesNoMatch) {
  EXPECT_EQ(type(kFieldCall, "JA1ABC"), 0);
  EXPECT_EQ(g.run.past_qso, -1);
  EXPECT_EQ(trace(), "echo JA1ABC\n");
}

}  // namespace
