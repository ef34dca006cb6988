// The console kit over the headless backend: keys from a script, echo and
// line editing, the screen dump and the end of the script.
#include "platform/console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/speech.h"
#include "tests/helpers/hang.h"
#include "tests/helpers/run_process.h"

namespace {

// Gives each test a temporary directory for its key script, screen dump and trace. The ZARO_
// variables name these files, so SetUp has to run before con_start opens the console.
class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = make_temp_dir("console");
    setenv("ZARO_SCREEN", (dir_ + "/screen").c_str(), 1);
    setenv("ZARO_TRACE", (dir_ + "/trace").c_str(), 1);
    setenv("ZARO_SPEECH", "none", 1);
  }
  // Ends the console first, which also drops the key hooks, and only then deletes the files. With
  // no console running con_end is harmless, so LineEditing can call this by hand.
  void TearDown() override {
    con_end();
    speech_end();
    unsetenv("ZARO_KEYS");
    unsetenv("ZARO_SCREEN");
    unsetenv("ZARO_TRACE");
    std::string cmd = "rm -rf '" + dir_ + "'";
    (void)std::system(cmd.c_str());
  }
  // The script must be on disk before con_start, which opens it. A failed ASSERT here leaves only
  // this helper; the test goes on.
  void start(const std::string& script) {
    write_file(dir_ + "/keys", script);
    setenv("ZARO_KEYS", (dir_ + "/keys").c_str(), 1);
    speech_start();
    ASSERT_EQ(con_start(), 0);
  }
  std::string row(int r) {
    // Row r of the last dump written.
    std::string d = read_file(dir_ + "/screen");
    // A dump is 25 rows of 80 bytes and a line feed, then 3 more bytes: 2028. Dumps are appended,
    // so the newest is the file's last 2028 bytes; row 12 begins 11 * 81 = 891 bytes into it.
    if (d.size() < 25 * 81 + 3) return "";
    size_t base = d.size() - (25 * 81 + 3);
    return d.substr(base + (r - 1) * 81, 80);
  }
  std::string trace() { return without_voice_lines(read_file(dir_ + "/trace")); }
  std::string dir_;
};

TEST_F(ConsoleTest, KeysAndShiftStatesFromTheScript) {
  // The comment and the blank line give no key. SHIFT+F6 has a code of its own and so shift state
  // 0, while SHIFT RET keeps the code of RET with the shift bit set.
  start("# a comment\n\nkey ESC\nkey SHIFT RET\nkey CTRL+KANA DOWN\nkey SHIFT+F6\nkey F10\n"
        "key KP7\ntype aA 1\nkey ROLLUP\nkey rolldown\n");
  struct {
    uint16_t code;
    uint8_t shift;
  } want[] = {{key::kEsc, 0},
              {key::kRet, shift::kShift},
              {key::kDown, shift::kCtrl | shift::kKana},
              {key::kShiftF6, 0},
              {key::kF10, 0},
              {key::kKp7, 0},
              {key::kSmallA, 0},
              {key::kCapitalA, shift::kShift},
              {key::kSpace, 0},
              {0x0131, 0},  // the 1 key of the main row
              {key::kRollUp, 0},
              {key::kRollDown, 0}};
  for (auto& w : want) {
    EXPECT_EQ(con_wait_key(), w.code);
    EXPECT_EQ(con_shift_state(), w.shift);
  }
}

TEST_F(ConsoleTest, TypedKanjiArriveAsTheirBytes) {
  start("type 東ｶ\n");
  EXPECT_EQ(con_getch(), 0x93);
  EXPECT_EQ(con_getch(), 0x8C);
  EXPECT_EQ(con_getch(), 0xB6);
}

TEST_F(ConsoleTest, ScriptEndDumpsTheScreenAndEndsWithTwo) {
  start("type x\n");
  con_show(4, 12, "Call:");
  EXPECT_EQ(con_getch(), 'x');
  uint16_t code = 0;
  int end_code = 0;
  EXPECT_FALSE(con_next_key(&code, &end_code)) << "a key came after the script ended";
  EXPECT_EQ(end_code, 2);
  // A wait for a key hands the end to the program's handler.
  struct Ended {
    int code;
  };
  // Were the handler to return, con_wait_key would end the whole test process; throwing is the way
  // back into the test.
  con_on_keys_ended([](int c) { throw Ended{c}; });
  try {
    con_wait_key();
    ADD_FAILURE() << "the key wait returned after the script ended";
  } catch (const Ended& e) {
    EXPECT_EQ(e.code, 2);
  }
  // con_end keeps the handler, so it has to be taken out by hand or it would throw in a later
  // test.
  con_on_keys_ended(nullptr);
  // Nothing here calls con_dump_screen: the end of the script wrote the dump.
  EXPECT_EQ(row(12).substr(0, 10), "   Call:  ");
}

