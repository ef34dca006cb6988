#include "platform/console_script.h"

#include <cstdio>

#include "platform/console.h"
#include "platform/key_script.h"
#include "platform/program_exit.h"

namespace {

class ScriptConsole : public ConsoleBackend {
 public:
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
  void next_key(uint16_t& code, uint8_t& shift_out) override {
    for (;;) {
      ScriptItem it;
      std::string err;
      switch (script_.next(it, err)) {
        case KeyScript::kItem:
          if (it.kind == ScriptItem::kScreen) {
            con_dump_screen();
            continue;
          }
          shift_ = it.shift;
          code = it.code;
          shift_out = it.shift;
          return;
        case KeyScript::kEnd:
          // No shutdown: the files stay as the last write left them.
          con_dump_screen();
          std::fprintf(stderr, "zaro: key script ended\n");
          program_exit(2);
        case KeyScript::kError:
          con_dump_screen();
          std::fprintf(stderr, "zaro: %s\n", err.c_str());
          program_exit(2);
      }
    }
  }
  bool key_ready(int ms) override { return script_.ready(ms); }
  uint8_t shift_state() override { return shift_; }
  // Every keystroke of the script counts as pressed when it is read.
  void discard_keys() override {}

 private:
  KeyScript script_;
  uint8_t shift_ = 0;
};

}  // namespace

std::unique_ptr<ConsoleBackend> make_script_console(const std::string& path) {
  auto c = std::make_unique<ScriptConsole>();
  if (!c->open(path)) return nullptr;
  return c;
}
