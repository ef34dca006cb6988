#include "platform/tty_restore.h"

#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>


namespace {

// What a signal handler needs to give the terminal back, set up before the
// terminal is taken over (a handler may use only async-signal-safe calls).
volatile sig_atomic_t g_taken = 0;
struct termios g_saved_termios;
bool g_have_termios = false;
char g_reset[256];
size_t g_reset_len = 0;
std::terminate_handler g_prev_terminate = nullptr;

// Standard error is held in a file while the screen is ours (a library's
// message would tear the screen) and written out when the terminal is back.
int g_stderr_saved = -1;
int g_stderr_held = -1;

void release_stderr() {
  if (g_stderr_saved < 0) return;
  dup2(g_stderr_saved, STDERR_FILENO);
  close(g_stderr_saved);
  g_stderr_saved = -1;
  if (g_stderr_held < 0) return;
  char buf[512];
  ssize_t n;
  lseek(g_stderr_held, 0, SEEK_SET);
  while ((n = read(g_stderr_held, buf, sizeof buf)) > 0) {
    ssize_t w = write(STDERR_FILENO, buf, static_cast<size_t>(n));
    (void)w;
  }
  close(g_stderr_held);
  g_stderr_held = -1;
}

void hold_stderr() {
  if (g_stderr_saved >= 0 || !isatty(STDERR_FILENO)) return;
  FILE* f = std::tmpfile();
  if (!f) return;
  int held = dup(fileno(f));
  std::fclose(f);
  if (held < 0) return;
  std::fflush(stderr);
  g_stderr_saved = dup(STDERR_FILENO);
  if (g_stderr_saved < 0 || dup2(held, STDERR_FILENO) < 0) {
    close(held);
    if (g_stderr_saved >= 0) close(g_stderr_saved);
    g_stderr_saved = -1;
    return;
  }
  g_stderr_held = held;
}

void restore_raw() {
  if (!g_taken) return;
  g_taken = 0;
  if (g_reset_len) {
    ssize_t n = write(STDOUT_FILENO, g_reset, g_reset_len);
    (void)n;
  }
  if (g_have_termios) tcsetattr(STDIN_FILENO, TCSANOW, &g_saved_termios);
  release_stderr();
}

// Ends that give the terminal back first, then act as they would have
// (the handler before ours, e.g. a sanitizer's, or the default).
constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
struct sigaction g_old_actions[65];

volatile sig_atomic_t g_interrupted = 0;

void on_interrupt(int) { g_interrupted = 1; }

void on_signal(int sig) {
  restore_raw();
  sigaction(sig, &g_old_actions[sig], nullptr);
  raise(sig);
}

void on_terminate() {
  restore_raw();
  if (g_prev_terminate) g_prev_terminate();
  std::abort();
}

void (*g_give_back)() = nullptr;

void at_exit() {
  if (g_give_back) g_give_back();
}

void add_reset(const char* s) {
  if (!s) return;
  size_t n = std::strlen(s);
  if (g_reset_len + n >= sizeof g_reset) return;
  std::memcpy(g_reset + g_reset_len, s, n);
  g_reset_len += n;
}

}  // namespace

void tty_guard_before_init() {
  g_have_termios = tcgetattr(STDIN_FILENO, &g_saved_termios) == 0;
  // What these signals did before the terminal library put its own handlers
  // there: that is what they do again once the terminal is given back.
  for (int sig : kSignals) sigaction(sig, nullptr, &g_old_actions[sig]);
}

void tty_guard_taken(const std::string& reset, void (*give_back)()) {
  g_give_back = give_back;
  g_reset_len = 0;
  add_reset(reset.c_str());
  g_taken = 1;
  hold_stderr();
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = on_signal;
  sigemptyset(&sa.sa_mask);
  for (int sig : kSignals) sigaction(sig, &sa, nullptr);
  // SIGINT is a key while the screen is ours; no SA_RESTART, so that the
  // wait for a key comes back to see it.
  sa.sa_handler = on_interrupt;
  sigaction(SIGINT, &sa, nullptr);
  g_prev_terminate = std::set_terminate(on_terminate);
  static bool registered = false;
  if (!registered) std::atexit(at_exit);
  registered = true;
}

void tty_guard_release() {
  g_taken = 0;
  if (g_have_termios) tcsetattr(STDIN_FILENO, TCSANOW, &g_saved_termios);
  for (int sig : kSignals) sigaction(sig, &g_old_actions[sig], nullptr);
  if (g_prev_terminate) std::set_terminate(g_prev_terminate);
  g_prev_terminate = nullptr;
  release_stderr();
}

bool tty_guard_active() { return g_taken != 0; }

bool tty_guard_take_interrupt() {
  if (!g_interrupted) return false;
  g_interrupted = 0;
  return true;
}

bool tty_guard_interrupt_waiting() { return g_interrupted != 0; }