TEST_F(ConsoleTest, BadScriptLineEndsTheRun) {
  start("key RET\nkey NOSUCH\n");
  // The key before the bad line still arrives: a wrong line stops the script only when it is
  // reached.
  EXPECT_EQ(con_wait_key(), key::kRet);
  uint16_t code = 0;
  int end_code = 0;
  EXPECT_FALSE(con_next_key(&code, &end_code));
  EXPECT_EQ(end_code, 2);
}

TEST_F(ConsoleTest, ScreenItemWritesWhenReached) {
  start("key RET\nscreen\nkey RET\n");
  con_show(1, 1, "before");
  con_wait_key();
  con_show(1, 1, "after ");
  con_wait_key();  // the screen item is met here
  EXPECT_EQ(row(1).substr(0, 6), "after ");
  EXPECT_EQ(read_file(dir_ + "/screen").size(), 25u * 81u + 3u);
}

struct LineCase {
  const char* what;
  const char* script;
  // Passed to con_read_line, the terminating zero counted: 4 leaves room for 3 bytes. In ab東c the
  // kanji would make 4 and is refused with one beep, then c still fits.
  int size;
  std::string line;
  // Blanks after the line show that removed characters were wiped from the screen.
  std::string shown;  // row 12 from column 5
  int beeps;
};

TEST_F(ConsoleTest, LineEditing) {
  const LineCase cases[] = {
      {"plain line", "type JA1\nkey RET\n", 64, "JA1", "JA1 ", 0},
      {"empty line", "key RET\n", 64, "", "    ", 0},
      {"BS removes a character", "type JA1X\nkey BS\nkey RET\n", 64, "JA1", "JA1 ", 0},
      {"BS removes a kanji whole", "type A東\nkey BS\ntype B\nkey RET\n", 64, "AB", "AB  ", 0},
      {"BS on an empty line", "key BS\ntype a\nkey RET\n", 64, "a", "a ", 0},
      {"ESC clears the line", "type abc\nkey ESC\ntype d\nkey RET\n", 64, "d", "d   ", 0},
      {"keys without a character passed over", "type a\nkey UP\nkey F1\ntype b\nkey RET\n", 64,
       "ab", "ab", 0},
      {"limit with a beep", "type abcd\nkey RET\n", 4, "abc", "abc ", 1},
      {"kanji that does not fit", "type ab東c\nkey RET\n", 4, "abc", "abc ", 1},
      {"63 bytes in the line buffer", "type 0123456789012345678901234567890123456789012345678901234567890123456\nkey RET\n",
       64, "012345678901234567890123456789012345678901234567890123456789012",
       "012345678901234567890123456789012345678901234567890123456789012 ", 4},
  };
  for (const LineCase& c : cases) {
    // A new directory, trace and script for each case, so beeps of one case are not counted in the
    // next.
    TearDown();
    SetUp();
    start(c.script);
    con_show(1, 12, std::string(80, '.').c_str());
    con_show(5, 12, std::string(70, ' ').c_str());
    con_place(5, 12);
    char buf[64];
    int n = con_read_line(buf, c.size);
    EXPECT_EQ(std::string(buf), c.line) << c.what;
    EXPECT_EQ(n, static_cast<int>(c.line.size())) << c.what;
    EXPECT_EQ(con_cursor_col(), 5 + static_cast<int>(c.line.size())) << c.what;
    // con_read_line returns at RET, before the script ends, so the dump has to be asked for.
    con_dump_screen();
    EXPECT_EQ(row(12).substr(4, c.shown.size()), c.shown) << c.what;
    std::string t = trace();
    int beeps = 0;
    for (size_t p = 0; (p = t.find("beep\n", p)) != std::string::npos; ++p) ++beeps;
    EXPECT_EQ(beeps, c.beeps) << c.what;
  }
}

