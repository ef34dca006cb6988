// The text of an export as it is made: bytes appended to one growing buffer,
// and the fields of one contact handed one by one to the form that writes
// them (.adi or .adx), with no text of its own made on the way.
#pragma once
#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace zaro {

// Copies n bytes as memcpy does; the few bytes of a field's name or text
// without a call.
[[gnu::always_inline]] inline void copy_bytes(char* d, const char* s, size_t n) {
  if (n > 16) {
    std::memcpy(d, s, n);
  } else if (n >= 8) {
    uint64_t a, b;
    std::memcpy(&a, s, 8);
    std::memcpy(&b, s + n - 8, 8);
    std::memcpy(d, &a, 8);
    std::memcpy(d + n - 8, &b, 8);
  } else if (n >= 4) {
    uint32_t a, b;
    std::memcpy(&a, s, 4);
    std::memcpy(&b, s + n - 4, 4);
    std::memcpy(d, &a, 4);
    std::memcpy(d + n - 4, &b, 4);
  } else if (n > 0) {
    d[0] = s[0];
    d[n / 2] = s[n / 2];
    d[n - 1] = s[n - 1];
  }
}

// Appends to *s; the bytes are *s's once done() is called (until then *s
// holds room past them).
class TextOut {
 public:
  explicit TextOut(std::string* s) : s_(s), n_(s->size()) {}
  TextOut(const TextOut&) = delete;
  TextOut& operator=(const TextOut&) = delete;

  // Room for about `bytes` in all, so that a whole export grows the buffer
  // once.
  void reserve(size_t bytes) {
    if (bytes <= s_->capacity()) return;
    s_->reserve(bytes);
    // Megabytes written once: in pages of 2 MB the kernel maps and clears
    // them with a five-hundredth of the faults.
    uintptr_t from = (reinterpret_cast<uintptr_t>(s_->data()) + kHuge - 1) & ~(kHuge - 1);
    uintptr_t to = (reinterpret_cast<uintptr_t>(s_->data()) + s_->capacity()) & ~(kHuge - 1);
    if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
  }
  void put(const char* p, size_t k) {
    copy_bytes(room(k), p, k);
    n_ += k;
  }
  void put(std::string_view v) { put(v.data(), v.size()); }
  void put(char c) {
    *room(1) = c;
    ++n_;
  }
  void done() { s_->resize(n_); }

  // Room for k bytes at the end, to be written and then handed back with
  // commit(where the written bytes end).
  [[gnu::always_inline]] char* room(size_t k) {
    if (__builtin_expect(n_ + k > s_->size(), 0)) grow(k);
    return s_->data() + n_;
  }
  void commit(const char* end) { n_ = static_cast<size_t>(end - s_->data()); }

 private:
  [[gnu::noinline]] void grow(size_t k) {
    // In pieces of 64 KB within the buffer's capacity: the zero bytes a
    // resize writes are written over at once, while they are in the cache.
    size_t want = n_ + k + 65536;
    if (want > s_->capacity()) s_->reserve(want > 2 * s_->capacity() ? want : 2 * s_->capacity());
    s_->resize(want);
  }
  static constexpr uintptr_t kHuge = 2u << 20;
  std::string* s_;
  size_t n_;
};

// Where one contact's ADIF fields go, in the order they are written, is a
// class with:
//   static constexpr bool kWantsAdxOnly;  // false for a form that leaves out
//                                         // the adx_only fields (their values
//                                         // are then not made)
//   void field(std::string_view name, std::string_view value, bool adx_only);
//       // a field of ADIF's own: "CALL", "NAME_INTL"
//   void own(std::string_view name, std::string_view value, bool adx_only);
//       // zaro's own application field APP_ZARO_<name>: "QRA", "QRA_CP932"
// The value of a field that is not adx_only is ASCII (32-126).

}  // namespace zaro
