// Input mode: one contact at a time typed into the entry buffer, field by
// field, every field announced after every key, then written with F10.
#include "zaro/input_mode.h"

#include <cstring>
#include <tuple>

#include "common/field.h"
#include "platform/console.h"
#include "platform/fep.h"
#include "platform/speech.h"
#include "zaro/aja_lookup.h"
#include "zaro/club_lookup.h"
#include "zaro/field_store.h"
#include "zaro/keys.h"
#include "zaro/log_report.h"
#include "zaro/log_store.h"
#include "zaro/message_line.h"
#include "zaro/phonetic.h"
#include "zaro/radio.h"
#include "zaro/screen.h"
#include "zaro/state.h"
#include "zaro/texts.h"
#include "zaro/view_mode.h"

namespace zaro {

namespace {


// Log field widths of the fields a lookup fills.
constexpr int QTH_W = 32, JCCG_W = 8, MEMO_W = 32;

// Every slot becomes the empty mark alone, nothing of an earlier contact left.
void clear_entry(State& s) {
  for (auto& slot : s.log.entry) {
    std::memset(slot, 0, SLOT_SIZE);
    slot[0] = kEmptyMark;
  }
}

// A looked-up text goes into the entry buffer within the field's width, cut at a character
// boundary; an empty one leaves the field empty, so it is announced by label.
void entry_put_looked_up(State& s, int f, int width, const unsigned char* src, int src_width) {
  char text[SLOT_SIZE];
  size_t n = field_len(reinterpret_cast<const char*>(src), src_width);
  if (n > sizeof text - 1) n = sizeof text - 1;
  std::memcpy(text, src, n);
  text[n] = 0;
  char* slot = s.log.entry[f];
  std::memset(slot, 0, SLOT_SIZE);
  if (n == 0) {
    slot[0] = kEmptyMark;
  } else {
    text_copy(slot, width + 1, text);
  }
}

// Shows the cursor field's text of the entry buffer (its label when empty)
// in its cell and on the message line; returns what was announced in
// `announced`.
void announce_entry_field(State& s, int f, char* announced) {
  const char* text = field_is_empty(s.log.entry[f]) ? label(MODE_INPUT, f) : s.log.entry[f];
  text_copy(announced, SLOT_SIZE, text);
  show_field(f, announced);
  message_line(announced, ML_MESSAGE);
}

void aja_key(State& s, int* cursor) {
  if (field_is_empty(s.log.entry[F_CALL])) {
    speak(text::kEnterCall);
    return;
  }
  if (field_is_empty(s.log.entry[*cursor])) {
    speak(text::kEnterField);
    return;
  }
  const unsigned char* code = s.aja + aja::kCodeAt;
  const unsigned char* name = s.aja + aja::kNameAt;
  switch (aja_lookup(*s.files, s.cfg, s.log.entry[F_CALL], *cursor, s.log.entry[*cursor], s.aja)) {
    case AJA_BY_NAME:
      entry_put_looked_up(s, F_JCCG, JCCG_W, code, aja::kCodeSlot);
      speak(text::kRegistering);
      break;
    case AJA_BY_READING:
      entry_put_looked_up(s, F_QTH, QTH_W, name, aja::kNameSlot);
      entry_put_looked_up(s, F_JCCG, JCCG_W, code, aja::kCodeSlot);
      speak(text::kRegistering);
      break;
    case AJA_BY_CODE:
      entry_put_looked_up(s, F_QTH, QTH_W, name, aja::kNameSlot);
      speak(text::kRegistering);
      break;
    default:
      speak(text::kNoAjaData);
      break;
  }
  *cursor = F_QTH;
}

void club_key(State& s, int* cursor) {
  if (field_is_empty(s.log.entry[F_CALL])) {
    speak(text::kEnterCall);
    return;
  }
  if (club_lookup(*s.files, s.cfg, s.log.entry[F_CALL], s.club) != 0) {
    speak(text::kClubNotFound);
    return;
  }
  for (auto [f, width, c] : {std::tuple{F_QTH, QTH_W, club::kPlace}, std::tuple{F_JCCG, JCCG_W, club::kCode},
                              std::tuple{F_MEMO, MEMO_W, club::kMemo}}) {
    entry_put_looked_up(s, f, width, s.club + club::kFieldAt[c], club::kFieldWidth[c]);
  }
  *cursor = F_MEMO;
  speak(text::kOk);
}

void write_key(State& s, int* cursor) {
  for (int f = F_CALL; f <= F_HRS; ++f) {
    if (field_is_empty(s.log.entry[f])) {
      message_line(text::kDataMissing, ML_MESSAGE);
      return;
    }
  }
  con_beep();
  s.log.current = s.log.count;
  // A full log takes no more: the log store has said so, the contact stays.
  if (log_append(s) != 0) return;
  message_line(text::kContactWritten, ML_MESSAGE);
  *cursor = F_CALL;
  clear_entry(s);
  draw_screen(MODE_INPUT, s.log.count);
}

void type_key(State& s, uint16_t k, int* cursor, const char* announced) {
  char typed[LINE_SIZE] = {static_cast<char>(key_char(k)), 0};
  if (message_line(announced, ML_FIELD, typed) == 0) {
    field_store(s, k, *cursor, typed);
    *cursor = (*cursor == F_CALL && s.cfg.autojump == 'Y') ? F_HRS : *cursor + 1;
  }
}

// The input method, on only while a key on Qra or Qth is handled.
bool fep_for(const Config& cfg, int f) {
  if (!((f == F_QTH && cfg.knjqth == 'Y') || (f == F_QRA && cfg.knjqra == 'Y'))) return false;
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
bool handle_key(State& s, uint16_t k, int* cursor, const char* announced) {
  switch (k) {
    case key::DOWN: *cursor = F_QRA; break;
    case key::UP: *cursor = F_CALL; break;
    case key::RIGHT: ++*cursor; break;
    case key::LEFT: --*cursor; break;
    case key::HOME:
    case key::SPACE:
      s.log.current = s.run.past_qso >= 0 ? s.run.past_qso : 0;
      view_mode(s);
      speak(text::kInput);
      draw_screen(MODE_INPUT, s.log.count);
      break;
    case key::F1: case key::F2: case key::F3: case key::F4:
    case key::ROLLUP: case key::ROLLDOWN:
      break;
    case key::F8: radio_say(s.run.radio); break;
    case key::F9: speech_repeat(); break;
    case key::F5: case key::A_SMALL: case key::A_CAPITAL: aja_key(s, cursor); break;
    case key::F6: club_key(s, cursor); break;
    case key::F7:
      if (*cursor == F_CALL && !field_is_empty(s.log.entry[F_CALL])) read_out_call(s.log.entry[F_CALL]);
      break;
    case key::F10: write_key(s, cursor); break;
    case key::TAB:
      speak(text::kAllClear);
      *cursor = F_CALL;
      s.run.past_qso = -1;
      clear_entry(s);
      s.run.remembered_call[0] = 0;
      break;
    case key::HELP: help_list(MODE_INPUT); break;
    case key::RET:
      field_store(s, 0, *cursor);
      ++*cursor;
      break;
    case key::ESC:
      speak(text::kEnd);
      return false;
    default:
      type_key(s, k, cursor, announced);
      break;
  }
  return true;
}

}  // namespace

void input_mode(State& s) {
  s.run.past_qso = -1;
  clear_entry(s);
  draw_screen(MODE_INPUT, s.log.count);
  int cursor = F_CALL;
  bool fep = false;
  char announced[SLOT_SIZE];
  bool quiet = false;  // F7 on Call, F8, F9: no new announcement
  try {
    for (;;) {
      if (!quiet) announce_entry_field(s, cursor, announced);
      quiet = false;
      fep = fep_for(s.cfg, cursor);
      uint16_t k = con_wait_key();
      bool go_on = handle_key(s, k, &cursor, announced);
      // The input method is restored however the key ended, ESC included.
      fep_done(&fep);
      if (!go_on) return;
      // F7 on Call, F8 (the radio) and F9 are answered by what they say alone.
      if ((k == key::F7 && cursor == F_CALL) || k == key::F8 || k == key::F9) {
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
