// DOS text files may end with the end-of-file mark Ctrl-Z (0x1A), as DOS
// editors wrote it; DOS programs reading in text mode stopped there.
#pragma once
#include <cstdio>
#include <string>
#include <string_view>

#include "common/dos_text.h"

constexpr char kDosEofMark = 0x1A;

// The lines of a text as DosLineReader gives them, except that a Ctrl-Z ends
// the text: the line is cut before it and nothing after it is read. next()
// returns false when no line was left (a line that would begin with the mark
// is none).
class DosTextReader {
 public:
  explicit DosTextReader(FILE* f) : lines_(f) {}
  bool next(std::string_view* line, bool* had_end = nullptr);
  bool error() const { return lines_.error(); }

 private:
  DosLineReader lines_;
  bool ended_ = false;
};
