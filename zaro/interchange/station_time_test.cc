#include "zaro/interchange/station_time.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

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

TEST(CivilTime, SecondsBothWaysOverCenturies) {
  for (long long s : {0LL, 951782400LL, 4102444799LL, -86400LL, 253402300799LL}) {
    EXPECT_EQ(civil_to_seconds(seconds_to_civil(s)), s);
  }
  CivilTime t = seconds_to_civil(951782400);  // 2000-02-29
  EXPECT_EQ(t.year * 10000 + t.month * 100 + t.day, 20000229);
}

}  // namespace
