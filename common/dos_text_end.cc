#include "common/dos_text_end.h"

#include "common/dos_text.h"

bool dos_read_text_line(FILE* f, std::string& line, bool* had_end) {
  if (!dos_read_line(f, line, had_end)) return false;
  size_t z = line.find(kDosEofMark);
  if (z == std::string::npos) return true;
  // Ctrl-Z is never the trail byte of a double-byte character, so the cut
  // falls between characters. Whatever follows the mark is not text.
  line.resize(z);
  if (had_end) *had_end = false;
  if (std::fseek(f, 0, SEEK_END) != 0) {
    while (std::getc(f) != EOF) {
    }
  }
  return z > 0;
}
