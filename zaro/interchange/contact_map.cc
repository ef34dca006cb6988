#include "zaro/interchange/contact_map.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "common/ascii_fold.h"
#include "common/cp932.h"
#include "common/field.h"
#include "common/text_clean.h"
#include "common/utf8.h"
#include "zaro/interchange/adif.h"
#include "zaro/interchange/adx.h"

namespace zaro {
namespace {

// The names of the log's fields in zaro's application fields.
constexpr const char* kOwnNames[kFieldCount] = {"CALL", "DATE", "TIME", "FRQMODE", "HRS", "MRS",
                                            "QRA",  "QTH",  "JCCG", "MEMO",    "QSL", "GRID"};
// Names for the notes shown to the operator, indexed by field number as kOwnNames is; the two
// lists must keep the same order.
constexpr const char* kFieldWhat[kFieldCount] = {"Call", "Date", "Time", "Frq&Mode", "hRS", "mRS",
                                             "Qra",  "Qth",  "JccG", "Memo",     "Qsl", "Grid"};

std::string upper(std::string s) { return ascii_upper_text(s); }

// A text that begins with the mark counts as empty whatever follows it. Only ADIF's own fields are
// held back by this; the application fields still carry the mark, so that it comes back.
bool empty_text(std::string_view t) { return t.empty() || t[0] == kEmptyMark; }

bool all_digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Two hex digits to a byte, in either case: "8E52" gives the bytes 8E 52. An odd length is refused
// before *out is touched, but a wrong digit leaves *out part filled, so use it only on true. An
// empty string is valid and gives no bytes.
bool unhex(std::string_view h, std::string* out) {
  if (h.size() % 2) return false;
  out->clear();
  for (size_t i = 0; i < h.size(); i += 2) {
    int v = 0;
    for (size_t k = i; k < i + 2; ++k) {
      char c = h[k];
      int d = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
      if (d < 0) return false;
      v = v * 16 + d;
    }
    *out += static_cast<char>(v);
  }
  return true;
}

// Looks at the first letter alone, so "Y" and "yes" both count; a field that is absent (null) or
// empty is a no.
bool yes(const std::string_view* v) { return v && !v->empty() && ((*v)[0] == 'Y' || (*v)[0] == 'y'); }
// The value must be exactly one character long. Setting bit 0x20 on both sides makes letters
// compare without case; c has to be a letter for that to hold.
bool is(const std::string_view* v, char c) { return v && v->size() == 1 && ((*v)[0] | 0x20) == (c | 0x20); }

bool ascii7(std::string_view s) {
  for (unsigned char c : s) {
    if (c >= 0x80) return false;
  }
  return true;
}

// Field f of c's texts holds a value out of ADIF: UTF-8 to CP932 and cut to
// the field (ASCII is the same bytes in CP932). The C1 controls of UTF-8 are
// blanks before the conversion (the other controls are the same bytes in
// CP932, left to contact_texts_finish).
void take(ImportedContact* c, int f, std::string_view utf8) {
  RecordImage* t = &c->texts;
  std::vector<std::string>* notes = &c->notes;
  if (t->try_set_plain(f, utf8)) return;  // the most: ASCII that fits
  if (ascii7(utf8)) {  // the same bytes in CP932, to be cut
    t->set(f, fit_field(f, utf8, kFieldWhat[f], notes));
    return;
  }
  std::string blanked;
  if (utf8.find('\xC2') != std::string_view::npos) {
    blanked.assign(utf8);
    size_t n = text_blank_controls_utf8(&blanked);
    c->blanked[f] = static_cast<uint8_t>(std::min<size_t>(255 - c->blanked[f], n) + c->blanked[f]);
    if (n) utf8 = blanked;
  }
  bool changed = false;
  std::string cp932 = utf8_to_cp932_lossy(utf8, &changed);
  if (changed) notes->push_back(std::string(kFieldWhat[f]) + ": \"?\" for characters CP932 cannot hold");
  put_fitted(t, f, cp932, kFieldWhat[f], notes);
}

// The caller has checked that s holds digits and passes at most four of them, so v cannot
// overflow.
int digits_value(std::string_view s) {
  int v = 0;
  for (char c : s) v = v * 10 + (c - '0');
  return v;
}

}  // namespace

std::string utf8_to_cp932_lossy(std::string_view utf8, bool* changed) {
  std::string out;
  *changed = false;
  if (ascii7(utf8)) return std::string(utf8);  // ASCII is the same bytes in CP932
  if (utf8_to_cp932(utf8, out)) return out;
  out.clear();
  size_t i = 0;
  while (i < utf8.size()) {
    const size_t n = utf8_char_at(utf8, i);
    const bool whole = n > 0;
    std::string one;
    if (whole && utf8_to_cp932(utf8.substr(i, n), one)) {
      out += one;
    } else {
      out += '?';
      *changed = true;
    }
    i += whole ? n : 1;
  }
  return out;
}

std::string fit_field(int f, std::string_view text, const char* what, std::vector<std::string>* notes) {
  // A zero byte would end the text in its field.
  size_t zero = 0;
  while (zero < text.size() && text[zero] != 0) ++zero;
  std::string_view cp932 = text.substr(0, zero);
  if (cp932.size() != text.size()) notes->push_back(std::string(what) + " holds a zero byte; taken up to it");
  // Cut as the field will hold it: a lead byte left alone at the end is
  // dropped even from a text that fits.
  size_t w = static_cast<size_t>(field_width(f));
  size_t n = cp932_cut(cp932.data(), cp932.size(), w);
  // Nothing was cut. A text ended by a zero byte also leaves here, with the note made above; one
  // that is cut as well gets both notes.
  if (n == cp932.size()) return std::string(cp932);
  notes->push_back(std::string(what) + " cut to " + std::to_string(n) + " bytes (it had " +
                   std::to_string(cp932.size()) + ")");
  return std::string(cp932.substr(0, n));
}

void put_fitted(RecordImage* t, int f, std::string_view text, const char* what, std::vector<std::string>* notes) {
  // ASCII that fits, without a zero byte, is the field's as it stands (the
  // most); the rest is cut as fit_field cuts it.
  if (t->try_set_plain(f, text)) return;
  t->set(f, fit_field(f, text, what, notes));
}

namespace {

// Whether the 8 bytes of v hold a control byte other than zero (the slots'
// padding), a DEL or a comma.
inline bool word_wants_cleaning(uint64_t v) {
  constexpr uint64_t kOnes = 0x0101010101010101ULL, kHigh = 0x8080808080808080ULL, kLow7 = kOnes * 0x7F;
  const uint64_t low = v & kLow7;
  // Each byte from 1 to 0x1F, exactly (no carry crosses a byte).
  const uint64_t controls = (kOnes * (127 + 0x20) - low) & ~v & (low + kOnes * 127) & kHigh;
  auto zero_byte = [&](uint64_t w) { return (w - kOnes) & ~w & kHigh; };
  return controls | zero_byte(v ^ (kOnes * 0x7F)) | zero_byte(v ^ (kOnes * ','));
}

// Whether any text of t holds a byte contact_texts_finish replaces: the
// record's bytes (zero past each text) looked at a word at a time.
bool texts_want_cleaning(const RecordImage& t) {
  if (text_has_controls(t[kFieldCall], true)) return true;
  const unsigned char* r = t.record();
  uint64_t any = 0;
  for (size_t i = 0; i < static_cast<size_t>(kDataRecordSize); i += 8) {
    uint64_t v;
    std::memcpy(&v, r + i, 8);  // (the record has room past its end)
    if (i + 8 > static_cast<size_t>(kDataRecordSize)) v &= ~0ULL >> (8 * (i + 8 - kDataRecordSize));
    any |= word_wants_cleaning(v);
  }
  return any != 0;
}

}  // namespace

void contact_texts_finish(ImportedContact* c) {
  bool before = false;
  for (uint8_t n : c->blanked) before = before || n;
  if (!before && !texts_want_cleaning(c->texts)) return;  // the most
  std::string blanks, commas;
  for (int f = 0; f < kFieldCount; ++f) {
    std::string t(c->texts[f]);
    const size_t b = text_blank_controls(&t) + c->blanked[f];
    const size_t w = text_widen_commas(&t);
    if (b) blanks += (blanks.empty() ? "" : ", ") + std::string(kFieldWhat[f]) + " " + std::to_string(b);
    if (w) commas += (commas.empty() ? "" : ", ") + std::string(kFieldWhat[f]) + " " + std::to_string(w);
    if (b || w) put_fitted(&c->texts, f, t, kFieldWhat[f], &c->notes);
  }
  if (!blanks.empty()) c->notes.push_back("control characters replaced by blanks: " + blanks);
  if (!commas.empty()) {
    c->notes.push_back("commas replaced by full-width commas (\x81\x43): " + commas);  // "commas replaced by full-width commas (，): "
  }
}

std::string frq_mode_text(bool has_hz, long long hz, const Band* band, const std::string& mode) {
  if (has_hz) {
    // An empty result means that frequency and mode do not go into 12 bytes together, and the next
    // form is tried: band with mode, then the frequency alone. With "70cm" and its underscore a
    // mode may have 7 bytes; one of 8 makes 13 and falls through.
    std::string s = format_frq_mode(hz, mode, 12);
    if (!s.empty()) return s;
  }
  if (band) {
    std::string s = std::string(band->name) + (mode.empty() ? "" : "_" + mode);
    if (s.size() <= 12) return s;
  }
  if (has_hz) return format_frq_mode(hz, "", 12);
  // Neither frequency nor band is known. The mode is returned at its full length here, so the
  // limit of 12 bytes is left to the caller, which passes the result through fit_field.
  return mode;
}

bool japanese_call(std::string_view call) {
  if (call.size() < 2) return false;
  // Clearing bit 0x20 makes a small letter a capital. It would also turn the digit '7' into
  // another byte, which is why the digits are compared with call[0] as it came.
  char a = static_cast<char>(call[0] & ~0x20), b = static_cast<char>(call[1] & ~0x20);
  if (a == 'J' && b >= 'A' && b <= 'S') return true;
  return (call[0] == '7' || call[0] == '8') && b >= 'J' && b <= 'N';
}

bool parse_hhmm(std::string_view s, CivilTime* t) {
  if (s.size() != 4 && s.size() != 6) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  // Once the length and the digits are right, *t is written before the ranges are checked: "2360"
  // returns false with hour 23 and minute 60 already stored. Without seconds, second becomes 0.
  t->hour = (s[0] - '0') * 10 + (s[1] - '0');
  t->minute = (s[2] - '0') * 10 + (s[3] - '0');
  t->second = s.size() == 6 ? (s[4] - '0') * 10 + (s[5] - '0') : 0;
  return t->hour < 24 && t->minute < 60 && t->second < 60;
}

namespace {

// What an export writes, made from the log's texts as views and written into
// small buffers of its own: no text of its own is held per field.

bool digits_only(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// The CP932 text as UTF-8 when it comes back from UTF-8 as the same bytes.
// Control characters have no place in XML: such a text goes in hex.
bool utf8_exact(std::string_view cp932, std::string* utf8) {
  for (unsigned char c : cp932) {
    if (c < 0x20 || c == 0x7F) return false;
  }
  *utf8 = cp932_to_utf8(cp932);
  std::string back;
  // CP932 has some characters under two codes, and encoding picks one of them. Such a text can
  // read well as UTF-8 and still come back as other bytes, so the bytes themselves are compared.
  return utf8_to_cp932(*utf8, back) && back == cp932;
}

// Writes n digits of v (v < 10^n) at p.
void digits(char* p, int v, int n) {
  for (int i = n - 1; i >= 0; --i) {
    p[i] = static_cast<char>('0' + v % 10);
    v /= 10;
  }
}

// MHz with at least three decimals: 7.05 -> "7.050", 14.0745 -> "14.0745".
std::string_view mhz_text(long long hz, char (&b)[40]) {
  // hz must not be negative. For 7050000 whole is 7 and frac 50000, written with six digits as
  // "7.050000"; the zeros at the end are then dropped until three decimals are left, "7.050".
  unsigned long long whole = static_cast<unsigned long long>(hz / 1000000);
  int frac = static_cast<int>(hz % 1000000);
  char w[24];
  char* e = w + sizeof w;
  char* p = e;
  // The digits are made from the last to the first, so they are written backwards from the end of
  // w. The loop runs at least once, which gives "0.500" for 500000 Hz its leading zero.
  do {
    *--p = static_cast<char>('0' + whole % 10);
    whole /= 10;
  } while (whole);
  size_t n = static_cast<size_t>(e - p);
  std::memcpy(b, p, n);
  b[n] = '.';
  digits(b + n + 1, frac, 6);
  size_t len = n + 7;
  while (len > n + 4 && b[len - 1] == '0') --len;
  return std::string_view(b, len);
}

// A text field of the log out as NAME (when ASCII) and NAME_INTL (.adx only).
template <class Sink>
void text_fields(Sink* out, bool adx, std::string_view name, std::string_view intl, std::string_view cp932) {
  if (empty_text(cp932)) return;
  // An ASCII text goes out under both names in .adx, so a reader that knows just one of them finds
  // it. A text with kanji has no plain form, and in .adi it is left out here.
  if (adif_ascii(cp932)) {
    out->field(name, cp932, false);
    if (adx) out->field(intl, cp932, true);
  } else if (adx) {
    out->field(intl, cp932_to_utf8(cp932), true);
  }
}

constexpr std::string_view kOwnViews[kFieldCount] = {"CALL", "DATE", "TIME", "FRQMODE", "HRS", "MRS",
                                                    "QRA",  "QTH",  "JCCG", "MEMO",    "QSL", "GRID"};
constexpr std::string_view kOwnHexNames[kFieldCount] = {
    "CALL_CP932", "DATE_CP932", "TIME_CP932", "FRQMODE_CP932", "HRS_CP932",  "MRS_CP932",
    "QRA_CP932",  "QTH_CP932",  "JCCG_CP932", "MEMO_CP932",    "QSL_CP932", "GRID_CP932"};

// Gathers the fields as AdifFields.
class FieldList {
 public:
  static constexpr bool kWantsAdxOnly = true;
  explicit FieldList(std::vector<AdifField>* fields) : fields_(fields) {}
  // The views may point into small buffers local to contact_fields, which are gone when it
  // returns, so name and value are copied into strings.
  void field(std::string_view name, std::string_view value, bool adx_only) {
    fields_->push_back({std::string(name), std::string(value), adx_only});
  }
  void own(std::string_view name, std::string_view value, bool adx_only) {
    fields_->push_back({std::string("APP_ZARO_").append(name), std::string(value), adx_only});
  }

 private:
  std::vector<AdifField>* fields_;
};

}  // namespace

template <class Sink>
int contact_fields(const LogTextViews& t, const StationZone& zone, Sink* out, std::vector<std::string>* notes) {
  constexpr bool adx = Sink::kWantsAdxOnly;
  std::string_view call = t[kFieldCall];
  if (!empty_text(call) && adif_ascii(call)) out->field("CALL", call, false);

  CivilTime local;
  long long utc;
  if (parse_log_date(t[kFieldDate], &local) && parse_log_time(t[kFieldTime], &local) && zone.local_to_utc(local, &utc)) {
    CivilTime u = seconds_to_civil(utc);
    // The year as "%04d" writes it: from 0000 to 10000 (a day past 9999 in UTC).
    char d[9];
    int yw = u.year >= 10000 ? 5 : 4;
    digits(d, u.year, yw);
    digits(d + yw, u.month, 2);
    digits(d + yw + 2, u.day, 2);
    char h[4];
    digits(h, u.hour, 2);
    digits(h + 2, u.minute, 2);
    out->field("QSO_DATE", std::string_view(d, static_cast<size_t>(yw + 4)), false);
    out->field("TIME_ON", std::string_view(h, 4), false);
  } else {
    notes->push_back("Date and Time do not read as a date and a time; no QSO_DATE and TIME_ON");
  }

  FrqMode fm = parse_frq_mode(t[kFieldFrq]);
  char mhz[40];
  if (fm.has_hz) out->field("FREQ", mhz_text(fm.hz, mhz), false);
  if (fm.band) out->field("BAND", fm.band->name, false);
  if (!fm.mode.empty() && adif_ascii(fm.mode)) {
    const Mode* e = mode_by_name(fm.mode);
    if (e && !e->adif_mode.empty()) {
      out->field("MODE", e->adif_mode, false);
      if (!e->adif_submode.empty()) out->field("SUBMODE", e->adif_submode, false);
    } else {
      notes->push_back("mode " + fm.mode + " is not one of ADIF's; no MODE");
    }
  }
  if (!empty_text(t[kFieldHrs]) && adif_ascii(t[kFieldHrs])) out->field("RST_SENT", t[kFieldHrs], false);
  if (!empty_text(t[kFieldMrs]) && adif_ascii(t[kFieldMrs])) out->field("RST_RCVD", t[kFieldMrs], false);
  text_fields(out, adx, "NAME", "NAME_INTL", t[kFieldQra]);
  text_fields(out, adx, "QTH", "QTH_INTL", t[kFieldQth]);
  std::string_view code = t[kFieldJccg];
  if (japanese_call(call) && digits_only(code) && code.size() >= 4) {
    out->field("CNTY", code, false);
    out->field("STATE", code.substr(0, 2), false);
    out->field("DXCC", "339", false);
  }
  text_fields(out, adx, "COMMENT", "COMMENT_INTL", t[kFieldMemo]);
  if (!empty_text(t[kFieldGrid]) && adif_ascii(t[kFieldGrid])) out->field("GRIDSQUARE", t[kFieldGrid], false);

  std::string_view q = t[kFieldQsl];
  if (!empty_text(q)) {
    char route = q[0];
    char rcvd = q.size() > 1 ? q[1] : '-';
    char label = q.size() > 2 ? q[2] : '-';
    if (route == 'N' || route == 'n') {
      // No card is exchanged: neither a card to send nor one to wait for.
      out->field("QSL_SENT", "I", false);
      out->field("QSL_RCVD", "I", false);
    } else {
      if (route == 'J' || route == 'j') out->field("QSL_SENT_VIA", "B", false);
      out->field("QSL_SENT", label == '*' ? "Y" : "N", false);
      out->field("QSL_RCVD", rcvd == '*' ? "Y" : "N", false);
    }
    if (rcvd == 'L') out->field("LOTW_QSL_RCVD", "Y", false);
    if (rcvd == 'E') out->field("EQSL_QSL_RCVD", "Y", false);
  }

  int adx_only_texts = 0;
  char empties[kFieldCount * 8];
  size_t ne = 0;
  for (int f = 0; f < kFieldCount; ++f) {
    std::string_view v = t[f];
    if (v.empty()) {
      if (ne) empties[ne++] = ',';
      std::memcpy(empties + ne, kOwnViews[f].data(), kOwnViews[f].size());
      ne += kOwnViews[f].size();
    } else if (adif_ascii(v)) {
      out->own(kOwnViews[f], v, false);
    } else {
      ++adx_only_texts;
      if (!adx) continue;
      std::string u;
      if (utf8_exact(v, &u)) {
        out->own(kOwnViews[f], u, true);
      } else {
        static const char kHex[] = "0123456789ABCDEF";
        u.resize(2 * v.size());
        size_t n = 0;
        for (unsigned char c : v) {
          u[n++] = kHex[c >> 4];
          u[n++] = kHex[c & 15];
        }
        out->own(kOwnHexNames[f], u, true);
      }
    }
  }
  if (ne) out->own("EMPTY", std::string_view(empties, ne), false);
  return adx_only_texts;
}

// The template's body stands in this file, so other files can link only to the forms made here. A
// new sink used elsewhere needs its own line.
template int contact_fields(const LogTextViews&, const StationZone&, AdiRecordOut*, std::vector<std::string>*);
template int contact_fields(const LogTextViews&, const StationZone&, AdxRecordOut*, std::vector<std::string>*);

ExportedContact contact_to_adif(const LogTexts& t, const StationZone& zone) {
  ExportedContact e;
  LogTextViews v;
  for (int f = 0; f < kFieldCount; ++f) v[f] = t[f];
  FieldList out(&e.fields);
  e.adx_only_texts = contact_fields(v, zone, &out, &e.notes);
  return e;
}

bool adif_to_contact(const AdifFields& fs, bool lotw, const StationZone& zone, ImportedContact* out,
                     std::string* why) {
  ImportedContact& c = *out;
  std::string empties;
  if (const std::string_view* v = fs.find(kAdifOwnEmpty)) empties.append(",").append(*v).append(",");
  std::string bytes;
  // zaro's own texts, each mostly short plain ASCII that a reader has
  // marked so: copied as they stand, in the fields' order.
  constexpr unsigned long long kHexSlots = ((1ULL << kFieldCount) - 1) << kAdifOwnHex;
  const bool quick = (fs.have & kHexSlots) == 0;
  for (int f = 0; f < kFieldCount; ++f) {
    const int slot = kAdifOwn + f;
    if (quick && (fs.plain16 >> slot & 1) &&
        c.texts.set_plain16(f, fs.value[slot].data(), fs.value[slot].size())) {
      c.own[f] = true;
      continue;
    }
    if (const std::string_view* h = fs.find(kAdifOwnHex + f); h && unhex(*h, &bytes)) {
      put_fitted(&c.texts, f, bytes, kFieldWhat[f], &c.notes);
    } else if (const std::string_view* v = fs.find(kAdifOwn + f)) {
      take(&c, f, *v);
    } else if (!empties.empty() && empties.find(std::string(",").append(kOwnNames[f]).append(",")) != std::string::npos) {
      c.texts.set(f, {});
    } else {
      continue;
    }
    c.own[f] = true;
  }
  // zaro's own record says every text; one that says only some (an .adi
  // file's record with kanji left out) is matched as any other program's.
  c.from_zaro = true;
  for (int f = 0; f < kFieldCount; ++f) c.from_zaro = c.from_zaro && c.own[f];

  // The start in UTC: from QSO_DATE and TIME_ON, or from zaro's own texts.
  const std::string_view* date = fs.find(kAdifQsoDate);
  const std::string_view* time = fs.find(kAdifTimeOn);
  CivilTime u;
  bool have_time = false;
  if (date && time) {
    if (date->size() != 8 || !all_digits(*date)) {
      *why = "QSO_DATE " + std::string(*date) + " is not a date YYYYMMDD";
      return false;
    }
    u.year = digits_value(date->substr(0, 4));
    u.month = digits_value(date->substr(4, 2));
    u.day = digits_value(date->substr(6, 2));
    if (!parse_hhmm(*time, &u)) {
      *why = "TIME_ON " + std::string(*time) + " is not a time HHMM or HHMMSS";
      return false;
    }
    if (!civil_valid(u)) {
      *why = "QSO_DATE " + std::string(*date) + " is not a day of the calendar";
      return false;
    }
    c.utc = civil_to_seconds(u);
    have_time = true;
  } else if (c.from_zaro) {
    CivilTime local;
    long long s;
    if (parse_log_date(c.texts[kFieldDate], &local) && parse_log_time(c.texts[kFieldTime], &local) &&
        zone.local_to_utc(local, &s)) {
      c.utc = s;
    }
    have_time = true;  // zaro's own record: its texts stand, whatever they say
  }
  if (!have_time) {
    *why = std::string("no ") + (!date ? "QSO_DATE" : "TIME_ON");
    return false;
  }
  const std::string_view* call = fs.find(kAdifCall);
  if (!c.own[kFieldCall]) {
    if (!call || call->empty()) {
      *why = "no CALL";
      return false;
    }
    take(&c, kFieldCall, upper(std::string(*call)));
  }
  if (!c.from_zaro) {
    // Date and Time as the start says them: a record that is not wholly
    // zaro's own is found again by its time.
    CivilTime local = zone.utc_to_local(c.utc);
    c.texts.set(kFieldDate, log_date_text(local));
    c.texts.set(kFieldTime, log_time_text(local));
  }
  if (!c.own[kFieldFrq]) {
    long long hz = 0;
    const std::string_view* freq = fs.find(kAdifFreq);
    bool has_hz = freq && parse_mhz(*freq, &hz);
    const Band* band = nullptr;
    if (const std::string_view* b = fs.find(kAdifBand)) band = band_by_name(*b);
    if (has_hz && !band) band = band_of_hz(hz);
    const std::string_view* sub = fs.find(kAdifSubmode);
    const std::string_view* mode = fs.find(kAdifMode);
    std::string_view m = sub && !sub->empty() ? *sub : mode ? *mode : std::string_view();
    bool changed = false;
    std::string t = frq_mode_text(has_hz, hz, band, upper(utf8_to_cp932_lossy(m, &changed)));
    t = fit_field(kFieldFrq, t, "Frq&Mode", &c.notes);
    c.texts.set(kFieldFrq, t.empty() ? "*" : t);
  }
  auto text_of = [&](int f, int intl, int plain) {
    if (c.own[f]) return;
    const std::string_view* v = intl >= 0 ? fs.find(intl) : nullptr;
    if (!v || v->empty()) v = fs.find(plain);
    if (v && !v->empty()) {
      take(&c, f, *v);
    } else {
      c.texts.set(f, "*");
    }
  };
  text_of(kFieldHrs, -1, kAdifRstSent);
  text_of(kFieldMrs, -1, kAdifRstRcvd);
  text_of(kFieldQra, kAdifNameIntl, kAdifName);
  text_of(kFieldQth, kAdifQthIntl, kAdifQth);
  text_of(kFieldMemo, kAdifCommentIntl, kAdifComment);
  text_of(kFieldGrid, -1, kAdifGridsquare);
  if (!c.own[kFieldJccg]) {
    const std::string_view* cnty = fs.find(kAdifCnty);
    const std::string_view* dxcc = fs.find(kAdifDxcc);
    bool ja = (dxcc && *dxcc == "339") || japanese_call(c.texts[kFieldCall]);
    if (ja && cnty && all_digits(*cnty)) {
      put_fitted(&c.texts, kFieldJccg, *cnty, "JccG", &c.notes);
    } else {
      c.texts.set(kFieldJccg, "*");
    }
  }

  const std::string_view* qsl_rcvd = fs.find(kAdifQslRcvd);
  const std::string_view* qsl_sent = fs.find(kAdifQslSent);
  if (yes(fs.find(kAdifLotwQslRcvd)) || (lotw && yes(qsl_rcvd))) {
    c.confirm = 'L';
  } else if (yes(fs.find(kAdifEqslQslRcvd))) {
    c.confirm = 'E';
  }
  if (!lotw && yes(qsl_rcvd)) c.confirm = '*';  // a card: the strongest of the marks
  if (!c.own[kFieldQsl]) {
    std::string q = "J--";
    if (is(qsl_sent, 'I') && is(qsl_rcvd, 'I')) q[0] = 'N';
    if (c.confirm) q[1] = c.confirm;
    if (yes(qsl_sent)) q[2] = '*';
    c.texts.set(kFieldQsl, q);
  }
  contact_texts_finish(&c);
  return true;
}

bool adif_to_contact(const AdifRecord& r, bool lotw, const StationZone& zone, ImportedContact* out,
                     std::string* why) {
  return adif_to_contact(adif_fields_of(r), lotw, zone, out, why);
}

}  // namespace zaro
