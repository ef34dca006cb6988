#include "zaro/interchange/ja_csv.h"

#include <cstdio>

#include "common/cp932_check.h"
#include "common/field.h"
#include "zaro/interchange/adif_record.h"
#include "zaro/interchange/station_time.h"

namespace zaro {
namespace {

bool empty_text(const std::string& t) { return t.empty() || t[0] == kEmptyMark; }

std::string plain(const std::string& t) { return empty_text(t) ? std::string() : t; }

void quoted(const std::string& v, std::string* out) {
  *out += '"';
  for (char c : v) {
    if (c == '"') *out += '"';
    *out += c;
  }
  *out += '"';
}

// Frq&Mode in its two columns: the number as written (a band name with its
// unit), and the mode after one "_" or blank.
void split_frq(const std::string& t, std::string* freq, std::string* mode) {
  size_t i = 0;
  while (i < t.size() && ((t[i] >= '0' && t[i] <= '9') || t[i] == '.')) ++i;
  size_t unit = i;
  while (unit < t.size() && (t[unit] == 'm' || t[unit] == 'M' || t[unit] == 'c' || t[unit] == 'C')) ++unit;
  if (unit > i && band_by_name(t.substr(0, unit))) i = unit;
  *freq = t.substr(0, i);
  if (i < t.size() && (t[i] == '_' || t[i] == ' ')) ++i;
  *mode = t.substr(i);
}

std::string upper(std::string s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return s;
}

}  // namespace

std::string ja_csv_line(const LogTexts& t, const StationZone& zone, std::vector<std::string>* notes) {
  std::vector<std::string> f(15);
  f[0] = t[kFieldCall];
  CivilTime local;
  if (parse_log_date(t[kFieldDate], &local)) {
    char b[16];
    std::snprintf(b, sizeof b, "%02d/%02d/%02d", local.year % 100, local.month, local.day);
    f[1] = b;
  } else {
    f[1] = t[kFieldDate];
    notes->push_back("Date " + t[kFieldDate] + " does not read as a date; written as it is");
  }
  if (parse_log_time(t[kFieldTime], &local)) {
    f[2] = log_time_text(local) + "J";
  } else {
    f[2] = t[kFieldTime];
    notes->push_back("Time " + t[kFieldTime] + " does not read as a time; written as it is");
  }
  f[3] = plain(t[kFieldHrs]);
  f[4] = plain(t[kFieldMrs]);
  if (!empty_text(t[kFieldFrq])) split_frq(t[kFieldFrq], &f[5], &f[6]);
  f[7] = plain(t[kFieldJccg]);
  f[8] = plain(t[kFieldGrid]);
  if (!empty_text(t[kFieldQsl])) {
    const std::string& q = t[kFieldQsl];
    char route = q[0];
    char rcvd = q.size() > 1 ? q[1] : '-';
    char label = q.size() > 2 ? q[2] : '-';
    f[9] = std::string(1, route) + (label == '-' ? ' ' : label) + (rcvd == '-' ? ' ' : rcvd);
  }
  f[10] = plain(t[kFieldQra]);
  f[11] = plain(t[kFieldQth]);
  f[12] = plain(t[kFieldMemo]);
  std::string line;
  for (size_t i = 0; i < f.size(); ++i) {
    if (i) line += ',';
    quoted(f[i], &line);
  }
  line += "\r\n";
  return line;
}

long ja_csv_split(std::string_view s, const std::function<void(const CsvRow&)>& each) {
  long rows = 0;
  CsvRow row;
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
    row.line = line;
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
          row.fields.push_back(l.substr(i));
          i = l.size();
        } else if ((close + 1 >= l.size() || l[close + 1] == ',')) {
          // The usual field: "text".
          row.fields.push_back(l.substr(i, close - i));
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
          row.own.push_back(std::move(f));
          row.fields.push_back(row.own.back());
        }
      } else {
        size_t comma = i;
        while (comma < l.size() && l[comma] != ',') ++comma;
        row.fields.push_back(l.substr(i, comma - i));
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

bool digits_at(std::string_view s, size_t at, size_t n, int* out) {
  if (at + n > s.size()) return false;
  int v = 0;
  for (size_t i = at; i < at + n; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    v = v * 10 + (s[i] - '0');
  }
  *out = v;
  return true;
}

}  // namespace

