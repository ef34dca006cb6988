// Input mode: one contact at a time typed into the entry buffer, field by
// field, every field announced after every key, then written with F10.
#include "zaro/input_mode.h"

#include <cstring>

#include "common/field.h"
#include "platform/console.h"
#include "platform/fep.h"
#include "platform/speech.h"
#include "zaro/aja_lookup.h"
#include "zaro/club_lookup.h"
#include "zaro/field_store.h"
#include "zaro/keys.h"
#include "zaro/log_store.h"
#include "zaro/message_line.h"
#include "zaro/phonetic.h"
#include "zaro/radio.h"
#include "zaro/screen.h"
#include "zaro/state.h"
#include "zaro/view_mode.h"

namespace zaro {

namespace {

const char kEnterCall[] = "\xBA\xB0\xD9\xBB\xB2\xDD\xA6\xC6\xAD\xB0\xD8\xAE\xB8\xBC\xC3\xB8\xC0\xDE\xBB\xB2";  // "ｺｰﾙｻｲﾝｦﾆｭｰﾘｮｸｼﾃｸﾀﾞｻｲ"
const char kEnterField[] = "\xB6\xB0\xBF\xD9\xB2\xC1\xC9\xC3\xDE\xB0\xC0\xA6 \xC4\xB0\xDB\xB8\xBC\xC3\xB8\xC0\xDE\xBB\xB2";  // "ｶｰｿﾙｲﾁﾉﾃﾞｰﾀｦ ﾄｰﾛｸｼﾃｸﾀﾞｻｲ"
const char kNoAjaData[] = "\xB6\xDE\xB2\xC4\xB0\xC3\xDE\xB0\xC0\xB6\xDE\xB1\xD8\xCF\xBE\xDD";  // "ｶﾞｲﾄｰﾃﾞｰﾀｶﾞｱﾘﾏｾﾝ"
const char kRegistering[] = "\xC4\xB0\xDB\xB8\xBC\xCF\xBD";  // "ﾄｰﾛｸｼﾏｽ"
const char kNotFound[] = "\xD0\xC2\xB6\xD8\xCF\xBE\xDD";  // "ﾐﾂｶﾘﾏｾﾝ"
const char kOk[] = "ok";
const char kDataMissing[] = "\x83" "f\x81[\x83^\x82\xAA\x95s\x91\xAB\x82\xC5\x82\xB7";  // "データが不足です"
const char kWritten[] = "\x93o\x98^\x82\xB5\x82\xDC\x82\xB5\x82\xBD";  // "登録しました"
const char kAllClear[] = "\xB5\xB0\xD9\xB8\xD8\xB1";  // "ｵｰﾙｸﾘｱ"
const char kInput[] = "\xB2\xDD\xCC\xDF\xAF\xC4";  // "ｲﾝﾌﾟｯﾄ"
const char kEnd[] = "\x8FI\x97\xB9\x82\xB5\x82\xDC\x82\xB7";  // "終了します"

// Log field widths of the fields a lookup fills.
constexpr int QTH_W = 32, JCCG_W = 8, MEMO_W = 32;

// Every slot becomes the empty mark alone, nothing of an earlier contact left.
void clear_entry() {
  for (auto& slot : g.log.entry) {
    std::memset(slot, 0, SLOT_SIZE);
    slot[0] = kEmptyMark;
  }
}

// A looked-up text goes in within the field's width, cut at a character
// boundary; an empty one leaves the field empty, so it is announced by label.
void put_looked_up(int f, int width, const unsigned char* src, int src_width) {
  char text[SLOT_SIZE];
  size_t n = field_len(reinterpret_cast<const char*>(src), src_width);
  if (n > sizeof text - 1) n = sizeof text - 1;
  std::memcpy(text, src, n);
  text[n] = 0;
  char* slot = g.log.entry[f];
  std::memset(slot, 0, SLOT_SIZE);
  if (n == 0) {
    slot[0] = kEmptyMark;
  } else {
    text_copy(slot, width + 1, text);
  }
}

// Shows the cursor field's text (its label when empty) in its cell and on
// the message line; returns what was announced in `announced`.
void announce(int f, char* announced) {
  const char* text = field_is_empty(g.log.entry[f]) ? label(MODE_INPUT, f) : g.log.entry[f];
  text_copy(announced, SLOT_SIZE, text);
  show_field(f, announced);
  message_line(announced, ML_MESSAGE);
}

void aja_key(int* cursor) {
  if (field_is_empty(g.log.entry[F_CALL])) {
    speak(kEnterCall);
    return;
  }
  if (field_is_empty(g.log.entry[*cursor])) {
    speak(kEnterField);
    return;
  }
  const unsigned char* code = g.aja + 0;
  const unsigned char* name = g.aja + 8;
  switch (aja_lookup(g.log.entry[F_CALL], *cursor, g.log.entry[*cursor])) {
    case AJA_BY_NAME:
      put_looked_up(F_JCCG, JCCG_W, code, 8);
      speak(kRegistering);
      break;
    case AJA_BY_READING:
      put_looked_up(F_QTH, QTH_W, name, 32);
      put_looked_up(F_JCCG, JCCG_W, code, 8);
      speak(kRegistering);
      break;
    case AJA_BY_CODE:
      put_looked_up(F_QTH, QTH_W, name, 32);
      speak(kRegistering);
      break;
    default:
      speak(kNoAjaData);
      break;
  }
  *cursor = F_QTH;
}

void club_key(int* cursor) {
  if (field_is_empty(g.log.entry[F_CALL])) {
    speak(kEnterCall);
    return;
  }
  if (club_lookup() != 0) {
    speak(kNotFound);
    return;
  }
  put_looked_up(F_QTH, QTH_W, g.club + 17, 32);
  put_looked_up(F_JCCG, JCCG_W, g.club + 9, 8);
  put_looked_up(F_MEMO, MEMO_W, g.club + 49, 32);
  *cursor = F_MEMO;
  speak(kOk);
}

void write_key(int* cursor) {
  for (int f = F_CALL; f <= F_HRS; ++f) {
    if (field_is_empty(g.log.entry[f])) {
      message_line(kDataMissing, ML_MESSAGE);
      return;
    }
  }
  con_beep();
  g.log.current = g.log.count;
  // A full log takes no more: the log store has said so, the contact stays.
  if (log_append() != 0) return;
  message_line(kWritten, ML_MESSAGE);
  *cursor = F_CALL;
  clear_entry();
  draw_screen(MODE_INPUT);
}

void type_key(uint16_t k, int* cursor, const char* announced) {
  g.run.line_buf[0] = static_cast<char>(key_char(k));
  g.run.line_buf[1] = 0;
  if (message_line(announced, ML_FIELD) == 0) {
    field_store(k, *cursor);
    *cursor = (*cursor == F_CALL && g.cfg.autojump == 'Y') ? F_HRS : *cursor + 1;
  }
  g.run.line_buf[0] = 0;
}

// The input method, on only while a key on Qra or Qth is handled.
bool fep_for(int f) {
  if (!((f == F_QTH && g.cfg.knjqth == 'Y') || (f == F_QRA && g.cfg.knjqra == 'Y'))) return false;
  if (fep_start() == 0) return false;
  fep_on();
  return true;
}

void fep_done(bool* fep) {
  if (!*fep) return;
  *fep = false;
  fep_off();
  fep_end();
}

// Handles one key; answers false for ESC (the end of Input mode).
bool handle_key(uint16_t k, int* cursor, const char* announced) {
  switch (k) {
    case key::DOWN: *cursor = F_QRA; break;
    case key::UP: *cursor = F_CALL; break;
    case key::RIGHT: ++*cursor; break;
    case key::LEFT: --*cursor; break;
    case key::HOME:
    case key::SPACE:
      g.log.current = g.run.past_qso >= 0 ? g.run.past_qso : 0;
      view_mode();
      speak(kInput);
      draw_screen(MODE_INPUT);
      break;
    case key::F1: case key::F2: case key::F3: case key::F4:
    case key::F9: case key::ROLLUP: case key::ROLLDOWN:
      break;
    case key::F8: radio_say(g.run.radio); break;
    case key::F5: case key::A_SMALL: case key::A_CAPITAL: aja_key(cursor); break;
    case key::F6: club_key(cursor); break;
    case key::F7:
      if (*cursor == F_CALL && !field_is_empty(g.log.entry[F_CALL])) read_out_call(g.log.entry[F_CALL]);
      break;
    case key::F10: write_key(cursor); break;
    case key::TAB:
      speak(kAllClear);
      *cursor = F_CALL;
      g.run.past_qso = -1;
      clear_entry();
      g.run.remembered_call[0] = 0;
      break;
    case key::HELP: help_list(MODE_INPUT); break;
    case key::RET:
      field_store(0, *cursor);
      ++*cursor;
      break;
    case key::ESC:
      speak(kEnd);
      return false;
    default:
      type_key(k, cursor, announced);
      break;
  }
  return true;
}

}  // namespace

void input_mode() {
  g.run.past_qso = -1;
  clear_entry();
  draw_screen(MODE_INPUT);
  int cursor = F_CALL;
  bool fep = false;
  char announced[SLOT_SIZE];
  bool quiet = false;  // F7 on Call: no new announcement
  try {
    for (;;) {
      if (!quiet) announce(cursor, announced);
      quiet = false;
      fep = fep_for(cursor);
      uint16_t k = con_wait_key();
      bool go_on = handle_key(k, &cursor, announced);
      // The input method is restored however the key ended, ESC included.
      fep_done(&fep);
      if (!go_on) return;
      // F7 on Call and F8 (the radio) are answered by their read-out alone.
      if ((k == key::F7 && cursor == F_CALL) || k == key::F8) {
        quiet = true;
        continue;
      }
      if (cursor < 0) cursor = 0;
      if (cursor > NFIELDS - 1) {
        con_beep();
        cursor = NFIELDS - 1;
      }
    }
  } catch (...) {
    // An end of the program from inside a key leaves no input method on.
    fep_done(&fep);
    throw;
  }
}

}  // namespace zaro
