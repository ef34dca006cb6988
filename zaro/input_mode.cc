// Input mode: one contact at a time typed into the entry buffer, field by
// field, every field announced after every key, then written with F10.
#include "zaro/input_mode.h"

#include <cstring>
#include <string>
#include <tuple>

#include "common/field.h"
#include "platform/console.h"
#include "platform/fep.h"
#include "platform/speech.h"
#include "zaro/aja_lookup.h"
#include "zaro/club_lookup.h"
#include "zaro/cluster.h"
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
constexpr int kQthWidth = 32, kJccgWidth = 8, kMemoWidth = 32;

// Every slot becomes the empty mark alone, nothing of an earlier contact left.
void clear_entry(State& s) {
  for (auto& slot : s.log.entry) {
    std::memset(slot, 0, kSlotSize);
    slot[0] = kEmptyMark;
  }
}

// A looked-up text goes into the entry buffer within the field's width, cut at a character
// boundary; an empty one leaves the field empty, so it is announced by label.
void entry_put_looked_up(State& s, int f, int width, const unsigned char* src, int src_width) {
  char text[kSlotSize];
  size_t n = field_len(reinterpret_cast<const char*>(src), src_width);
  if (n > sizeof text - 1) n = sizeof text - 1;
  std::memcpy(text, src, n);
  text[n] = 0;
  char* slot = s.log.entry[f];
  std::memset(slot, 0, kSlotSize);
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
  const char* text = field_is_empty(s.log.entry[f]) ? label(kModeInput, f) : s.log.entry[f];
  text_copy(announced, kSlotSize, text);
  show_field(f, announced);
  message_line(announced, kMessageShow, nullptr,
               field_is_empty(s.log.entry[f]) ? SpokenKind::kText : field_spoken_kind(f));
}

// The JccG code a lookup has just put into the contact, digit by digit.
void say_code(State& s) {
  if (!field_is_empty(s.log.entry[kFieldJccg])) speak_as(SpokenKind::kDigits, s.log.entry[kFieldJccg]);
}

void aja_key(State& s, int* cursor) {
  if (field_is_empty(s.log.entry[kFieldCall])) {
    speak(text::kEnterCall);
    return;
  }
  if (field_is_empty(s.log.entry[*cursor])) {
    speak(text::kEnterField);
    return;
  }
  const unsigned char* code = s.aja + aja::kCodeAt;
  const unsigned char* name = s.aja + aja::kNameAt;
  switch (aja_lookup(*s.files, s.cfg, s.log.entry[kFieldCall], *cursor, s.log.entry[*cursor], s.aja)) {
    case kAjaByName:
      entry_put_looked_up(s, kFieldJccg, kJccgWidth, code, aja::kCodeSlot);
      speak(text::kRegistering);
      say_code(s);
      break;
    case kAjaByReading:
      entry_put_looked_up(s, kFieldQth, kQthWidth, name, aja::kNameSlot);
      entry_put_looked_up(s, kFieldJccg, kJccgWidth, code, aja::kCodeSlot);
      speak(text::kRegistering);
      say_code(s);
      break;
    case kAjaByCode:
      entry_put_looked_up(s, kFieldQth, kQthWidth, name, aja::kNameSlot);
      speak(text::kRegistering);
      break;
    default:
      speak(text::kNoAjaData);
      break;
  }
  *cursor = kFieldQth;
}

void club_key(State& s, int* cursor) {
  if (field_is_empty(s.log.entry[kFieldCall])) {
    speak(text::kEnterCall);
    return;
  }
  if (club_lookup(*s.files, s.cfg, s.log.entry[kFieldCall], s.club) != 0) {
    speak(text::kClubNotFound);
    return;
  }
  for (auto [f, width, c] : {std::tuple{kFieldQth, kQthWidth, club::kPlace}, std::tuple{kFieldJccg, kJccgWidth, club::kCode},
                              std::tuple{kFieldMemo, kMemoWidth, club::kMemo}}) {
    entry_put_looked_up(s, f, width, s.club + club::kFieldAt[c], club::kFieldWidth[c]);
  }
  *cursor = kFieldMemo;
  speak(text::kOk);
}

void write_key(State& s, int* cursor) {
  // Call to hRS must hold something; the refusal names each one that does not.
  std::string missing;
  for (int f = kFieldCall; f <= kFieldHrs; ++f) {
    if (!field_is_empty(s.log.entry[f])) continue;
    if (!missing.empty()) missing += ' ';
    missing += label(kModeInput, f);
  }
  if (!missing.empty()) {
    message_line(text::kDataMissing, kMessageShow);
    speak(missing.c_str());
    return;
  }
  con_beep();
  s.log.current = s.log.count;
  // A full log takes no more: the log store has said so, the contact stays.
  if (log_append(s) != 0) return;
  message_line(text::kContactWritten, kMessageShow);
  *cursor = kFieldCall;
  clear_entry(s);
  draw_screen(kModeInput, s.log.count);
}

// What ended the typing of a field, for the loop to go on from.
enum Typed { kTypedOn, kTypedOut };

