#include "zaro/screen.h"

#include "platform/console.h"
#include "platform/speech.h"
#include "zaro/keys.h"
#include "zaro/message_line.h"
#include "zaro/state.h"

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
constexpr FieldPlace kPlace[NFIELDS] = {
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

constexpr const char* kInputLabel[NFIELDS] = {
    "Call:", "Date:", "Time:", "Frq&Mode:", "hRS:", "mRS:", "Qra:", "Qth:", "JccG:",
    "\xD2\xD3:",  // "ﾒﾓ:"
    "Qsl:", "Grid:"};
constexpr const char* kViewLabel[NFIELDS] = {
    "Call:", "Date:", "Time:", "Frq&Mode:", "hRs:", "mRS:", "Qra:", "Qth:", "Jccg:",
    "\xD2\xD3:",  // "ﾒﾓ:"
    "Qsl:", "Grid:"};

// The last line of both lists.
constexpr const char kRadioHelp[] =
    "F8: \x96\xB3\x90\xFC\x8B@\x82\xCC\x8E\xFC\x94g\x90\x94\x82\xC6\xD3\xB0\xC4\xDE";  // "F8: 無線機の周波数とﾓｰﾄﾞ"
constexpr const char* kInputHelp[] = {
    "\x81\xA9\x81\xA8: \x8D\x80\x96\xDA\x88\xDA\x93\xAE",  // "←→: 項目移動"
    "\x81\xAA\x81\xAB: CALL/QRA\x82\xC9\x88\xDA\x93\xAE",  // "↑↓: CALL/QRAに移動"
    "F5:  AJA\x8C\x9F\x8D\xF5",                            // "F5:  AJA検索"
    "F6:\x81@CLUB\xC3\xDE\xB0\xC0\x8C\x9F\x8D\xF5",        // "F6:　CLUBﾃﾞｰﾀ検索"
    "F7: \xBA\xB0\xD9\xBB\xB2\xDD\x82\xCC\xCE\xC8\xC3\xA8\xB8\xBD\x93\xC7\x82\xDD",  // "F7: ｺｰﾙｻｲﾝのﾎﾈﾃｨｸｽ読み"
    "F10: \x8F\x91\x82\xAB\x8D\x9E\x82\xDD",  // "F10: 書き込み"
    "TAB: \xB5\xB0\xD9\xB8\xD8\xB1 \x8C\xBB\x8D\xDD\x82\xCC\x93\xE0\x97"
    "e\x82\xF0\x82\xB7\x82\xD7\x82\xC4\xB8\xD8\xB1",  // "TAB: ｵｰﾙｸﾘｱ 現在の内容をすべてｸﾘｱ"
    "HOME: VIEW_\xD3\xB0\xC4\xDE\x82\xD6",            // "HOME: VIEW_ﾓｰﾄﾞへ"
    "ESC: DOS\x82\xC9\x96\xDF\x82\xE9",               // "ESC: DOSに戻る"
    kRadioHelp,
};
constexpr const char* kViewHelp[] = {
    "\x81\xA9\x81\xA8: \x8D\x80\x96\xDA\x88\xDA\x93\xAE",  // "←→: 項目移動"
    "\x81\xAA\x81\xAB: CALL/QRA\x82\xC9\x88\xDA\x93\xAE",  // "↑↓: CALL/QRAに移動"
    "F: CALL\x8C\x9F\x8D\xF5",                             // "F: CALL検索"
    "S: \x8C\x9F\x8D\xF5\x82\xCC\x8Cp\x91\xB1",            // "S: 検索の継続"
    "F1: QSL\x8E\xF3\x82\xAF\x8E\xE6\x82\xE8",             // "F1: QSL受け取り"
    "F2:\x81@\xC0\xAF\xB8\xBC\xB0\xD9\x97p ZARO.TAC\x8D\xEC\x90\xAC",  // "F2:　ﾀｯｸｼｰﾙ用 ZARO.TAC作成"
    "F5: AJA\xC3\xDE\xB0\xC0\x8C\x9F\x8D\xF5/\x93o\x98^",  // "F5: AJAﾃﾞｰﾀ検索/登録"
    "F6: \xB6\xB0\xBF\xD9\x88\xCA\x92u\x82\xCC\xC3\xDE\xB0\xC0\x8C\x9F\x8D\xF5",  // "F6: ｶｰｿﾙ位置のﾃﾞｰﾀ検索"
    "SHIFT+RET: \xB6\xB0\xBF\xD9\x88\xCA\x92u\x82\xCC\x8D\x80\x96\xDA\x82\xF0\x8F"
    "C\x90\xB3",                      // "SHIFT+RET: ｶｰｿﾙ位置の項目を修正"
    "HOME: INPUT_MODE\x82\xD6",       // "HOME: INPUT_MODEへ"
    kRadioHelp,
};

constexpr int kInputHelpLines = sizeof kInputHelp / sizeof kInputHelp[0];
constexpr int kViewHelpLines = sizeof kViewHelp / sizeof kViewHelp[0];
static_assert(kInputHelpLines == 10);
static_assert(kViewHelpLines == 11);

// "ｻﾞﾛﾍﾙﾌﾟ ｳｴｼﾀｶｰｿﾙﾃﾞ ﾍﾙﾌﾟﾉﾅｲﾖｰｦｶｸﾆﾝ ﾘﾀｰﾝﾃﾞﾓﾄﾆﾓﾄﾞﾙ"
constexpr const char* kHelpIntro =
    "\xBB\xDE\xDB\xCD\xD9\xCC\xDF \xB3\xB4\xBC\xC0\xB6\xB0\xBF\xD9\xC3\xDE \xCD\xD9\xCC\xDF\xC9"
    "\xC5\xB2\xD6\xB0\xA6\xB6\xB8\xC6\xDD \xD8\xC0\xB0\xDD\xC3\xDE\xD3\xC4\xC6\xD3\xC4\xDE\xD9";

bool field_ok(int f) { return f >= 0 && f < NFIELDS; }

}  // namespace

void draw_screen(int mode) {
  bool view = mode == MODE_VIEW;
  con_attr(view ? attr::GREEN_REVERSE : attr::WHITE_REVERSE);
  con_clear();
  con_show(4, 3, view ? "Zaro    View mode" : "Zaro   Input mode");
  con_attr(attr::WHITE);
  con_showf(26, 3, "Data_Max: %d", g.log.count);
  for (int i = 0; i < 8; ++i) con_show(4, 4 + i, kFrame[i]);
}

void show_field(int f, const char* text) {
  if (!field_ok(f)) return;
  con_show(kPlace[f].col, kPlace[f].row, text);
}

const char* blank_text(int f) { return field_ok(f) ? kPlace[f].blank : ""; }

const char* label(int mode, int f) {
  if (!field_ok(f)) return "";
  return mode == MODE_VIEW ? kViewLabel[f] : kInputLabel[f];
}

void help_list(int mode) {
  bool view = mode == MODE_VIEW;
  const char* const* lines = view ? kViewHelp : kInputHelp;
  const int last = (view ? kViewHelpLines : kInputHelpLines) - 1;
  speak(kHelpIntro);
  int cur = 0;
  for (;;) {
    message_line(lines[cur], ML_MESSAGE);
    for (;;) {
      uint16_t k = con_wait_key();
      if (k == key::RET || k == key::ESC) return;
      if (k == key::UP) {
        if (--cur < 0) {
          con_beep();
          cur = last;
        }
        break;
      }
      if (k == key::DOWN) {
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
