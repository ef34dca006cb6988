// A small program on the console kit alone, for checking a terminal backend
// by hand or from a test: it draws a sample screen (attributes, frames, wide
// and narrow characters, a text with control and invalid bytes) and writes
// every key it gets to the trace as "key 0xCODE shift 0xSTATE". The L key
// (small l) reads a line, traced as "line TEXT" and spoken; the Q key (small
// q) ends it.
#include <cstdio>
#include <string>

#include "common/cp932.h"
#include "platform/console.h"
#include "platform/speech.h"
#include "platform/speech_console.h"
#include "platform/trace.h"

namespace {

// The end of the keys (the terminal went away) ends the probe from wherever
// it waited.
struct KeysEnded {
  int code;
};
[[noreturn]] void keys_ended(int code) { throw KeysEnded{code}; }

void draw() {
  con_attr(attr::kWhiteReverse);
  con_clear();
  con_show(4, 3, "Probe  Input mode");
  con_attr(attr::kGreenReverse);
  con_show(40, 3, "green");
  con_attr(attr::kWhite);
  // A frame row: corner, two horizontals, a T, a horizontal, a corner.
  con_show(4, 4, "\x86\xAE\x86\xA2\x86\xA2\x86\xCE\x86\xA2\x86\xB2");
  con_show(4, 5, "\x86\xA4    \x86\xA4  \x86\xA4");
  con_show(4, 13, "\x93\x8C\x8B\x9E|");          // "東京|"
  con_show(4, 14, "\x81\xA9\x81\xA8|");          // "←→|"
  con_show(4, 15, "\xB6\xC0\xB6\xC5|");          // "ｶﾀｶﾅ|"
  con_show(4, 16, "a\x1b[2Jb\x80" "c\x85\x40" "d|");  // ESC, invalid byte, unmapped pair
}

}  // namespace

int main() {
  int code = 0;
  speech_start();
  if (con_start() != 0) return 1;
  speech_attach_console();
  con_on_keys_ended(keys_ended);
  try {
    draw();
    con_place(5, 12);
    con_cursor_show();
    for (;;) {
      uint16_t k = con_wait_key();
      uint8_t s = con_shift_state();
      char line[64];
      std::snprintf(line, sizeof line, "key 0x%04X shift 0x%02X", k, s);
      trace_line(line);
      con_show(4, 20, "                                        ");
      con_show(4, 20, line);
      if (k == 0x1071) break;
      if (k == 0x256C) {
        con_show(4, 22, "line:");
        con_place(10, 22);
        char buf[64];
        con_read_line(buf, sizeof buf);
        trace_line(("line " + cp932_to_utf8(buf)).c_str());
        speak(buf);
      }
    }
  } catch (const KeysEnded& e) {
    code = e.code;
  }
  con_end();
  speech_end();
  return code;
}
