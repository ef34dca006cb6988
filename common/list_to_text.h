// A list file's records as the lines of its text: records read, and lines
// written, many at a time; whole lines only reach the file, even when a write
// fails part-way. Shared by the converters' /t, which say the outcome each in
// its own words.
#pragma once
#include <cstddef>

struct ListToText {
  enum Kind { kDone, kBadRecord, kWriteError, kReadError };
  Kind kind = kDone;
  long record = 0;  // kBadRecord: its number, counted from 0
};

// Records 0 .. records - 1 of `record_size` bytes from in, each made into a
// line by to_text (its bytes into a buffer of line_max, its length, or
// no_line for a record that no line converts back into) and written to out
// with CR LF. A record that is no line ends the pass once the lines before it
// are written; a write that fails, or a read that stops short, ends it there.
ListToText list_to_text(int in, int out, long records, size_t record_size, size_t line_max,
                        size_t (*to_text)(const unsigned char* rec, char* line), size_t no_line);
