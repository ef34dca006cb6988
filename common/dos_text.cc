#include "common/dos_text.h"

bool dos_read_line(FILE* f, std::string& line, bool* had_end) {
  line.clear();
  if (had_end) *had_end = false;
  int c;
  bool any = false;
  // Byte by byte, without taking the stream's lock for each one.
  while ((c = getc_unlocked(f)) != EOF) {
    any = true;
    if (c == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (had_end) *had_end = true;
      return true;
    }
    line.push_back(static_cast<char>(c));
  }
  return any;
}

bool dos_write_line(FILE* f, const char* s, size_t n) {
  if (n && std::fwrite(s, 1, n, f) != n) return false;
  return std::fwrite("\r\n", 1, 2, f) == 2;
}
