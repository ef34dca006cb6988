// The fixed screen shared by Input mode and View mode: title line, the two
// field frames, field positions, blank texts, labels and the help lists.
#pragma once

namespace zaro {

enum ScreenMode : int { kModeInput = 0, kModeView = 1 };

// Clears the screen, draws the mode's title, "Data_Max: %d" (the record
// count) and both frames.
void draw_screen(int mode, int record_count);
// Shows text from field f's position in the current attribute (nothing for f
// outside 0-11); the text is not cut to the cell.
void show_field(int f, const char* text);
// The field's text of blanks that erases its cell ("" for f outside 0-11).
const char* blank_text(int f);
// The field's label in the mode's own label set ("" for f outside 0-11).
const char* label(int mode, int f);
// Speaks the introduction and lets the operator go through the mode's help
// lines on the message line with the up and down arrows; RET or ESC leaves.
void help_list(int mode);

}  // namespace zaro
