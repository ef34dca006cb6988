#include "platform/speech_console.h"

#include <cstdio>
#include <string>

#include "platform/console.h"
#include "platform/speech.h"
#include "platform/texts.h"

namespace {

using platform_text::kSpeechOff;

void take_notices(void*) {
  std::string line;
  while (speech_take_notice(&line)) {
    std::fprintf(stderr, "%s\n", line.c_str());
    speak(kSpeechOff);  // heard by no voice, but the trace records it
    for (int i = 0; i < 3; ++i) con_beep();
    con_show(1, 25, "                                                                               ");
    con_show(1, 25, line.c_str());
  }
}

void on_key(void*, uint16_t code) {
  speech_key(code);
  take_notices(nullptr);
}

// A character the line editor took in or back is said as it is.
void on_line_char(void*, const char* ch) { speech_echo(SpokenKind::kText, ch); }

}  // namespace

void speech_attach_console() {
  KeyHooks h;
  h.before_wait = take_notices;
  h.while_waiting = take_notices;  // heard while the operator waits too, not only at the next key
  h.on_key = on_key;
  h.on_line_char = on_line_char;
  con_add_key_hooks(h);
}
