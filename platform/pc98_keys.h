// PC-98 key codes: scan code x 256 + character code. The terminal and the key
// script both turn what they get into these codes, so the program compares the
// same numbers whatever the keyboard.
#pragma once
#include <cstdint>

namespace key {
constexpr uint16_t kEsc = 0x001B;
constexpr uint16_t kTab = 0x0F09;
constexpr uint16_t kRet = 0x1C0D;
constexpr uint16_t kSpace = 0x3420;
constexpr uint16_t kHome = 0x3E00;
constexpr uint16_t kHelp = 0x3F00;
constexpr uint16_t kUp = 0x3A00;
constexpr uint16_t kDown = 0x3D00;
constexpr uint16_t kLeft = 0x3B00;
constexpr uint16_t kRight = 0x3C00;
constexpr uint16_t kRollUp = 0x3600;
constexpr uint16_t kRollDown = 0x3700;
constexpr uint16_t kIns = 0x3800;
constexpr uint16_t kDel = 0x3900;
constexpr uint16_t kBs = 0x0E08;
constexpr uint16_t kF1 = 0x6200, kF2 = 0x6300, kF3 = 0x6400, kF4 = 0x6500, kF5 = 0x6600;
constexpr uint16_t kF6 = 0x6700, kF7 = 0x6800, kF8 = 0x6900, kF9 = 0x6A00, kF10 = 0x6B00;
// SHIFT+kF1 .. SHIFT+kF10 are 0x8200 .. 0x8B00.
constexpr uint16_t kShiftF1 = 0x8200;
constexpr uint16_t kShiftF6 = 0x8700;
constexpr uint16_t kSmallA = 0x1D61, kCapitalA = 0x1D41;
constexpr uint16_t kSmallF = 0x2066, kCapitalF = 0x2046;
constexpr uint16_t kSmallQ = 0x1071, kCapitalQ = 0x1051;
constexpr uint16_t kSmallS = 0x1E73, kCapitalS = 0x1E53;
constexpr uint16_t kSmallW = 0x1177, kCapitalW = 0x1157;
constexpr uint16_t kKp1 = 0x4A31, kKp2 = 0x4B32, kKp4 = 0x4634, kKp6 = 0x4836, kKp7 = 0x4237, kKp8 = 0x4338;
}  // namespace key

// Shift-key state bits.
namespace shift {
constexpr uint8_t kShift = 0x01, kCaps = 0x02, kKana = 0x04, kGrph = 0x08, kCtrl = 0x10;
}

// The character a key contributes (its low byte; 0 for a key without one).
inline unsigned char key_char(uint16_t code) { return static_cast<unsigned char>(code & 0xFF); }

// The key code of a typed byte: the PC-98 main-keyboard scan code of its key
// times 256 plus the byte; bytes of no key of their own (kana, kanji bytes)
// have scan code 0. A blank is SPACE, CR is RET, TAB is TAB, BS (0x08 or 0x7F) is BS,
// ESC is ESC.
uint16_t key_code_of_byte(unsigned char b);
