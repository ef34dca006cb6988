// Input mode: the entry dialogue, a loop over single keys until ESC.
#pragma once

namespace zaro {

// Runs Input mode; returns when the operator presses ESC.
void input_mode();

}  // namespace zaro
