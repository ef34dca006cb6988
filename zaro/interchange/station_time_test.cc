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

// A zone is read, never made the process's own: the environment and the C
// library's local time stay as they were.
TEST(StationZone, LeavesTheProcessEnvironmentAlone) {
  ProcessTz tz("America/New_York");
  StationZone z;
  std::string err;
  ASSERT_TRUE(z.set("Asia/Tokyo", &err));
  EXPECT_STREQ(std::getenv("TZ"), "America/New_York");
  time_t t = 1798761600;  // 2027-01-01 00:00 UTC
  struct tm tm;
  ASSERT_TRUE(localtime_r(&t, &tm));
  EXPECT_EQ(tm.tm_hour, 19);
  EXPECT_EQ(utc_of(z, "Jan/01/2027", "09:00"), "20270101 0000");
}

TEST(StationZone, RefusesNamesWithoutAZoneAndMalformedOffsets) {
  for (const char* bad : {"Asia/Tokio", "JST", "+9", "+0960", "+2500", "../../etc/passwd", "/etc/localtime"}) {
    StationZone z;
    std::string err;
    EXPECT_FALSE(z.set(bad, &err)) << bad;
    EXPECT_NE(err.find("TIMEZONE"), std::string::npos);
  }
}

// At the changes of summer time: a local time the clocks repeat is its first
// reading (still summer time); one they skip is read with the offset before
// the change (02:30 is 03:30 summer time). Around them each time has one
// reading, and every UTC time comes back as its local time.
TEST(StationZone, TheRepeatedAndTheSkippedHour) {
  const struct {
    const char* zone;
    const char* date;
    const char* time;
    const char* utc;
  } cases[] = {
      // London, spring 2027: 01:00 GMT becomes 02:00 BST on Mar 28.
      {"Europe/London", "Mar/28/2027", "00:59", "20270328 0059"},
      {"Europe/London", "Mar/28/2027", "01:30", "20270328 0130"},  // skipped: read in GMT
      {"Europe/London", "Mar/28/2027", "02:00", "20270328 0100"},
      // London, autumn: 02:00 BST becomes 01:00 GMT on Oct 31; 01:00-01:59 twice.
      {"Europe/London", "Oct/31/2027", "00:59", "20271030 2359"},
      {"Europe/London", "Oct/31/2027", "01:30", "20271031 0030"},  // repeated: the first, in BST
      {"Europe/London", "Oct/31/2027", "02:00", "20271031 0200"},
      // New York, spring: 02:00 EST becomes 03:00 EDT on Mar 14.
      {"America/New_York", "Mar/14/2027", "01:59", "20270314 0659"},
      {"America/New_York", "Mar/14/2027", "02:30", "20270314 0730"},  // skipped: read in EST
      {"America/New_York", "Mar/14/2027", "03:00", "20270314 0700"},
      // New York, autumn: 02:00 EDT becomes 01:00 EST on Nov 7.
      {"America/New_York", "Nov/07/2027", "00:59", "20271107 0459"},
      {"America/New_York", "Nov/07/2027", "01:30", "20271107 0530"},  // repeated: the first, in EDT
      {"America/New_York", "Nov/07/2027", "02:00", "20271107 0700"},
      // Tokyo keeps one offset all year.
      {"Asia/Tokyo", "Mar/14/2027", "02:30", "20270313 1730"},
      {"Asia/Tokyo", "Nov/07/2027", "01:30", "20271106 1630"},
  };
  ProcessTz tz("UTC");
  for (const auto& c : cases) {
    StationZone z;
    std::string err;
    ASSERT_TRUE(z.set(c.zone, &err)) << err;
    EXPECT_EQ(utc_of(z, c.date, c.time), c.utc) << c.zone << " " << c.date << " " << c.time;
  }
  // Both readings of the repeated hour come back as the same local time.
  StationZone ny;
  std::string err;
  ASSERT_TRUE(ny.set("America/New_York", &err));
  for (long long utc : {1825565400LL, 1825569000LL}) {  // 2027-11-07 05:30 and 06:30 UTC
    CivilTime back = ny.utc_to_local(utc);
    EXPECT_EQ(log_date_text(back) + " " + log_time_text(back), "Nov/07/2027 01:30") << utc;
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
