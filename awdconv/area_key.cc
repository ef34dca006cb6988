#include "awdconv/area_key.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "common/cp932.h"
#include "common/utf8.h"

namespace {

constexpr int kEsc = 27;
// A lone ESC is the end key; bytes that follow it this quickly are the rest
// of an escape sequence (a cursor key, a function key).
constexpr int kSequenceMs = 50;

termios g_saved;
volatile sig_atomic_t g_raw = 0;

void restore_terminal() {
  if (g_raw) {
    tcsetattr(STDIN_FILENO, TCSANOW, &g_saved);
    g_raw = 0;
  }
}

bool enter_raw() {
  if (tcgetattr(STDIN_FILENO, &g_saved) != 0) return false;
  termios raw = g_saved;
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));  // ISIG stays: Ctrl-C still ends
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  g_raw = 1;
  if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0) {
    g_raw = 0;
    return false;
  }
  return true;
}

void on_fatal_signal(int sig) {
  restore_terminal();
  signal(sig, SIG_DFL);
  raise(sig);  // delivered when the handler returns: the program ends as the signal wants
}

void on_stop_signal(int) {
  bool was_raw = g_raw;
  restore_terminal();
  signal(SIGTSTP, SIG_DFL);
  sigset_t s;
  sigemptyset(&s);
  sigaddset(&s, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &s, nullptr);
  raise(SIGTSTP);  // stops here until continued
  signal(SIGTSTP, on_stop_signal);
  if (was_raw) enter_raw();
}

void install_handlers() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  struct sigaction sa = {};
  sa.sa_flags = SA_RESTART;
  sigemptyset(&sa.sa_mask);
  sa.sa_handler = on_fatal_signal;
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaction(sig, &sa, nullptr);
  sa.sa_handler = on_stop_signal;
  sigaction(SIGTSTP, &sa, nullptr);
}

// One byte of standard input; -1 at its end or on an error, -2 when
// timeout_ms (>= 0) passed without one.
int read_byte(int timeout_ms) {
  if (timeout_ms >= 0) {
    pollfd p = {STDIN_FILENO, POLLIN, 0};
    int r;
    while ((r = poll(&p, 1, timeout_ms)) < 0 && errno == EINTR) {
    }
    if (r == 0) return -2;
  }
  unsigned char b;
  ssize_t n;
  while ((n = read(STDIN_FILENO, &b, 1)) < 0 && errno == EINTR) {
  }
  return n == 1 ? b : -1;
}

void beep() {
  if (isatty(STDOUT_FILENO)) {
    ssize_t w = write(STDOUT_FILENO, "\a", 1);
    (void)w;
  }
}

bool is_control(int b) { return b < 0x20 || b == 0x7F; }

// A key from the terminal: its CP932 byte, kAreaKeyEnd, or -2 for a refused key.
int terminal_key() {
  int b = read_byte(-1);
  if (b < 0) return kAreaKeyEnd;
  if (b == kEsc) {
    int c = read_byte(kSequenceMs);
    if (c == -2) return kAreaKeyEnd;
    // The rest of the sequence up to its final byte, and no further: a key
    // typed right after a cursor or function key is a key of its own.
    if (c == '[') {
      c = read_byte(kSequenceMs);
      if (c == '[') {
        read_byte(kSequenceMs);  // the Linux console's F1-F5: ESC [ [ A
      } else {
        while (c >= 0 && !(c >= 0x40 && c <= 0x7E)) c = read_byte(kSequenceMs);
      }
    } else if (c == 'O') {
      read_byte(kSequenceMs);  // SS3 and one character
    }
    return -2;
  }
  if (is_control(b)) return -2;
  if (b < 0x80) return b;
  // A character in UTF-8: take its following bytes, then its CP932 form.
  std::string u(1, static_cast<char>(b));
  const size_t want = utf8_length(b) ? utf8_length(b) : 1;
  while (u.size() < want) {
    int c = read_byte(kSequenceMs);
    if (c < 0 || !utf8_continues(static_cast<unsigned char>(c))) break;
    u.push_back(static_cast<char>(c));
  }
  std::string s;
  if (u.size() == want && utf8_to_cp932(u, s) && s.size() == 1) return static_cast<unsigned char>(s[0]);
  return -2;
}

int piped_key() {
  for (;;) {
    int b = read_byte(-1);
    if (b < 0 || b == kEsc) return kAreaKeyEnd;
    if (!is_control(b)) return b;
  }
}

}  // namespace

int area_key_read() {
  int key;
  bool terminal = isatty(STDIN_FILENO);
  if (terminal) install_handlers();
  if (terminal && enter_raw()) {
    while ((key = terminal_key()) == -2) beep();
    restore_terminal();
  } else {
    key = piped_key();
  }
  if (key != kAreaKeyEnd) cp932_printf("%c", key);
  return key;
}
