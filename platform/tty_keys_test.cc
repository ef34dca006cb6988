#include "platform/tty_keys.h"

#include <curses.h>
#include <gtest/gtest.h>
#include <linux/keyboard.h>

#include <set>

#include "platform/pc98_keys.h"

namespace {

TtyKey seq(const std::string& s) {
  for (const KeySequence& k : extra_key_sequences()) {
    if (k.seq == s) return k.key;
  }
  ADD_FAILURE() << "no binding for the sequence ESC" << s.substr(1);
  return {};
}

TEST(TtyKeys, ModifiedKeySequences) {
  struct {
    const char* seq;
    uint16_t code;
    uint8_t shift;
  } cases[] = {
      {"\x1b[1;5A", key::UP, shift::CTRL},           // xterm Ctrl+Up
      {"\x1b[1;5B", key::DOWN, shift::CTRL},
      {"\x1b[1;2A", key::UP, shift::SHIFT},
      {"\x1b[17;2~", key::SHIFT_F6, shift::SHIFT},   // Shift+F6
      {"\x1b[1;2P", key::SHIFT_F1, shift::SHIFT},
      {"\x1b[21;2~", 0x8B00, shift::SHIFT},          // Shift+F10
      {"\x1b[17;5~", key::F6, shift::CTRL},
      {"\x1b[13;2u", key::RET, shift::SHIFT},        // Shift+Enter, CSI u
      {"\x1b[27;2;13~", key::RET, shift::SHIFT},     // Shift+Enter, modifyOtherKeys
      {"\x1b\r", key::RET, shift::SHIFT},            // Alt+Enter stands in for it
      {"\x1b[13;3u", key::RET, shift::SHIFT},       // Alt+Enter reported as such
      {"\x1b[27;3;13~", key::RET, shift::SHIFT},
      {"\x1b[13;7u", key::RET, shift::SHIFT | shift::CTRL},
      {"\x1b[57414;3u", key::RET, shift::SHIFT},    // keypad Enter with Alt
      {"\x1b[9;3u", key::TAB, shift::GRPH},         // Alt with any other key stays Alt
      {"\x1b[27u", key::ESC, 0},
      {"\x1b[27;2;87~", key::W_CAPITAL, shift::SHIFT},  // Shift+W
      {"\x1b[119;2u", key::W_CAPITAL, shift::SHIFT},    // the CSI u form names the small letter
      {"\x1b[24;2~", key::HELP, shift::SHIFT},
      {"\x1bOq", key::KP1, 0},                       // application keypad
      {"\x1bOr", key::KP2, 0},
      {"\x1bOt", key::KP4, 0},
      {"\x1bOv", key::KP6, 0},
      {"\x1bOw", key::KP7, 0},
      {"\x1bOx", key::KP8, 0},
      {"\x1bOM", key::RET, 0},
      {"\x1bOa", key::UP, shift::CTRL},              // rxvt Ctrl+Up
  };
  for (auto& c : cases) {
    TtyKey k = seq(c.seq);
    EXPECT_EQ(k.code, c.code) << "ESC" << (c.seq + 1);
    EXPECT_EQ(k.shift, c.shift) << "ESC" << (c.seq + 1);
  }
}

TEST(TtyKeys, EverySequenceIsBoundOnce) {
  std::set<std::string> seen;
  for (const KeySequence& k : extra_key_sequences()) {
    EXPECT_TRUE(seen.insert(k.seq).second) << "twice: ESC" << k.seq.substr(1);
    EXPECT_EQ(k.seq[0], '\x1b');
  }
}

TEST(TtyKeys, CursesKeys) {
  struct {
    int kc;
    bool linux_fkeys;
    uint8_t kernel;
    uint16_t code;
    uint8_t shift;
  } cases[] = {
      {KEY_F(1), false, 0, key::F1, 0},
      {KEY_F(10), false, 0, key::F10, 0},
      {KEY_F(12), false, 0, key::HELP, 0},
      {KEY_END, false, 0, key::HELP, 0},
      {KEY_F(18), false, 0, key::SHIFT_F6, shift::SHIFT},  // terminfo's Shift+F6
      {KEY_F(13), false, 0, key::SHIFT_F1, shift::SHIFT},
      {KEY_NPAGE, false, 0, key::ROLLUP, 0},
      {KEY_PPAGE, false, 0, key::ROLLDOWN, 0},
      {KEY_IC, false, 0, key::INS, 0},
      {KEY_DC, false, 0, key::DEL, 0},
      {KEY_HOME, false, 0, key::HOME, 0},
      {KEY_BACKSPACE, false, 0, key::BS, 0},
      {KEY_SR, false, 0, key::UP, shift::SHIFT},
      {KEY_C1, false, 0, key::KP1, 0},
      {KEY_A1, false, 0, key::KP7, 0},
      // The Linux console: Shift+F1..F10 send F11..F20, the kernel tells Shift.
      {KEY_F(16), true, shift::SHIFT, key::SHIFT_F6, shift::SHIFT},
      {KEY_F(11), true, shift::SHIFT, key::SHIFT_F1, shift::SHIFT},
      {KEY_F(12), true, 0, key::HELP, 0},
      {KEY_UP, true, shift::CTRL, key::UP, shift::CTRL},  // Ctrl+Up there
      {KEY_ENTER, true, shift::SHIFT, key::RET, shift::SHIFT},
  };
  for (auto& c : cases) {
    TtyKey k;
    ASSERT_TRUE(map_curses_key(c.kc, c.linux_fkeys, c.kernel, k)) << c.kc;
    EXPECT_EQ(k.code, c.code) << c.kc;
    EXPECT_EQ(k.shift, c.shift) << c.kc;
  }
  TtyKey k;
  EXPECT_FALSE(map_curses_key(KEY_F(11), false, 0, k));  // F11: no PC-98 key
  EXPECT_FALSE(map_curses_key(KEY_MOUSE, false, 0, k));
}

TEST(TtyKeys, TypedAsciiAndKernelShift) {
  EXPECT_EQ(key_of_ascii(0x7F).code, key::BS);
  EXPECT_EQ(key_of_ascii(0x08).code, key::BS);
  EXPECT_EQ(key_of_ascii('\r').code, key::RET);
  EXPECT_EQ(key_of_ascii('\t').code, key::TAB);
  EXPECT_EQ(key_of_ascii(0x1B).code, key::ESC);
  EXPECT_EQ(key_of_ascii(' ').code, key::SPACE);
  EXPECT_EQ(key_of_ascii('a').code, key::A_SMALL);
  EXPECT_EQ(key_of_ascii('A').code, key::A_CAPITAL);
  EXPECT_EQ(key_of_ascii('A').shift, shift::SHIFT);  // a capital implies SHIFT
  EXPECT_EQ(key_of_ascii(0x01).code, 0x1D01);         // Ctrl+A on the A key
  EXPECT_EQ(key_of_ascii(0x01).shift, shift::CTRL);
  EXPECT_EQ(shift_of_kernel_bits(1u << KG_SHIFT), shift::SHIFT);
  EXPECT_EQ(shift_of_kernel_bits(1u << KG_CTRL), shift::CTRL);
  EXPECT_EQ(shift_of_kernel_bits((1u << KG_ALT) | (1u << KG_SHIFTL)), shift::GRPH | shift::SHIFT);
  // The Linux console's Alt+Enter: ESC CR, with Alt still held in the kernel.
  EXPECT_EQ(shift_with_key(key::RET, shift_of_kernel_bits(1u << KG_ALT) | shift::SHIFT), shift::SHIFT);
  EXPECT_EQ(shift_with_key(key::A_SMALL, shift::GRPH), shift::GRPH);
}

TEST(Pc98Keys, KeyCodeOfByte) {
  struct {
    unsigned char b;
    uint16_t code;
  } cases[] = {{'a', key::A_SMALL}, {'A', key::A_CAPITAL}, {'f', key::F_SMALL},
               {'Q', key::Q_CAPITAL}, {'s', key::S_SMALL}, {'W', key::W_CAPITAL},
               {' ', key::SPACE},     {'\r', key::RET},    {'\t', key::TAB},
               {0x08, key::BS},       {0x7F, key::BS},     {0x1B, key::ESC},
               {'1', 0x0131},         {'0', 0x0A30},       {'!', 0x0121},
               {'-', 0x0B2D},         {'@', 0x1A40},       {'/', 0x322F},
               {0xB6, 0x00B6},        {0x93, 0x0093}};
  for (auto& c : cases) EXPECT_EQ(key_code_of_byte(c.b), c.code) << int(c.b);
}

}  // namespace
