#include "zaro/interchange/station_time.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

using namespace zaro;

namespace {

// The process's own zone for the length of a test.
struct ProcessTz {
  explicit ProcessTz(const char* tz) {
    const char* old = std::getenv("TZ");
    had_ = old != nullptr;
    if (old) old_ = old;
    setenv("TZ", tz, 1);
    tzset();
  }
  ~ProcessTz() {
    if (had_) {
      setenv("TZ", old_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  bool had_;
  std::string old_;
};

std::string utc_of(const StationZone& z, const char* date, const char* time) {
  CivilTime t;
  long long s = 0;
  if (!parse_log_date(date, &t) || !parse_log_time(time, &t) || !z.local_to_utc(t, &s)) return "no";
  CivilTime u = seconds_to_civil(s);
  char b[32];
  std::snprintf(b, sizeof b, "%04d%02d%02d %02d%02d", u.year, u.month, u.day, u.hour, u.minute);
  return b;
}

TEST(StationZone, LocalTimesInUtcWhateverTheProcessZone) {
  const struct {
    const char* process_tz;
    const char* key;  // TIMEZONE, "" without
    const char* date;
    const char* time;
    const char* utc;
  } cases[] = {
      {"UTC", "Asia/Tokyo", "Dec/21/2026", "08:30", "20261220 2330"},
      {"Asia/Tokyo", "", "Dec/21/2026", "08:30", "20261220 2330"},
      {"America/New_York", "+0900", "Jan/01/2027", "00:00", "20261231 1500"},
      {"UTC", "+09:00", "Mar/01/2024", "08:59", "20240229 2359"},
      {"UTC", "-0500", "Dec/31/2026", "20:00", "20270101 0100"},
      {"UTC", "Europe/Berlin", "Jul/01/2026", "12:00", "20260701 1000"},  // summer time
      {"UTC", "Europe/Berlin", "Jan/01/2026", "12:00", "20260101 1100"},
      {"Asia/Tokyo", "", "Feb/30/2026", "08:30", "no"},
      {"Asia/Tokyo", "", "dec/21/2026", "24:00", "no"},
  };
  for (const auto& c : cases) {
    ProcessTz tz(c.process_tz);
    StationZone z;
    std::string err;
    ASSERT_TRUE(z.set(c.key, &err)) << err;
    EXPECT_EQ(utc_of(z, c.date, c.time), c.utc) << c.process_tz << " " << c.key << " " << c.date << " " << c.time;
    // And back.
    if (std::string(c.utc) != "no") {
      CivilTime t;
      long long s;
      parse_log_date(c.date, &t);
      parse_log_time(c.time, &t);
      ASSERT_TRUE(z.local_to_utc(t, &s));
      CivilTime back = z.utc_to_local(s);
      EXPECT_EQ(log_date_text(back) + " " + log_time_text(back),
                std::string(c.date) + " " + c.time);
    }
  }
}

TEST(StationZone, TheProcessZoneComesBackAfterANamedOne) {
  ProcessTz tz("America/New_York");
  {
    StationZone z;
    std::string err;
    ASSERT_TRUE(z.set("Asia/Tokyo", &err));
  }
  EXPECT_STREQ(std::getenv("TZ"), "America/New_York");
}

TEST(StationZone, RefusesNamesWithoutAZoneAndMalformedOffsets) {
  for (const char* bad : {"Asia/Tokio", "JST", "+9", "+0960", "+2500", "../../etc/passwd", "/etc/localtime"}) {
    StationZone z;
    std::string err;
    EXPECT_FALSE(z.set(bad, &err)) << bad;
    EXPECT_NE(err.find("TIMEZONE"), std::string::npos);
  }
}

// local_to_utc answers from the zone's own offsets where it can: every
// answer must be mktime's, over centuries, at the changes of summer time (a
// local time that does not exist, one that exists twice: mktime's answer
// then hangs on the one before, so both are asked the same times in the same
// order), in zones with summer time of an hour, of half an hour (Lord Howe),
// below standard time (Dublin), a day skipped (Apia), one that never changed,
// and the process's own.
// The zones the conversions are held against, each with the process's own
// zone ("" for the station's: the process's).
struct ZoneCase {
  const char* process_tz;
  const char* key;
};
const ZoneCase kZones[] = {
    {"UTC", "Europe/London"},      {"UTC", "America/New_York"}, {"UTC", "Asia/Tokyo"},
    {"UTC", "Australia/Lord_Howe"}, {"UTC", "Europe/Dublin"},    {"UTC", "Pacific/Apia"},
    {"Europe/Berlin", ""},          {"UTC", "Etc/GMT-14"},
};

// Seconds (as if UTC) in a sweep of odd steps from 1800 to 2100, and the
// first and last of the calendar.
std::vector<long long> sweep() {
  std::vector<long long> t;
  for (long long s = civil_to_seconds({1800, 1, 1, 0, 0, 0}); s < civil_to_seconds({2100, 1, 1, 0, 0, 0});
       s += 1009 * 60 + 7) {
    t.push_back(s);
  }
  t.push_back(civil_to_seconds({1, 1, 1, 0, 0, 0}));
  t.push_back(civil_to_seconds({9999, 12, 31, 23, 59, 59}));
  return t;
}

TEST(StationZone, EveryLocalTimeAsMktimeAnswersIt) {
  auto mktime_of = [](long long local, long long* utc) {
    CivilTime c = seconds_to_civil(local);
    struct tm tm = {};
    tm.tm_year = c.year - 1900;
    tm.tm_mon = c.month - 1;
    tm.tm_mday = c.day;
    tm.tm_hour = c.hour;
    tm.tm_min = c.minute;
    tm.tm_sec = c.second;
    tm.tm_isdst = -1;
    time_t t = mktime(&tm);
    *utc = t;
    return t != static_cast<time_t>(-1);
  };
  for (const ZoneCase& zc : kZones) {
    ProcessTz tz(zc.process_tz);
    StationZone z;
    std::string err;
    ASSERT_TRUE(z.set(zc.key, &err)) << err;
    // The local times: a sweep of odd steps from 1800 to 2100, the first and
    // last of the calendar, and every ten minutes around each change of
    // offset from 1850 to 2045 (found every six hours).
    std::vector<long long> locals = sweep();
    long before = 0;
    int changes = 0;
    for (long long u = civil_to_seconds({1850, 1, 1, 0, 0, 0}); u < civil_to_seconds({2045, 1, 1, 0, 0, 0});
         u += 6 * 3600) {
      time_t t = static_cast<time_t>(u);
      struct tm tm;
      ASSERT_TRUE(localtime_r(&t, &tm));
      if (tm.tm_gmtoff != before && u > civil_to_seconds({1850, 1, 1, 0, 0, 0})) {
        ++changes;
        for (long long l = u - 6 * 3600 + before - 3 * 3600; l < u + tm.tm_gmtoff + 3 * 3600; l += 600) {
          locals.push_back(l);
        }
      }
      before = tm.tm_gmtoff;
    }
    if (std::string(zc.key) != "Asia/Tokyo" && std::string(zc.key) != "Etc/GMT-14") {
      EXPECT_GT(changes, 10) << zc.key;
    }
    // The same start for both: a time of one reading.
    const long long start = civil_to_seconds({2000, 1, 15, 12, 0, 0});
    long long ignored;
    std::vector<long long> want(locals.size()), got(locals.size());
    std::vector<char> want_ok(locals.size()), got_ok(locals.size());
    mktime_of(start, &ignored);
    for (size_t i = 0; i < locals.size(); ++i) want_ok[i] = mktime_of(locals[i], &want[i]);
    ASSERT_TRUE(z.local_to_utc(seconds_to_civil(start), &ignored));
    for (size_t i = 0; i < locals.size(); ++i) got_ok[i] = z.local_to_utc(seconds_to_civil(locals[i]), &got[i]);
    int wrong = 0;
    for (size_t i = 0; i < locals.size(); ++i) {
      if (want_ok[i] != got_ok[i] || (want_ok[i] && want[i] != got[i])) {
        CivilTime c = seconds_to_civil(locals[i]);
        if (++wrong <= 5) {
          ADD_FAILURE() << zc.key << " " << c.year << "-" << c.month << "-" << c.day << " " << c.hour << ":"
                        << c.minute << ":" << c.second << ": mktime " << want[i] << ", local_to_utc " << got[i];
        }
      }
    }
    EXPECT_EQ(wrong, 0) << zc.key << " of " << locals.size();
  }
}

// Every UTC time comes back as the station's local time as localtime_r
// gives it: a sweep of odd steps from 1800 to 2100, the first and last
// seconds of the calendar, and every ten minutes around each change of offset.
TEST(StationZone, EveryUtcTimeAsLocaltimeAnswersIt) {
  for (const ZoneCase& zc : kZones) {
    ProcessTz tz(zc.process_tz);
    StationZone z;
    std::string err;
    ASSERT_TRUE(z.set(zc.key, &err)) << err;
    std::vector<long long> utcs = sweep();
    long before = 0;
    for (long long u = civil_to_seconds({1850, 1, 1, 0, 0, 0}); u < civil_to_seconds({2045, 1, 1, 0, 0, 0});
         u += 6 * 3600) {
      time_t t = static_cast<time_t>(u);
      struct tm tm;
      ASSERT_TRUE(localtime_r(&t, &tm));
      if (tm.tm_gmtoff != before) {
        for (long long v = u - 6 * 3600 - 600; v <= u + 600; v += 600) utcs.push_back(v);
        // The very second of the change, and the one before.
        long long lo = u - 6 * 3600, hi = u;  // before it, and after
        while (hi - lo > 1) {
          long long mid = lo + (hi - lo) / 2;
          time_t w = static_cast<time_t>(mid);
          struct tm m;
          ASSERT_TRUE(localtime_r(&w, &m));
          (m.tm_gmtoff == tm.tm_gmtoff ? hi : lo) = mid;
        }
        utcs.push_back(lo);
        utcs.push_back(hi);
      }
      before = tm.tm_gmtoff;
    }
    int wrong = 0;
    for (long long u : utcs) {
      time_t t = static_cast<time_t>(u);
      struct tm tm;
      ASSERT_TRUE(localtime_r(&t, &tm));
      CivilTime c = z.utc_to_local(u);
      if (c.year != tm.tm_year + 1900 || c.month != tm.tm_mon + 1 || c.day != tm.tm_mday || c.hour != tm.tm_hour ||
          c.minute != tm.tm_min || c.second != tm.tm_sec) {
        if (++wrong <= 5) {
          ADD_FAILURE() << zc.key << " at " << u << ": localtime_r " << tm.tm_year + 1900 << "-" << tm.tm_mon + 1 << "-"
                        << tm.tm_mday << " " << tm.tm_hour << ":" << tm.tm_min << ":" << tm.tm_sec << ", utc_to_local "
                        << c.year << "-" << c.month << "-" << c.day << " " << c.hour << ":" << c.minute << ":"
                        << c.second;
        }
      }
    }
    EXPECT_EQ(wrong, 0) << zc.key << " of " << utcs.size();
  }
}

TEST(CivilTime, SecondsBothWaysOverCenturies) {
  for (long long s : {0LL, 951782400LL, 4102444799LL, -86400LL, 253402300799LL}) {
    EXPECT_EQ(civil_to_seconds(seconds_to_civil(s)), s);
  }
  CivilTime t = seconds_to_civil(951782400);  // 2000-02-29
  EXPECT_EQ(t.year * 10000 + t.month * 100 + t.day, 20000229);
}

}  // namespace
