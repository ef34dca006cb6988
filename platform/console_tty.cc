// The real terminal through ncursesw: the screen buffer rendered in the
// locale's characters (UTF-8), keys turned into PC-98 codes, and the terminal
// restored on every way out.
#define NCURSES_WIDECHAR 1
#include "platform/console_tty.h"

#include <curses.h>
#include <langinfo.h>
#include <linux/kd.h>
#include <linux/tiocl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <exception>
#include <string>
#include <unordered_map>

#include "common/cp932.h"
#include "common/utf8.h"
#include "platform/pc98_keys.h"
#include "platform/texts.h"
#include "platform/tty_keys.h"
#include "platform/tty_restore.h"

namespace {

// Kernel modifier bits on the Linux console; -1 where there is none.
int kernel_shift_bits() {
  char a = TIOCL_GETSHIFTSTATE;
  if (ioctl(STDIN_FILENO, TIOCLINUX, &a) != 0) return -1;
  return static_cast<unsigned char>(a);
}

// The first character of a UTF-8 text.
wchar_t first_wchar(const std::string& u) {
  if (u.empty()) return L'?';
  unsigned char b = static_cast<unsigned char>(u[0]);
  const int n = static_cast<int>(utf8_length(b));
  if (n == 0) return L'?';
  wchar_t w = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
  for (int i = 1; i < n && i < static_cast<int>(u.size()); ++i) w = (w << 6) | (u[i] & 0x3F);
  return w;
}

// PC-98 colours (bits g r b) as curses colours.
constexpr short kColour[8] = {COLOR_BLACK, COLOR_BLUE,  COLOR_RED,    COLOR_MAGENTA,
                              COLOR_GREEN, COLOR_CYAN, COLOR_YELLOW, COLOR_WHITE};

class TtyConsole : public ConsoleBackend {
 public:
  explicit TtyConsole(const ConsoleParts& parts) : parts_(parts) {}
  bool start();
  void end() override;
  void refresh(ScreenBuffer& s) override;
  void beep() override { ::beep(); }
  bool next_key(uint16_t& code, uint8_t& sh, int* end_code) override;
  bool key_ready(int ms) override;
  uint8_t shift_state() override;
  void discard_keys() override {
    flushinp();
    queue_.clear();
  }

 private:
  void render_row(const ScreenBuffer& s, int row);
  attr_t attrs_of(uint8_t a, short* pair) const;
  wchar_t wide_of(unsigned char lead, unsigned char trail);
  bool read_key(TtyKey& k);
  bool swallow_unknown_sequence();
  void check_size();

