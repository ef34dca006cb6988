// PC-98 key codes: scan code x 256 + character code. The terminal and the key
// script both turn what they get into these codes, so the program compares the
// same numbers whatever the keyboard.
#pragma once
#include <cstdint>

namespace key {
constexpr uint16_t ESC = 0x001B;
constexpr uint16_t TAB = 0x0F09;
constexpr uint16_t RET = 0x1C0D;
constexpr uint16_t SPACE = 0x3420;
constexpr uint16_t HOME = 0x3E00;
constexpr uint16_t HELP = 0x3F00;
constexpr uint16_t UP = 0x3A00;
constexpr uint16_t DOWN = 0x3D00;
constexpr uint16_t LEFT = 0x3B00;
constexpr uint16_t RIGHT = 0x3C00;
constexpr uint16_t ROLLUP = 0x3600;
constexpr uint16_t ROLLDOWN = 0x3700;
constexpr uint16_t INS = 0x3800;
constexpr uint16_t DEL = 0x3900;
constexpr uint16_t BS = 0x0E08;
constexpr uint16_t F1 = 0x6200, F2 = 0x6300, F3 = 0x6400, F4 = 0x6500, F5 = 0x6600;
constexpr uint16_t F6 = 0x6700, F7 = 0x6800, F8 = 0x6900, F9 = 0x6A00, F10 = 0x6B00;
// SHIFT+F1 .. SHIFT+F10 are 0x8200 .. 0x8B00.
constexpr uint16_t SHIFT_F1 = 0x8200;
constexpr uint16_t SHIFT_F6 = 0x8700;
constexpr uint16_t A_SMALL = 0x1D61, A_CAPITAL = 0x1D41;
constexpr uint16_t F_SMALL = 0x2066, F_CAPITAL = 0x2046;
constexpr uint16_t Q_SMALL = 0x1071, Q_CAPITAL = 0x1051;
constexpr uint16_t S_SMALL = 0x1E73, S_CAPITAL = 0x1E53;
constexpr uint16_t W_SMALL = 0x1177, W_CAPITAL = 0x1157;
constexpr uint16_t KP1 = 0x4A31, KP2 = 0x4B32, KP4 = 0x4634, KP6 = 0x4836, KP7 = 0x4237, KP8 = 0x4338;
}  // namespace key

// Shift-key state bits.
namespace shift {
constexpr uint8_t SHIFT = 0x01, CAPS = 0x02, KANA = 0x04, GRPH = 0x08, CTRL = 0x10;
}

// The character a key contributes (its low byte; 0 for a key without one).
inline unsigned char key_char(uint16_t code) { return static_cast<unsigned char>(code & 0xFF); }

// The key code of a typed byte: the PC-98 main-keyboard scan code of its key
// times 256 plus the byte; bytes of no key of their own (kana, kanji bytes)
// have scan code 0. A blank is SPACE, CR is RET, TAB is TAB, BS (0x08 or 0x7F) is BS,
// ESC is ESC.
uint16_t key_code_of_byte(unsigned char b);
