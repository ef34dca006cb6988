// Texts from outside (imported files, lists, restore texts, the radio) kept
// from acting: on the way in a control byte becomes a blank, and an import's
// comma (the backup text's separator) a full-width comma; on the way out to
// a terminal or a log file a control byte is written escaped, "\x1b".
//
// Control bytes: 0x00-0x1F and 0x7F. CP932 keeps them apart from every
// character (no trail byte falls among them, nor is a comma one), so a text
// is cleaned byte by byte without regard to its characters. A UTF-8 text has
// the C1 controls too (U+0080-U+009F), cleaned before it is converted.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// A control byte (0x00-0x1F, 0x7F).
inline bool text_is_control(unsigned char b) { return b < 0x20 || b == 0x7F; }

// The full-width comma that stands for a comma in an imported text (CP932).
inline constexpr char kFullWidthComma[] = "\x81\x43";  // "，"

// True when s holds a control byte, or (with commas) a comma.
bool text_has_controls(std::string_view s, bool commas = false);

// Each control byte of s becomes a blank; returns how many did. keep_zero:
// a zero byte stays (in a fixed-width field it ends the text, and so acts on
// nothing).
size_t text_blank_controls(std::string* s, bool keep_zero = false);
// The same for a UTF-8 text: each C1 control (two bytes) becomes one blank too.
size_t text_blank_controls_utf8(std::string* s);
// Each comma of a CP932 text becomes the full-width comma; returns how many did.
size_t text_widen_commas(std::string* s);

// s with each control byte written as "\x" and two lower-case hex digits
// (the rest as it is). keep_line_ends: LF (and TAB) stay as they are, for a
// text of several lines.
std::string text_escaped(std::string_view s, bool keep_line_ends = false);
// The same for a UTF-8 text, its C1 controls escaped byte by byte too.
std::string text_escaped_utf8(std::string_view s, bool keep_line_ends = false);
