#include "zaro/screen.h"

#include <cstring>
#include <iterator>
#include <string>

#include "common/cp932.h"
#include "common/text_clean.h"

#include "platform/console.h"
#include "platform/speech.h"
#include "zaro/keys.h"
#include "zaro/message_line.h"
#include "zaro/state.h"
#include "zaro/texts.h"

namespace zaro {
namespace {

// The PC-98 line-drawing characters as their two bytes; each takes two columns.
#define H "\x86\xA2"   // horizontal
#define V "\x86\xA4"   // vertical
#define TL "\x86\xAE"  // upper left corner
#define TR "\x86\xB2"  // upper right corner
#define BL "\x86\xB6"  // lower left corner
#define BR "\x86\xBA"  // lower right corner
#define LT "\x86\xBE"  // left T
#define RT "\x86\xC6"  // right T
#define TT "\x86\xCE"  // upper T
#define BT "\x86\xD6"  // lower T
#define X "\x86\xDE"   // cross

// Rows 4-11 from column 4, 64 columns each. The first frame holds Call | Date
// and Time | Frq&Mode | hRS and mRS; the second Qra | Qth | JccG over
// Memo | Qsl | Grid.
constexpr const char* kFrame[8] = {
    TL H H H H H H TT H H H H H H H H H TT H H H H H TT H H H H H H H TR,
    V "            " V "                  " V "          " V "              " V,
    BL H H H H H H BT H H H H H H H H H BT H H H H H BT H H H H H H H BR,
    TL H H H H H H H TT H H H H H H H H H H H H H H H H TT H H H H H TR,
    V "              " V "                                " V "          " V,
    LT H H H H H H H BT H H H H H H H H TT H H H H H H H X H H H H H RT,
    V "                                " V "              " V "          " V,
    BL H H H H H H H H H H H H H H H H BT H H H H H H H BT H H H H H BR,
};

#undef H
#undef V
#undef TL
#undef TR
#undef BL
#undef BR
#undef LT
#undef RT
#undef TT
#undef BT
#undef X

struct FieldPlace {
  int col, row;
  const char* blank;
};
constexpr FieldPlace kPlace[kFieldCount] = {
    {6, 5, "           "},                      // Call: 11 blanks
    {21, 5, "          "},                      // Date: 10
    {33, 5, "    "},                            // Time: 4
    {41, 5, "         "},                       // Frq&Mode: 9
    {53, 5, "    "},                            // hRS: 4
    {58, 5, "    "},                            // mRS: 4
    {6, 8, "         "},                        // Qra: 9
    {23, 8, "                              "},  // Qth: 30
    {60, 8, "       "},                         // JccG: 7
    {6, 10, "                               "}, // Memo: 31
    {43, 10, "   "},                            // Qsl: 3
    {57, 10, "      "},                         // Grid: 6
};

bool field_ok(int f) { return f >= 0 && f < kFieldCount; }

// A text that holds control bytes (a log of an earlier version took them from
// a file) as the cell shows it: each control byte written "\x07", so that
// none rings or moves anything, and only as much as the cell's columns hold,
// whole characters and whole escapes, so that nothing else on the screen moves.
std::string shown_in_cell(const char* text, size_t columns) {
  std::string out;
  const size_t n = std::strlen(text);
  for (size_t i = 0; i < n;) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    size_t used = cp932_is_lead(b) && i + 1 < n ? 2 : 1;
    const std::string piece = text_escaped(std::string_view(text + i, used));
    if (out.size() + piece.size() > columns) break;
    out += piece;
    i += used;
  }
  return out;
}

}  // namespace

void draw_screen(int mode, int record_count) {
  bool view = mode == kModeView;
  con_attr(view ? attr::kGreenReverse : attr::kWhiteReverse);
  con_clear();
  con_show(4, 3, view ? "Zaro    View mode" : "Zaro   Input mode");
  con_attr(attr::kWhite);
  con_showf(26, 3, "Data_Max: %d", record_count);
  for (int i = 0; i < 8; ++i) con_show(4, 4 + i, kFrame[i]);
}

void show_field(int f, const char* text) {
  if (!field_ok(f)) return;
  if (text_has_controls(text)) {
    con_show(kPlace[f].col, kPlace[f].row, shown_in_cell(text, std::strlen(kPlace[f].blank)).c_str());
    return;
  }
  con_show(kPlace[f].col, kPlace[f].row, text);
}

const char* blank_text(int f) { return field_ok(f) ? kPlace[f].blank : ""; }

const char* label(int mode, int f) {
  if (!field_ok(f)) return "";
  return mode == kModeView ? text::kViewLabel[f] : text::kInputLabel[f];
}

void help_list(int mode) {
  bool view = mode == kModeView;
  const char* const* lines = view ? text::kViewHelp : text::kInputHelp;
  const int last = static_cast<int>(view ? std::size(text::kViewHelp) : std::size(text::kInputHelp)) - 1;
  speak(text::kHelpIntro);
  int cur = 0;
  for (;;) {
    message_line(lines[cur], kMessageShow);
    for (;;) {
      uint16_t k = con_wait_key();
      if (k == key::kRet || k == key::kEsc || is_interrupt(k)) return;
      if (k == key::kF9) speech_repeat();
      if (k == key::kUp) {
        if (--cur < 0) {
          con_beep();
          cur = last;
        }
        break;
      }
      if (k == key::kDown) {
        if (++cur > last) {
          con_beep();
          cur = 0;
        }
        break;
      }
    }
  }
}

}  // namespace zaro
