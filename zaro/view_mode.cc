// View mode: the stored log one record at a time and, within it, one field at
// a time. The record shown is always the one at s.log.current, held in the
// index entry buffer (Call) and the record buffer (the rest); every change is
// made there and written back at once.
#include "zaro/view_mode.h"

#include <cstring>

#include "common/field.h"
#include "platform/console.h"
#include "platform/speech.h"
#include "zaro/aja_lookup.h"
#include "zaro/cluster.h"
#include "zaro/keys.h"
#include "zaro/keyword_export.h"
#include "zaro/log_report.h"
#include "zaro/log_store.h"
#include "zaro/message_line.h"
#include "zaro/phonetic.h"
#include "zaro/qsl_label.h"
#include "zaro/radio.h"
#include "zaro/screen.h"
#include "zaro/state.h"
#include "zaro/texts.h"

namespace zaro {
namespace {


// A modifier counts only when it is held alone or with CAPS: with KANA, GRPH
// or a second modifier the key counts as pressed alone.
bool held(uint8_t state, uint8_t modifier) {
  return state == modifier || state == (modifier | shift::kCaps);
}

void load_current(State& s) {
  log_read_entry(s.log, s.log.current);
  log_read_record(s.log, s.log.current);
}

void show_record(State& s) {
  load_current(s);
  draw_screen(kModeView, s.log.count);
}

// The field's text, or its View mode label when it is empty.
void field_or_label(State& s, int f, char* out) {
  record_field_get(s.log, f, out);
  if (field_is_empty(out)) text_copy(out, 33, label(kModeView, f));
}

// Shows field f of the record shown (its label when empty) and says it.
void announce_record_field(State& s, int f) {
  char text[33];
  char value[kSlotSize];
  field_or_label(s, f, text);
  show_field(f, blank_text(f));  // a shorter text must not leave the old one's end
  show_field(f, text);
  record_field_get(s.log, f, value);
  message_line(text, kMessageShow, nullptr, field_is_empty(value) ? SpokenKind::kText : field_spoken_kind(f));
}

// At either end of the log the record stays and a beep says so.
void next_record(State& s, int* cursor) {
  if (s.log.current >= s.log.count - 1) {
    con_beep();
    return;
  }
  ++s.log.current;
  *cursor = kFieldCall;
  show_record(s);
}

void previous_record(State& s, int* cursor) {
  if (s.log.current <= 0) {
    con_beep();
    return;
  }
  --s.log.current;
  *cursor = kFieldCall;
  show_record(s);
}

// Searches from `start` for `pattern`; shows the record found, or says so and
// puts the current entry back. Returns whether a record was found.
bool search_from(State& s, const char* pattern, int16_t start) {
  const LogMatch found = log_find(s.log, pattern, start, false);
  if (found.n < 0) {
    message_line(text::kCallNotFound, kMessageShow);
    return false;
  }
  std::memcpy(s.log.index_entry, found.entry, kIndexEntrySize);
  if (found.record_read) std::memcpy(s.log.record, found.record, kDataRecordSize);
  s.log.current = found.n;
  show_record(s);
  // What was found, before the field at the cursor is said.
  char call[33], date[33];
  record_field_get(s.log, kFieldCall, call);
  record_field_get(s.log, kFieldDate, date);
  speak_as(SpokenKind::kCall, call);
  if (!field_is_empty(date)) speak_as(SpokenKind::kDate, date);
  return true;
}

void call_search(State& s) {
  char pattern[kLineSize] = {};
  if (message_line(text::kSearchCall, kMessageLine, pattern, SpokenKind::kCall) != 0) return;
  if (search_from(s, pattern, 0)) text_copy(s.run.remembered_call, kLineSize, pattern);
}

void continued_search(State& s) {
  if (s.run.remembered_call[0] == '\0') {
    char pattern[kLineSize] = {};
    if (message_line(text::kSearchCallOn, kMessageLine, pattern, SpokenKind::kCall) != 0) return;
    text_copy(s.run.remembered_call, kLineSize, pattern);
  }
  search_from(s, s.run.remembered_call, static_cast<int16_t>(s.log.current + 1));
}

// Byte `mark` of the Qsl field := '*'. When the stored text ends before the
// mark, the gap is filled with '-' and the text ends after the mark, so that
// the mark is part of the text read back (a well-formed J-- is just changed
// in place).
bool qsl_mark(State& s, int mark) {
  unsigned char* q = s.log.record + kFieldSlots[kFieldQsl].offset;
  const int width = kFieldSlots[kFieldQsl].width;
  if (q[0] == 'N' || q[0] == 'n' || q[0] == '\0') {
    speak(text::kNonQsl);
    return false;
  }
  con_beep();
  int len = static_cast<int>(field_len(reinterpret_cast<const char*>(q), width));
  for (int i = len; i < mark; ++i) q[i] = '-';
  q[mark] = '*';
  if (len <= mark && mark + 1 < width) q[mark + 1] = '\0';
  log_rewrite_record(s);
  return true;
}

// A text from the AJA record into field f of the record buffer, within the
// field's width; an empty one leaves the field empty, as Input mode does.
void record_put_looked_up(State& s, int f, const char* src, int width) {
  char text[33];
  field_get(src, width, text);
  record_field_put(s.log, f, text[0] ? text : "*");
}

void aja_data(State& s, int f) {
  char text[33], call[33];
  record_field_get(s.log, f, text);
  if (field_is_empty(text)) {
    speak(text::kEnterFirst);
    return;
  }
  record_field_get(s.log, kFieldCall, call);
  int answer = aja_lookup(*s.files, s.cfg, call, f, text, s.aja);
  if (answer < kAjaByName || answer > kAjaByCode) {
    speak(text::kAjaNone);
    return;
  }
  const char* rec = reinterpret_cast<const char*>(s.aja);
  if (answer == kAjaByReading || answer == kAjaByCode) {
    record_put_looked_up(s, kFieldQth, rec + aja::kNameAt, aja::kNameSlot);
  }
  if (answer == kAjaByName || answer == kAjaByReading) {
    record_put_looked_up(s, kFieldJccg, rec + aja::kCodeAt, aja::kCodeSlot);
  }
  log_rewrite_record(s);
  speak(text::kStored);
  if (answer == kAjaByName || answer == kAjaByReading) {
    char code[33];
    record_field_get(s.log, kFieldJccg, code);
    if (!field_is_empty(code)) speak_as(SpokenKind::kDigits, code);
  }
}

void keyword(State& s, int f, bool export_file) {
  int answer = keyword_search(s, f, export_file);
  // The search went through other records: the one shown comes back.
  load_current(s);
  if (answer == 0) draw_screen(kModeView, s.log.count);
}

// The typed text replaces field f whole, as typed (no capitals for Call).
void correct(State& s, int f) {
  char typed[kLineSize] = {};
  if (message_line(text::kNewData, kMessageLine, typed, field_spoken_kind(f)) != 0) return;
  if (size_check(f, typed)) {
    message_line(text::kTooLong, kMessageShow);
    return;
  }
  record_field_put(s.log, f, typed);
  if (f == kFieldCall) {
    log_rewrite_entry(s);
    speak(text::kCorrected);
  } else {
    log_rewrite_record(s);
    message_line(text::kCorrected, kMessageShow);
  }
}

}  // namespace

int view_mode(State& s) {
  if (s.log.count <= 0) {
    // No record to show, and none that a change could be written to.
    speak(text::kNoData);
    return 0;
  }
  if (s.log.current < 0 || s.log.current >= s.log.count) s.log.current = 0;

  con_attr(attr::kWhite);
  speak(text::kView);
  show_record(s);
  int cursor = kFieldCall;
  bool announce_next = true;

  for (;;) {
    if (announce_next) {
      con_discard_keys();
      announce_record_field(s, cursor);
    }
    announce_next = true;
    const uint16_t k = con_wait_key();
    const uint8_t state = con_shift_state();
    const bool with_shift = held(state, shift::kShift);
    const bool with_ctrl = held(state, shift::kCtrl);

    switch (k) {
      case key::kRight:
      case key::kKp6:
        ++cursor;
        break;
      case key::kLeft:
      case key::kKp4:
        --cursor;
        break;
      case key::kUp:
      case key::kKp8:
        if (with_ctrl) {
          previous_record(s, &cursor);
        } else {
          cursor = kFieldCall;
        }
        break;
      case key::kDown:
      case key::kKp2:
        if (with_ctrl) {
          next_record(s, &cursor);
        } else {
          cursor = kFieldQra;
        }
        break;
      case key::kRollUp:
      case key::kKp1:
        next_record(s, &cursor);
        break;
      case key::kRollDown:
      case key::kKp7:
        previous_record(s, &cursor);
        break;
      case key::kSmallF:
      case key::kCapitalF:
        call_search(s);
        break;
      case key::kSmallS:
      case key::kCapitalS:
        continued_search(s);
        break;
      case key::kF1:
      case key::kSmallQ:
      case key::kCapitalQ:
        qsl_mark(s, 1);
        break;
      case key::kF2:
      case key::kSmallW:
      case key::kCapitalW:
        // The label mark stays whatever becomes of the label itself.
        if (qsl_mark(s, 2)) qsl_label(s, with_shift);
        break;
      case key::kF3:
        cluster_list(s.run.cluster, false);
        break;
      case key::kF5:
      case key::kSmallA:
      case key::kCapitalA:
        aja_data(s, cursor);
        break;
      case key::kF6:
        keyword(s, cursor, false);
        break;
      case key::kShiftF6:
        keyword(s, cursor, true);
        break;
      case key::kF7:
        if (cursor == kFieldCall) {
          char call[33];
          record_field_get(s.log, kFieldCall, call);
          read_out_call(call);
          announce_next = false;  // straight to the next key
        }
        break;
      case key::kF8:
        radio_say(s.run.radio);
        announce_next = false;
        break;
      case key::kRet:
        if (with_shift) correct(s, cursor);
        break;
      case key::kHelp:
        help_list(kModeView);
        break;
      case key::kF9:
        speech_repeat();
        announce_next = false;
        break;
      case key::kShiftF9:
        speakf(text::kWhereView, s.log.current + 1, s.log.count);
        announce_next = false;
        break;
      case key::kHome:
      case key::kEsc:
      case key::kSpace:
        return 0;
      default:
        // Ctrl+C leaves as ESC does.
        if (is_interrupt(k)) return 0;
        break;
    }
    if (cursor < kFieldCall) cursor = kFieldCall;
    if (cursor > kFieldGrid) cursor = kFieldGrid;
  }
}

}  // namespace zaro
