// The spoken form of any text of any kind: texts from the log, the lists and
// the radio reach it as they are. Whatever the bytes, what the voice is given
// holds only letters, digits, single blanks, kana (no voiced mark on its
// own) and whole double-byte characters, within its bound; a code, a call sign or a locator never has
// two digits side by side; and the same text is always said the same way.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/cp932.h"
#include "platform/spoken_form.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const SpokenKind kinds[] = {SpokenKind::kText, SpokenKind::kCall, SpokenKind::kDigits,
                              SpokenKind::kGrid, SpokenKind::kDate, SpokenKind::kTime,
                              SpokenKind::kFrqMode, SpokenKind::kQsl, SpokenKind::kName};
  const SpokenKind kind = kinds[data[0] % (sizeof kinds / sizeof kinds[0])];
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::string s = spoken_form(kind, text);
  fuzz::require(s.size() <= kSpokenMaxOut, "the spoken form is within its bound");
  fuzz::require(s == spoken_form(kind, text), "a text is always said the same way");
  const bool apart = kind == SpokenKind::kCall || kind == SpokenKind::kDigits || kind == SpokenKind::kGrid;
  unsigned char before = 0;  // the character before, when it is a half-width kana
  for (size_t i = 0; i < s.size(); ++i) {
    const unsigned char b = static_cast<unsigned char>(s[i]);
    const bool ha_row = before >= 0xCA && before <= 0xCE;
    if (b == 0xDF) fuzz::require(ha_row, "a semi-voiced mark only on a kana of the ha row");
    if (b == 0xDE)
      fuzz::require(ha_row || before == 0xA6 || before == 0xB3 || (before >= 0xB6 && before <= 0xC4) || before == 0xDC,
                    "a voiced mark only on a kana that takes it");
    before = cp932_is_kana(b) ? b : 0;
    if (b < 0x80) {
      const bool digit = b >= '0' && b <= '9';
      fuzz::require(b == ' ' || digit || (b >= 'A' && b <= 'Z'), "only letters, digits and blanks of ASCII");
      fuzz::require(!(b == ' ' && (i == 0 || i + 1 == s.size() || s[i + 1] == ' ')), "single blanks between words");
      if (apart && digit && i + 1 < s.size())
        fuzz::require(!(s[i + 1] >= '0' && s[i + 1] <= '9'), "a code is said digit by digit");
    } else if (cp932_is_lead(b)) {
      fuzz::require(i + 1 < s.size() && cp932_is_trail(static_cast<unsigned char>(s[i + 1])),
                    "double-byte characters whole");
      ++i;
    } else {
      fuzz::require(cp932_is_kana(b), "no byte of no character");
    }
  }
  return 0;
}
