#include "platform/console_tty.h"

#include <cstdio>

std::unique_ptr<ConsoleBackend> make_tty_console() {
  std::fprintf(stderr, "zaro: the terminal console is not built yet; name a key script in ZARO_KEYS\n");
  return nullptr;
}