  ConsoleParts parts_;
  bool gone_ = false;        // the terminal went away: no key can come
  bool linux_ = false;       // the Linux console (the kernel reports shift keys)
  bool colours_ = false;
  bool small_ = false, small_said_ = false;
  int cursor_shown_ = -1;
  bool full_redraw_ = true;
  int base_code_ = 0;        // key code given to the first of extra_key_sequences
  uint16_t last_code_ = 0;
  uint8_t last_shift_ = 0;
  std::deque<TtyKey> queue_;
  std::unordered_map<unsigned, wchar_t> wide_;
};

bool TtyConsole::start() {
  std::setlocale(LC_CTYPE, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) {
    std::fprintf(stderr, "zaro: the terminal needs a UTF-8 locale (C.UTF-8 is missing)\n");
    return false;
  }
  linux_ = kernel_shift_bits() >= 0;
  tty_guard_before_init();
  if (!newterm(nullptr, stdout, stdin)) {
    const char* t = std::getenv("TERM");
    std::fprintf(stderr, "zaro: cannot use the terminal (TERM=%s)\n", t ? t : "");
    return false;
  }
  cbreak();
  noecho();
  nonl();
  // Ctrl+S and Ctrl+Q are keys here, not flow control: output stopped by a
  // stray Ctrl+S would block the next screen write, and the program with it,
  // speech included, with nothing the operator could hear. Ctrl+C is a key
  // too (no signal from the terminal): the program asks before a contact
  // half typed is given up, as with ESC.
  struct termios tio;
  if (tcgetattr(STDIN_FILENO, &tio) == 0) {
    tio.c_iflag &= ~static_cast<tcflag_t>(IXON);
    tio.c_lflag &= ~static_cast<tcflag_t>(ISIG);
    if (tcsetattr(STDIN_FILENO, TCSANOW, &tio) == 0) def_prog_mode();
  }
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);  // also the application keypad, where terminfo says so
  meta(stdscr, TRUE);
  set_escdelay(25);
  if (has_colors() && start_color() == OK) {
    use_default_colors();
    for (short i = 0; i < 8; ++i) init_pair(static_cast<short>(i + 1), kColour[i], -1);
    colours_ = true;
  }
  // Keys that terminfo does not name get codes of our own.
  base_code_ = KEY_MAX + 1;
  const auto& seqs = extra_key_sequences();
  for (size_t i = 0; i < seqs.size(); ++i) {
    define_key(seqs[i].seq.c_str(), base_code_ + static_cast<int>(i));
  }
  // The way back, in the order a signal handler writes it.
  std::string reset;
  if (!linux_) reset += "\x1b[>4;0m";
  for (const char* cap : {"rmkx", "sgr0", "cnorm", "rmcup"}) {
    const char* v = tigetstr(const_cast<char*>(cap));
    if (v && v != reinterpret_cast<char*>(-1)) reset += v;
  }
  tty_guard_taken(reset, parts_.give_back);
  ::refresh();
  if (!linux_) {
    // Modified keys reported as xterm's modifyOtherKeys (Shift+Enter among
    // them); the Linux console does not know it.
    static const char on[] = "\x1b[>4;2m";
    ssize_t n = write(STDOUT_FILENO, on, sizeof on - 1);
    (void)n;
  }
  check_size();
  return true;
}

void TtyConsole::end() {
  if (!tty_guard_active()) return;
  if (!linux_) {
    static const char off[] = "\x1b[>4;0m";
    ssize_t n = write(STDOUT_FILENO, off, sizeof off - 1);
    (void)n;
  }
  curs_set(1);
  endwin();
  tty_guard_release();
  if (small_) std::fprintf(stderr, "zaro: the terminal was smaller than 80 x 25\n");
}

void TtyConsole::check_size() {
  small_ = LINES < ScreenBuffer::kRows || COLS < ScreenBuffer::kCols;
}

attr_t TtyConsole::attrs_of(uint8_t a, short* pair) const {
  attr_t at = A_NORMAL;
  if (a & 0x04) at |= A_REVERSE;
  int colour = (a >> 5) & 7;
  *pair = (colours_ && colour != 7) ? static_cast<short>(colour + 1) : 0;
  return at;
}

wchar_t TtyConsole::wide_of(unsigned char lead, unsigned char trail) {
  unsigned k = lead * 256u + trail;
  auto it = wide_.find(k);
  if (it != wide_.end()) return it->second;
  char two[2] = {static_cast<char>(lead), static_cast<char>(trail)};
  wchar_t w = first_wchar(cp932_to_utf8(std::string_view(two, trail ? 2 : 1)));
  wide_[k] = w;
  return w;
}

