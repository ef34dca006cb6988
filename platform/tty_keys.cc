/*
 * Turns terminal input into PC-98 key codes and shift states by three routes: a table of escape
 * sequences, a translation of ncurses key codes, and a translation of single ASCII bytes. The byte
 * route also supplies the codes of the ordinary characters in the sequence table. Modifiers from
 * xterm parameters and from the Linux kernel are reduced to the same SHIFT, GRPH and CTRL flags.
 * For character keys the high byte of a code tells the key and the low byte the character, so the
 * code for Ctrl replaces just the low one.
 */
#include "platform/tty_keys.h"

#include <curses.h>
#include <linux/keyboard.h>

#include <cstdio>

#include "platform/pc98_keys.h"

namespace {

// PC-98 keypad codes of the digits 0-9.
constexpr uint16_t kKeypadDigit[10] = {0x4E30, 0x4A31, 0x4B32, 0x4C33, 0x4634,
                                       0x4735, 0x4836, 0x4237, 0x4338, 0x4439};

// Codes of neighbouring function keys lie 0x100 apart and n counts from 1, so n = 6 adds 0x500.
// The range of n is not checked.
uint16_t shift_fkey(int n) { return static_cast<uint16_t>(key::kShiftF1 + (n - 1) * 0x100); }
uint16_t fkey(int n) { return static_cast<uint16_t>(key::kF1 + (n - 1) * 0x100); }

// A function key with a modifier state: with SHIFT it has a code of its own.
TtyKey fkey_with(int n, uint8_t sh) {
  return TtyKey{(sh & shift::kShift) ? shift_fkey(n) : fkey(n), sh};
}

// Formats that use fewer than three numbers ignore the rest. The longest sequence built here, such
// as ESC[27;8;126~, has 11 characters, well within the buffer.
std::string fmt(const char* f, int a, int b = 0, int c = 0) {
  char buf[32];
  std::snprintf(buf, sizeof buf, f, a, b, c);
  return buf;
}

// A printable character with modifiers, as modifyOtherKeys or the CSI u form
// report it.
TtyKey char_with(int c, uint8_t sh) {
  // A terminal may name the small letter although Shift is held: 119 (w) becomes 87 (W) before the
  // lookup. Characters other than letters are taken as reported.
  if ((sh & shift::kShift) && c >= 'a' && c <= 'z') c -= 0x20;
  TtyKey k = key_of_ascii(static_cast<unsigned char>(c));
  // The key stays and the character becomes the control character: a or A with Ctrl gives 0x1D01,
  // the same code key_of_ascii gives for the byte 0x01.
  if ((sh & shift::kCtrl) && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) {
    k.code = static_cast<uint16_t>((k.code & 0xFF00) | (c & 0x1F));
  }
  // Added to the state, not assigned, because key_of_ascii has already set SHIFT for a capital:
  // ESC[65;5u gives CTRL and SHIFT.
  k.shift |= sh;
  return k;
}

// A sequence may be added once only; the test EverySequenceIsBoundOnce fails on a duplicate.
std::vector<KeySequence> build() {
  std::vector<KeySequence> v;
  struct Final {
    // The last byte of the sequence, except in the tilde table, where it is the number printed
    // after ESC[.
    char f;
    uint16_t code;
  };
  const Final arrows[] = {{'A', key::kUp},   {'B', key::kDown}, {'C', key::kRight},
                          {'D', key::kLeft}, {'H', key::kHome}, {'F', key::kHelp}};
  const Final tilde[] = {{2, key::kIns}, {3, key::kDel}, {5, key::kRollDown}, {6, key::kRollUp},
                         {24, key::kHelp}};
  // Indexed by the function key's number, so F6 is 17. The first five slots are padding, since F1
  // to F4 end in the letters P to S instead.
  const int fkey_tilde[] = {0, 0, 0, 0, 0, 15, 17, 18, 19, 20, 21};  // F5..F10
  // The parameter is one more than a three-bit mask, so 2 to 8 are all the combinations except no
  // modifier.
  for (int m = 2; m <= 8; ++m) {
    uint8_t sh = shift_of_modifier_param(m);
    for (const Final& a : arrows) v.push_back({fmt("\x1b[1;%d%c", m, a.f), {a.code, sh}});
    for (const Final& t : tilde) v.push_back({fmt("\x1b[%d;%d~", t.f, m), {t.code, sh}});
    for (int n = 1; n <= 4; ++n) v.push_back({fmt("\x1b[1;%d%c", m, 'P' + n - 1), fkey_with(n, sh)});
    for (int n = 5; n <= 10; ++n) v.push_back({fmt("\x1b[%d;%d~", fkey_tilde[n], m), fkey_with(n, sh)});
    for (int c : {9, 13, 27, 127, 8, 32}) {
      TtyKey k = key_of_ascii(static_cast<unsigned char>(c));
      k.shift = sh;
      k.shift = shift_with_key(k.code, k.shift);  // Alt+Enter
      // The two forms give character and modifier in opposite order: Shift+Enter is ESC[13;2u here
      // and ESC[27;2;13~ below.
      v.push_back({fmt("\x1b[%d;%du", c, m), k});
      v.push_back({fmt("\x1b[27;%d;%d~", m, c), k});
    }
    for (int c = 33; c <= 126; ++c) {
      v.push_back({fmt("\x1b[%d;%du", c, m), char_with(c, sh)});
      v.push_back({fmt("\x1b[27;%d;%d~", m, c), char_with(c, sh)});
    }
  }
  // The CSI u form without modifiers (keys the terminal disambiguates).
  for (int c : {9, 13, 27, 127}) {
    v.push_back({fmt("\x1b[%du", c), key_of_ascii(static_cast<unsigned char>(c))});
  }
  // The keypad in the CSI u form (kitty's key numbers 57399 = KP_0 ...),
  // alone and with modifiers.
  struct Kp {
    int number;
    uint16_t code;
  };
  std::vector<Kp> kps;
  for (int d = 0; d <= 9; ++d) kps.push_back({57399 + d, kKeypadDigit[d]});
  for (Kp k : {Kp{57409, 0x502E}, Kp{57410, 0x412F}, Kp{57411, 0x452A}, Kp{57412, 0x402D},
               Kp{57413, 0x492B}, Kp{57414, key::kRet}, Kp{57415, 0x4D3D}, Kp{57416, 0x4F2C},
               Kp{57417, key::kLeft}, Kp{57418, key::kRight}, Kp{57419, key::kUp},
               Kp{57420, key::kDown}, Kp{57421, key::kRollDown}, Kp{57422, key::kRollUp},
               Kp{57423, key::kHome}, Kp{57424, key::kHelp}, Kp{57425, key::kIns},
               Kp{57426, key::kDel}}) {
    kps.push_back(k);
  }
  for (const Kp& k : kps) {
    v.push_back({fmt("\x1b[%du", k.number), {k.code, 0}});
    for (int m = 2; m <= 8; ++m) {
      uint8_t sh = shift_of_modifier_param(m);
      // Keypad Enter has the code of RET, so Alt becomes SHIFT for it too; the other keypad keys
      // keep GRPH.
      sh = shift_with_key(k.code, sh);
      v.push_back({fmt("\x1b[%d;%du", k.number, m), {k.code, sh}});
    }
  }
  // Alt+Enter stands in for Shift+Enter on terminals that cannot report it.
  v.push_back({"\x1b\r", {key::kRet, shift::kShift}});
  // The keypad in application mode.
  for (int d = 0; d <= 9; ++d) v.push_back({fmt("\x1bO%c", 'p' + d), {kKeypadDigit[d], 0}});
  const Final kp[] = {{'M', key::kRet}, {'k', 0x492B}, {'m', 0x402D}, {'j', 0x452A},
                      {'o', 0x412F},   {'n', 0x502E}, {'X', 0x4D3D}, {'l', 0x4F2C}};
  for (const Final& k : kp) v.push_back({fmt("\x1bO%c", k.f), {k.code, 0}});
  // rxvt: Ctrl+arrows as SS3 a..d, Shift+arrows as CSI a..d.
  const Final rx[] = {{'a', key::kUp}, {'b', key::kDown}, {'c', key::kRight}, {'d', key::kLeft}};
  for (const Final& r : rx) {
    v.push_back({fmt("\x1bO%c", r.f), {r.code, shift::kCtrl}});
    v.push_back({fmt("\x1b[%c", r.f), {r.code, shift::kShift}});
  }
  return v;
}

}  // namespace

