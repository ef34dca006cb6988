// The console kit: one screen buffer, one backend (terminal or key script),
// and the echo and line editing that both share.
#include "platform/console.h"

#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/cp932.h"
#include "platform/console_backend.h"
#include "platform/console_script.h"
#include "platform/console_tty.h"
#include "platform/speech.h"
#include "platform/trace.h"

namespace {
ScreenBuffer g_screen;
std::unique_ptr<ConsoleBackend> g_backend;
// A key read ahead by the line editor and given back (a lead byte that was
// not followed by its trail).
bool g_have_pushback = false;
uint16_t g_pushback = 0;
uint8_t g_pushback_shift = 0;
uint8_t g_last_shift = 0;
// The lead byte of a double-byte character echoed alone, waiting for its trail.
int g_echo_lead = -1;
// The program's work around the wait for a key (con_add_key_hooks), by number.
std::vector<std::pair<int, KeyHooks>> g_hooks;
int g_next_hooks = 1;

// How long the backend is given for a key before the next while_waiting
// round; 0 when no set has work to do while waiting.
int waiting_round_ms() {
  int ms = 0;
  for (const auto& h : g_hooks) {
    if (!h.second.while_waiting) continue;
    int every = h.second.every_ms > 0 ? h.second.every_ms : 200;
    if (ms == 0 || every < ms) ms = every;
  }
  return ms;
}

void changed() {
  if (g_backend) g_backend->refresh(g_screen);
}

void show_at_cursor(const char* bytes, size_t n) {
  std::string_view t(bytes, n);
  int w = ScreenBuffer::shown_width(g_screen.cursor_col(), t);
  int bels = g_screen.show(g_screen.cursor_col(), g_screen.cursor_row(), t);
  g_screen.place(g_screen.cursor_col() + w, g_screen.cursor_row());
  for (int i = 0; i < bels; ++i) con_beep();
}

void flush_echo_lead() {
  if (g_echo_lead < 0) return;
  char b = static_cast<char>(g_echo_lead);
  g_echo_lead = -1;
  show_at_cursor(&b, 1);
}

// Tells every set of hooks of a character the line editor took in or back.
void line_char(const char* bytes, int n) {
  char ch[3] = {bytes[0], n == 2 ? bytes[1] : '\0', '\0'};
  for (const auto& h : std::vector<std::pair<int, KeyHooks>>(g_hooks)) {
    if (h.second.on_line_char) h.second.on_line_char(h.second.ctx, ch);
  }
}

// Blanks n columns from the cursor, leaving the cursor where it was.
void blank_from_cursor(int n) {
  std::string blanks(static_cast<size_t>(n > 0 ? n : 0), ' ');
  g_screen.show(g_screen.cursor_col(), g_screen.cursor_row(), blanks);
}
}  // namespace

ScreenBuffer& con_screen() { return g_screen; }

bool con_can_start() {
  const char* keys = std::getenv("ZARO_KEYS");
  return g_backend || (keys && *keys) || (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO));
}

int con_start() {
  if (g_backend) return 0;
  trace_open();
  const ConsoleParts parts{&g_screen, con_beep, con_dump_screen, speak, con_end};
  const char* keys = std::getenv("ZARO_KEYS");
  if (keys && *keys) {
    g_backend = make_script_console(keys, parts);
    if (!g_backend) return -1;
  } else if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) {
    g_backend = make_tty_console(parts);
    if (!g_backend) return -1;
  } else {
    std::fprintf(stderr,
                 "zaro: no terminal and no key script: run zaro at a terminal, "
                 "or name a key script in ZARO_KEYS\n");
    return -1;
  }
  g_screen = ScreenBuffer();
  changed();
  return 0;
}

void con_end() {
  g_hooks.clear();
  if (!g_backend) return;
  std::unique_ptr<ConsoleBackend> b = std::move(g_backend);
  b->end();
}

bool con_active() { return g_backend != nullptr; }

void con_attr(uint8_t a) { g_screen.set_attr(a); }

void con_show(int col, int row, const char* text) {
  if (!text) return;
  int bels = g_screen.show(col, row, text);
  changed();
  for (int i = 0; i < bels; ++i) con_beep();
}

void con_showf(int col, int row, const char* fmt, ...) {
  char buf[1024];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  con_show(col, row, buf);
}

void con_clear() {
  g_echo_lead = -1;
  g_screen.clear();
  changed();
}

void con_cursor_show() {
  g_screen.set_cursor_visible(true);
  changed();
}

void con_cursor_hide() {
  g_screen.set_cursor_visible(false);
  changed();
}

void con_place(int col, int row) {
  g_echo_lead = -1;
  g_screen.place(col, row);
  changed();
}

int con_cursor_col() { return g_screen.cursor_col(); }
int con_cursor_row() { return g_screen.cursor_row(); }

void con_beep() {
  trace_beep();
  if (g_backend) g_backend->beep();
}

static KeysEndedHandler g_keys_ended = nullptr;

void con_on_keys_ended(KeysEndedHandler handler) { g_keys_ended = handler; }

uint16_t con_wait_key() {
  uint16_t code = 0;
  int end_code = 1;
  if (con_next_key(&code, &end_code)) return code;
  if (g_keys_ended) g_keys_ended(end_code);
  std::fflush(stdout);
  std::_Exit(end_code);
}

