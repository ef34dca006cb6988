// The text of an export as it is made: bytes appended to one growing buffer,
// and the fields of one contact handed one by one to the form that writes
// them (.adi or .adx), with no text of its own made on the way.
#pragma once
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace zaro {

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
    if (bytes > s_->capacity()) s_->reserve(bytes);
  }
  void put(const char* p, size_t k) {
    std::memcpy(room(k), p, k);
    n_ += k;
  }
  void put(std::string_view v) { put(v.data(), v.size()); }
  void put(char c) {
    *room(1) = c;
    ++n_;
  }
  // A number in decimal, as few digits as it takes.
  void put_number(unsigned long long v) {
    char b[24];
    char* e = b + sizeof b;
    char* p = e;
    do {
      *--p = static_cast<char>('0' + v % 10);
      v /= 10;
    } while (v);
    put(p, static_cast<size_t>(e - p));
  }
  size_t size() const { return n_; }
  void done() { s_->resize(n_); }

 private:
  char* room(size_t k) {
    if (n_ + k > s_->size()) grow(k);
    return s_->data() + n_;
  }
  void grow(size_t k) {
    // In pieces of 64 KB within the buffer's capacity: the zero bytes a
    // resize writes are written over at once, while they are in the cache.
    size_t want = n_ + k + 65536;
    if (want > s_->capacity()) s_->reserve(want > 2 * s_->capacity() ? want : 2 * s_->capacity());
    s_->resize(want);
  }
  std::string* s_;
  size_t n_;
};

// Where one contact's ADIF fields go, in the order they are written.
class AdifSink {
 public:
  virtual ~AdifSink() = default;
  // False for a form that leaves out the adx_only fields: their values need
  // not be made.
  virtual bool wants_adx_only() const = 0;
  // A field of ADIF's own: "CALL", "NAME_INTL".
  virtual void field(std::string_view name, std::string_view value, bool adx_only) = 0;
  // zaro's own application field APP_ZARO_<name>: "QRA", "QRA_CP932".
  virtual void own(std::string_view name, std::string_view value, bool adx_only) = 0;
};

}  // namespace zaro
