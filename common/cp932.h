// CP932 (Shift-JIS) texts: byte classes, and conversion to and from UTF-8 at the
// edges of the programs (terminal, speech, standard output). Files keep their
// bytes as they are; only what leaves for a person is converted.
#pragma once
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// First byte of a double-byte character: 0x81-0x9F or 0xE0-0xFC.
inline bool cp932_is_lead(unsigned char b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}
// Second byte of a double-byte character: 0x40-0x7E or 0x80-0xFC.
inline bool cp932_is_trail(unsigned char b) {
  return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
}
// Half-width katakana and its punctuation: 0xA1-0xDF.
inline bool cp932_is_kana(unsigned char b) { return b >= 0xA1 && b <= 0xDF; }

// The PC-98 line-drawing characters (lead byte 0x86, trail 0xA2..0xDE) are not
// part of CP932. Returns the UTF-8 box-drawing character for one, else nullptr.
// *continues_right tells whether the piece goes on to the right (so that its
// second column is drawn as a horizontal line and not as a blank).
const char* pc98_box_utf8(unsigned char lead, unsigned char trail, bool* continues_right);

// CP932 -> UTF-8. Bytes that are not valid CP932 become U+FFFD, one per byte;
// PC-98 line-drawing codes become their box-drawing characters.
std::string cp932_to_utf8(std::string_view s);

// UTF-8 -> CP932. Returns false (out holds what converted before) when a
// character has no CP932 form or the input is not valid UTF-8.
bool utf8_to_cp932(std::string_view s, std::string& out);

// CP932 -> the character set of the current locale, for standard output.
// In practice UTF-8; under a plain ASCII locale UTF-8 is written as well.
std::string cp932_to_locale(std::string_view s);

// A printf-style text, held whole however long its arguments are.
std::string vformat(const char* fmt, va_list ap);

// printf-style output of a CP932 format to standard output, converted for the locale.
void cp932_printf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