void TtyConsole::render_row(const ScreenBuffer& s, int row) {
  const int y = row - 1;
  if (y >= LINES) return;
  auto put = [&](int col, wchar_t w, uint8_t a) {
    if (col > COLS) return;
    short pair = 0;
    attr_t at = attrs_of(a, &pair);
    if (!(a & 0x01)) w = L' ';  // not shown
    wchar_t str[2] = {w, 0};
    cchar_t cc;
    setcchar(&cc, str, at, pair, nullptr);
    mvadd_wch(y, col - 1, &cc);
  };
  for (int col = 1; col <= ScreenBuffer::kCols; ++col) {
    const ScreenBuffer::Cell& c = s.cell(col, row);
    if (c.kind == ScreenBuffer::kLead && col < ScreenBuffer::kCols) {
      unsigned char t = s.cell(col + 1, row).byte;
      bool right = false;
      const char* box = pc98_box_utf8(c.byte, t, &right);
      wchar_t w = box ? first_wchar(box) : wide_of(c.byte, t);
      int width = wcwidth(w);
      if (width == 2 && col + 1 <= COLS) {
        put(col, w, c.attr);
      } else {
        // One column on this terminal: the second column keeps the layout.
        put(col, width == 1 ? w : L'?', c.attr);
        put(col + 1, (box && right) ? L'\u2500' : L' ', s.cell(col + 1, row).attr);
      }
      ++col;
      continue;
    }
    wchar_t w = L' ';
    if (c.kind == ScreenBuffer::kSingle) {
      if (c.byte >= 0x20 && c.byte < 0x7F) w = c.byte;
      else if (cp932_is_kana(c.byte)) w = wide_of(c.byte, 0);
      else w = L'?';
    }
    put(col, w, c.attr);
  }
}

void TtyConsole::refresh(ScreenBuffer& s) {
  if (!tty_guard_active()) return;
  uint32_t dirty = s.take_dirty();
  if (full_redraw_) {
    dirty = (1u << ScreenBuffer::kRows) - 1;
    ::clear();
    full_redraw_ = false;
  }
  for (int r = 1; r <= ScreenBuffer::kRows; ++r) {
    if (dirty & (1u << (r - 1))) render_row(s, r);
  }
  int vis = s.cursor_visible() ? 1 : 0;
  if (vis != cursor_shown_) {
    curs_set(vis);
    cursor_shown_ = vis;
  }
  int x = s.cursor_col() - 1, y = s.cursor_row() - 1;
  if (x < 0) x = 0;
  if (y < 0) y = 0;
  if (x > ScreenBuffer::kCols - 1) x = ScreenBuffer::kCols - 1;
  if (y > ScreenBuffer::kRows - 1) y = ScreenBuffer::kRows - 1;
  if (x >= COLS) x = COLS - 1;
  if (y >= LINES) y = LINES - 1;
  move(y, x);
  ::refresh();
}

// After an ESC: when the rest of an escape sequence that no table knows
// follows at once, it is read and dropped, so that it can neither act as ESC
// nor type its characters. False (nothing taken) for an ESC on its own.
bool TtyConsole::swallow_unknown_sequence() {
  nodelay(stdscr, TRUE);
  wint_t c = 0;
  int r = wget_wch(stdscr, &c);
  bool swallowed = false;
  if (r == OK && (c == '[' || c == 'O')) {
    swallowed = true;
    if (c == 'O') {
      r = wget_wch(stdscr, &c);  // SS3 and one character
    } else {
      // CSI: parameter and intermediate bytes up to one final byte.
      for (int n = 0; n < 64; ++n) {
        r = wget_wch(stdscr, &c);
        if (r != OK || (c >= 0x40 && c <= 0x7E)) break;
      }
    }
  } else if (r == OK) {
    unget_wch(static_cast<wchar_t>(c));  // Alt with a key: ESC, then the key
  } else if (r == KEY_CODE_YES) {
    ungetch(static_cast<int>(c));
  }
  nodelay(stdscr, FALSE);
  return swallowed;
}

// A SIGINT sent to the program (kill -INT) comes as the key Ctrl+C, as the
// terminal gives it; true with that key in k.
bool tty_take_interrupt(TtyKey& k) {
  if (!tty_guard_take_interrupt()) return false;
  k = key_of_ascii(0x03);
  return true;
}

