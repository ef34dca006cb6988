#include "platform/screen_buffer.h"

#include <cstring>
#include <vector>

#include "common/cp932.h"

namespace {
// The placeholders for bytes that are not valid CP932: '?' for one byte, the
// geta mark (two columns) for a pair that CP932 does not map.
constexpr unsigned char kBad1 = '?';
constexpr unsigned char kBad2Lead = 0x81, kBad2Trail = 0xAC;

// One step of the show rules: what the bytes at text[i] become.
struct Step {
  int used;         // bytes of text consumed
  int width;        // columns shown (0 for control bytes)
  unsigned char b0, b1;  // the bytes shown (b1 only when width == 2)
  bool blank4;      // TAB: four blanks
  bool bel;
  bool stop;        // line feed
};

Step step_at(std::string_view text, size_t i) {
  Step s{1, 1, 0, 0, false, false, false};
  unsigned char b = static_cast<unsigned char>(text[i]);
  if (b == '\n') {
    s.stop = true;
    s.width = 0;
  } else if (b == '\t') {
    s.blank4 = true;
    s.width = 4;
  } else if (b < 0x20 || b == 0x7F) {
    s.bel = (b == 0x07);
    s.width = 0;
  } else if (b < 0x7F || cp932_is_kana(b)) {
    s.b0 = b;
  } else if (cp932_is_lead(b) && i + 1 < text.size() &&
             cp932_is_trail(static_cast<unsigned char>(text[i + 1]))) {
    unsigned char t = static_cast<unsigned char>(text[i + 1]);
    s.used = 2;
    s.width = 2;
    if (ScreenBuffer::valid_double(b, t)) {
      s.b0 = b;
      s.b1 = t;
    } else {
      s.b0 = kBad2Lead;
      s.b1 = kBad2Trail;
    }
  } else {
    s.b0 = kBad1;
  }
  return s;
}
}  // namespace

ScreenBuffer::ScreenBuffer() { clear(); }

bool ScreenBuffer::valid_double(unsigned char lead, unsigned char trail) {
  // 0 unknown, 1 valid, 2 not valid; filled as pairs are met.
  static std::vector<uint8_t> known(65536, 0);
  uint8_t& k = known[lead * 256u + trail];
  if (k == 0) {
    bool ok;
    if (pc98_box_utf8(lead, trail, nullptr)) {
      ok = true;
    } else {
      char two[2] = {static_cast<char>(lead), static_cast<char>(trail)};
      ok = cp932_to_utf8(std::string_view(two, 2)).find("\uFFFD") == std::string::npos;
    }
    k = ok ? 1 : 2;
  }
  return k == 1;
}

void ScreenBuffer::clear() {
  for (auto& row : cells_) {
    for (Cell& c : row) c = Cell{' ', 0xE1, kSingle};
  }
  dirty_ = (1u << kRows) - 1;
}

// Before a column is overwritten: the other half of a double-byte character
// that covers it becomes a blank, so that no half character is left behind.
void ScreenBuffer::unsplit(int col, int row) {
  Cell& c = cells_[row - 1][col - 1];
  if (c.kind == kLead && col < kCols) {
    cells_[row - 1][col] = Cell{' ', cells_[row - 1][col].attr, kSingle};
  } else if (c.kind == kTrail && col > 1) {
    cells_[row - 1][col - 2] = Cell{' ', cells_[row - 1][col - 2].attr, kSingle};
  }
}

void ScreenBuffer::put(int col, int row, unsigned char b, Kind k) {
  unsplit(col, row);
  cells_[row - 1][col - 1] = Cell{b, attr_, k};
}

int ScreenBuffer::show(int col, int row, std::string_view text) {
  int bels = 0;
  if (row < 1 || row > kRows || col < 1) return 0;
  for (size_t i = 0; i < text.size() && col <= kCols;) {
    if (text[i] == '\0') break;
    Step s = step_at(text, i);
    i += static_cast<size_t>(s.used);
    if (s.stop) break;
    if (s.bel) ++bels;
    if (s.width == 0) continue;
    dirty_ |= 1u << (row - 1);
    if (s.blank4) {
      for (int n = 0; n < 4 && col <= kCols; ++n) put(col++, row, ' ', kSingle);
    } else if (s.width == 1) {
      put(col++, row, s.b0, kSingle);
    } else if (col == kCols) {
      put(col++, row, ' ', kSingle);  // a double-byte character cut at the edge
    } else {
      put(col, row, s.b0, kLead);
      put(col + 1, row, s.b1, kTrail);
      col += 2;
    }
  }
  return bels;
}

int ScreenBuffer::shown_width(int col, std::string_view text) {
  int start = col;
  for (size_t i = 0; i < text.size() && col <= kCols;) {
    if (text[i] == '\0') break;
    Step s = step_at(text, i);
    i += static_cast<size_t>(s.used);
    if (s.stop) break;
    col += s.width;
  }
  if (col > kCols + 1) col = kCols + 1;
  return col - start;
}

std::string ScreenBuffer::row_bytes(int row) const {
  std::string s(kCols, ' ');
  for (int c = 0; c < kCols; ++c) s[c] = static_cast<char>(cells_[row - 1][c].byte);
  return s;
}

std::string ScreenBuffer::dump() const {
  std::string out;
  out.reserve((kCols + 1) * kRows + 3);
  for (int r = 1; r <= kRows; ++r) {
    out += row_bytes(r);
    out += '\n';
  }
  out += "--\n";
  return out;
}
