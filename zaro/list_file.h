// The read-only list files the lookups search (AJA lists, the club list):
// opened as DOS found them, read front to back in blocks until a record
// passes. Every lookup starts again from the first record.
#pragma once
#include <cstring>
#include <string>

#include "platform/file.h"

namespace zaro {

// Opens a list file for reading, its name found as DOS would; -1 when the
// name is empty or names nothing, a directory or any other non-file.
int list_open(FileSystem& files, const std::string& name);

constexpr long LIST_BLOCK = 64;  // records read at a time, in file order

// Reads the SIZE-byte records of fd in file order until pass(record) is true.
// out keeps the record that passed, or else the last one read (untouched
// when the file holds no whole record). True when one passed. A torn last
// record is not a record.
template <int SIZE, class Pass>
bool list_find(FileSystem& files, int fd, unsigned char* out, Pass pass) {
  unsigned char block[LIST_BLOCK * SIZE];
  for (long first = 0;;) {
    long bytes = files.read_at(fd, static_cast<long long>(first) * SIZE, block, sizeof block);
    long got = bytes < 0 ? 0 : bytes / SIZE;
    if (got <= 0) return false;
    long i = 0;
    while (i < got && !pass(block + i * SIZE)) ++i;
    std::memcpy(out, block + (i < got ? i : got - 1) * SIZE, SIZE);
    if (i < got) return true;
    first += got;
  }
}

}  // namespace zaro
