// Input mode: the entry dialogue, a loop over single keys until ESC.
#pragma once

#include "zaro/state.h"

namespace zaro {

// Runs Input mode; returns when the operator presses ESC.
void input_mode(State& s);

}  // namespace zaro
