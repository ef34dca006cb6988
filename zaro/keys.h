// The key table of the station log: the PC-98 key codes every mode compares.
#pragma once
#include "platform/pc98_keys.h"

namespace key {
// Says where the operator is (the mode, the record, the count).
constexpr uint16_t kShiftF9 = 0x8A00;
}  // namespace key

namespace zaro {

// Ctrl+C: the terminal hands it over as its control character (never as a
// signal), whatever the scan code beside it; it ends as ESC does.
inline bool is_interrupt(uint16_t code) { return key_char(code) == 0x03; }

}  // namespace zaro
