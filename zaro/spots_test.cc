#include "zaro/spots.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/helpers/cluster_standin.h"

namespace {

using zaro::Spot;
using zaro::SpotList;
using Clock = std::chrono::steady_clock;

TEST(SpotLine, TheFormsOfTheClusterPrograms) {
  struct Case {
    const char* line;
    long long hz;
    const char* call;
    const char* spotter;
    const char* comment;
    const char* time;
    const char* band;
    const char* mode;
    bool listed;
  } cases[] = {
      {"DX de JA1XYZ:     7025.0  JA2ABC       CW 599 TNX          1234Z JA", 7025000, "JA2ABC", "JA1XYZ",
       "CW 599 TNX", "1234Z", "40m", "CW", false},
      // A locator after the time; no mode named: the band plan's segment.
      {"DX de K1TTT:     14074.0  VK2DX        -12 dB                       0001Z FN42", 14074000, "VK2DX", "K1TTT",
       "-12 dB", "0001Z", "20m", "DATA", false},
      // A skimmer's spotter, two decimals, lower case.
      {"DX de W3LPL-#:   14025.55 ja6qqq/1     cw 23 dB 25 WPM CQ   2359z", 14025550, "JA6QQQ/1", "W3LPL-#",
       "cw 23 dB 25 WPM CQ", "2359Z", "20m", "CW", false},
      // USB is SSB; microwave in kHz.
      {"DX de JA1XYZ: 10368100.0 JR3BOT       USB 5/7 PM95>PM85   0300Z", 10368100000LL, "JR3BOT", "JA1XYZ",
       "USB 5/7 PM95>PM85", "0300Z", "3cm", "SSB", false},
      {"DX de DK0WCY:   144174.0  DL1ABC       FT8 -22 dB           1200Z JO60", 144174000, "DL1ABC", "DK0WCY",
       "FT8 -22 dB", "1200Z", "2m", "FT8", false},
      {"DX de JH7CL-@:   21080.0  F5ABC        RTTY 45.45           0859Z", 21080000, "F5ABC", "JH7CL-@",
       "RTTY 45.45", "0859Z", "15m", "RTTY", false},
      // No time at all: the comment runs to the end.
      {"DX de JA1XYZ: 1824.0 JA2ABC up 2", 1824000, "JA2ABC", "JA1XYZ", "up 2", "", "160m", "CW", false},
      // Outside every band: kept without a band or mode.
      {"DX de JA1XYZ: 27185.0 JA2ABC CB?  1234Z", 27185000, "JA2ABC", "JA1XYZ", "CB?", "1234Z", "", "", false},
      // The listing form of sh/dx.
      {"  7025.0  JA2ABC      4-Jan-2027 1234Z  CW 599   <JA1XYZ>", 7025000, "JA2ABC", "JA1XYZ", "CW 599", "1234Z",
       "40m", "CW", true},
      {" 50313.0  HL5XYZ     14-Jan-2027 0007Z  FT8 -18 dB PM95  <JA1XYZ-#>", 50313000, "HL5XYZ", "JA1XYZ-#",
       "FT8 -18 dB PM95", "0007Z", "6m", "FT8", true},
      {"1296200.0  K1ABC/P     4-Jan-2027 2300Z  <W3LPL-2>", 1296200000, "K1ABC/P", "W3LPL-2", "", "2300Z", "23cm",
       "SSB", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::optional<Spot> s = zaro::parse_spot_line(c.line);
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(s->hz, c.hz);
    EXPECT_EQ(s->call, c.call);
    EXPECT_EQ(s->spotter, c.spotter);
    EXPECT_EQ(s->comment, c.comment);
    EXPECT_EQ(s->time, c.time);
    EXPECT_STREQ(s->band ? s->band->name : "", c.band);
    EXPECT_EQ(s->mode, c.mode);
    EXPECT_EQ(s->listed, c.listed);
  }
  // A listing's date and time, in UTC.
  EXPECT_EQ(zaro::parse_spot_line("  7025.0  JA2ABC      4-Jan-2027 1234Z  CW 599   <JA1XYZ>")->utc, 1799066040LL);
  EXPECT_EQ(zaro::parse_spot_line(" 7025.0  JA2ABC  29-feb-2028 0000Z  <JA1XYZ>")->utc, 1835395200LL);
  EXPECT_EQ(zaro::parse_spot_line(" 7025.0  JA2ABC  4-Xyz-2027 0000Z  <JA1XYZ>")->utc, -1);
  EXPECT_EQ(zaro::parse_spot_line("DX de JA1XYZ: 7025.0 JA2ABC CW 1234Z")->utc, -1);
}

TEST(SpotLine, LinesThatAreNoSpots) {
  for (const char* line : {
           "To ALL de JA1XYZ: CQ contest",
           "WWV de W0MU <18>:   SFI=150, A=5, K=1, No Storms -> No Storms",
           "WCY de DK0WCY-1 <18> : K=2 expK=3 A=8 R=95 SFI=150 SA=eru GMF=qui Au=no",
           "JA1XYZ de JA7CL-2  4-Jan-2027 0300Z dxspider >",
           "JA3ZZZ de JA1XYZ: 7025 is busy tonight",
           "DX de JA1XYZ: not a spot at all",
           "DX de JA1XYZ:     7025.0",                               // no call
           "DX de JA1XYZ:     7O25.0  JA2ABC  CW",                    // a letter in the number
           "DX de JA1XYZ:     7025.0  JA-ABC  CW",                    // no call sign
           "DX de :     7025.0  JA2ABC  CW",                          // no spotter
           "DX de JA1XYZ:     0.0  JA2ABC  CW",                       // no frequency
           "DX de JA1XYZ:     7025.0001  JA2ABC  CW",                 // finer than a hertz
           "  7025.0  JA2ABC      4-Jan-2027 1234Z  CW 599   JA1XYZ",  // a listing without its spotter
           "  7025.0  JA2ABC      4-Jan-2027 2534Z  CW   <JA1XYZ>",   // no such time
           "1234 users online",
           "",
       }) {
    EXPECT_FALSE(zaro::parse_spot_line(line).has_value()) << line;
  }
}

// Bytes that are no printable ASCII never get into a spot's texts.
TEST(SpotLine, OnlyPrintableAsciiIsKept) {
  std::optional<Spot> s =
      zaro::parse_spot_line("DX de JA1XYZ:\x1b\x07 7025.0  JA2\x90" "ABC  CW \x82\xA0\xe3\x81\x82 599\x7f  1234Z");
  ASSERT_TRUE(s.has_value());
  EXPECT_EQ(s->call, "JA2ABC");
  EXPECT_EQ(s->comment, "CW 599");
  for (const std::string* t : {&s->call, &s->spotter, &s->comment, &s->time, &s->mode}) {
    for (char c : *t) EXPECT_TRUE(c >= 0x20 && c <= 0x7E) << static_cast<int>(static_cast<unsigned char>(c));
  }
}

// Every spot line of the stand-in's fixture (the three programs' forms and
// the listing) is read with its frequency to the hertz, and no other line is.
TEST(SpotLine, EverySpotOfTheFixture) {
  std::vector<FixtureLine> lines = cluster_fixture();
  int spots = 0, exact = 0;
  for (const FixtureLine& f : lines) {
    std::optional<Spot> s = zaro::parse_spot_line(f.text);
    if (!f.spot) {
      EXPECT_FALSE(s.has_value()) << f.text;
      continue;
    }
    ++spots;
    ASSERT_TRUE(s.has_value()) << f.text;
    EXPECT_EQ(s->call, f.call) << f.text;
    EXPECT_EQ(s->spotter, f.spotter) << f.text;
    EXPECT_NE(s->band, nullptr) << f.text;
    EXPECT_FALSE(s->mode.empty()) << f.text;
    if (s->hz == f.hz) ++exact;
  }
  EXPECT_GE(spots, 500);
  EXPECT_EQ(exact, spots);
  std::printf("fixture: %d spot lines, %d read with the frequency exact; %zu lines in all\n", spots, exact,
              lines.size());
}

TEST(SpotLine, ModeFromTheCommentOrTheBandPlan) {
  EXPECT_EQ(zaro::mode_in_comment("cq lsb 5/9"), "SSB");
  EXPECT_EQ(zaro::mode_in_comment("FT4 -10dB"), "FT4");
  EXPECT_EQ(zaro::mode_in_comment("sstv pic"), "SSTV");
  EXPECT_EQ(zaro::mode_in_comment("599 TNX QSL via JA1XYZ"), "");
  EXPECT_EQ(zaro::mode_in_comment("CWT"), "");  // a word that only begins with a mode
  struct Case {
    long long hz;
    const char* mode;
  } cases[] = {{7000000, "CW"},      {7039999, "CW"},       {7040000, "DATA"},   {7074000, "DATA"},
               {7150000, "SSB"},     {14195000, "SSB"},     {50313000, "DATA"},  {145000000, "FM"},
               {432100000, "SSB"},   {433000000, "FM"},     {10368100000LL, "CW"}, {10368200000LL, "SSB"},
               {27185000, ""},       {2400000000LL, ""}};
  for (const Case& c : cases) EXPECT_EQ(zaro::mode_of_segment(c.hz), c.mode) << c.hz;
}

Spot spot(const char* call, long long hz, Clock::time_point heard) {
  Spot s;
  s.call = call;
  s.hz = hz;
  s.band = band_of_hz(hz);
  s.heard = heard;
  return s;
}

TEST(SpotList, NewestFirstAndTheSameStationOnTheSameBandReplaced) {
  Clock::time_point t0 = Clock::now();
  SpotList l;
  l.add(spot("JA2ABC", 7025000, t0));
  l.add(spot("JA2ABC", 14025000, t0 + std::chrono::minutes(1)));  // another band: both kept
  l.add(spot("JH1XYZ", 7030000, t0 + std::chrono::minutes(2)));
  l.add(spot("JA2ABC", 7027000, t0 + std::chrono::minutes(9)));  // within 10 minutes: replaces
  ASSERT_EQ(l.size(), 3u);
  EXPECT_EQ(l.at(0).hz, 7027000);
  EXPECT_EQ(l.at(1).call, "JH1XYZ");
  EXPECT_EQ(l.at(2).hz, 14025000);
  // Ten minutes after: a spot of its own.
  l.add(spot("JA2ABC", 7029000, t0 + std::chrono::minutes(19)));
  EXPECT_EQ(l.size(), 4u);
  EXPECT_EQ(l.at(0).hz, 7029000);
  EXPECT_EQ(l.at(1).hz, 7027000);
  // An older spot (a listing's) goes in by its time, and never over a newer one.
  l.add(spot("W1AW", 14030000, t0 + std::chrono::minutes(3)));
  l.add(spot("JH1XYZ", 7031000, t0 + std::chrono::minutes(1)));
  ASSERT_EQ(l.size(), 5u);
  EXPECT_EQ(l.at(2).call, "W1AW");
  EXPECT_EQ(l.at(3).hz, 7030000);
}

TEST(SpotList, TwoHundredKept) {
  Clock::time_point t0 = Clock::now();
  SpotList l;
  for (int i = 0; i < 1000; ++i) {
    l.add(spot(("JA" + std::to_string(i % 10) + "A" + std::string(1, static_cast<char>('A' + i / 10 % 26)) +
                std::string(1, static_cast<char>('A' + i / 260)))
                   .c_str(),
               14000000 + i * 100, t0 + std::chrono::seconds(i)));
  }
  ASSERT_EQ(l.size(), SpotList::kMaxSpots);
  EXPECT_EQ(l.at(0).hz, 14000000 + 999 * 100);
  EXPECT_EQ(l.at(199).hz, 14000000 + 800 * 100);
}

}  // namespace
