/*
 * Turns the log's local date and time texts into UTC seconds and back. The parsers fill a
 * CivilTime, each only its own half, so they may run in either order; StationZone then checks it
 * with civil_valid and maps it through cctz, and utc_to_local and the two text functions lead
 * back. civil_to_seconds and seconds_to_civil do the same conversion without a zone, in plain
 * integer arithmetic. The zone and its name are the only state, and only set() changes them.
 */
#include "zaro/interchange/station_time.h"

#include <chrono>
#include <cstdio>

#include "common/ascii_fold.h"

namespace zaro {
namespace {

constexpr const char* kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

char upper(char c) { return static_cast<char>(ascii_upper(static_cast<unsigned char>(c))); }

// Days from 1970-01-01 to y-m-d (proleptic Gregorian).
long long days_from_civil(long long y, unsigned m, unsigned d) {
  // Years run from March here, so a leap day is the last day of its year. 2000-02-29 counts as
  // year 1999: era 4, yoe 399, doy 365, doe 146096, hence day 11016.
  y -= m <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long long>(doe) - 719468;
}

}  // namespace

long long civil_to_seconds(const CivilTime& t) {
  return days_from_civil(t.year, static_cast<unsigned>(t.month), static_cast<unsigned>(t.day)) * 86400 +
         t.hour * 3600 + t.minute * 60 + t.second;
}

CivilTime seconds_to_civil(long long s) {
  // Rounds down rather than towards zero, so rest is never negative: s = -1 gives day -1 and rest
  // 86399, which is 1969-12-31 23:59:59.
  long long z = (s >= 0 ? s : s - 86399) / 86400;
  long long rest = s - z * 86400;
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Takes out the leap days before dividing by 365. For the last day of an era, 146096 - 100 + 4 -
  // 1 = 145999 gives yoe 399, not 400.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  CivilTime t;
  t.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  t.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // mp counts from March, so January and February (mp 10 and 11) belong to the next calendar year.
  t.year = static_cast<int>(static_cast<long long>(yoe) + era * 400 + (t.month <= 2));
  t.hour = static_cast<int>(rest / 3600);
  t.minute = static_cast<int>(rest / 60 % 60);
  t.second = static_cast<int>(rest % 60);
  return t;
}

bool civil_valid(const CivilTime& t) {
  static const int kDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (t.year < 1 || t.year > 9999 || t.month < 1 || t.month > 12 || t.day < 1) return false;
  bool leap = (t.year % 4 == 0 && t.year % 100 != 0) || t.year % 400 == 0;
  int days = t.month == 2 && !leap ? 28 : kDays[t.month - 1];
  return t.day <= days && t.hour >= 0 && t.hour < 24 && t.minute >= 0 && t.minute < 60 && t.second >= 0 &&
         t.second < 60;
}

// *out is written only when all n digits were read.
bool read_digits(std::string_view s, size_t at, size_t n, int* out) {
  if (at + n > s.size()) return false;
  int v = 0;
  for (size_t i = at; i < at + n; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    v = v * 10 + (s[i] - '0');
  }
  *out = v;
  return true;
}

bool parse_log_date(std::string_view s, CivilTime* t) {
  if (s.size() != 11 || s[3] != '/' || s[6] != '/') return false;
  int m = -1;
  const char a = upper(s[0]), b = upper(s[1]), c = upper(s[2]);
  for (int i = 0; i < 12 && m < 0; ++i) {
    if (a == upper(kMonths[i][0]) && b == upper(kMonths[i][1]) && c == upper(kMonths[i][2])) m = i + 1;
  }
  // Works on a copy, so a text that fails leaves *t as it was. The copy's clock is zeroed so that
  // a time already in *t cannot fail civil_valid; *t keeps that time.
  CivilTime r = *t;
  r.month = m;
  if (m < 0 || !read_digits(s, 4, 2, &r.day) || !read_digits(s, 7, 4, &r.year)) return false;
  r.hour = r.minute = r.second = 0;
  if (!civil_valid(r)) return false;
  t->year = r.year;
  t->month = r.month;
  t->day = r.day;
  return true;
}

bool parse_log_time(std::string_view s, CivilTime* t) {
  int h, m, sec = 0;
  // The length is settled first, which keeps s[2] and s[5] inside the text.
  if (s.size() != 5 && s.size() != 8) return false;
  if (!read_digits(s, 0, 2, &h) || s[2] != ':' || !read_digits(s, 3, 2, &m)) return false;
  if (s.size() == 8 && (s[5] != ':' || !read_digits(s, 6, 2, &sec))) return false;
  if (h > 23 || m > 59 || sec > 59) return false;
  t->hour = h;
  t->minute = m;
  t->second = sec;
  return true;
}

std::string log_date_text(const CivilTime& t) {
  // Fields too wide for their columns are cut by remainders to fit the buffer, and the month
  // wraps: a default CivilTime gives "Dec/00/0000".
  if (t.month < 1 || t.month > 12 || t.day < 0 || t.day > 99 || t.year < 0 || t.year > 9999) {
    char b[24];
    std::snprintf(b, sizeof b, "%s/%02d/%04d", kMonths[((t.month - 1) % 12 + 12) % 12], t.day % 100, t.year % 10000);
    return b;
  }
  const char* m = kMonths[t.month - 1];
  char b[11] = {m[0], m[1], m[2], '/', static_cast<char>('0' + t.day / 10), static_cast<char>('0' + t.day % 10), '/',
                static_cast<char>('0' + t.year / 1000), static_cast<char>('0' + t.year / 100 % 10),
                static_cast<char>('0' + t.year / 10 % 10), static_cast<char>('0' + t.year % 10)};
  return std::string(b, sizeof b);
}

// Seconds are dropped, not rounded.
std::string log_time_text(const CivilTime& t) {
  if (t.hour < 0 || t.hour > 99 || t.minute < 0 || t.minute > 99) {
    char b[16];
    std::snprintf(b, sizeof b, "%02d:%02d", t.hour % 100, t.minute % 100);
    return b;
  }
  char b[5] = {static_cast<char>('0' + t.hour / 10), static_cast<char>('0' + t.hour % 10), ':',
               static_cast<char>('0' + t.minute / 10), static_cast<char>('0' + t.minute % 10)};
  return std::string(b, sizeof b);
}

StationZone::StationZone() : zone_(cctz::local_time_zone()) {}

// zone_ and name_ change together, and only once the text is accepted; after a failure the object
// keeps its earlier zone.
bool StationZone::set(const std::string& text, std::string* err) {
  std::string v = text;
  while (!v.empty() && (v.back() == ' ' || v.back() == '\t')) v.pop_back();
  while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.erase(0, 1);
  if (v.empty()) {
    zone_ = cctz::local_time_zone();
    name_ = "local";
    return true;
  }
  if (v[0] == '+' || v[0] == '-') {
    std::string d = v.substr(1);
    if (d.size() == 5 && d[2] == ':') d.erase(2, 1);
    int h, m;
    if (d.size() != 4 || !read_digits(d, 0, 2, &h) || !read_digits(d, 2, 2, &m) || h > 14 || m > 59) {
      *err = "TIMEZONE=" + v + " is not an offset such as +0900";
      return false;
    }
    // The sign covers hours and minutes together: "-05:30" is -(18000 + 1800) = -19800 seconds.
    zone_ = cctz::fixed_time_zone(std::chrono::seconds((v[0] == '-' ? -1 : 1) * (h * 3600L + m * 60L)));
    name_ = v;
    return true;
  }
  // A name of the zone database; a path, or one that leaves it, is none.
  cctz::time_zone z;
  // Loads into z and not zone_, because cctz sets its result to UTC when a name cannot be loaded.
  if (v.find("..") != std::string::npos || v[0] == '/' || !cctz::load_time_zone(v, &z)) {
    *err = "TIMEZONE=" + v + " names no time zone (such as Asia/Tokyo) and no offset (such as +0900)";
    return false;
  }
  zone_ = z;
  name_ = v;
  return true;
}

bool StationZone::local_to_utc(const CivilTime& local, long long* utc) const {
  // Must come before civil_second, which carries fields over instead of refusing them: Feb 30,
  // 2026 would become Mar 2.
  if (!civil_valid(local)) return false;
  const cctz::civil_second cs(local.year, local.month, local.day, local.hour, local.minute, local.second);
  // pre: for a repeated time the first reading, for a skipped one the offset
  // before the change (the rule above).
  const auto at = zone_.lookup(cs).pre;
  *utc = std::chrono::duration_cast<std::chrono::seconds>(at.time_since_epoch()).count();
  return true;
}

CivilTime StationZone::utc_to_local(long long utc) const {
  const auto at = std::chrono::time_point_cast<std::chrono::seconds>(std::chrono::system_clock::from_time_t(0)) +
                  std::chrono::seconds(utc);
  const cctz::civil_second cs = zone_.lookup(at).cs;
  CivilTime c;
  c.year = static_cast<int>(cs.year());
  c.month = cs.month();
  c.day = cs.day();
  c.hour = cs.hour();
  c.minute = cs.minute();
  c.second = cs.second();
  return c;
}

}  // namespace zaro
