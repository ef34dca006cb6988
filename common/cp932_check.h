// Whether bytes are CP932 text that a list file can hold: every byte part of
// a whole character (single-byte, half-width katakana, or a lead byte with its
// trail byte; the PC-98 line-drawing codes count as characters) and no zero
// byte, which would end the text in its field.
#pragma once
#include <cstddef>

// True when s[0..n) is such text. An empty text is well formed.
bool cp932_well_formed(const char* s, size_t n);

// A field of a list record as the text of a line: its bytes up to its zero
// byte, looked for among the first `limit` (without one there, the field is
// no text when zero_needed, else the text is all `limit` bytes), copied to
// out (room for limit bytes), when they are well-formed CP932 (as above) that
// can stand in a line: no line break, no end-of-file mark (Ctrl-Z) and,
// unless comma_ok, no comma. Returns the text's length, or kNoFieldText. One
// pass over the bytes.
constexpr size_t kNoFieldText = static_cast<size_t>(-1);
size_t cp932_field_copy(const unsigned char* f, size_t limit, bool zero_needed, bool comma_ok, char* out);
