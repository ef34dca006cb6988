#include "platform/speech_console.h"

#include <cstdio>
#include <string>

#include "platform/console.h"
#include "platform/speech.h"

namespace {

const char kSpeechOff[] = "\xB5\xDD\xBE\xB2\xB6\xDE \xC2\xB6\xB4\xCF\xBE\xDD";  // "ｵﾝｾｲｶﾞ ﾂｶｴﾏｾﾝ"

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

}  // namespace

void speech_attach_console() {
  KeyHooks h;
  h.before_wait = take_notices;
  h.while_waiting = take_notices;  // heard while the operator waits too, not only at the next key
  h.on_key = on_key;
  con_add_key_hooks(h);
}
