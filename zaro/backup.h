// Switch runs: the whole log to a backup text file (/t) and back (/b). Both
// talk through standard input and output and end the program with exit code 1.
#pragma once

#include "zaro/state.h"

namespace zaro {

[[noreturn]] void backup_write(State& s, const char* text_name);
[[noreturn]] void backup_restore(State& s, const char* text_name);

}  // namespace zaro
