// How the keys of a PC keyboard, as an xterm-compatible terminal or the Linux
// console sends them, become PC-98 key codes and shift-key states. Kept apart
// from the terminal backend so that the tables can be checked without a
// terminal.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct TtyKey {
  uint16_t code = 0;
  uint8_t shift = 0;
};

// Escape sequences that terminfo does not describe but terminals send:
// modified keys (xterm "CSI 1;5A", "CSI 17;2~"), modifyOtherKeys
// ("CSI 27;2;13~"), the CSI u form ("CSI 13;2u"), the application keypad
// ("SS3 q"), rxvt's Ctrl+arrows, Alt+Enter ("ESC CR"). The terminal backend
// binds each to a key code of its own with define_key.
struct KeySequence {
  std::string seq;
  TtyKey key;
};
const std::vector<KeySequence>& extra_key_sequences();

// The shift-key state of an xterm modifier parameter (2 = Shift, 3 = Alt,
// 5 = Ctrl, ...).
uint8_t shift_of_modifier_param(int m);

// A key code of ncurses (KEY_*) as a PC-98 key. linux_fkeys: the Linux
// console's function keys, where Shift+F1..F10 send the strings of F11..F20;
// kernel_shift is the shift-key state read from the kernel then. False for a
// key with no meaning here.
bool map_curses_key(int kc, bool linux_fkeys, uint8_t kernel_shift, TtyKey& out);

// A character below 0x80 typed at the terminal (control characters
// included) as a PC-98 key.
TtyKey key_of_ascii(unsigned char c);

// Alt+Enter stands in for Shift+Enter, for terminals that cannot report
// Shift with Enter: with RET the Alt state (GRPH) is the SHIFT state, so that
// RET counts as SHIFT+RET however the terminal or the kernel reports Alt.
// Any other key keeps its state.
uint8_t shift_with_key(uint16_t code, uint8_t shift_state);

// The shift-key state of the Linux console's modifier bits (TIOCLINUX
// subcode 6: 1 << KG_SHIFT, KG_CTRL, KG_ALT, ...).
uint8_t shift_of_kernel_bits(unsigned bits);