// One key from the terminal; false for input that is no key here.
bool TtyConsole::read_key(TtyKey& k) {
  wint_t ch = 0;
  int r = wget_wch(stdscr, &ch);
  if (r == ERR) {
    static int errors = 0;
    if (errno == EINTR) return false;
    if (++errors > 100) {
      // The terminal has gone (closed or hung up without a signal).
      std::fprintf(stderr, "zaro: the terminal went away\n");
      gone_ = true;
    }
    return false;
  }
  int ks = kernel_shift_bits();
  uint8_t kernel = ks >= 0 ? shift_of_kernel_bits(static_cast<unsigned>(ks)) : 0;
  if (r == KEY_CODE_YES) {
    if (ch == KEY_RESIZE) {
      check_size();
      full_redraw_ = true;
      refresh(*parts_.screen);
      return false;
    }
    const auto& seqs = extra_key_sequences();
    int i = static_cast<int>(ch) - base_code_;
    if (i >= 0 && i < static_cast<int>(seqs.size())) {
      k = seqs[i].key;
      k.shift = shift_with_key(k.code, k.shift | kernel);  // Alt still held with ESC CR
      return true;
    }
    return map_curses_key(static_cast<int>(ch), linux_, kernel, k);
  }
  if (ch == 0x1B && swallow_unknown_sequence()) return false;
  if (ch < 0x80) {
    k = key_of_ascii(static_cast<unsigned char>(ch));
    k.shift |= kernel;
    return true;
  }
  // Typed text: its CP932 bytes, one keystroke each.
  wchar_t w = static_cast<wchar_t>(ch);
  char mb[8];
  std::mbstate_t st{};
  size_t n = wcrtomb(mb, w, &st);
  std::string cp;
  if (n == static_cast<size_t>(-1) || !utf8_to_cp932(std::string_view(mb, n), cp) || cp.empty()) {
    parts_.beep();  // no CP932 form
    return false;
  }
  for (unsigned char b : cp) queue_.push_back(TtyKey{key_code_of_byte(b), kernel});
  k = queue_.front();
  queue_.pop_front();
  return true;
}

bool TtyConsole::key_ready(int ms) {
  if (!queue_.empty() || tty_guard_interrupt_waiting()) return true;
  // curses may hold input already read (a key given back): look without waiting.
  nodelay(stdscr, TRUE);
  wint_t c = 0;
  int r = wget_wch(stdscr, &c);
  nodelay(stdscr, FALSE);
  if (r == OK) {
    unget_wch(static_cast<wchar_t>(c));
    return true;
  }
  if (r == KEY_CODE_YES) {
    ungetch(static_cast<int>(c));
    return true;
  }
  struct pollfd p = {STDIN_FILENO, POLLIN, 0};
  return poll(&p, 1, ms) != 0;  // input, a hang-up, a signal (a resize): next_key sees to it
}

bool TtyConsole::next_key(uint16_t& code, uint8_t& sh, int* end_code) {
  if (small_ && !small_said_) {
    small_said_ = true;
    parts_.say(platform_text::kScreenTooSmall);
  }
  TtyKey k;
  if (!queue_.empty()) {
    k = queue_.front();
    queue_.pop_front();
  } else {
    while (!tty_take_interrupt(k) && !read_key(k)) {
      if (gone_) {
        *end_code = 1;
        return false;
      }
    }
  }
  code = k.code;
  sh = k.shift;
  last_code_ = k.code;
  last_shift_ = k.shift;
  return true;
}

uint8_t TtyConsole::shift_state() {
  uint8_t s = last_shift_;
  int ks = kernel_shift_bits();
  if (ks >= 0) {
    s = shift_of_kernel_bits(static_cast<unsigned>(ks)) | (last_shift_ & shift::kShift);
    long leds = 0;
    if (ioctl(STDIN_FILENO, KDGKBLED, &leds) == 0 && (leds & K_CAPSLOCK)) s |= shift::kCaps;
    s = shift_with_key(last_code_, s);  // Alt held with Enter counts as SHIFT
  }
  return s;
}

}  // namespace

std::unique_ptr<ConsoleBackend> make_tty_console(const ConsoleParts& parts) {
  auto c = std::make_unique<TtyConsole>(parts);
  if (!c->start()) return nullptr;
  return c;
}