bool con_next_key(uint16_t* code_out, int* end_code_out) {
  if (g_have_pushback) {
    g_have_pushback = false;
    g_last_shift = g_pushback_shift;
    *code_out = g_pushback;
    return true;
  }
  if (!g_backend) {
    std::fprintf(stderr, "zaro: a key was awaited with no console\n");
    *end_code_out = 1;
    return false;
  }
  // A copy each time: a hook may add or drop a set.
  for (const auto& h : std::vector<std::pair<int, KeyHooks>>(g_hooks)) {
    if (h.second.before_wait) h.second.before_wait(h.second.ctx);
  }
  changed();
  for (int ms = waiting_round_ms(); ms > 0 && g_backend && !g_backend->key_ready(ms); ms = waiting_round_ms()) {
    for (const auto& h : std::vector<std::pair<int, KeyHooks>>(g_hooks)) {
      if (h.second.while_waiting) h.second.while_waiting(h.second.ctx);
    }
    changed();
  }
  if (!g_backend) {
    std::fprintf(stderr, "zaro: a key was awaited with no console\n");
    *end_code_out = 1;
    return false;
  }
  uint16_t code = 0;
  uint8_t sh = 0;
  int end_code = 1;
  if (!g_backend->next_key(code, sh, &end_code)) {
    *end_code_out = end_code;
    return false;
  }
  g_last_shift = sh;
  for (const auto& h : std::vector<std::pair<int, KeyHooks>>(g_hooks)) {
    if (h.second.on_key) h.second.on_key(h.second.ctx, code);
  }
  *code_out = code;
  return true;
}

int con_add_key_hooks(const KeyHooks& hooks) {
  g_hooks.emplace_back(g_next_hooks, hooks);
  return g_next_hooks++;
}

void con_remove_key_hooks(int n) {
  for (auto it = g_hooks.begin(); it != g_hooks.end(); ++it) {
    if (it->first == n) {
      g_hooks.erase(it);
      return;
    }
  }
}

uint8_t con_shift_state() { return g_backend ? g_backend->shift_state() : g_last_shift; }

void con_discard_keys() {
  if (g_backend) g_backend->discard_keys();
}

int con_getch() {
  for (;;) {
    unsigned char c = key_char(con_wait_key());
    if (c != 0) return c;
  }
}

void con_echo(const char* bytes, size_t n) {
  std::string t;
  if (g_echo_lead >= 0) {
    t.push_back(static_cast<char>(g_echo_lead));
    g_echo_lead = -1;
  }
  t.append(bytes, n);
  // A lead byte at the end waits for its trail, which comes with the next echo.
  size_t i = 0;
  while (i < t.size()) {
    unsigned char b = static_cast<unsigned char>(t[i]);
    if (cp932_is_lead(b) && i + 1 == t.size()) break;
    i += (cp932_is_lead(b) && cp932_is_trail(static_cast<unsigned char>(t[i + 1]))) ? 2 : 1;
  }
  if (i < t.size()) {
    g_echo_lead = static_cast<unsigned char>(t[i]);
    t.resize(i);
  }
  if (!t.empty()) show_at_cursor(t.data(), t.size());
  changed();
}

int con_read_line(char* buf, int size) {
  if (!buf || size <= 0) return 0;
  flush_echo_lead();
  const int start = g_screen.cursor_col();
  const int row = g_screen.cursor_row();
  int len = 0;
  buf[0] = '\0';
  auto redraw_to = [&](int new_len) {
    // Blank what is removed and put the cursor after what stays.
    int keep = ScreenBuffer::shown_width(start, std::string_view(buf, static_cast<size_t>(new_len)));
    int was = g_screen.cursor_col() - start;
    g_screen.place(start + keep, row);
    blank_from_cursor(was - keep);
    len = new_len;
    buf[len] = '\0';
    changed();
  };
  for (;;) {
    uint16_t code = con_wait_key();
    unsigned char c = key_char(code);
    if (c == 0) continue;  // a key without a character
    if (c == '\r') break;
    if (c == 0x08) {
      if (len == 0) continue;
      // Find where the last character begins.
      int i = 0, last = 0;
      while (i < len) {
        last = i;
        i += (cp932_is_lead(static_cast<unsigned char>(buf[i])) && i + 1 < len) ? 2 : 1;
      }
      const int width = len - last;
      char removed[2] = {buf[last], width == 2 ? buf[last + 1] : '\0'};
      redraw_to(last);
      line_char(removed, width);
      continue;
    }
    if (c == 0x1B) {
      redraw_to(0);
      continue;
    }
    if (c == 0x03) {  // Ctrl+C: the line given up, as an empty one
      redraw_to(0);
      break;
    }
    if (c < 0x20 || c == 0x7F) continue;  // other control bytes never enter a line
    char ch[2] = {static_cast<char>(c), 0};
    int n = 1;
    if (cp932_is_lead(c)) {
      uint16_t t = con_wait_key();
      unsigned char tc = key_char(t);
      if (!cp932_is_trail(tc)) {
        // A lead byte on its own: drop it and take the next key as itself.
        g_have_pushback = true;
        g_pushback = t;
        g_pushback_shift = g_last_shift;
        continue;
      }
      ch[1] = static_cast<char>(tc);
      n = 2;
    }
    if (len + n > size - 1) {
      con_beep();
      continue;
    }
    buf[len] = ch[0];
    if (n == 2) buf[len + 1] = ch[1];
    len += n;
    buf[len] = '\0';
    show_at_cursor(ch, static_cast<size_t>(n));
    changed();
    line_char(ch, n);
  }
  return len;
}

void con_dump_screen() {
  const char* name = std::getenv("ZARO_SCREEN");
  if (!name || !*name) return;
  FILE* f = std::fopen(name, "ab");
  if (!f) return;
  std::string d = g_screen.dump();
  std::fwrite(d.data(), 1, d.size(), f);
  std::fclose(f);
}
