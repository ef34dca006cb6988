// The headless console: keys from a key script (ZARO_KEYS), the screen only in
// memory (written to ZARO_SCREEN on request).
#pragma once
#include <memory>
#include <string>

#include "platform/console_backend.h"

// Opens the key script; nullptr after a message on standard error when it
// cannot be opened.
std::unique_ptr<ConsoleBackend> make_script_console(const std::string& path, const ConsoleParts& parts);
