// View mode: the stored log one record at a time and, within it, one field at
// a time. The record shown is always the one at g.log.current, held in the
// index entry buffer (Call) and the record buffer (the rest); every change is
// made there and written back at once.
#include "zaro/view_mode.h"

#include <cstring>

#include "common/field.h"
#include "platform/console.h"
#include "platform/speech.h"
#include "zaro/aja_lookup.h"
#include "zaro/keys.h"
#include "zaro/keyword_export.h"
#include "zaro/log_store.h"
#include "zaro/message_line.h"
#include "zaro/phonetic.h"
#include "zaro/qsl_label.h"
#include "zaro/radio.h"
#include "zaro/screen.h"
#include "zaro/state.h"

namespace zaro {
namespace {

const char kNoData[] = "\xC3\xDE\xB0\xC0\xB6\xDE\xB1\xD8\xCF\xBE\xDD";  // "ﾃﾞｰﾀｶﾞｱﾘﾏｾﾝ"
const char kView[] = "\xCB\xDE\xAD\xB0      ";                         // "ﾋﾞｭｰ      "
const char kSearchCall[] = "\x8C\x9F\x8D\xF5" "Call:";                  // "検索Call:"
const char kSearchCallOn[] = "\x8C\x9F\x8D\xF5" "call:";                // "検索call:"
const char kNotFound[] =
    "\x8C\xA9\x82\xC2\x82\xA9\x82\xE8\x82\xDC\x82\xB9\x82\xF1";  // "見つかりません"
const char kNonQsl[] = "\xBC\xDE\xBD\xB2\xBD\xDE \xC9\xDDQSL";      // "ｼﾞｽｲｽﾞ ﾉﾝQSL"
const char kEnterFirst[] =
    "\xB6\xB0\xBF\xD9\xB2\xC1\xC9\xC3\xDE\xB0\xC0\xA6\xC4\xB0\xDB\xB8\xBC\xC3\xB8\xC0\xDE\xBB"
    "\xB2";  // "ｶｰｿﾙｲﾁﾉﾃﾞｰﾀｦﾄｰﾛｸｼﾃｸﾀﾞｻｲ"
const char kAjaNone[] =
    "\xB6\xDE\xB2\xC4\xB0\xC3\xDE\xB0\xC0\xCA\xD0\xC2\xB6\xD8\xCF\xBE\xDD\xC3\xDE\xBC"
    "\xC0";                                                     // "ｶﾞｲﾄｰﾃﾞｰﾀﾊﾐﾂｶﾘﾏｾﾝﾃﾞｼﾀ"
const char kStored[] = "\xC4\xB0\xDB\xB8\xBC\xCF\xBC\xC0";  // "ﾄｰﾛｸｼﾏｼﾀ"
const char kNewData[] = "\x90V\x82\xB5\x82\xA2\x83" "f\x81[\x83^ :";  // "新しいデータ :"
const char kTooLong[] =
    "\x83T\x83" "C\x83Y\x82\xAA\x91\xE5\x82\xAB\x82\xB7\x82\xAC\x82\xDC\x82\xB7";  // "サイズが大きすぎます"
const char kCorrected[] = "\x8F" "C\x90\xB3\x82\xB5\x82\xDC\x82\xB5\x82\xBD";  // "修正しました"

// A modifier counts only when it is held alone or with CAPS: with KANA, GRPH
// or a second modifier the key counts as pressed alone.
bool held(uint8_t state, uint8_t modifier) {
  return state == modifier || state == (modifier | shift::CAPS);
}

void load_current() {
  log_read_entry(g.log.current);
  log_read_record(g.log.current);
}

void show_record() {
  load_current();
  draw_screen(MODE_VIEW);
}

// The field's text, or its View mode label when it is empty.
void field_or_label(int f, char* out) {
  record_field_get(f, out);
  if (field_is_empty(out)) text_copy(out, 33, label(MODE_VIEW, f));
}

void announce(int f) {
  char text[33];
  field_or_label(f, text);
  show_field(f, blank_text(f));  // a shorter text must not leave the old one's end
  show_field(f, text);
  message_line(text, ML_MESSAGE);
}

void next_record(int* cursor) {
  if (g.log.current >= g.log.count - 1) return;
  ++g.log.current;
  *cursor = F_CALL;
  show_record();
}

void previous_record(int* cursor) {
  if (g.log.current <= 0) return;
  --g.log.current;
  *cursor = F_CALL;
  show_record();
}

// Searches from `start` for `pattern`; shows the record found, or says so and
// puts the current entry back. Returns whether a record was found.
bool search_from(const char* pattern, int16_t start) {
  unsigned char kept[INDEX_SIZE];
  std::memcpy(kept, g.log.index_entry, sizeof kept);
  int16_t found = log_search(pattern, start, false);
  if (found < 0) {
    message_line(kNotFound, ML_MESSAGE);
    std::memcpy(g.log.index_entry, kept, sizeof kept);
    return false;
  }
  g.log.current = found;
  show_record();
  return true;
}

void call_search() {
  if (message_line(kSearchCall, ML_LINE) != 0) return;
  char pattern[LINE_SIZE];
  text_copy(pattern, sizeof pattern, g.run.line_buf);
  if (search_from(pattern, 0)) text_copy(g.run.remembered_call, LINE_SIZE, pattern);
}

void continued_search() {
  if (g.run.remembered_call[0] == '\0') {
    if (message_line(kSearchCallOn, ML_LINE) != 0) return;
    text_copy(g.run.remembered_call, LINE_SIZE, g.run.line_buf);
  }
  search_from(g.run.remembered_call, static_cast<int16_t>(g.log.current + 1));
}

// Byte `mark` of the Qsl field := '*'. When the stored text ends before the
// mark, the gap is filled with '-' and the text ends after the mark, so that
// the mark is part of the text read back (a well-formed J-- is just changed
// in place).
bool qsl_mark(int mark) {
  unsigned char* q = g.log.record + kFieldSlots[F_QSL].offset;
  const int width = kFieldSlots[F_QSL].width;
  if (q[0] == 'N' || q[0] == 'n' || q[0] == '\0') {
    speak(kNonQsl);
    return false;
  }
  con_beep();
  int len = static_cast<int>(field_len(reinterpret_cast<const char*>(q), width));
  for (int i = len; i < mark; ++i) q[i] = '-';
  q[mark] = '*';
  if (len <= mark && mark + 1 < width) q[mark + 1] = '\0';
  log_rewrite_record();
  return true;
}

// A text from the AJA record into field f, within the field's width; an
// empty one leaves the field empty, as Input mode does.
void put_looked_up(int f, const char* src, int width) {
  char text[33];
  field_get(src, width, text);
  record_field_put(f, text[0] ? text : "*");
}

void aja_data(int f) {
  char text[33], call[33];
  record_field_get(f, text);
  if (field_is_empty(text)) {
    speak(kEnterFirst);
    return;
  }
  record_field_get(F_CALL, call);
  int answer = aja_lookup(call, f, text);
  if (answer < AJA_BY_NAME || answer > AJA_BY_CODE) {
    speak(kAjaNone);
    return;
  }
  const char* aja = reinterpret_cast<const char*>(g.aja);
  if (answer == AJA_BY_READING || answer == AJA_BY_CODE) put_looked_up(F_QTH, aja + 8, 32);
  if (answer == AJA_BY_NAME || answer == AJA_BY_READING) put_looked_up(F_JCCG, aja, 8);
  log_rewrite_record();
  speak(kStored);
}

void keyword(int f, bool export_file) {
  int answer = keyword_search(f, export_file);
  // The search went through other records: the one shown comes back.
  load_current();
  if (answer == 0) draw_screen(MODE_VIEW);
}

// The typed text replaces field f whole, as typed (no capitals for Call).
void correct(int f) {
  g.run.line_buf[0] = '\0';
  if (message_line(kNewData, ML_LINE) != 0) return;
  if (size_check(f, g.run.line_buf)) {
    message_line(kTooLong, ML_MESSAGE);
    return;
  }
  record_field_put(f, g.run.line_buf);
  if (f == F_CALL) {
    log_rewrite_entry();
    speak(kCorrected);
  } else {
    log_rewrite_record();
    message_line(kCorrected, ML_MESSAGE);
  }
}

}  // namespace

int view_mode() {
  if (g.log.count <= 0) {
    // No record to show, and none that a change could be written to.
    speak(kNoData);
    return 0;
  }
  if (g.log.current < 0 || g.log.current >= g.log.count) g.log.current = 0;

  con_attr(attr::WHITE);
  speak(kView);
  show_record();
  int cursor = F_CALL;
  bool announce_next = true;

  for (;;) {
    if (announce_next) {
      con_discard_keys();
      announce(cursor);
    }
    announce_next = true;
    const uint16_t k = con_wait_key();
    const uint8_t state = con_shift_state();
    const bool with_shift = held(state, shift::SHIFT);
    const bool with_ctrl = held(state, shift::CTRL);

    switch (k) {
      case key::RIGHT:
      case key::KP6:
        ++cursor;
        break;
      case key::LEFT:
      case key::KP4:
        --cursor;
        break;
      case key::UP:
      case key::KP8:
        if (with_ctrl) {
          previous_record(&cursor);
        } else {
          cursor = F_CALL;
        }
        break;
      case key::DOWN:
      case key::KP2:
        if (with_ctrl) {
          next_record(&cursor);
        } else {
          cursor = F_QRA;
        }
        break;
      case key::ROLLUP:
      case key::KP1:
        next_record(&cursor);
        break;
      case key::ROLLDOWN:
      case key::KP7:
        previous_record(&cursor);
        break;
      case key::F_SMALL:
      case key::F_CAPITAL:
        call_search();
        break;
      case key::S_SMALL:
      case key::S_CAPITAL:
        continued_search();
        break;
      case key::F1:
      case key::Q_SMALL:
      case key::Q_CAPITAL:
        qsl_mark(1);
        break;
      case key::F2:
      case key::W_SMALL:
      case key::W_CAPITAL:
        // The label mark stays whatever becomes of the label itself.
        if (qsl_mark(2)) qsl_label(with_shift);
        break;
      case key::F5:
      case key::A_SMALL:
      case key::A_CAPITAL:
        aja_data(cursor);
        break;
      case key::F6:
        keyword(cursor, false);
        break;
      case key::SHIFT_F6:
        keyword(cursor, true);
        break;
      case key::F7:
        if (cursor == F_CALL) {
          char call[33];
          record_field_get(F_CALL, call);
          read_out_call(call);
          announce_next = false;  // straight to the next key
        }
        break;
      case key::F8:
        radio_say(g.run.radio);
        announce_next = false;
        break;
      case key::RET:
        if (with_shift) correct(cursor);
        break;
      case key::HELP:
        help_list(MODE_VIEW);
        break;
      case key::HOME:
      case key::ESC:
      case key::SPACE:
        return 0;
      default:
        break;
    }
    if (cursor < F_CALL) cursor = F_CALL;
    if (cursor > F_GRID) cursor = F_GRID;
  }
}

}  // namespace zaro
