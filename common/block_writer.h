// Output written in large blocks: whole records or whole lines are collected
// in memory and written with one system call per block, so that a conversion
// makes a few calls instead of one per record. A write that fails or stops
// short cuts the file back to the units that reached it whole, as writing them
// one by one would have left it.
#pragma once
#include <cstddef>
#include <vector>

class BlockWriter {
 public:
  // Writes at the current position of fd; the descriptor stays the caller's.
  explicit BlockWriter(int fd, size_t block_bytes = 64 * 1024);
  // Adds one unit (a record, or a line with its line end). False once a write
  // has failed (the file then holds whole units only).
  bool add(const void* bytes, size_t n);
  // Writes what is held. False when the write failed or stopped short.
  bool flush();

 private:
  int fd_;
  size_t block_bytes_;
  std::vector<char> buf_;
  std::vector<size_t> ends_;  // where each unit held in buf_ ends
  long long on_disk_ = 0;     // bytes of whole units written
  bool failed_ = false;
};
