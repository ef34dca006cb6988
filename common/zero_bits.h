// The lengths of many fixed-width texts of a record at once: the record's
// zero bytes found sixteen at a step, each text's length then one look at
// the bits from its offset.
#pragma once
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <cstddef>
#include <cstdint>

// The zero bytes of n bytes from p (n <= 192, p readable up to 16 bytes past
// them) as bits, 16 to an element: the bit of byte i is bit i % 16 of
// m[i / 16].
inline void zero_bits(const char* p, size_t n, uint16_t m[12]) {
#ifdef __SSE2__
  const __m128i zero = _mm_setzero_si128();
  for (size_t j = 0; j * 16 < n; ++j) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + j * 16));
    m[j] = static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, zero)));
  }
#else
  for (size_t j = 0; j * 16 < n; ++j) {
    uint16_t bits = 0;
    for (size_t i = 0; i < 16; ++i) bits = static_cast<uint16_t>(bits | (p[j * 16 + i] == 0 ? 1u << i : 0u));
    m[j] = bits;
  }
#endif
}

// The length of the text of the field at `offset`, `width` bytes (at most
// 32), from the zero bits of its record (three elements readable past the
// field's own).
inline size_t text_len_of(const uint16_t m[12], size_t offset, size_t width) {
  size_t j = offset / 16;
  uint64_t bits = (static_cast<uint64_t>(m[j]) | static_cast<uint64_t>(m[j + 1]) << 16 |
                   static_cast<uint64_t>(m[j + 2]) << 32 | static_cast<uint64_t>(m[j + 3]) << 48) >>
                  (offset % 16);
  bits &= (1ULL << width) - 1;
  return bits ? static_cast<size_t>(__builtin_ctzll(bits)) : width;
}
