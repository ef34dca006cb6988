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
#include "zaro/worked_before.h"

namespace zaro {

namespace {

const char kTooLong[] = "\x83T\x83" "C\x83Y\x82\xAA\x91\xE5\x82\xAB\x82\xB7\x82\xAC\x82\xDC\x82\xB7";  // "サイズが大きすぎます"
const char kPastQso[] = "\xB6\xBA\xC6QSO\xB6\xDE\xB1\xD8\xCF\xBD";  // "ｶｺﾆQSOｶﾞｱﾘﾏｽ"
const char kQslDefault[] = "J--";

// The text RET puts into field f.
const char* default_text(int f) {
  switch (f) {
    case F_HRS:
    case F_MRS:
      return g.cfg.rsnum;
    case F_MEMO:
      return g.cfg.memo;
    case F_QSL:
      return kQslDefault;
    default:
      return "";
  }
}

// Stores a text that already fits the slot, bytes as they are.
void slot_set(int f, const char* t) {
  char* s = g.log.entry[f];
  size_t n = std::strlen(t);
  if (n > SLOT_SIZE - 1) n = SLOT_SIZE - 1;  // never the case after the size check
  std::memset(s, 0, SLOT_SIZE);
  std::memcpy(s, t, n);
}

// The six fields that usually stay the same for a station, from the record
// the search left in the record buffer.
void take_over_from_record() {
  static const int kTaken[] = {F_QRA, F_QTH, F_JCCG, F_MEMO, F_QSL, F_GRID};
  for (int f : kTaken) {
    char text[33];
    record_field_get(f, text);
    slot_set(f, text);
  }
}

void past_qso_check() {
  g.run.remembered_call[0] = 0;
  std::vector<int16_t> matches;
  g.run.past_qso = log_search(g.log.entry[F_CALL], 0, true, &matches);
  if (g.run.past_qso < 0) return;
  con_beep();
  con_beep();
  speak(kPastQso);
  const char* frq = field_is_empty(g.log.entry[F_FRQ]) ? "" : g.log.entry[F_FRQ];
  if (const char* t = worked_before_text(judge_worked_before(frq, frq_texts_of(g.log, matches)))) speak(t);
  // The Call passed the size check, so it is held whole within its width.
  text_copy(g.run.remembered_call, sizeof g.run.remembered_call, g.log.entry[F_CALL]);
  take_over_from_record();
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

int field_store(uint16_t k, int f) {
  if (f < 0 || f >= NFIELDS) return -1;
  char time_text[6];
  make_time_text(time_text);

  char t[LINE_SIZE];
  std::string radio_frq = radio_frq_text(radio_state(g.run.radio));
  if (k == 0 && f == F_FRQ && field_is_empty(g.log.entry[F_FRQ]) && !radio_frq.empty()) {
    text_copy(t, sizeof t, radio_frq.c_str());  // RET on an empty Frq&Mode takes the radio's
  } else if (k == 0) {
    text_copy(t, sizeof t, default_text(f));
  } else if (f == F_QSL) {
    // Only the key that began the typing counts: its character and "--".
    t[0] = static_cast<char>(key_char(k));
    t[1] = t[2] = '-';
    t[3] = 0;
  } else {
    std::memcpy(t, g.run.line_buf, LINE_SIZE);
    t[LINE_SIZE - 1] = 0;
  }

  if (size_check(f, t)) {
    message_line(kTooLong, ML_MESSAGE);
    return -1;
  }
  if (t[0] == 0) {
    t[0] = kEmptyMark;
    t[1] = 0;
  }
  if (f == F_CALL) {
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
  slot_set(f, t);

  show_field(f, blank_text(f));
  show_field(f, g.log.entry[f]);
  if (f != F_CALL || field_is_empty(g.log.entry[F_CALL])) return 0;

  // Call-sign follow-ups.
  slot_set(F_DATE, g.run.date_text);
  slot_set(F_TIME, time_text);
  if (!radio_frq.empty()) {
    slot_set(F_FRQ, radio_frq.c_str());
  } else if (g.cfg.freq[0]) {
    slot_set(F_FRQ, g.cfg.freq);
  }
  show_field(F_DATE, g.log.entry[F_DATE]);
  show_field(F_TIME, g.log.entry[F_TIME]);
  show_field(F_FRQ, g.log.entry[F_FRQ]);

  past_qso_check();
  return 0;
}

}  // namespace zaro