bool ja_csv_to_contact(const CsvRow& row, LocalTimes& times, ImportedContact* out, std::string* why) {
  const StationZone& zone = times.zone();
  const std::vector<std::string_view>& in = row.fields;
  if (in.size() != 15 && in.size() != 16) {
    *why = std::to_string(in.size()) + " fields (15 or 16 wanted)";
    return false;
  }
  ImportedContact& c = *out;
  c = ImportedContact();
  std::string_view f[16];
  std::string made[16];  // fields changed on the way
  // A text of another encoding (a UTF-8 file) is taken as UTF-8; a zero byte
  // would end the text in its field.
  for (size_t k = 0; k < in.size(); ++k) {
    std::string_view v = in[k];
    bool plain = true;  // ASCII without a zero byte: CP932 as it stands
    for (char ch : v) plain = plain && ch != 0 && static_cast<unsigned char>(ch) < 0x80;
    if (plain) {
      f[k] = v;
      continue;
    }
    if (v.find('\0') != std::string_view::npos) {
      v = v.substr(0, v.find('\0'));
      c.notes.push_back("a field holds a zero byte; taken up to it");
    }
    if (!cp932_well_formed(v.data(), v.size())) {
      bool changed = false;
      made[k] = utf8_to_cp932_lossy(v, &changed);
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
  if (d.size() == 8 && d[2] == '/' && d[5] == '/' && digits_at(d, 0, 2, &y) && digits_at(d, 3, 2, &t.month) &&
      digits_at(d, 6, 2, &t.day)) {
    t.year = y < 70 ? 2000 + y : 1900 + y;
    date_ok = true;
  } else if (d.size() == 10 && d[4] == '/' && d[7] == '/' && digits_at(d, 0, 4, &t.year) &&
             digits_at(d, 5, 2, &t.month) && digits_at(d, 8, 2, &t.day)) {
    date_ok = true;
  }
  if (!date_ok) {
    *why = "Date " + std::string(d) + " is not yy/mm/dd";
    return false;
  }
  std::string tm(f[2]);
  char zone_letter = 'J';
  if (!tm.empty() && (tm.back() == 'J' || tm.back() == 'U' || tm.back() == 'j' || tm.back() == 'u')) {
    zone_letter = static_cast<char>(tm.back() & ~0x20);
    tm.pop_back();
  }
  if (!parse_log_time(tm, &t) || !civil_valid(t)) {
    *why = "Date " + std::string(d) + " and Time " + std::string(f[2]) + " are not a day and a time HH:MM";
    return false;
  }
  if (zone_letter == 'U') {
    c.utc = civil_to_seconds(t);
    t = zone.utc_to_local(c.utc);
  } else if (!times.to_utc(t, &c.utc)) {
    *why = "Time " + std::string(f[2]) + " is not a local time";
    return false;
  }
  auto text = [&](int field, std::string_view v, const char* what) {
    c.texts[field] = v.empty() ? std::string("*") : fit_field(field, v, what, &c.notes);
  };
  text(kFieldCall, upper(std::string(f[0])), "Call");
  c.texts[kFieldDate] = local_date_text(t);
  c.texts[kFieldTime] = local_time_text(t);
  text(kFieldHrs, f[3], "His");
  text(kFieldMrs, f[4], "My");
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
  text(kFieldJccg, f[7], "Code");
  text(kFieldGrid, f[8], "GL");
  if (f[9].empty()) {
    c.texts[kFieldQsl] = "*";
  } else {
    std::string q(f[9]);
    q.resize(3, ' ');
    char route = q[0] == ' ' ? 'J' : q[0];
    char sent = q[1] == ' ' ? '-' : q[1];
    char rcvd = q[2] == ' ' ? '-' : q[2];
    c.texts[kFieldQsl] = fit_field(kFieldQsl, std::string(1, route) + rcvd + sent, "QSL", &c.notes);
    if (rcvd != '-') c.confirm = rcvd == 'L' || rcvd == 'E' ? rcvd : '*';
    if (f[9].size() > 3) c.notes.push_back("QSL " + std::string(f[9]) + " has more than three characters; the first three taken");
  }
  text(kFieldQra, f[10], "Name");
  text(kFieldQth, f[11], "QTH");
  std::string memo(f[12]);
  if (!f[13].empty()) memo.append(memo.empty() ? "" : " ").append(f[13]);
  text(kFieldMemo, memo, "Remarks");
  return true;
}

}  // namespace zaro
