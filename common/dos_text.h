// DOS text files: lines ended by CR LF (a lone LF is accepted too). A line is
// read whole however long it is, and only its real line end is removed: a last
// line without a line end keeps every character.
#pragma once
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

// Reads the next line of f into line, without its line end. Returns false at
// the end of the file when nothing was left to read. *had_end (optional) tells
// whether the line was ended by a line end.
bool dos_read_line(FILE* f, std::string& line, bool* had_end = nullptr);

// Writes the bytes and CR LF. Returns false when the write failed.
bool dos_write_line(FILE* f, const char* s, size_t n);

// The lines of f as dos_read_line gives them, read a block at a time (one
// fread for many lines): each line is a view into the reader's buffer, good
// until the next call. error() tells whether a read failed.
class DosLineReader {
 public:
  explicit DosLineReader(FILE* f, size_t block = 256 * 1024) : f_(f), block_(block) {}
  bool next(std::string_view* line, bool* had_end = nullptr);
  bool error() const { return error_; }

 private:
  FILE* f_;
  size_t block_;
  std::vector<char> buf_;
  size_t at_ = 0, end_ = 0;  // the bytes not yet given out
  bool eof_ = false, error_ = false;
};
