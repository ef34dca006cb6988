// The field store and the past-QSO check of Input mode.
#pragma once
#include <cstdint>

#include "zaro/state.h"

namespace zaro {

// Makes field f's new content in the entry buffer from the key code k (0 =
// RET: the field's default; else `typed`, the text typed from that key on)
// and shows it and says it back (speech_echo); for Call also dates and
// times the contact and runs the past-QSO check. Returns 0, or -1 when the text was refused as too long.
int field_store(State& s, uint16_t k, int f, const char* typed = "");

// The time text HH:MM of the clock now (out has room for 6 bytes).
void make_time_text(char* out);

}  // namespace zaro
