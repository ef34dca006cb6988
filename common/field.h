// Fixed-width text fields of CP932 bytes, as the log, list and club files hold
// them: a text of at most the width, followed by a zero byte when shorter.
#pragma once
#include <cstddef>

// The empty mark: a field whose first byte is '*' holds no entry.
constexpr char kEmptyMark = '*';
inline bool field_is_empty(const char* f) { return f[0] == kEmptyMark; }

// Length of the text in a field: up to its zero byte or its width.
size_t field_len(const char* f, size_t width);

// The longest prefix of s[0..len) that fits in `width` bytes without splitting
// a double-byte character (a lead byte that would stand alone is dropped too).
size_t cp932_cut(const char* s, size_t len, size_t width);

// Stores the text s[0..len) into a field of `width` bytes, cut by cp932_cut;
// the rest of the field is filled with zero bytes. Returns the bytes stored.
size_t field_put(char* f, size_t width, const char* s, size_t len);
size_t field_put(char* f, size_t width, const char* s);

// Copies the text of a field into out (which has room for width + 1 bytes)
// and terminates it.
void field_get(const char* f, size_t width, char* out);

// Copies a zero-terminated text into a buffer of `size` bytes (room for the
// zero byte included), cut at a character boundary. Returns the bytes copied.
size_t text_copy(char* out, size_t size, const char* s);

// Bytewise comparisons with the letters A-Z and a-z equal without regard to case.
bool ascii_ieq(unsigned char a, unsigned char b);
// True when s[0..n) begins with p[0..m).
bool starts_with_icase(const char* s, size_t n, const char* p, size_t m);
