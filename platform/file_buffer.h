// Memory for a file's whole bytes, read over at once (an import holds the
// file it reads): asked for in huge pages where the system has them, so that
// tens of megabytes take a few dozen page faults rather than thousands, and
// not filled with zero bytes by the program first.
#pragma once
#include <cstddef>

namespace zaro {

class FileBuffer {
 public:
  FileBuffer() = default;
  ~FileBuffer();
  FileBuffer(const FileBuffer&) = delete;
  FileBuffer& operator=(const FileBuffer&) = delete;
  // Room for size bytes, what was held before given up; false when the
  // system has no memory for it.
  bool make(size_t size);
  char* data() const { return data_; }

 private:
  void release();
  char* base_ = nullptr;  // what was mapped
  char* data_ = nullptr;  // its first huge page's start
  size_t mapped_ = 0;
};

}  // namespace zaro
