#include "zaro/interchange/local_times.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

using namespace zaro;

namespace {

// Every local time of a stretch, taken in a row as an import takes them,
// comes out as the zone's own conversion says, wherever the zone's clock
// shows it once: across both changes of a year with summer time, in a zone
// without, and at a fixed offset. A time the clock never shows is refused
// as the zone refuses it, or given as the zone gives it.
TEST(LocalTimes, AgreeWithTheZoneWhereItsClockShowsATimeOnce) {
  for (const char* name : {"America/New_York", "Asia/Tokyo", "+0530", "Australia/Lord_Howe"}) {
    StationZone zone;
    std::string err;
    ASSERT_TRUE(zone.set(name, &err)) << err;
    LocalTimes times(zone);
    long checked = 0;
    for (long long u = civil_to_seconds({2026, 1, 1, 0, 0, 0}); u < civil_to_seconds({2027, 1, 1, 0, 0, 0});
         u += 7 * 60 + 13) {
      CivilTime local = zone.utc_to_local(u);
      // The same local time one hour either side: the clocks show it twice.
      bool twice = false;
      for (long long d : {-5400LL, -3600LL, -1800LL, 1800LL, 3600LL, 5400LL}) {
        CivilTime o = zone.utc_to_local(u + d);
        if (o.year == local.year && o.month == local.month && o.day == local.day && o.hour == local.hour &&
            o.minute == local.minute && o.second == local.second) {
          twice = true;
        }
      }
      if (twice) continue;
      long long want = 0, got = 0;
      ASSERT_TRUE(zone.local_to_utc(local, &want));
      ASSERT_TRUE(times.to_utc(local, &got)) << name << " " << u;
      ASSERT_EQ(got, want) << name << " " << u;
      ASSERT_EQ(got, u) << name;
      ++checked;
    }
    EXPECT_GT(checked, 70000) << name;
    // 02:30 on the day New York's clocks go forward is no time there.
    CivilTime gap{2026, 3, 8, 2, 30, 0};
    long long want = 0, got = 0;
    bool zone_says = zone.local_to_utc(gap, &want);
    ASSERT_EQ(times.to_utc(gap, &got), zone_says) << name;
    if (zone_says) {
      EXPECT_EQ(got, want) << name;
    }
    EXPECT_FALSE(times.to_utc({2026, 2, 29, 12, 0, 0}, &got)) << name;
  }
}

// A local time converted again keeps its first answer, after thousands of
// others have been converted in between (the table has grown meanwhile):
// here the hour New York's clocks repeat, first converted among summer
// times, then again after winter times, where the zone asked afresh may
// give the other reading.
TEST(LocalTimes, ATimeConvertedAgainKeepsItsFirstAnswer) {
  StationZone zone;
  std::string err;
  ASSERT_TRUE(zone.set("America/New_York", &err)) << err;
  LocalTimes times(zone);
  const CivilTime twice{2026, 11, 1, 1, 30, 0};
  long long u = 0, first = 0, again = 0;
  ASSERT_TRUE(times.to_utc({2026, 7, 1, 12, 0, 0}, &u));
  ASSERT_TRUE(times.to_utc(twice, &first));
  EXPECT_TRUE(first == civil_to_seconds(twice) + 4 * 3600 || first == civil_to_seconds(twice) + 5 * 3600) << first;
  for (int m = 0; m < 5000; ++m) {
    CivilTime winter{2026, 12, 1 + m / 1440, m / 60 % 24, m % 60, 0};
    ASSERT_TRUE(times.to_utc(winter, &u));
    ASSERT_EQ(u, civil_to_seconds(winter) + 5 * 3600);
  }
  ASSERT_TRUE(times.to_utc(twice, &again));
  EXPECT_EQ(again, first);
  // Times earlier than those converted, in no order, each twice (more than
  // the table first holds): the zone's answers, and the same again.
  for (int round = 0; round < 2; ++round) {
    for (int m = 0; m < 3000; ++m) {
      int k = (m * 7919) % 3000;
      CivilTime winter{2026, 1, 1 + k / 1440, k / 60 % 24, k % 60, 0};
      ASSERT_TRUE(times.to_utc(winter, &u));
      ASSERT_EQ(u, civil_to_seconds(winter) + 5 * 3600) << round << " " << k;
    }
  }
  ASSERT_TRUE(times.to_utc(twice, &again));
  EXPECT_EQ(again, first);
  // The same for the hour repeated a year before, first met out of order.
  const CivilTime twice_before{2025, 11, 2, 1, 30, 0};
  long long first_before = 0, again_before = 0;
  ASSERT_TRUE(times.to_utc(twice_before, &first_before));
  ASSERT_TRUE(times.to_utc({2025, 7, 1, 12, 0, 0}, &u));
  ASSERT_TRUE(times.to_utc({2025, 12, 1, 12, 0, 0}, &u));
  ASSERT_TRUE(times.to_utc(twice_before, &again_before));
  EXPECT_EQ(again_before, first_before);
}

// Times converted in pieces, each piece alone, then taken in order by the
// LocalTimes of the whole text: each has the answer it has converted one by
// one, and the zone goes on from the same last answer. That shows in the
// hour New York's clocks repeat, whose reading follows the answer before.
TEST(LocalTimes, PiecesConvertedAloneLeaveTheZoneAsOneByOne) {
  const CivilTime twice{2026, 11, 1, 1, 30, 0};
  const CivilTime summer1{2026, 10, 30, 12, 0, 0}, summer2{2026, 10, 31, 12, 0, 0};
  const CivilTime winter1{2026, 11, 2, 12, 0, 0}, winter2{2026, 11, 3, 12, 0, 0};
  const struct {
    const char* what;
    std::vector<CivilTime> first, second;
  } cases[] = {
      // The last time the zone converts is summer2: winter1 again is known.
      {"summer last, a time met again after it", {summer1, winter1}, {summer2, winter1}},
      {"winter last", {summer1, winter1}, {summer2, winter2}},
  };
  long long answers[2] = {0, 0};
  for (size_t c = 0; c < 2; ++c) {
    SCOPED_TRACE(cases[c].what);
    StationZone one_zone;
    std::string err;
    ASSERT_TRUE(one_zone.set("America/New_York", &err)) << err;
    LocalTimes one(one_zone);
    long long u = 0, v = 0;
    for (const auto* piece : {&cases[c].first, &cases[c].second}) {
      for (const CivilTime& t : *piece) ASSERT_TRUE(one.to_utc(t, &u));
    }
    ASSERT_TRUE(one.to_utc(twice, &answers[c]));
    // Whatever the C library was asked last (its answers follow it too).
    for (const CivilTime& asked_last : {summer1, winter1}) {
      StationZone zone;
      ASSERT_TRUE(zone.set("America/New_York", &err)) << err;
      LocalTimes whole(zone), a(zone, true), b(zone, true);
      for (const auto* piece : {&cases[c].first, &cases[c].second}) {
        for (const CivilTime& t : *piece) {
          ASSERT_TRUE((piece == &cases[c].first ? a : b).to_utc(t, &v));
          ASSERT_TRUE(one.to_utc(t, &u));
          EXPECT_EQ(u, v);
        }
      }
      EXPECT_FALSE(a.wanting() || b.wanting());
      LocalTimes alone(zone, true);
      EXPECT_FALSE(alone.to_utc(twice, &v));  // two readings: not for a piece alone
      EXPECT_TRUE(alone.wanting());
      whole.take_from(a);
      whole.take_from(b);
      struct tm tm = {};
      tm.tm_year = asked_last.year - 1900;
      tm.tm_mon = asked_last.month - 1;
      tm.tm_mday = asked_last.day;
      tm.tm_hour = asked_last.hour;
      tm.tm_isdst = -1;
      mktime(&tm);
      ASSERT_TRUE(whole.to_utc(twice, &v));
      EXPECT_EQ(v, answers[c]);
      // The same times given one by one with the zone's one reading of each.
      StationZone zone2;
      ASSERT_TRUE(zone2.set("America/New_York", &err)) << err;
      LocalTimes given(zone2);
      for (const auto* piece : {&cases[c].first, &cases[c].second}) {
        for (const CivilTime& t : *piece) {
          ASSERT_TRUE(zone2.one_reading_to_utc(t, &u));
          EXPECT_EQ(given.one_reading(civil_to_seconds(t), u), u);
        }
      }
      mktime(&tm);
      ASSERT_TRUE(given.to_utc(twice, &v));
      EXPECT_EQ(v, answers[c]);
    }
  }
  EXPECT_NE(answers[0], answers[1]);  // the zone's last answer counts
}

TEST(LocalTimes, TextsAsTheLogWritesThem) {
  for (CivilTime t : {CivilTime{1994, 1, 5, 0, 0, 0}, CivilTime{2026, 12, 31, 23, 59, 59}, CivilTime{1, 2, 9, 9, 5, 0},
                      CivilTime{9999, 11, 30, 12, 34, 56}, CivilTime{12345, 13, 0, 100, -1, 0}}) {
    EXPECT_EQ(local_date_text(t), log_date_text(t));
    EXPECT_EQ(local_time_text(t), log_time_text(t));
  }
}

}  // namespace
