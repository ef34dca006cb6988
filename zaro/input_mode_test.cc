// Input mode in-process, where a scenario cannot reach: a log that is full,
// the bytes of the entry buffer after it is cleared, and Ctrl+C (a control
// character a key script can only type).
#include "zaro/input_mode.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/helpers/temp_log_dir.h"
#include "zaro/log_store.h"
#include "tests/helpers/global_state.h"
#include "zaro/state.h"

namespace fs = std::filesystem;
using namespace zaro;

namespace {

class InputMode : public Headless {
 protected:
  void open_log() { open_plain_log(dir_); }
  void TearDown() override {
    log_close(zaro::g.log);
    Headless::TearDown();
  }
};

TEST_F(InputMode, FullLogKeepsTheContact) {
  // 32767 records (sparse files of the full length).
  for (auto [name, size] : {std::pair{"/T.DBC", 32767L * kIndexEntrySize}, std::pair{"/T.DBL", 32767L * kDataRecordSize}}) {
    int fd = open((dir_ + name).c_str(), O_RDWR | O_CREAT, 0666);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, size), 0);
    close(fd);
  }
  start("type ja1abc\nkey RET\nkey LEFT\ntype 7\nkey RET\nkey RET\nkey F10\nkey ESC\nkey ESC\n");
  open_log();
  ASSERT_EQ(g.log.count, 32767);
  input_mode(zaro::g);
  // The beep before the write, the log store's word that the log is full,
  // then the cursor field again: nothing written, nothing cleared, and
  // ESC asks before the contact kept is given up. Each character typed is
  // said, then what each RET put in the field.
  EXPECT_EQ(trace(), (std::vector<std::string>{"speak Call:", "echo j", "echo a", "echo 1", "echo a", "echo b",
                                               "echo c", "echo JA1ABC", "speak hRS:", "speak Frq&Mode:", "echo 7",
                                               "echo 7", "speak hRS:", "echo 59", "speak mRS:", "beep",
                                               "speak " + cp932_to_utf8(log_full_text()), "speak mRS:",
                                               "speak ﾃﾞｰﾀｶﾞ ｱﾘﾏｽ ﾓｳｲﾁﾄﾞ ESCﾃﾞ ｼｭｳﾘｮｳ",
                                               "speak 終了します"}));
  EXPECT_EQ(g.log.count, 32767);
  EXPECT_STREQ(g.log.entry[kFieldCall], "JA1ABC");
  EXPECT_STREQ(g.log.entry[kFieldHrs], "59");
  EXPECT_EQ(fs::file_size(dir_ + "/T.DBC"), 32767u * kIndexEntrySize);
}

TEST_F(InputMode, ClearingLeavesNothingOfTheContactInAnySlot) {
  start("type ja1abc/mm123\nkey RET\nkey DOWN\ntype TAROTAROTA\nkey RET\ntype 東京都千代田区丸の内一丁目一番地\nkey RET\n"
        "key TAB\nkey ESC\n");
  open_log();
  input_mode(zaro::g);
  char want[kSlotSize] = {'*'};
  for (int f = 0; f < kFieldCount; ++f) {
    EXPECT_EQ(std::memcmp(g.log.entry[f], want, kSlotSize), 0) << "slot " << f;
  }
}

// ESC and Ctrl+C end at once with nothing typed; with a contact half typed
// they ask, a second one right after ends, any other key between goes on;
// Ctrl+C in the middle of typing keeps the text typed so far.
TEST_F(InputMode, EscAndCtrlCAskBeforeAHalfTypedContactIsDropped) {
  const std::string ask = "speak ﾃﾞｰﾀｶﾞ ｱﾘﾏｽ ﾓｳｲﾁﾄﾞ ESCﾃﾞ ｼｭｳﾘｮｳ", end = "speak 終了します";
  struct Case {
    const char* keys;
    std::vector<std::string> heard;
    const char* call;  // the Call slot at the end
  } cases[] = {
      {"key ESC\n", {"speak Call:", end}, "*"},
      {"type \x03\n", {"speak Call:", end}, "*"},
      {"type ja1abc\nkey RET\nkey ESC\nkey LEFT\nkey ESC\ntype \x03\n",
       {"speak Call:", "echo j", "echo a", "echo 1", "echo a", "echo b", "echo c", "echo JA1ABC", "speak hRS:", ask,
        "speak Frq&Mode:", ask, end},
       "JA1ABC"},
      // The text kept is said back as RET would have it said.
      {"type ja1\x03\nkey ESC\n", {"speak Call:", "echo j", "echo a", "echo 1", "echo JA1", ask, end}, "JA1"},
      // Cleared with TAB: nothing left to lose.
      {"type ja1abc\nkey RET\nkey TAB\nkey ESC\n",
       {"speak Call:", "echo j", "echo a", "echo 1", "echo a", "echo b", "echo c", "echo JA1ABC", "speak hRS:",
        "speak ｵｰﾙｸﾘｱ", "speak Call:", end},
       "*"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    start(c.keys);
    open_log();
    input_mode(zaro::g);
    std::vector<std::string> want = {"speak 新規ﾃﾞｰﾀ作成しました"};  // the log made by open_log
    want.insert(want.end(), c.heard.begin(), c.heard.end());
    EXPECT_EQ(trace(), want);
    EXPECT_STREQ(g.log.entry[kFieldCall], c.call);
    TearDown();
    SetUp();
  }
}

}  // namespace