// Built on the first call and kept until the program ends, so the reference stays valid.
const std::vector<KeySequence>& extra_key_sequences() {
  static const std::vector<KeySequence> v = build();
  return v;
}

uint8_t shift_of_modifier_param(int m) {
  // For example 6 leaves 5, bits 1 and 4: SHIFT and CTRL. A parameter of 1 gives no modifier, and
  // bits above 4 are ignored.
  int bits = m - 1;
  uint8_t s = 0;
  if (bits & 1) s |= shift::kShift;
  if (bits & 2) s |= shift::kGrph;  // Alt
  if (bits & 4) s |= shift::kCtrl;
  return s;
}

// CTRL is kept, so Ctrl+Alt+Enter becomes CTRL and SHIFT. A second call changes nothing, as GRPH
// is already gone.
uint8_t shift_with_key(uint16_t code, uint8_t sh) {
  if (code != key::kRet || !(sh & shift::kGrph)) return sh;
  return static_cast<uint8_t>((sh & ~shift::kGrph) | shift::kShift);
}

uint8_t shift_of_kernel_bits(unsigned bits) {
  uint8_t s = 0;
  // The KG_ constants are bit numbers, hence the shifts. Left and right variants fold into one
  // flag, and AltGr counts as GRPH below.
  if (bits & ((1u << KG_SHIFT) | (1u << KG_SHIFTL) | (1u << KG_SHIFTR))) s |= shift::kShift;
  if (bits & ((1u << KG_CTRL) | (1u << KG_CTRLL) | (1u << KG_CTRLR))) s |= shift::kCtrl;
  if (bits & ((1u << KG_ALT) | (1u << KG_ALTGR))) s |= shift::kGrph;
  return s;
}

