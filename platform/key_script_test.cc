/*
 * These tests check how script lines become key codes with a shift state, and how KeyScript hands
 * them out from a file or a FIFO. The first tests call parse_key_script_line directly, with no
 * file involved. The later ones go through open and next, where line numbers, the end of the input
 * and waiting for a writer come in. The FIFO test runs its writer in a second thread, and two
 * atomic flags show which side moved first.
 */
#include "platform/key_script.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/pc98_keys.h"
#include "tests/helpers/run_process.h"

namespace {

// For lines that must parse: a refusal is recorded as a failure with its message, and the test
// goes on with whatever items came out.
std::deque<ScriptItem> parse(const std::string& line) {
  std::deque<ScriptItem> out;
  std::string err;
  EXPECT_TRUE(parse_key_script_line(line, out, err)) << line << ": " << err;
  return out;
}

TEST(KeyScript, Lines) {
  struct {
    const char* line;
    std::vector<std::pair<uint16_t, uint8_t>> keys;
  } cases[] = {
      {"key ESC", {{key::kEsc, 0}}},
      {"key SHIFT RET", {{key::kRet, shift::kShift}}},
      {"key CTRL+KANA DOWN", {{key::kDown, shift::kCtrl | shift::kKana}}},
      {"key SHIFT+F6", {{key::kShiftF6, 0}}},
      {"key SHIFT+F9", {{0x8A00, 0}}},
      {"key SHIFT+F10", {{0x8B00, 0}}},
      {"key F10", {{key::kF10, 0}}},
      {"key CAPS+GRPH KP8", {{key::kKp8, shift::kCaps | shift::kGrph}}},
      {"key ROLLUP", {{key::kRollUp, 0}}},
      {"type Ja", {{0x234A, shift::kShift}, {key::kSmallA, 0}}},
      {"type a ", {{key::kSmallA, 0}, {key::kSpace, 0}}},  // trailing blanks count
      {"type ｶ東", {{0x00B6, 0}, {0x0093, 0}, {0x008C, 0}}},
      {"type ", {}},
      {"key RET\r", {{key::kRet, 0}}},  // a DOS line end
      {"# key ESC", {}},
      {"", {}},
      {"   ", {}},
  };
  // SHIFT+F6 is one name with a code of its own and shift state 0, while SHIFT RET is the plain
  // RET code with the SHIFT bit. SHIFT+F9 is 0x8200 + 8 * 0x100 = 0x8A00. Kana and kanji bytes
  // have scan code 0, so 0xB6 becomes 0x00B6.
  for (auto& c : cases) {
    auto items = parse(c.line);
    // Fatal on a mismatch, since the loop below indexes both lists by the same number.
    ASSERT_EQ(items.size(), c.keys.size()) << c.line;
    for (size_t i = 0; i < items.size(); ++i) {
      EXPECT_EQ(items[i].kind, ScriptItem::kKey) << c.line;
      EXPECT_EQ(items[i].code, c.keys[i].first) << c.line;
      EXPECT_EQ(items[i].shift, c.keys[i].second) << c.line;
    }
  }
  auto s = parse("screen");
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0].kind, ScriptItem::kScreen);
}

// "type" alone is refused, though "type " with its blank parses to no keys. The last two lines
// fail on their text: one is not UTF-8, the other has no CP932 form.
TEST(KeyScript, BadLinesAreRefused) {
  for (const char* line : {"key", "key NOSUCH", "key SHIFT", "key SHFT RET", "key SHIFT+ RET",
                           "key SHIFT RET ESC", "key F11", "keys RET", "type", "screen now",
                           "type \xff\xfe", "type é"}) {
    std::deque<ScriptItem> out;
    std::string err;
    EXPECT_FALSE(parse_key_script_line(line, out, err)) << line;
    EXPECT_FALSE(err.empty()) << line;
  }
}

TEST(KeyScript, ErrorNamesTheLine) {
  std::string dir = make_temp_dir("keys");
  write_file(dir + "/k", "key RET\n# note\nkey BOGUS\n");
  KeyScript ks;
  std::string err;
  ASSERT_TRUE(ks.open(dir + "/k", err));
  ScriptItem it;
  EXPECT_EQ(ks.next(it, err), KeyScript::kItem);
  EXPECT_EQ(ks.next(it, err), KeyScript::kError);
  EXPECT_NE(err.find("line 3"), std::string::npos) << err;
  std::remove((dir + "/k").c_str());
  rmdir(dir.c_str());
}

// A FIFO fed by another process is read only as far as keys are needed:
// the writer sends the next line only after the first key was taken.
TEST(KeyScript, FifoIsReadLazily) {
  std::string dir = make_temp_dir("fifo");
  std::string path = dir + "/keys";
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  std::atomic<bool> first_taken{false};
  std::atomic<bool> waited_in_vain{false};
  std::thread writer([&] {
    FILE* f = std::fopen(path.c_str(), "w");
    std::fputs("key RET\n", f);
    // Without the flush the line would sit in the stdio buffer until fclose, and the reader could
    // not get it early.
    std::fflush(f);
    // The wait is bounded so that a reader holding out for the end of the file makes the test fail
    // instead of hang.
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kHangMs);
    while (!first_taken && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    waited_in_vain = !first_taken;
    std::fputs("type x\n", f);
    std::fclose(f);
  });
  KeyScript ks;
  std::string err;
  // Each side's open waits for the other, so the writer thread has to be running before this call.
  ASSERT_TRUE(ks.open(path, err));
  ScriptItem it;
  ASSERT_EQ(ks.next(it, err), KeyScript::kItem);
  EXPECT_EQ(it.code, key::kRet);
  first_taken = true;
  ASSERT_EQ(ks.next(it, err), KeyScript::kItem);
  // Scan code 0x2A times 256 plus 0x78, the byte of "x".
  EXPECT_EQ(it.code, 0x2A78);
  EXPECT_EQ(ks.next(it, err), KeyScript::kEnd);
  // Joined before waited_in_vain is read, so the writer has set its final value.
  writer.join();
  EXPECT_FALSE(waited_in_vain) << "the first key came only after the writer closed the FIFO";
  unlink(path.c_str());
  rmdir(dir.c_str());
}

TEST(KeyScript, MissingFile) {
  KeyScript ks;
  std::string err;
  EXPECT_FALSE(ks.open("/nonexistent/keys", err));
  EXPECT_NE(err.find("/nonexistent/keys"), std::string::npos);
}

}  // namespace
