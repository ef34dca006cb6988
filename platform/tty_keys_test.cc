/*
 * Checks the key tables without a terminal, from the three sides a key can come from: escape
 * sequences, ncurses key codes and plain characters, together with the modifier bits of the Linux
 * console. Most tests walk a table of inputs with the key code and shift state expected for each,
 * and name the failing row. The last test covers the separate mapping from a byte to a PC-98 key
 * code.
 */
#include "platform/tty_keys.h"

#include <curses.h>
#include <gtest/gtest.h>
#include <linux/keyboard.h>

#include <set>

#include "platform/pc98_keys.h"

namespace {

// Returns the first binding of s. A missing one is recorded as a failure and gives code 0, so the
// remaining rows are still checked. s must not be empty, because the message cuts off its first
// byte.
TtyKey seq(const std::string& s) {
  for (const KeySequence& k : extra_key_sequences()) {
    if (k.seq == s) return k.key;
  }
  ADD_FAILURE() << "no binding for the sequence ESC" << s.substr(1);
  return {};
}

// The modifier parameter is 1 plus a bit for each key: Shift 1, Alt 2, Ctrl 4. So 7 is Alt with
// Ctrl, and with RET the Alt part turns into SHIFT, giving SHIFT and CTRL. Shift gives F6 a code
// of its own, while Ctrl keeps kF6 and shows only in the state.
TEST(TtyKeys, ModifiedKeySequences) {
  struct {
    const char* seq;
    uint16_t code;
    uint8_t shift;
  } cases[] = {
      {"\x1b[1;5A", key::kUp, shift::kCtrl},           // xterm Ctrl+Up
      {"\x1b[1;5B", key::kDown, shift::kCtrl},
      {"\x1b[1;2A", key::kUp, shift::kShift},
      {"\x1b[17;2~", key::kShiftF6, shift::kShift},   // Shift+F6
      {"\x1b[1;2P", key::kShiftF1, shift::kShift},
      {"\x1b[21;2~", 0x8B00, shift::kShift},          // Shift+F10
      {"\x1b[20;2~", 0x8A00, shift::kShift},          // Shift+F9
      {"\x1b[17;5~", key::kF6, shift::kCtrl},
      {"\x1b[13;2u", key::kRet, shift::kShift},        // Shift+Enter, CSI u
      {"\x1b[27;2;13~", key::kRet, shift::kShift},     // Shift+Enter, modifyOtherKeys
      {"\x1b\r", key::kRet, shift::kShift},            // Alt+Enter stands in for it
      {"\x1b[13;3u", key::kRet, shift::kShift},       // Alt+Enter reported as such
      {"\x1b[27;3;13~", key::kRet, shift::kShift},
      {"\x1b[13;7u", key::kRet, shift::kShift | shift::kCtrl},
      {"\x1b[57414;3u", key::kRet, shift::kShift},    // keypad Enter with Alt
      {"\x1b[9;3u", key::kTab, shift::kGrph},         // Alt with any other key stays Alt
      {"\x1b[27u", key::kEsc, 0},
      {"\x1b[27;2;87~", key::kCapitalW, shift::kShift},  // Shift+W
      {"\x1b[119;2u", key::kCapitalW, shift::kShift},    // the CSI u form names the small letter
      {"\x1b[24;2~", key::kHelp, shift::kShift},
      {"\x1bOq", key::kKp1, 0},                       // application keypad
      {"\x1bOr", key::kKp2, 0},
      {"\x1bOt", key::kKp4, 0},
      {"\x1bOv", key::kKp6, 0},
      {"\x1bOw", key::kKp7, 0},
      {"\x1bOx", key::kKp8, 0},
      {"\x1bOM", key::kRet, 0},
      {"\x1bOa", key::kUp, shift::kCtrl},              // rxvt Ctrl+Up
  };
  for (auto& c : cases) {
    TtyKey k = seq(c.seq);
    // The pointer skips the ESC byte, so that a failure message does not send a live escape
    // sequence to the terminal.
    EXPECT_EQ(k.code, c.code) << "ESC" << (c.seq + 1);
    EXPECT_EQ(k.shift, c.shift) << "ESC" << (c.seq + 1);
  }
}

// A second entry with the same string would go unseen by the table test above, since seq() stops
// at the first match.
TEST(TtyKeys, EverySequenceIsBoundOnce) {
  std::set<std::string> seen;
  for (const KeySequence& k : extra_key_sequences()) {
    EXPECT_TRUE(seen.insert(k.seq).second) << "twice: ESC" << k.seq.substr(1);
    EXPECT_EQ(k.seq[0], '\x1b');
  }
}

// The same ncurses code means different keys on the two kinds of terminal. Elsewhere Shift adds 12
// to the function key, so F18 is Shift+F6; on the Linux console it adds 10, so F16 is Shift+F6.
// There F12 is ambiguous, and only the kernel's state tells plain F12 from Shift+F2.
TEST(TtyKeys, CursesKeys) {
  struct {
    int kc;
    bool linux_fkeys;
    uint8_t kernel;
    uint16_t code;
    uint8_t shift;
  } cases[] = {
      {KEY_F(1), false, 0, key::kF1, 0},
      {KEY_F(10), false, 0, key::kF10, 0},
      {KEY_F(12), false, 0, key::kHelp, 0},
      {KEY_END, false, 0, key::kHelp, 0},
      {KEY_F(18), false, 0, key::kShiftF6, shift::kShift},  // terminfo's Shift+F6
      {KEY_F(13), false, 0, key::kShiftF1, shift::kShift},
      {KEY_F(21), false, 0, 0x8A00, shift::kShift},  // Shift+F9 under tmux
      {KEY_NPAGE, false, 0, key::kRollUp, 0},
      {KEY_PPAGE, false, 0, key::kRollDown, 0},
      {KEY_IC, false, 0, key::kIns, 0},
      {KEY_DC, false, 0, key::kDel, 0},
      {KEY_HOME, false, 0, key::kHome, 0},
      {KEY_BACKSPACE, false, 0, key::kBs, 0},
      {KEY_SR, false, 0, key::kUp, shift::kShift},
      {KEY_C1, false, 0, key::kKp1, 0},
      {KEY_A1, false, 0, key::kKp7, 0},
      // The Linux console: Shift+F1..F10 send F11..F20, the kernel tells Shift.
      {KEY_F(16), true, shift::kShift, key::kShiftF6, shift::kShift},
      {KEY_F(11), true, shift::kShift, key::kShiftF1, shift::kShift},
      {KEY_F(19), true, shift::kShift, 0x8A00, shift::kShift},
      {KEY_F(12), true, 0, key::kHelp, 0},
      {KEY_UP, true, shift::kCtrl, key::kUp, shift::kCtrl},  // Ctrl+Up there
      {KEY_ENTER, true, shift::kShift, key::kRet, shift::kShift},
  };
  for (auto& c : cases) {
    // A fresh key for each row, so that nothing left from the row before can make a check pass.
    TtyKey k;
    ASSERT_TRUE(map_curses_key(c.kc, c.linux_fkeys, c.kernel, k)) << c.kc;
    EXPECT_EQ(k.code, c.code) << c.kc;
    EXPECT_EQ(k.shift, c.shift) << c.kc;
  }
  TtyKey k;
  // The table accepts this code on the Linux console with Shift held, where it is Shift+F1.
  EXPECT_FALSE(map_curses_key(KEY_F(11), false, 0, k));  // F11: no PC-98 key
  EXPECT_FALSE(map_curses_key(KEY_MOUSE, false, 0, k));
}

TEST(TtyKeys, TypedAsciiAndKernelShift) {
  EXPECT_EQ(key_of_ascii(0x7F).code, key::kBs);
  EXPECT_EQ(key_of_ascii(0x08).code, key::kBs);
  EXPECT_EQ(key_of_ascii('\r').code, key::kRet);
  EXPECT_EQ(key_of_ascii('\t').code, key::kTab);
  EXPECT_EQ(key_of_ascii(0x1B).code, key::kEsc);
  EXPECT_EQ(key_of_ascii(' ').code, key::kSpace);
  EXPECT_EQ(key_of_ascii('a').code, key::kSmallA);
  EXPECT_EQ(key_of_ascii('A').code, key::kCapitalA);
  EXPECT_EQ(key_of_ascii('A').shift, shift::kShift);  // a capital implies SHIFT
  // Ctrl+C (the terminal gives no signal for it) keeps its control character.
  EXPECT_EQ(key_char(key_of_ascii(0x03).code), 0x03);
  EXPECT_EQ(key_of_ascii(0x03).shift, shift::kCtrl);
  // The low byte is the control character 0x01 itself, not the letter, and CTRL is reported beside
  // it in the shift state.
  EXPECT_EQ(key_of_ascii(0x01).code, 0x1D01);         // Ctrl+A on the A key
  EXPECT_EQ(key_of_ascii(0x01).shift, shift::kCtrl);
  EXPECT_EQ(shift_of_kernel_bits(1u << KG_SHIFT), shift::kShift);
  EXPECT_EQ(shift_of_kernel_bits(1u << KG_CTRL), shift::kCtrl);
  // The left Shift key has a bit of its own, which must count as SHIFT just as the general one
  // does.
  EXPECT_EQ(shift_of_kernel_bits((1u << KG_ALT) | (1u << KG_SHIFTL)), shift::kGrph | shift::kShift);
  // The Linux console's Alt+Enter: ESC CR, with Alt still held in the kernel.
  EXPECT_EQ(shift_with_key(key::kRet, shift_of_kernel_bits(1u << KG_ALT) | shift::kShift), shift::kShift);
  // The exchange of GRPH for SHIFT is for RET alone; a letter typed with Alt stays a GRPH key.
  EXPECT_EQ(shift_with_key(key::kSmallA, shift::kGrph), shift::kGrph);
}

// In these rows the low byte of the code is the character: '1' gives 0x0131 and '!' gives 0x0121,
// with the same high byte. The bytes above 0x7F, 0xB6 and 0x93, have a high byte of 0.
TEST(Pc98Keys, KeyCodeOfByte) {
  struct {
    unsigned char b;
    uint16_t code;
  } cases[] = {{'a', key::kSmallA}, {'A', key::kCapitalA}, {'f', key::kSmallF},
               {'Q', key::kCapitalQ}, {'s', key::kSmallS}, {'W', key::kCapitalW},
               {' ', key::kSpace},     {'\r', key::kRet},    {'\t', key::kTab},
               {0x08, key::kBs},       {0x7F, key::kBs},     {0x1B, key::kEsc},
               {'1', 0x0131},         {'0', 0x0A30},       {'!', 0x0121},
               {'-', 0x0B2D},         {'@', 0x1A40},       {'/', 0x322F},
               {0xB6, 0x00B6},        {0x93, 0x0093}};
  // Printed as a number, since several of these bytes are control characters or not valid text by
  // themselves.
  for (auto& c : cases) EXPECT_EQ(key_code_of_byte(c.b), c.code) << int(c.b);
}

}  // namespace
