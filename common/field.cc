/*
 * Moves text between strings and fixed-width fields. Both field_put and text_copy let cp932_cut
 * decide how many bytes fit, while field_get copies what is stored without looking at characters.
 */
#include "common/field.h"

#include <cstring>

#include "common/cp932.h"

size_t field_len(const char* f, size_t width) {
  const void* z = std::memchr(f, 0, width);
  return z ? static_cast<size_t>(static_cast<const char*>(z) - f) : width;
}

size_t cp932_cut(const char* s, size_t len, size_t width) {
  size_t i = 0;
  while (i < len) {
    size_t n = (cp932_is_lead(static_cast<unsigned char>(s[i])) && i + 1 < len) ? 2 : 1;
    // For "A" and a two-byte character in width 2, i is 1 and n is 2: 3 is over the width, and the
    // result is 1.
    if (i + n > width) break;
    // A lead byte whose trail byte is missing is never kept at the end.
    if (n == 1 && cp932_is_lead(static_cast<unsigned char>(s[i])) && i + 1 == len) break;
    i += n;
  }
  return i;
}

size_t field_put(char* f, size_t width, const char* s, size_t len) {
  size_t n = cp932_cut(s, len, width);
  std::memcpy(f, s, n);
  // The cut is never longer than width, so this subtraction cannot wrap.
  std::memset(f + n, 0, width - n);
  return n;
}

size_t field_put(char* f, size_t width, const char* s) { return field_put(f, width, s, std::strlen(s)); }

void field_get(const char* f, size_t width, char* out) {
  size_t n = field_len(f, width);
  std::memcpy(out, f, n);
  out[n] = 0;
}

size_t text_copy(char* out, size_t size, const char* s) {
  if (size == 0) return 0;
  size_t n = cp932_cut(s, std::strlen(s), size - 1);
  // memmove allows s to overlap out.
  std::memmove(out, s, n);
  out[n] = 0;
  return n;
}

bool ascii_ieq(unsigned char a, unsigned char b) {
  if (a >= 'a' && a <= 'z') a = static_cast<unsigned char>(a - 32);
  if (b >= 'a' && b <= 'z') b = static_cast<unsigned char>(b - 32);
  return a == b;
}

bool starts_with_icase(const char* s, size_t n, const char* p, size_t m) {
  // Keeps the loop from reading past s[0..n).
  if (n < m) return false;
  for (size_t i = 0; i < m; ++i) {
    if (!ascii_ieq(static_cast<unsigned char>(s[i]), static_cast<unsigned char>(p[i]))) return false;
  }
  return true;
}