Typed type_key(State& s, uint16_t k, int* cursor, const char* announced) {
  // A contact begun while the radio is not known: its worker tries again now,
  // so that the Call's follow-ups can have its frequency.
  if (*cursor == kFieldCall) radio_try_now(s.run.radio);
  char typed[kLineSize] = {static_cast<char>(key_char(k)), 0};
  switch (message_line(announced, kMessageField, typed, field_spoken_kind(*cursor))) {
    case 0:
      field_store(s, k, *cursor, typed);
      *cursor = (*cursor == kFieldCall && s.cfg.autojump == 'Y') ? kFieldHrs : *cursor + 1;
      break;
    case kTypedF5:
      // The lookup takes the text typed so far, stored as RET would store it.
      if (typed[0] != 0 && field_store(s, k, *cursor, typed) != 0) break;
      aja_key(s, cursor);
      break;
    case kTypedInterrupt:
      // Nothing typed is lost: the text so far is stored before the way out.
      if (typed[0] != 0) field_store(s, k, *cursor, typed);
      return kTypedOut;
    default:
      break;
  }
  return kTypedOn;
}

// Whether any field of the contact holds a text.
bool entry_holds_text(const State& s) {
  for (const auto& slot : s.log.entry) {
    if (!field_is_empty(slot)) return true;
  }
  return false;
}

// The record number the contact will have, and the count.
void say_where(const State& s) { speakf(text::kWhereInput, s.log.count + 1, s.log.count); }

// The input method, on only while a key on Qra or Qth is handled.
bool fep_for(const Config& cfg, int f) {
  if (!((f == kFieldQth && cfg.knjqth == 'Y') || (f == kFieldQra && cfg.knjqra == 'Y'))) return false;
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

// What a key leaves the loop to do.
enum KeyAnswer { kGoOn, kAskedToEnd, kEndNow };

// ESC (or Ctrl+C): ends at once when the contact is empty or the question
// was asked by the key before; else asks.
KeyAnswer way_out(State& s, bool asked) {
  if (asked || !entry_holds_text(s)) {
    speak(text::kEnd);
    return kEndNow;
  }
  message_line(text::kAskEnd, kMessageShow);
  return kAskedToEnd;
}

// Handles one key; `asked`: the key before asked whether to end.
KeyAnswer handle_key(State& s, uint16_t k, int* cursor, const char* announced, bool asked) {
  if (is_interrupt(k)) return way_out(s, asked);
  switch (k) {
    case key::kDown: *cursor = kFieldQra; break;
    case key::kUp: *cursor = kFieldCall; break;
    case key::kRight: ++*cursor; break;
    case key::kLeft: --*cursor; break;
    case key::kHome:
    case key::kSpace:
      s.log.current = s.run.past_qso >= 0 ? s.run.past_qso : 0;
      view_mode(s);
      speak(text::kInput);
      draw_screen(kModeInput, s.log.count);
      break;
    case key::kF3: cluster_key(s, cursor); break;
    case key::kF1: case key::kF2: case key::kF4:
    case key::kRollUp: case key::kRollDown:
      break;
    case key::kF8: radio_say(s.run.radio); break;
    case key::kF9: speech_repeat(); break;
    case key::kShiftF9: say_where(s); break;
    case key::kF5: case key::kSmallA: case key::kCapitalA: aja_key(s, cursor); break;
    case key::kF6: club_key(s, cursor); break;
    case key::kF7:
      if (*cursor == kFieldCall && !field_is_empty(s.log.entry[kFieldCall])) read_out_call(s.log.entry[kFieldCall]);
      break;
    case key::kF10: write_key(s, cursor); break;
    case key::kTab:
      speak(text::kAllClear);
      *cursor = kFieldCall;
      s.run.past_qso = -1;
      clear_entry(s);
      s.run.remembered_call[0] = 0;
      break;
    case key::kHelp: help_list(kModeInput); break;
    case key::kRet:
      field_store(s, 0, *cursor);
      ++*cursor;
      break;
    case key::kEsc:
      return way_out(s, asked);
    default:
      if (type_key(s, k, cursor, announced) == kTypedOut) return way_out(s, asked);
      break;
  }
  return kGoOn;
}

}  // namespace

void input_mode(State& s) {
  s.run.past_qso = -1;
  clear_entry(s);
  draw_screen(kModeInput, s.log.count);
  int cursor = kFieldCall;
  bool fep = false;
  char announced[kSlotSize];
  bool quiet = false;  // F7 on Call, F8, F9, Shift+F9, the question: no new announcement
  bool asked = false;  // the last key asked whether to end
  try {
    for (;;) {
      if (!quiet) announce_entry_field(s, cursor, announced);
      quiet = false;
      fep = fep_for(s.cfg, cursor);
      uint16_t k = con_wait_key();
      KeyAnswer answer = handle_key(s, k, &cursor, announced, asked);
      // The input method is restored however the key ended, ESC included.
      fep_done(&fep);
      if (answer == kEndNow) return;
      asked = answer == kAskedToEnd;
      // F7 on Call, F8 (the radio), F9, Shift+F9 and the question to end are
      // answered by what they say alone.
      if (asked || (k == key::kF7 && cursor == kFieldCall) || k == key::kF8 || k == key::kF9 ||
          k == key::kShiftF9) {
        quiet = true;
        continue;
      }
      if (cursor < 0) cursor = 0;
      if (cursor > kFieldCount - 1) {
        con_beep();
        cursor = kFieldCount - 1;
      }
    }
  } catch (...) {
    // An end of the program from inside a key leaves no input method on.
    fep_done(&fep);
    throw;
  }
}

}  // namespace zaro
