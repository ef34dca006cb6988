#include "zaro/interchange/ja_csv.h"

#include <cstdio>

#include "common/cp932_check.h"
#include "common/field.h"
#include "zaro/interchange/adif_record.h"
#include "zaro/interchange/station_time.h"

namespace zaro {
namespace {

bool empty_text(std::string_view t) { return t.empty() || t[0] == kEmptyMark; }

std::string_view plain(std::string_view t) { return empty_text(t) ? std::string_view() : t; }

// v quoted, its quotes doubled, at p (room for 2 * size + 2 bytes); where
// the quoted text ends.
char* quoted(std::string_view v, char* p) {
  *p++ = '"';
  for (char c : v) {
    *p++ = c;
    if (c == '"') *p++ = '"';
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
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return s;
}

}  // namespace

void ja_csv_line(const LogTextViews& t, TextOut* out, std::vector<std::string>* notes) {
  std::string_view f[15];
  f[0] = t[kFieldCall];
  CivilTime local;
  char date[8], time[6];
  if (parse_log_date(t[kFieldDate], &local)) {
    two_digits(date, local.year % 100);
    date[2] = '/';
    two_digits(date + 3, local.month);
    date[5] = '/';
    two_digits(date + 6, local.day);
    f[1] = std::string_view(date, 8);
  } else {
    f[1] = t[kFieldDate];
    notes->push_back("Date " + std::string(t[kFieldDate]) + " does not read as a date; written as it is");
  }
  if (parse_log_time(t[kFieldTime], &local)) {
    two_digits(time, local.hour);
    time[2] = ':';
    two_digits(time + 3, local.minute);
    time[5] = 'J';
    f[2] = std::string_view(time, 6);
  } else {
    f[2] = t[kFieldTime];
    notes->push_back("Time " + std::string(t[kFieldTime]) + " does not read as a time; written as it is");
  }
  f[3] = plain(t[kFieldHrs]);
  f[4] = plain(t[kFieldMrs]);
  if (!empty_text(t[kFieldFrq])) split_frq(t[kFieldFrq], &f[5], &f[6]);
  f[7] = plain(t[kFieldJccg]);
  f[8] = plain(t[kFieldGrid]);
  char qsl[3];
  if (!empty_text(t[kFieldQsl])) {
    std::string_view q = t[kFieldQsl];
    char route = q[0];
    char rcvd = q.size() > 1 ? q[1] : '-';
    char label = q.size() > 2 ? q[2] : '-';
    qsl[0] = route;
    qsl[1] = label == '-' ? ' ' : label;
    qsl[2] = rcvd == '-' ? ' ' : rcvd;
    f[9] = std::string_view(qsl, 3);
  }
  f[10] = plain(t[kFieldQra]);
  f[11] = plain(t[kFieldQth]);
  f[12] = plain(t[kFieldMemo]);
  size_t room = 2;
  for (std::string_view v : f) room += 2 * v.size() + 3;
  char* p = out->room(room);
  for (size_t i = 0; i < 15; ++i) {
    if (i) *p++ = ',';
    p = quoted(f[i], p);
  }
  *p++ = '\r';
  *p++ = '\n';
  out->commit(p);
}

std::vector<CsvRow> ja_csv_split(std::string_view s) {
  std::vector<CsvRow> rows;
  long line = 0;
  size_t at = 0;
  while (at < s.size()) {
    size_t lf = s.find('\n', at);
    size_t end = lf == std::string_view::npos ? s.size() : lf;
    std::string_view l = s.substr(at, end - at);
    if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
    ++line;
    at = lf == std::string_view::npos ? s.size() : lf + 1;
    if (line == 1 && l.substr(0, kUtf8Bom.size()) == kUtf8Bom) l.remove_prefix(kUtf8Bom.size());
    if (l.empty()) continue;
    CsvRow row;
    row.line = line;
    size_t i = 0;
    for (;;) {
      std::string f;
      if (i < l.size() && l[i] == '"') {
        ++i;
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
      } else {
        while (i < l.size() && l[i] != ',') f += l[i++];
      }
      row.fields.push_back(std::move(f));
      if (i >= l.size()) break;
      ++i;  // the comma
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

bool ja_csv_to_contact(const CsvRow& row, const StationZone& zone, ImportedContact* out, std::string* why) {
  const std::vector<std::string>& in = row.fields;
  if (in.size() != 15 && in.size() != 16) {
    *why = std::to_string(in.size()) + " fields (15 or 16 wanted)";
    return false;
  }
  ImportedContact c;
  std::vector<std::string> f(in);
  // A text of another encoding (a UTF-8 file) is taken as UTF-8; a zero byte
  // would end the text in its field.
  for (std::string& v : f) {
    if (v.find('\0') != std::string::npos) {
      v.resize(v.find('\0'));
      c.notes.push_back("a field holds a zero byte; taken up to it");
    }
    if (!cp932_well_formed(v.data(), v.size())) {
      bool changed = false;
      v = utf8_to_cp932_lossy(v, &changed);
      c.notes.push_back("a text that is not CP932 read as UTF-8");
    }
  }
  if (f[0].empty()) {
    *why = "no Call";
    return false;
  }
  CivilTime t;
  int y;
  const std::string& d = f[1];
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
    *why = "Date " + d + " is not yy/mm/dd";
    return false;
  }
  std::string tm = f[2];
  char zone_letter = 'J';
  if (!tm.empty() && (tm.back() == 'J' || tm.back() == 'U' || tm.back() == 'j' || tm.back() == 'u')) {
    zone_letter = static_cast<char>(tm.back() & ~0x20);
    tm.pop_back();
  }
  if (!parse_log_time(tm, &t) || !civil_valid(t)) {
    *why = "Date " + d + " and Time " + f[2] + " are not a day and a time HH:MM";
    return false;
  }
  if (zone_letter == 'U') {
    c.utc = civil_to_seconds(t);
    t = zone.utc_to_local(c.utc);
  } else if (!zone.local_to_utc(t, &c.utc)) {
    *why = "Time " + f[2] + " is not a local time";
    return false;
  }
  auto text = [&](int field, const std::string& v, const char* what) {
    c.texts[field] = v.empty() ? std::string("*") : fit_field(field, v, what, &c.notes);
  };
  text(kFieldCall, upper(f[0]), "Call");
  c.texts[kFieldDate] = log_date_text(t);
  c.texts[kFieldTime] = log_time_text(t);
  text(kFieldHrs, f[3], "His");
  text(kFieldMrs, f[4], "My");
  std::string frq = f[5];
  if (!f[6].empty()) frq += "_" + f[6];
  if (frq.size() > 12) {
    long long hz;
    if (parse_mhz(f[5], &hz)) {
      std::string made = frq_mode_text(true, hz, band_of_hz(hz), f[6]);
      if (!made.empty() && made.size() <= 12) frq = made;
    }
  }
  text(kFieldFrq, frq, "Freq and Mode");
  text(kFieldJccg, f[7], "Code");
  text(kFieldGrid, f[8], "GL");
  if (f[9].empty()) {
    c.texts[kFieldQsl] = "*";
  } else {
    std::string q = f[9];
    q.resize(3, ' ');
    char route = q[0] == ' ' ? 'J' : q[0];
    char sent = q[1] == ' ' ? '-' : q[1];
    char rcvd = q[2] == ' ' ? '-' : q[2];
    c.texts[kFieldQsl] = fit_field(kFieldQsl, std::string(1, route) + rcvd + sent, "QSL", &c.notes);
    if (rcvd != '-') c.confirm = rcvd == 'L' || rcvd == 'E' ? rcvd : '*';
    if (f[9].size() > 3) c.notes.push_back("QSL " + f[9] + " has more than three characters; the first three taken");
  }
  text(kFieldQra, f[10], "Name");
  text(kFieldQth, f[11], "QTH");
  std::string memo = f[12];
  if (!f[13].empty()) memo += (memo.empty() ? "" : " ") + f[13];
  text(kFieldMemo, memo, "Remarks");
  *out = std::move(c);
  return true;
}

}  // namespace zaro
