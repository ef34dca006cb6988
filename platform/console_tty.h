// The real terminal backend (ncursesw, UTF-8 locale).
#pragma once
#include <memory>

#include "platform/console_backend.h"

// Takes over the terminal; nullptr after a message on standard error when it
// cannot.
std::unique_ptr<ConsoleBackend> make_tty_console(const ConsoleParts& parts);
