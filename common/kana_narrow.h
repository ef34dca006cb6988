// Readings typed in any of the forms an input method gives, in the one form
// the AJA lists hold: half-width katakana.
#pragma once
#include <string>
#include <string_view>

// A CP932 text with its full-width katakana and hiragana (voiced ones as the
// kana and its mark: "ゴ" and "ご" -> "ｺﾞ"), the long-vowel mark, the
// Japanese punctuation that has a half-width form and full-width ASCII in
// their half-width forms; any other character is kept as it is. Small kana
// without a half-width form take their large one ("ヮ" -> "ﾜ"), and so do
// "ヰ", "ヱ" ("ｲ", "ｴ"). Bytes that are not CP932 text are kept as they are.
std::string cp932_narrow_kana(std::string_view text);