TtyKey key_of_ascii(unsigned char c) {
  TtyKey k;
  // This must come before the Ctrl test, where the value 10 would count as Ctrl+J.
  if (c == '\n') c = '\r';  // a terminal sending LF for Enter
  k.code = key_code_of_byte(c);
  if (c >= 'A' && c <= 'Z') k.shift = shift::kShift;
  // Bytes 1 to 26 are Ctrl+A to Ctrl+Z, but Ctrl+I, Ctrl+M and Ctrl+H share their bytes with Tab,
  // Enter and Backspace and are read as those keys.
  if (c >= 1 && c <= 26 && c != '\t' && c != '\r' && c != '\b') {
    // Ctrl+letter: the letter's key with its control character.
    k.code = static_cast<uint16_t>((key_code_of_byte(static_cast<unsigned char>('a' + c - 1)) & 0xFF00) | c);
    k.shift = shift::kCtrl;
  }
  return k;
}

bool map_curses_key(int kc, bool linux_fkeys, uint8_t kernel_shift, TtyKey& out) {
  // Cleared first, so a refused key leaves code 0 and not the key of an earlier call.
  out = TtyKey{};
  if (kc >= KEY_F(1) && kc <= KEY_F(60)) {
    int n = kc - KEY_F(0);
    // F11 and F12 are ambiguous on the console: with Shift held they are Shift+F1 and Shift+F2,
    // without it F12 is HELP and F11 is refused. The Shift test must therefore precede the one for
    // F12. F13 to F20 get SHIFT even if the kernel state lacks it.
    if (linux_fkeys) {
      // Shift+F1..F10 send F11..F20; the kernel says whether Shift is held.
      if (n >= 13 && n <= 20) out = {shift_fkey(n - 10), static_cast<uint8_t>(kernel_shift | shift::kShift)};
      else if (n >= 11 && (kernel_shift & shift::kShift)) out = {shift_fkey(n - 10), kernel_shift};
      else if (n <= 10) out = fkey_with(n, kernel_shift);
      else if (n == 12) out = {key::kHelp, kernel_shift};
      else return false;
      return true;
    }
    // The number alone carries the modifiers here, in blocks of twelve, and kernel_shift is not
    // used: F42 is 42 - 36 = 6, so F6 with CTRL and SHIFT. The last two numbers of a block have no
    // key, except that F12 and F24 give HELP.
    if (n <= 10) out = {fkey(n), 0};
    else if (n == 12) out = {key::kHelp, 0};
    else if (n >= 13 && n <= 22) out = {shift_fkey(n - 12), shift::kShift};
    else if (n == 24) out = {key::kHelp, shift::kShift};
    // terminfo's F25.. are F1.. with Ctrl, Ctrl+Shift, Alt.
    else if (n >= 25 && n <= 34) out = {fkey(n - 24), shift::kCtrl};
    else if (n >= 37 && n <= 46) out = {shift_fkey(n - 36), shift::kCtrl | shift::kShift};
    else if (n >= 49 && n <= 58) out = {fkey(n - 48), shift::kGrph};
    else return false;
    return true;
  }
  switch (kc) {
    case KEY_UP: out = {key::kUp, 0}; break;
    case KEY_DOWN: out = {key::kDown, 0}; break;
    case KEY_LEFT: out = {key::kLeft, 0}; break;
    case KEY_RIGHT: out = {key::kRight, 0}; break;
    // terminfo describes xterm's Shift+Up and Shift+Down as the scroll backward and scroll forward
    // keys.
    case KEY_SR: out = {key::kUp, shift::kShift}; break;
    case KEY_SF: out = {key::kDown, shift::kShift}; break;
    case KEY_SLEFT: out = {key::kLeft, shift::kShift}; break;
    case KEY_SRIGHT: out = {key::kRight, shift::kShift}; break;
    case KEY_HOME: out = {key::kHome, 0}; break;
    case KEY_SHOME: out = {key::kHome, shift::kShift}; break;
    case KEY_END: out = {key::kHelp, 0}; break;
    case KEY_SEND: out = {key::kHelp, shift::kShift}; break;
    // The names look crossed but are not: ROLL UP moves the text up, which is what Page Down does.
    case KEY_NPAGE: out = {key::kRollUp, 0}; break;
    case KEY_SNEXT: out = {key::kRollUp, shift::kShift}; break;
    case KEY_PPAGE: out = {key::kRollDown, 0}; break;
    case KEY_SPREVIOUS: out = {key::kRollDown, shift::kShift}; break;
    case KEY_IC: out = {key::kIns, 0}; break;
    case KEY_SIC: out = {key::kIns, shift::kShift}; break;
    case KEY_DC: out = {key::kDel, 0}; break;
    case KEY_SDC: out = {key::kDel, shift::kShift}; break;
    case KEY_BACKSPACE: out = {key::kBs, 0}; break;
    case KEY_ENTER: out = {key::kRet, 0}; break;
    case KEY_BTAB: out = {key::kTab, shift::kShift}; break;
    // ncurses names keypad keys by row and column from the top left, so A1 is 7 and C3 is 3.
    case KEY_A1: out = {kKeypadDigit[7], 0}; break;
    case KEY_A3: out = {kKeypadDigit[9], 0}; break;
    case KEY_B2: out = {kKeypadDigit[5], 0}; break;
    case KEY_C1: out = {kKeypadDigit[1], 0}; break;
    case KEY_C3: out = {kKeypadDigit[3], 0}; break;
    default: return false;
  }
  // Added, so that a shifted key such as KEY_SR keeps its own SHIFT. Function keys have returned
  // before this point.
  out.shift |= kernel_shift;
  return true;
}
