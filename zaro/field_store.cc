// The field store: a typed text or a plain RET becomes a field's content in
// the entry buffer; a new call sign dates and times the contact and is looked
// up in the log, and a station worked before brings its details along.
#include "zaro/field_store.h"

#include <cstring>
#include <ctime>

#include "common/cp932.h"
#include "common/field.h"
#include "platform/console.h"
#include "platform/pc98_keys.h"
#include "platform/speech.h"
#include "zaro/log_store.h"
#include "zaro/message_line.h"
#include "zaro/radio.h"
#include "zaro/screen.h"
#include "zaro/state.h"
#include "zaro/texts.h"
#include "zaro/worked_before.h"

namespace zaro {

namespace {

// The text RET puts into field f.
const char* default_text(const Config& cfg, int f) {
  switch (f) {
    case kFieldHrs:
    case kFieldMrs:
      return cfg.rsnum;
    case kFieldMemo:
      return cfg.memo;
    case kFieldQsl:
      return text::kQslDefault;
    default:
      return "";
  }
}

// Stores a text that already fits the slot, bytes as they are.
void slot_set(LogStore& log, int f, const char* t) {
  char* s = log.entry[f];
  size_t n = std::strlen(t);
  if (n > kSlotSize - 1) n = kSlotSize - 1;  // never the case after the size check
  std::memset(s, 0, kSlotSize);
  std::memcpy(s, t, n);
}

// The six fields that usually stay the same for a station, from the record
// the search left in the record buffer.
void take_over_from_record(LogStore& log) {
  static const int kTaken[] = {kFieldQra, kFieldQth, kFieldJccg, kFieldMemo, kFieldQsl, kFieldGrid};
  for (int f : kTaken) {
    char text[33];
    record_field_get(log, f, text);
    slot_set(log, f, text);
  }
}

void past_qso_check(State& s) {
  s.run.remembered_call[0] = 0;
  std::vector<int16_t> found;
  s.run.past_qso = log_search(s.log, s.log.entry[kFieldCall], 0, true, &found);
  if (s.run.past_qso < 0) return;
  con_beep();
  con_beep();
  speak(text::kPastQso);
  const char* frq = field_is_empty(s.log.entry[kFieldFrq]) ? "" : s.log.entry[kFieldFrq];
  if (const char* t = worked_before_text(judge_worked_before(frq, frq_texts_of(s.log, found)))) speak(t);
  // The Call passed the size check, so it is held whole within its width.
  text_copy(s.run.remembered_call, sizeof s.run.remembered_call, s.log.entry[kFieldCall]);
  take_over_from_record(s.log);
}

}  // namespace

void make_time_text(char* out) {
  std::time_t now = std::time(nullptr);
  struct tm t;
  localtime_r(&now, &t);
  out[0] = static_cast<char>('0' + t.tm_hour / 10 % 10);
  out[1] = static_cast<char>('0' + t.tm_hour % 10);
  out[2] = ':';
  out[3] = static_cast<char>('0' + t.tm_min / 10 % 10);
  out[4] = static_cast<char>('0' + t.tm_min % 10);
  out[5] = 0;
}

int field_store(State& s, uint16_t k, int f, const char* typed) {
  if (f < 0 || f >= kFieldCount) return -1;
  char time_text[6];
  make_time_text(time_text);

  char t[kLineSize];
  std::string radio_frq = radio_frq_text(radio_state(s.run.radio));
  if (k == 0 && f == kFieldFrq && field_is_empty(s.log.entry[kFieldFrq]) && !radio_frq.empty()) {
    text_copy(t, sizeof t, radio_frq.c_str());  // RET on an empty Frq&Mode takes the radio's
  } else if (k == 0) {
    text_copy(t, sizeof t, default_text(s.cfg, f));
  } else if (f == kFieldQsl) {
    // Only the key that began the typing counts: its character and "--".
    t[0] = static_cast<char>(key_char(k));
    t[1] = t[2] = '-';
    t[3] = 0;
  } else {
    text_copy(t, sizeof t, typed);
  }

  if (size_check(f, t)) {
    message_line(text::kTooLong, kMessageShow);
    return -1;
  }
  if (t[0] == 0) {
    t[0] = kEmptyMark;
    t[1] = 0;
  }
  if (f == kFieldCall) {
    // Letters in capitals; the second byte of a double-byte character is no
    // letter, even where its value is one.
    for (char* p = t; *p; ++p) {
      if (cp932_is_lead(static_cast<unsigned char>(*p)) && p[1]) {
        ++p;
      } else if (*p >= 'a' && *p <= 'z') {
        *p = static_cast<char>(*p - 'a' + 'A');
      }
    }
  }
  slot_set(s.log, f, t);

  show_field(f, blank_text(f));
  show_field(f, s.log.entry[f]);
  // What went in is heard before anything that follows from it (the past
  // contacts, the next field): the default RET took, or the typed text as
  // it is kept (a Call in capitals, a Qsl with its "--").
  if (!field_is_empty(s.log.entry[f])) speech_echo(field_spoken_kind(f), s.log.entry[f]);
  if (f != kFieldCall || field_is_empty(s.log.entry[kFieldCall])) return 0;

  // Call-sign follow-ups.
  slot_set(s.log, kFieldDate, s.run.date_text);
  slot_set(s.log, kFieldTime, time_text);
  if (!s.run.call_frq.empty()) {
    slot_set(s.log, kFieldFrq, s.run.call_frq.c_str());  // a spot taken: its frequency and mode
  } else if (!radio_frq.empty()) {
    slot_set(s.log, kFieldFrq, radio_frq.c_str());
  } else if (s.cfg.freq[0]) {
    slot_set(s.log, kFieldFrq, s.cfg.freq);
    // A radio is named but not known now: the operator hears that the
    // frequency is FREQ's, and the radio is looked for again at once.
    if (radio_named(s.run.radio)) {
      speak(text::kRadioUnknownFreq);
      radio_try_now(s.run.radio);
    }
  }
  show_field(kFieldDate, s.log.entry[kFieldDate]);
  show_field(kFieldTime, s.log.entry[kFieldTime]);
  show_field(kFieldFrq, s.log.entry[kFieldFrq]);

  past_qso_check(s);
  return 0;
}

}  // namespace zaro
