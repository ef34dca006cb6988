#include "platform/file_buffer.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>

namespace zaro {

namespace {
constexpr size_t kHugePage = size_t{2} << 20;
}

FileBuffer::~FileBuffer() { release(); }

void FileBuffer::release() {
#if defined(__SANITIZE_ADDRESS__)
  delete[] base_;
#else
  if (base_) munmap(base_, mapped_);
#endif
  base_ = data_ = nullptr;
  mapped_ = 0;
}

#if defined(__SANITIZE_ADDRESS__)
// Under the address checker the bytes come from the heap, where a read past
// their end is caught.
bool FileBuffer::make(size_t size) {
  release();
  data_ = base_ = new (std::nothrow) char[size ? size : 1];
  return data_ != nullptr;
}
#else
bool FileBuffer::make(size_t size) {
  release();
  if (size == 0) size = 1;
  // Whole huge pages, from a boundary of one: room for one more, and the
  // start moved up to the first boundary.
  const size_t n = (size + kHugePage - 1) / kHugePage * kHugePage + kHugePage;
  void* p = mmap(nullptr, n, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return false;
  base_ = static_cast<char*>(p);
  mapped_ = n;
  const uintptr_t at = reinterpret_cast<uintptr_t>(p);
  data_ = base_ + ((kHugePage - at % kHugePage) % kHugePage);
#ifdef MADV_HUGEPAGE
  madvise(data_, n - static_cast<size_t>(data_ - base_), MADV_HUGEPAGE);  // a hint: ordinary pages where refused
#endif
  return true;
}
#endif

}  // namespace zaro
