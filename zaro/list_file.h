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

// Records are read about 256 KB at a time, in file order (a list of several
// thousand places in one or two reads).
template <int SIZE>
constexpr long kListBlock = 262144 / SIZE;

// Reads up to kListBlock whole records from record `first` on into block;
// how many (0 at the end, on an error, or of a torn last record).
template <int SIZE>
long list_read_block(FileSystem& files, int fd, long first, unsigned char* block) {
  long bytes = files.read_at(fd, static_cast<long long>(first) * SIZE, block, kListBlock<SIZE> * SIZE);
  return bytes < 0 ? 0 : bytes / SIZE;
}

// Reads the SIZE-byte records of fd in file order until pass(record) is true.
// out keeps the record that passed, or else the last one read (untouched
// when the file holds no whole record). True when one passed. A torn last
// record is not a record.
template <int SIZE, class Pass>
bool list_find(FileSystem& files, int fd, unsigned char* out, Pass pass) {
  unsigned char block[kListBlock<SIZE> * SIZE];
  for (long first = 0;;) {
    long got = list_read_block<SIZE>(files, fd, first, block);
    if (got <= 0) return false;
    long i = 0;
    while (i < got && !pass(block + i * SIZE)) ++i;
    std::memcpy(out, block + (i < got ? i : got - 1) * SIZE, SIZE);
    if (i < got) return true;
    first += got;
  }
}

// Where list_find_text looks in each record: the text of the field of `width`
// bytes at `at` (up to its zero byte), which must contain the wanted text, or
// be it whole.
struct ListField {
  size_t at, width;
  bool whole;
};

// list_find with the test "the field holds text[0..n)" (a text without zero
// bytes), done on each block at once: for "contains", the first byte of the
// text is looked for across the whole block (memchr, many bytes a step), and
// only where it occurs is the rest compared and its record looked at; for
// "whole", each record's field is compared from its first byte. The first
// record that passes wins, as record by record.
template <int SIZE>
bool list_find_text(FileSystem& files, int fd, unsigned char* out, ListField field, const char* text, size_t n) {
  auto field_len = [&](const unsigned char* rec) {
    return strnlen(reinterpret_cast<const char*>(rec + field.at), field.width);
  };
  if (n == 0) {
    return list_find<SIZE>(files, fd, out, [&](const unsigned char* rec) { return !field.whole || field_len(rec) == 0; });
  }
  if (field.whole) {
    return list_find<SIZE>(files, fd, out, [&](const unsigned char* rec) {
      const unsigned char* f = rec + field.at;
      return f[0] == static_cast<unsigned char>(text[0]) && n <= field.width && std::memcmp(f, text, n) == 0 &&
             (n == field.width || f[n] == 0);
    });
  }
  unsigned char block[kListBlock<SIZE> * SIZE];
  for (long first = 0;;) {
    long got = list_read_block<SIZE>(files, fd, first, block);
    if (got <= 0) return false;
    size_t end = static_cast<size_t>(got) * SIZE;
    for (size_t from = 0; from + n <= end;) {
      const void* hit = std::memchr(block + from, text[0], end - from - n + 1);
      if (!hit) break;
      size_t at = static_cast<size_t>(static_cast<const unsigned char*>(hit) - block);
      const unsigned char* rec = block + at / SIZE * SIZE;
      size_t pos = at % SIZE;
      if (pos >= field.at && pos + n <= field.at + field_len(rec) && std::memcmp(block + at, text, n) == 0) {
        std::memcpy(out, rec, SIZE);
        return true;
      }
      from = at + 1;
    }
    std::memcpy(out, block + end - SIZE, SIZE);
    first += got;
  }
}

}  // namespace zaro