TEST_F(ConsoleTest, EchoJoinsALeadByteWithItsTrail) {
  start("key RET\n");
  con_place(5, 12);
  con_echo("\x93", 1);
  // The lead byte waits unseen, the cursor still at 5. Its trail completes 2 columns, ESC adds
  // none and A adds 1: 5 + 2 + 0 + 1 = 8.
  EXPECT_EQ(con_cursor_col(), 5);
  con_echo("\x8C", 1);
  con_echo("\x1b", 1);  // a control byte echoes as nothing
  con_echo("A", 1);
  EXPECT_EQ(con_cursor_col(), 8);
  con_dump_screen();
  EXPECT_EQ(row(12).substr(4, 3), "\x93\x8C" "A");
}

TEST_F(ConsoleTest, BelInAShownTextIsABeep) {
  start("key RET\n");
  con_show(1, 1, "a\ab");
  EXPECT_EQ(trace(), "beep\n");
}

// Each part's set of key hooks: every set runs around each wait in the order
// added, with its own ctx; while_waiting runs while no key has come (keys
// from a FIFO whose writer pauses); a set dropped runs no more, and con_end
// drops them all.
struct HookPart {
  std::string name;
  std::vector<std::string>* log;
  // Atomic because the writer thread reads it while the waiting thread counts it up.
  std::atomic<int> waits{0};
};

void part_before(void* p) {
  auto* part = static_cast<HookPart*>(p);
  part->log->push_back(part->name + " before");
}
void part_key(void* p, uint16_t code) {
  auto* part = static_cast<HookPart*>(p);
  part->log->push_back(part->name + " key " + std::to_string(code));
}
// Counts instead of logging: the number of rounds depends on time, and the log is compared
// exactly.
void part_waiting(void* p) { ++static_cast<HookPart*>(p)->waits; }

TEST_F(ConsoleTest, KeyHooksOfEachPartRunAroundTheWait) {
  std::string fifo = dir_ + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::vector<std::string> log;
  HookPart a{"a", &log}, b{"b", &log};
  std::thread writer([&] {
    // Opening a FIFO for writing blocks until con_start opens the other end, hence a thread of its
    // own.
    int fd = open(fifo.c_str(), O_WRONLY);
    if (fd < 0) return;
    // The first key comes once the wait has run b's work a few times.
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kHangMs);
    while (b.waits < 5 && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    (void)!write(fd, "key F1\nkey F2\n", 14);
    close(fd);
  });
  setenv("ZARO_KEYS", fifo.c_str(), 1);
  speech_start();
  ASSERT_EQ(con_start(), 0);
  KeyHooks ha;
  ha.before_wait = part_before;
  ha.on_key = part_key;
  ha.ctx = &a;
  KeyHooks hb;
  hb.on_key = part_key;
  hb.while_waiting = part_waiting;
  // The round is the shortest every_ms among sets with while_waiting. The set of a has none, so
  // its default 200 does not count and the rounds are 20 ms long.
  hb.every_ms = 20;
  hb.ctx = &b;
  int na = con_add_key_hooks(ha);
  con_add_key_hooks(hb);

  EXPECT_EQ(con_wait_key(), key::kF1);
  // The writer waited: b's work ran while no key had come.
  EXPECT_GE(b.waits, 5);
  const std::string f1 = std::to_string(key::kF1), f2 = std::to_string(key::kF2);
  // The entry "a before" appears once although several rounds went by, and functions left null
  // were passed over.
  EXPECT_EQ(log, (std::vector<std::string>{"a before", "a key " + f1, "b key " + f1}));
  con_remove_key_hooks(na);
  // Numbers are not used again, so the second removal cannot hit b's set.
  con_remove_key_hooks(na);  // gone already: nothing
  log.clear();
  EXPECT_EQ(con_wait_key(), key::kF2);
  EXPECT_EQ(log, (std::vector<std::string>{"b key " + f2}));
  writer.join();

  con_end();
  write_file(dir_ + "/keys", "key F3\n");
  setenv("ZARO_KEYS", (dir_ + "/keys").c_str(), 1);
  ASSERT_EQ(con_start(), 0);
  log.clear();
  int waits = b.waits.load();
  EXPECT_EQ(con_wait_key(), key::kF3);
  EXPECT_EQ(log, std::vector<std::string>{});
  EXPECT_EQ(b.waits, waits);
}

}  // namespace
