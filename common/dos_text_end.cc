#include "common/dos_text_end.h"

bool DosTextReader::next(std::string_view* line, bool* had_end) {
  if (ended_ || !lines_.next(line, had_end)) return false;
  size_t z = line->find(kDosEofMark);
  if (z == std::string_view::npos) return true;
  // Ctrl-Z is never the trail byte of a double-byte character, so the cut
  // falls between characters. Whatever follows the mark is not text.
  *line = line->substr(0, z);
  if (had_end) *had_end = false;
  ended_ = true;
  return z > 0;
}
