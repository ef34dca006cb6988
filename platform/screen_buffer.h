// The 80 x 25 text screen held in memory, as CP932 bytes with one attribute
// per column. Both console backends draw through it: the headless console
// keeps only this, the terminal renders it. The show rules live here, so that
// what a test sees in a screen dump is what the terminal shows.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

class ScreenBuffer {
 public:
  static constexpr int kCols = 80;
  static constexpr int kRows = 25;

  // What a column holds: a character of its own, or one half of a
  // double-byte character.
  enum Kind : uint8_t { kSingle = 0, kLead = 1, kTrail = 2 };
  struct Cell {
    unsigned char byte = ' ';
    uint8_t attr = 0xE1;
    Kind kind = kSingle;
  };

  ScreenBuffer();

  // Blanks every column in white, normal (the current attribute is kept).
  void clear();
  // Shows text from (col, row) in the current attribute by the console's show
  // rules (see platform/console.h). Returns the number of BEL bytes met, which
  // the caller sounds.
  int show(int col, int row, std::string_view text);
  // The width in columns that show would give text from col (same rules).
  // Used for echo, where the cursor moves on by what was shown.
  static int shown_width(int col, std::string_view text);

  void set_attr(uint8_t a) { attr_ = a; }
  uint8_t attr() const { return attr_; }
  void place(int col, int row) { cur_col_ = col; cur_row_ = row; }
  int cursor_col() const { return cur_col_; }
  int cursor_row() const { return cur_row_; }
  void set_cursor_visible(bool v) { cursor_visible_ = v; }
  bool cursor_visible() const { return cursor_visible_; }

  // col 1-80, row 1-25.
  const Cell& cell(int col, int row) const { return cells_[row - 1][col - 1]; }
  // The 80 bytes of a row.
  std::string row_bytes(int row) const;
  // The dump format of ZARO_SCREEN: 25 lines of 80 bytes, each ended by LF,
  // then a line "--".
  std::string dump() const;

  // Rows changed since the last take_dirty (bit r-1 for row r).
  uint32_t take_dirty() {
    uint32_t d = dirty_;
    dirty_ = 0;
    return d;
  }

  // Whether two bytes form a character that CP932 (or the PC-98 line-drawing
  // set) knows.
  static bool valid_double(unsigned char lead, unsigned char trail);

 private:
  void put(int col, int row, unsigned char b, Kind k);
  void unsplit(int col, int row);

  Cell cells_[kRows][kCols];
  uint8_t attr_ = 0xE1;
  int cur_col_ = 1, cur_row_ = 1;
  bool cursor_visible_ = true;
  uint32_t dirty_ = (1u << kRows) - 1;
};
