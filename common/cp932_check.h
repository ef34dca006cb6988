// Whether bytes are CP932 text that a list file can hold: every byte part of
// a whole character (single-byte, half-width katakana, or a lead byte with its
// trail byte; the PC-98 line-drawing codes count as characters) and no zero
// byte, which would end the text in its field.
#pragma once
#include <cstddef>

// True when s[0..n) is such text. An empty text is well formed.
bool cp932_well_formed(const char* s, size_t n);

// True when s[0..n) is well-formed CP932 (as above) that can stand as a field
// of a list's text line: no line break, no end-of-file mark (Ctrl-Z) and,
// unless comma_ok, no comma. One pass over the bytes.
bool cp932_field_text(const char* s, size_t n, bool comma_ok);
