#include "zaro/interchange/station_time.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace zaro {
namespace {

constexpr const char* kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

// A local time as mktime takes it, summer time left for it to find.
struct tm tm_of(const CivilTime& c) {
  struct tm tm = {};
  tm.tm_year = c.year - 1900;
  tm.tm_mon = c.month - 1;
  tm.tm_mday = c.day;
  tm.tm_hour = c.hour;
  tm.tm_min = c.minute;
  tm.tm_sec = c.second;
  tm.tm_isdst = -1;
  return tm;
}

// Days from 1970-01-01 to y-m-d (proleptic Gregorian).
long long days_from_civil(long long y, unsigned m, unsigned d) {
  y -= m <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long long>(doe) - 719468;
}

// A zone file (TZif, version 2 or later): its changes of offset in UTC
// seconds, and the rule after the last one (the text at its end). False for
// anything else, and for a file with leap seconds (the C library's local
// time is then no offset away from UTC).
bool read_zone_file(const std::string& path, std::vector<long long>* changes, std::string* rule) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto be = [&](size_t at, int n) {
    unsigned long long v = 0;
    for (int i = 0; i < n; ++i) v = v << 8 | static_cast<unsigned char>(b[at + static_cast<size_t>(i)]);
    return v;
  };
  // The counts: UT/local, standard/wall, leap seconds, changes, types, bytes of names.
  auto counts = [&](size_t at, unsigned long long c[6]) {
    if (b.size() < at + 44 || b.compare(at, 4, "TZif") != 0) return false;
    for (int i = 0; i < 6; ++i) c[i] = be(at + 20 + static_cast<size_t>(i) * 4, 4);
    return true;
  };
  unsigned long long c[6];
  if (!counts(0, c) || b[4] < '2') return false;
  size_t second = 44 + c[3] * 5 + c[4] * 6 + c[5] + c[2] * 8 + c[1] + c[0];
  if (c[2] != 0 || !counts(second, c) || c[2] != 0) return false;
  size_t at = second + 44;
  size_t data = c[3] * 9 + c[4] * 6 + c[5] + c[1] + c[0];
  if (b.size() < at + data + 2 || b[at + data] != '\n') return false;
  changes->clear();
  for (unsigned long long i = 0; i < c[3]; ++i) {
    changes->push_back(static_cast<long long>(be(at + static_cast<size_t>(i) * 8, 8)));
    if (i > 0 && changes->back() <= (*changes)[i - 1]) return false;
  }
  size_t end = b.find('\n', at + data + 1);
  if (end == std::string::npos) return false;
  *rule = b.substr(at + data + 1, end - at - data - 1);
  return true;
}

// True for a rule of one offset and no summer time ("JST-9", "<+0530>-5:30").
bool fixed_rule(const std::string& r) {
  size_t i = 0;
  if (!r.empty() && r[0] == '<') {
    i = r.find('>');
    if (i == std::string::npos) return false;
    ++i;
  } else {
    while (i < r.size() && ((r[i] >= 'A' && r[i] <= 'Z') || (r[i] >= 'a' && r[i] <= 'z'))) ++i;
    if (i < 3) return false;
  }
  if (i < r.size() && (r[i] == '+' || r[i] == '-')) ++i;
  size_t digits_at = i;
  while (i < r.size() && ((r[i] >= '0' && r[i] <= '9') || r[i] == ':')) ++i;
  return i > digits_at && i == r.size();
}

// The C library's offset at UTC second t; false when it has none.
// The stretch a log's time may fall in: years 1 to 9999, a day either side.
constexpr long long kFirst = -62135596800LL - 86400, kLast = 253402300799LL + 86400;

bool offset_at(long long t, long* off) {
  time_t tt = static_cast<time_t>(t);
  struct tm tm;
  if (!localtime_r(&tt, &tm)) return false;
  *off = tm.tm_gmtoff;
  return true;
}

}  // namespace

long long civil_to_seconds(const CivilTime& t) {
  return days_from_civil(t.year, static_cast<unsigned>(t.month), static_cast<unsigned>(t.day)) * 86400 +
         t.hour * 3600 + t.minute * 60 + t.second;
}

