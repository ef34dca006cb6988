// Plain ASCII: bytes that are neither zero nor above 0x7F, which a field
// of the log takes as they stand (the same bytes in UTF-8 and in CP932).
#pragma once
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <cstddef>
#include <cstring>

// The n bytes at p, eight at a step.
inline bool plain_ascii(const char* p, size_t n) {
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    unsigned long long w;
    std::memcpy(&w, p + i, 8);
    constexpr unsigned long long kLow = 0x0101010101010101ULL, kHigh = 0x8080808080808080ULL;
    if ((w | ((w - kLow) & ~w)) & kHigh) return false;
  }
  for (; i < n; ++i) {
    unsigned char c = static_cast<unsigned char>(p[i]);
    if (c == 0 || c >= 0x80) return false;
  }
  return true;
}

// The len bytes at p, len at most 16, the 16 bytes at p there to be read:
// looked at as one.
[[gnu::always_inline]] inline bool plain_ascii16(const char* p, size_t len) {
#if defined(__SSE2__)
  const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const unsigned odd = static_cast<unsigned>(_mm_movemask_epi8(x)) |
                       static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, _mm_setzero_si128())));
  return (odd & ((1u << len) - 1)) == 0;
#else
  return plain_ascii(p, len);
#endif
}
