#include "zaro/interchange/ja_csv.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include "common/ascii_fold.h"
#include "common/cp932_check.h"
#include "common/field.h"
#include "common/plain_ascii.h"
#include "common/text_clean.h"
#include "zaro/interchange/adif_record.h"
#include "zaro/interchange/station_time.h"

namespace zaro {
namespace {

bool empty_text(std::string_view t) { return t.empty() || t[0] == kEmptyMark; }

std::string_view plain(std::string_view t) { return empty_text(t) ? std::string_view() : t; }

// True when v holds a '"', looked for eight (or four) bytes at a time.
[[gnu::always_inline]] inline bool has_quote(std::string_view v) {
  const char* s = v.data();
  const size_t n = v.size();
  if (n >= 8) {
    auto any8 = [](const char* at) {
      uint64_t w;
      std::memcpy(&w, at, 8);
      w ^= 0x2222222222222222ULL;  // a quote becomes a zero byte
      return ((w - 0x0101010101010101ULL) & ~w & 0x8080808080808080ULL) != 0;
    };
    for (size_t i = 0; i + 8 <= n; i += 8) {
      if (any8(s + i)) return true;
    }
    return any8(s + n - 8);
  }
  if (n >= 4) {
    auto any4 = [](const char* at) {
      uint32_t w;
      std::memcpy(&w, at, 4);
      w ^= 0x22222222U;
      return ((w - 0x01010101U) & ~w & 0x80808080U) != 0;
    };
    return any4(s) || any4(s + n - 4);
  }
  for (size_t i = 0; i < n; ++i) {
    if (s[i] == '"') return true;
  }
  return false;
}

// v quoted, its quotes doubled, at p (room for 2 * size + 2 bytes); where
// the quoted text ends.
[[gnu::always_inline]] inline char* quoted(std::string_view v, char* p) {
  *p++ = '"';
  const bool quote = has_quote(v);
  if (!quote) {
    copy_bytes(p, v.data(), v.size());
    p += v.size();
  } else {
    for (char c : v) {
      *p++ = c;
      if (c == '"') *p++ = '"';
    }
  }
  *p++ = '"';
  return p;
}

// Frq&Mode in its two columns: the number as written (a band name with its
// unit), and the mode after one "_" or blank.
void split_frq(std::string_view t, std::string_view* freq, std::string_view* mode) {
  size_t i = 0;
  while (i < t.size() && ((t[i] >= '0' && t[i] <= '9') || t[i] == '.')) ++i;
  size_t unit = i;
  while (unit < t.size() && (t[unit] == 'm' || t[unit] == 'M' || t[unit] == 'c' || t[unit] == 'C')) ++unit;
  if (unit > i && band_by_name(t.substr(0, unit))) i = unit;
  *freq = t.substr(0, i);
  if (i < t.size() && (t[i] == '_' || t[i] == ' ')) ++i;
  *mode = t.substr(i);
}

// Writes the two digits of v (0-99) at p.
void two_digits(char* p, int v) {
  p[0] = static_cast<char>('0' + v / 10 % 10);
  p[1] = static_cast<char>('0' + v % 10);
}

std::string upper(std::string s) {
  for (char& c : s) {
    c = static_cast<char>(ascii_upper(static_cast<unsigned char>(c)));
  }
  return s;
}

}  // namespace

void ja_csv_line(const LogTextViews& t, TextOut* out, std::vector<std::string>* notes) {
  // Each text doubled at worst, the date, time and QSL made anew, the quotes
  // and commas.
  size_t texts = 0;
  for (std::string_view v : t) texts += v.size();
  char* p = out->room(2 * texts + 128);
  p = quoted(t[kFieldCall], p);
  *p++ = ',';
  CivilTime local;
  if (parse_log_date(t[kFieldDate], &local)) {
    char date[8];
    two_digits(date, local.year % 100);
    date[2] = '/';
    two_digits(date + 3, local.month);
    date[5] = '/';
    two_digits(date + 6, local.day);
    p = quoted(std::string_view(date, 8), p);
  } else {
    p = quoted(t[kFieldDate], p);
    notes->push_back("Date " + std::string(t[kFieldDate]) + " does not read as a date; written as it is");
  }
  *p++ = ',';
  if (parse_log_time(t[kFieldTime], &local)) {
    char time[6];
    two_digits(time, local.hour);
    time[2] = ':';
    two_digits(time + 3, local.minute);
    time[5] = 'J';
    p = quoted(std::string_view(time, 6), p);
  } else {
    p = quoted(t[kFieldTime], p);
    notes->push_back("Time " + std::string(t[kFieldTime]) + " does not read as a time; written as it is");
  }
  *p++ = ',';
  p = quoted(plain(t[kFieldHrs]), p);
  *p++ = ',';
  p = quoted(plain(t[kFieldMrs]), p);
  *p++ = ',';
  std::string_view freq, mode;
  if (!empty_text(t[kFieldFrq])) split_frq(t[kFieldFrq], &freq, &mode);
  p = quoted(freq, p);
  *p++ = ',';
  p = quoted(mode, p);
  *p++ = ',';
  p = quoted(plain(t[kFieldJccg]), p);
  *p++ = ',';
  p = quoted(plain(t[kFieldGrid]), p);
  *p++ = ',';
  std::string_view q = t[kFieldQsl];
  if (!empty_text(q)) {
    char route = q[0];
    char rcvd = q.size() > 1 ? q[1] : '-';
    char label = q.size() > 2 ? q[2] : '-';
    char qsl[3] = {route, label == '-' ? ' ' : label, rcvd == '-' ? ' ' : rcvd};
    p = quoted(std::string_view(qsl, 3), p);
  } else {
    p = quoted({}, p);
  }
  *p++ = ',';
  p = quoted(plain(t[kFieldQra]), p);
  *p++ = ',';
  p = quoted(plain(t[kFieldQth]), p);
  *p++ = ',';
  p = quoted(plain(t[kFieldMemo]), p);
  // Remarks2 and Flag.
  static constexpr std::string_view kEnd = ",\"\",\"\"\r\n";
  std::memcpy(p, kEnd.data(), kEnd.size());
  p += kEnd.size();
  out->commit(p);
}

long ja_csv_split(std::string_view s, const std::function<void(const CsvRow&)>& each) {
  long rows = 0;
  CsvRow row;
  row.text = s;
  long line = 0;
  size_t at = 0;
  // A row's fields past the most a row of the log holds are counted, not
  // kept: a line of a million commas takes no more room than one of twenty.
  auto push = [&](std::string_view f) {
    if (row.fields.size() < CsvRow::kMostKept) row.fields.push_back(f);
    ++row.count;
  };
  while (at < s.size()) {
    size_t lf = s.find('\n', at);
    size_t end = lf == std::string_view::npos ? s.size() : lf;
    std::string_view l = s.substr(at, end - at);
    if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
    ++line;
    at = lf == std::string_view::npos ? s.size() : lf + 1;
    if (line == 1 && l.substr(0, kUtf8Bom.size()) == kUtf8Bom) l.remove_prefix(kUtf8Bom.size());
    if (l.empty()) continue;
    row.line = line;
    row.count = 0;
    row.fields.clear();
    row.own.clear();
    size_t i = 0;
    for (;;) {
      if (i < l.size() && l[i] == '"') {
        ++i;
        size_t close = i;  // fields are short: a look at each byte is quicker than memchr
        while (close < l.size() && l[close] != '"') ++close;
        if (close == l.size()) {
          // No closing quote: the rest of the line.
          push(l.substr(i));
          i = l.size();
        } else if ((close + 1 >= l.size() || l[close + 1] == ',')) {
          // The usual field: "text".
          push(l.substr(i, close - i));
          i = close + 1;
        } else {
          // Doubled quotes inside, or text after the closing quote.
          std::string f;
          while (i < l.size()) {
            if (l[i] == '"') {
              if (i + 1 < l.size() && l[i + 1] == '"') {
                f += '"';
                i += 2;
                continue;
              }
              ++i;
              break;
            }
            f += l[i++];
          }
          while (i < l.size() && l[i] != ',') f += l[i++];  // text after the closing quote
          if (row.fields.size() < CsvRow::kMostKept) {
            row.own.push_back(std::move(f));
            push(row.own.back());
          } else {
            ++row.count;
          }
        }
      } else {
        size_t comma = i;
        while (comma < l.size() && l[comma] != ',') ++comma;
        push(l.substr(i, comma - i));
        i = comma;
      }
      if (i >= l.size()) break;
      ++i;  // the comma
    }
    ++rows;
    each(row);
  }
  return rows;
}

namespace {

// A field of at most 16 bytes of plain ASCII, with the 16 bytes from its
// first in the text.
bool plain_16(std::string_view v, std::string_view text) {
  const uintptr_t at = reinterpret_cast<uintptr_t>(v.data()), begin = reinterpret_cast<uintptr_t>(text.data());
  return v.size() <= 16 && at >= begin && at - begin + 16 <= text.size() && plain_ascii16(v.data(), v.size());
}

}  // namespace

bool ja_csv_to_contact(const CsvRow& row, const StationZone& zone, ImportedContact* out, std::string* why) {
  const std::vector<std::string_view>& in = row.fields;
  if (row.count != 15 && row.count != 16) {
    *why = std::to_string(row.count) + " fields (15 or 16 wanted)";
    return false;
  }
  ImportedContact& c = *out;
  std::string_view f[16];
  std::unique_ptr<std::string[]> made;  // fields changed on the way, when any is
  unsigned plain16 = 0;  // bit k: f[k] is plain16 (below)
  // A text of another encoding (a UTF-8 file) is taken as UTF-8; a zero byte
  // would end the text in its field.
  for (size_t k = 0; k < 16; ++k) {  // all sixteen (the last empty in a row of 15)
    std::string_view v = k < in.size() ? in[k] : std::string_view();
    if (plain_16(v, row.text)) {
      f[k] = v;
      plain16 |= 1u << k;
      continue;
    }
    if (plain_ascii(v.data(), v.size())) {  // CP932 as it stands
      f[k] = v;
      continue;
    }
    if (v.find('\0') != std::string_view::npos) {
      v = v.substr(0, v.find('\0'));
      c.notes.push_back("a field holds a zero byte; taken up to it");
    }
    if (!cp932_well_formed(v.data(), v.size())) {
      bool changed = false;
      if (!made) made = std::make_unique<std::string[]>(16);
      // The C1 controls of UTF-8 are blanks before the conversion, counted
      // for the field the column goes to (contact_texts_finish says them).
      static constexpr int kColumnField[16] = {kFieldCall, kFieldDate, kFieldTime, kFieldHrs, kFieldMrs, kFieldFrq,
                                               kFieldFrq,  kFieldJccg, kFieldGrid, kFieldQsl, kFieldQra, kFieldQth,
                                               kFieldMemo, kFieldMemo, -1,         -1};
      std::string blanked(v);
      if (size_t n = text_blank_controls_utf8(&blanked); n && kColumnField[k] >= 0) {
        uint8_t& b = c.blanked[static_cast<size_t>(kColumnField[k])];
        b = static_cast<uint8_t>(std::min<size_t>(255, b + n));
      }
      made[k] = utf8_to_cp932_lossy(blanked, &changed);
      v = made[k];
      c.notes.push_back("a text that is not CP932 read as UTF-8");
    }
    f[k] = v;
  }
  if (f[0].empty()) {
    *why = "no Call";
    return false;
  }
  CivilTime t;
  int y;
  std::string_view d = f[1];
  bool date_ok = false;
  if (d.size() == 8 && d[2] == '/' && d[5] == '/' && read_digits(d, 0, 2, &y) && read_digits(d, 3, 2, &t.month) &&
      read_digits(d, 6, 2, &t.day)) {
    t.year = y < 70 ? 2000 + y : 1900 + y;
    date_ok = true;
  } else if (d.size() == 10 && d[4] == '/' && d[7] == '/' && read_digits(d, 0, 4, &t.year) &&
             read_digits(d, 5, 2, &t.month) && read_digits(d, 8, 2, &t.day)) {
    date_ok = true;
  }
  if (!date_ok) {
    *why = "Date " + std::string(d) + " is not yy/mm/dd";
    return false;
  }
  std::string_view tm = f[2];
  char zone_letter = 'J';
  if (!tm.empty() && (tm.back() == 'J' || tm.back() == 'U' || tm.back() == 'j' || tm.back() == 'u')) {
    zone_letter = static_cast<char>(tm.back() & ~0x20);
    tm.remove_suffix(1);
  }
  if (!parse_log_time(tm, &t) || !civil_valid(t)) {
    *why = "Date " + std::string(d) + " and Time " + std::string(f[2]) + " are not a day and a time HH:MM";
    return false;
  }
  if (zone_letter == 'U') {
    c.utc = civil_to_seconds(t);
    t = zone.utc_to_local(c.utc);
  } else if (!zone.local_to_utc(t, &c.utc)) {
    *why = "Time " + std::string(f[2]) + " is not a local time";
    return false;
  }
  // A text as its field holds it.
  auto text = [&](int field, std::string_view v, const char* what) {
    if (v.empty()) {
      c.texts.set(field, "*");
    } else {
      put_fitted(&c.texts, field, v, what, &c.notes);
    }
  };
  // A plain16 field goes in as one copy, when it fits.
  auto field = [&](int to, int k, const char* what) {
    if ((plain16 >> k & 1) && !f[k].empty() && c.texts.set_plain16(to, f[k].data(), f[k].size())) return;
    text(to, f[k], what);
  };
  char call[16];  // the most: a call sign that fits, in capitals
  if ((plain16 & 1) || f[0].size() <= 12) {
    // A plain16 Call has its 16 bytes there to be read, for one copy.
    const char* p = f[0].data();
    const size_t n = plain16 & 1 ? 16 : f[0].size();
    for (size_t i = 0; i < n; ++i) call[i] = static_cast<char>(ascii_upper(static_cast<unsigned char>(p[i])));
    if (!((plain16 & 1) && c.texts.set_plain16(kFieldCall, call, f[0].size()))) {
      text(kFieldCall, std::string_view(call, f[0].size()), "Call");
    }
  } else {
    text(kFieldCall, upper(std::string(f[0])), "Call");
  }
  c.texts.set(kFieldDate, log_date_text(t));
  c.texts.set(kFieldTime, log_time_text(t));
  field(kFieldHrs, 3, "His");
  field(kFieldMrs, 4, "My");
  std::string frq(f[5]);
  if (!f[6].empty()) frq.append("_").append(f[6]);
  if (frq.size() > 12) {
    long long hz;
    if (parse_mhz(f[5], &hz)) {
      std::string made_frq = frq_mode_text(true, hz, band_of_hz(hz), std::string(f[6]));
      if (!made_frq.empty() && made_frq.size() <= 12) frq = made_frq;
    }
  }
  text(kFieldFrq, frq, "Freq and Mode");
  field(kFieldJccg, 7, "Code");
  field(kFieldGrid, 8, "GL");
  if (f[9].empty()) {
    c.texts.set(kFieldQsl, "*");
  } else {
    std::string q(f[9]);
    q.resize(3, ' ');
    char route = q[0] == ' ' ? 'J' : q[0];
    char sent = q[1] == ' ' ? '-' : q[1];
    char rcvd = q[2] == ' ' ? '-' : q[2];
    const char qsl[3] = {route, rcvd, sent};
    put_fitted(&c.texts, kFieldQsl, std::string_view(qsl, 3), "QSL", &c.notes);
    if (rcvd != '-') c.confirm = rcvd == 'L' || rcvd == 'E' ? rcvd : '*';
    if (f[9].size() > 3) c.notes.push_back("QSL " + std::string(f[9]) + " has more than three characters; the first three taken");
  }
  field(kFieldQra, 10, "Name");
  field(kFieldQth, 11, "QTH");
  if (f[13].empty()) {
    field(kFieldMemo, 12, "Remarks");
  } else {
    std::string memo(f[12]);
    memo.append(memo.empty() ? "" : " ").append(f[13]);
    text(kFieldMemo, memo, "Remarks");
  }
  contact_texts_finish(&c);
  return true;
}

}  // namespace zaro
