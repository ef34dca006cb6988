// Input mode in-process, where a scenario cannot reach: a log that is full,
// and the bytes of the entry buffer after it is cleared.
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
  start("type ja1abc\nkey RET\nkey LEFT\ntype 7\nkey RET\nkey RET\nkey F10\nkey ESC\n");
  open_log();
  ASSERT_EQ(g.log.count, 32767);
  input_mode(zaro::g);
  // The beep before the write, the log store's word that the log is full,
  // then the cursor field again: nothing written, nothing cleared. Each
  // character typed is said, then what each RET put in the field.
  EXPECT_EQ(trace(), (std::vector<std::string>{"speak Call:", "echo j", "echo a", "echo 1", "echo a", "echo b",
                                               "echo c", "echo JA1ABC", "speak hRS:", "speak Frq&Mode:", "echo 7",
                                               "echo 7", "speak hRS:", "echo 59", "speak mRS:", "beep",
                                               "speak " + cp932_to_utf8(log_full_text()), "speak mRS:",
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

}  // namespace