CivilTime seconds_to_civil(long long s) {
  long long z = (s >= 0 ? s : s - 86399) / 86400;
  long long rest = s - z * 86400;
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  CivilTime t;
  t.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  t.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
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
  char b[24];
  std::snprintf(b, sizeof b, "%s/%02d/%04d", kMonths[(t.month + 11) % 12], t.day % 100, t.year % 10000);
  return b;
}

std::string log_time_text(const CivilTime& t) {
  char b[16];
  std::snprintf(b, sizeof b, "%02d:%02d", t.hour % 100, t.minute % 100);
  return b;
}

StationZone::~StationZone() {
  if (!tz_changed_) return;
  if (had_tz_) {
    setenv("TZ", old_tz_.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

bool StationZone::set(const std::string& text, std::string* err) {
  std::string v = text;
  while (!v.empty() && (v.back() == ' ' || v.back() == '\t')) v.pop_back();
  while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.erase(0, 1);
  if (v.empty()) {
    kind_ = kProcess;
    name_ = "local";
    read_spans();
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
    kind_ = kFixed;
    offset_ = (v[0] == '-' ? -1 : 1) * (h * 3600L + m * 60L);
    name_ = v;
    spans_.clear();
    return true;
  }
  // A zone name must name a zone file: the C library would take an unknown
  // name for UTC without a word.
  const char* dir = std::getenv("TZDIR");
  std::string base = dir && *dir ? dir : "/usr/share/zoneinfo";
  struct stat st;
  if (v.find("..") != std::string::npos || v[0] == '/' || stat((base + "/" + v).c_str(), &st) != 0 ||
      !S_ISREG(st.st_mode)) {
    *err = "TIMEZONE=" + v + " names no time zone (such as Asia/Tokyo) and no offset (such as +0900)";
    return false;
  }
  if (!tz_changed_) {
    const char* old = std::getenv("TZ");
    had_tz_ = old != nullptr;
    old_tz_ = old ? old : "";
    tz_changed_ = true;
  }
  setenv("TZ", v.c_str(), 1);
  tzset();
  kind_ = kNamed;
  name_ = v;
  read_spans();
  return true;
}

void StationZone::read_spans() {
  spans_.clear();
  // The file the C library reads for this zone.
  std::string path;
  if (kind_ == kNamed) {
    const char* dir = std::getenv("TZDIR");
    path = std::string(dir && *dir ? dir : "/usr/share/zoneinfo") + "/" + name_;
  } else {
    const char* tz = std::getenv("TZ");
    if (!tz) {
      path = "/etc/localtime";
    } else {
      if (*tz == ':') ++tz;
      if (!*tz) return;
      const char* dir = std::getenv("TZDIR");
      path = *tz == '/' ? std::string(tz) : std::string(dir && *dir ? dir : "/usr/share/zoneinfo") + "/" + tz;
    }
    tzset();
  }
  std::vector<long long> changes;
  std::string rule;
  if (!read_zone_file(path, &changes, &rule)) return;
  // Each span's offset asked at both ends of the stretch a log's time may fall
  // in (years 1 to 9999, a day either side); a span the C library answers
  // for otherwise (or not at all) leaves the zone to mktime.
  const bool fixed_after = fixed_rule(rule);
  std::vector<Span> spans;
  bool any = false;
  size_t n = changes.size() + (fixed_after || changes.empty() ? 1 : 0);
  for (size_t k = 0; k < n; ++k) {
    long long start = k == 0 ? LLONG_MIN : changes[k - 1];
    long long end = k < changes.size() ? changes[k] : LLONG_MAX;
    long long first = std::max(start, kFirst), last = std::min(end - 1, kLast);
    long a = 0, b = 0;
    if (first <= last) {
      if (!offset_at(first, &a) || !offset_at(last, &b) || a != b) return;
      min_offset_ = any ? std::min(min_offset_, a) : a;
      max_offset_ = any ? std::max(max_offset_, a) : a;
      any = true;
    }
    // A span no log's time reaches keeps offset 0: no reading falls in it.
    spans.push_back({start, a});
  }
  if (!any) return;
  spans_end_ = n > changes.size() ? LLONG_MAX : changes.back();
  spans_ = std::move(spans);
  // A local time of one reading for each offset: the middle of a long span.
  primes_.clear();
  for (size_t k = 0; k < spans_.size(); ++k) {
    bool have = false;
    for (const Prime& p : primes_) have = have || p.offset == spans_[k].offset;
    if (have) continue;
    long long first = std::max(spans_[k].start, kFirst);
    long long last = std::min((k + 1 < spans_.size() ? spans_[k + 1].start : spans_end_) - 1, kLast);
    long long mid = first + (last - first) / 2;
    long long u;
    if (first > last || !span_utc(mid + spans_[k].offset, &u) || u != mid) continue;
    primes_.push_back({spans_[k].offset, mid + spans_[k].offset});
  }
}

void StationZone::prime_mktime() const {
  for (const Prime& p : primes_) {
    if (p.offset != -last_shift_) continue;
    struct tm tm = tm_of(seconds_to_civil(p.local));
    mktime(&tm);
    return;
  }
}

bool StationZone::span_utc(long long local, long long* utc) const {
  if (spans_.empty()) return false;
  // Every reading of the local time lies in this window of UTC.
  long long lo = local - max_offset_, hi = local - min_offset_;
  if (hi >= spans_end_) return false;
  auto k = std::upper_bound(spans_.begin(), spans_.end(), lo, [](long long t, const Span& sp) { return t < sp.start; });
  if (k != spans_.begin()) --k;
  int readings = 0;
  long long found = 0;
  for (; k != spans_.end() && k->start <= hi; ++k) {
    long long end = k + 1 != spans_.end() ? (k + 1)->start : spans_end_;
    long long u = local - k->offset;
    if (u >= k->start && u < end) {
      ++readings;
      found = u;
    }
  }
  if (readings != 1) return false;
  *utc = found;
  return true;
}

bool StationZone::one_reading_at(long long local_seconds, long long* utc) const {
  if (kind_ == kFixed) {
    *utc = local_seconds - offset_;
    return true;
  }
  return span_utc(local_seconds, utc);
}

bool StationZone::local_to_utc(const CivilTime& local, long long* utc) const {
  if (!civil_valid(local)) return false;
  const long long seconds = civil_to_seconds(local);
  if (one_reading_at(seconds, utc)) {
    took_one_reading(seconds, *utc);
    return true;
  }
  if (shift_known_ && !mktime_in_step_) prime_mktime();
  mktime_in_step_ = true;
  struct tm tm = tm_of(local);
  time_t t = mktime(&tm);
  if (t == static_cast<time_t>(-1) && !(tm.tm_year == 69 && tm.tm_mon == 11 && tm.tm_mday == 31)) return false;
  *utc = static_cast<long long>(t);
  last_shift_ = *utc - seconds;
  shift_known_ = true;
  return true;
}

bool StationZone::one_reading_to_utc(const CivilTime& local, long long* utc) const {
  return civil_valid(local) && one_reading_at(civil_to_seconds(local), utc);
}

void StationZone::took_one_reading(long long local_seconds, long long utc) const {
  if (kind_ == kFixed) return;
  last_shift_ = utc - local_seconds;
  shift_known_ = true;
  mktime_in_step_ = false;
}

CivilTime StationZone::utc_to_local(long long utc) const {
  if (kind_ == kFixed) return seconds_to_civil(utc + offset_);
  // From the zone's offsets where they hold: the C library's localtime_r
  // gives the same, but takes a lock of the whole process each time (the
  // pieces of an import, read side by side, would wait on one another).
  if (!spans_.empty() && utc >= kFirst && utc <= kLast && utc < spans_end_) {
    auto k = std::upper_bound(spans_.begin(), spans_.end(), utc, [](long long t, const Span& sp) { return t < sp.start; });
    if (k != spans_.begin()) return seconds_to_civil(utc + (k - 1)->offset);
  }
  time_t t = static_cast<time_t>(utc);
  struct tm tm;
  if (!localtime_r(&t, &tm)) return seconds_to_civil(utc);
  CivilTime c;
  c.year = tm.tm_year + 1900;
  c.month = tm.tm_mon + 1;
  c.day = tm.tm_mday;
  c.hour = tm.tm_hour;
  c.minute = tm.tm_min;
  c.second = tm.tm_sec;
  return c;
}

}  // namespace zaro
