// What a reader's plain16 mark says of the values it marks, checked for a
// fuzz target's records.
#pragma once
#include <string_view>

#include "tests/fuzz/fuzz_support.h"
#include "zaro/interchange/adif_record.h"

namespace fuzz {

// Each value marked plain16 is at most 16 bytes of ASCII without a zero
// byte, the 16 bytes from its first in the text read.
inline void plain16_holds(const zaro::AdifFields& r, std::string_view text) {
  for (int s = 0; s < zaro::kAdifSlotCount; ++s) {
    if (!(r.plain16 >> s & 1)) continue;
    const std::string_view* v = r.find(s);
    require(v && v->size() <= 16, "a plain16 value of at most 16 bytes");
    require(v->data() >= text.data() && v->data() + 16 <= text.data() + text.size(),
            "16 bytes of a plain16 value in the text");
    for (unsigned char c : *v) require(c != 0 && c < 0x80, "a plain16 value in ASCII without a zero byte");
  }
}

}  // namespace fuzz
