/*
 * Plays a key script as the console's keyboard. Each next_key call pulls items from the script
 * until one is a key, writing the screen for each screen item on the way. The end of the script or
 * a bad line also writes the screen, then returns false with end code 2, on which con_wait_key
 * ends the program. Drawing and beeping do nothing here, since the shared screen buffer already
 * holds the text.
 */
#include "platform/console_script.h"

#include <cstdio>

#include "platform/key_script.h"

namespace {

class ScriptConsole : public ConsoleBackend {
 public:
  explicit ScriptConsole(const ConsoleParts& parts) : parts_(parts) {}
  bool open(const std::string& path) {
    std::string err;
    if (!script_.open(path, err)) {
      std::fprintf(stderr, "zaro: %s\n", err.c_str());
      return false;
    }
    return true;
  }
  void end() override {}
  void refresh(ScreenBuffer&) override {}
  void beep() override {}
  bool next_key(uint16_t& code, uint8_t& shift_out, int* end_code) override {
    for (;;) {
      ScriptItem it;
      std::string err;
      switch (script_.next(it, err)) {
        case KeyScript::kItem:
          if (it.kind == ScriptItem::kScreen) {
            parts_.dump_screen();
            continue;
          }
          // Kept so that shift_state() goes on answering for this key until the next one is read.
          shift_ = it.shift;
          code = it.code;
          shift_out = it.shift;
          return true;
        case KeyScript::kEnd:
          // No shutdown: the files stay as the last write left them.
          parts_.dump_screen();
          std::fprintf(stderr, "zaro: key script ended\n");
          *end_code = 2;
          return false;
        case KeyScript::kError:
          parts_.dump_screen();
          std::fprintf(stderr, "zaro: %s\n", err.c_str());
          *end_code = 2;
          return false;
      }
    }
  }
  bool key_ready(int ms) override { return script_.ready(ms); }
  uint8_t shift_state() override { return shift_; }
  // Every keystroke of the script counts as pressed when it is read.
  void discard_keys() override {}

 private:
  ConsoleParts parts_;
  KeyScript script_;
  uint8_t shift_ = 0;
};

}  // namespace

std::unique_ptr<ConsoleBackend> make_script_console(const std::string& path, const ConsoleParts& parts) {
  auto c = std::make_unique<ScriptConsole>(parts);
  // A script that can't be opened gives no backend, and con_start then returns -1.
  if (!c->open(path)) return nullptr;
  return c;
}
