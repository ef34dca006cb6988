/*
 * Checks the cluster code without a server: settings go through cluster_open, while spot lines,
 * link states and times are made by hand and passed to the functions that judge and queue them.
 * Because each of those takes its "now" as an argument, waits of seconds or minutes are tested by
 * adding to t0 and never by sleeping. The last test works on a real log in a temporary directory,
 * since telling new from worked needs earlier contacts.
 */
#include "zaro/cluster.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "common/cp932.h"
#include "tests/helpers/global_state.h"
#include "tests/helpers/temp_log_dir.h"

namespace {

using zaro::Cluster;
using zaro::Spot;
using zaro::SpotNews;
using Clock = std::chrono::steady_clock;

// Replaces the time the parser left with a chosen one, so that an age in a test depends on its
// arguments alone.
Spot spot(const char* line, Clock::time_point heard) {
  std::optional<Spot> s = zaro::parse_spot_line(line);
  EXPECT_TRUE(s.has_value()) << line;
  s->heard = heard;
  return *s;
}

// The spoken texts are CP932, the expected ones here UTF-8; without this step they could not be
// compared.
std::vector<std::string> utf8(const std::vector<std::string>& v) {
  std::vector<std::string> out;
  for (const std::string& s : v) out.push_back(cp932_to_utf8(s));
  return out;
}

// Each row runs the settings through cluster_open and looks at two results: whether a worker was
// made, and which error cluster_notices says.
TEST(ClusterSettings, WhatTheControlFileAndTheEnvironmentName) {
  struct Case {
    const char* cluster;
    const char* env;
    const char* mycall;
    bool worker;
    const char* said;  // the setting's error, or ""
  } cases[] = {
      {"127.0.0.1:7300", nullptr, "ja1xyz", true, ""},
      {"127.0.0.1:7300", "", "JA1XYZ", true, ""},   // an empty ZARO_CLUSTER counts as not set
      {"", "127.0.0.1:7300", "JA1XYZ/1", true, ""},  // ZARO_CLUSTER alone
      {"", nullptr, "JA1XYZ", false, ""},           // none named: nothing at all
      {"dx.example.net", nullptr, "JA1XYZ", false, "CLUSTERﾉ ｾｯﾃｲｶﾞ ﾏﾁｶﾞｯﾃｲﾏｽ"},
      {"dx.example.net:0", nullptr, "JA1XYZ", false, "CLUSTERﾉ ｾｯﾃｲｶﾞ ﾏﾁｶﾞｯﾃｲﾏｽ"},
      {"127.0.0.1:7300", "dx.example.net:99999", "JA1XYZ", false, "CLUSTERﾉ ｾｯﾃｲｶﾞ ﾏﾁｶﾞｯﾃｲﾏｽ"},
      {"127.0.0.1:7300", nullptr, "", false, "MYCALLｶﾞ ｾｯﾃｲｻﾚﾃｲﾏｾﾝ"},
      {"127.0.0.1:7300", nullptr, "JA 1XYZ", false, "MYCALLｶﾞ ｾｯﾃｲｻﾚﾃｲﾏｾﾝ"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.cluster) + " / " + (c.env ? c.env : "(unset)"));
    zaro::Config cfg;
    cfg.cluster = c.cluster;
    cfg.mycall = c.mycall;
    Cluster cl;
    // Only the worker's existence is checked, so nothing has to listen on the port.
    zaro::cluster_open(&cl, cfg, c.env);
    EXPECT_EQ(cl.worker != nullptr, c.worker);
    std::vector<std::string> log;
    // The state is a blank one and not the worker's own, so the outcome does not hang on how far a
    // connection has come.
    std::vector<std::string> said = utf8(zaro::cluster_notices(cl, ClusterState{}, Clock::now(), &log));
    if (*c.said) {
      EXPECT_EQ(said, std::vector<std::string>{c.said});
      ASSERT_EQ(log.size(), 1u);
      // rfind from position 0 finds the text only at the very start, so this asks for the prefix.
      EXPECT_EQ(log[0].rfind("zaro: cluster: ", 0), 0u) << log[0];
      // Said once.
      EXPECT_TRUE(zaro::cluster_notices(cl, ClusterState{}, Clock::now(), nullptr).empty());
    } else {
      EXPECT_TRUE(said.empty());
    }
  }
}

// "yes" and "no" count by their first letter, NEW in either case as a whole word, and "ALL" is no
// known value and falls back to NEW.
TEST(ClusterSettings, SpeakBandsAndTune) {
  struct Case {
    const char* speak;
    Cluster::Say want;
  } cases[] = {{"", Cluster::kSayNew},   {"NEW", Cluster::kSayNew}, {"new", Cluster::kSayNew},
               {"Y", Cluster::kSayAll},  {"yes", Cluster::kSayAll}, {"N", Cluster::kSayNone},
               {"no", Cluster::kSayNone}, {"ALL", Cluster::kSayNew}};
  for (const Case& c : cases) {
    zaro::Config cfg;
    cfg.clusterspeak = c.speak;
    Cluster cl;
    zaro::cluster_open(&cl, cfg, nullptr);
    EXPECT_EQ(cl.say, c.want) << c.speak;
  }
  zaro::Config cfg;
  cfg.clusterbands = "40m, 20M,6m;2m 70cm,11m";
  cfg.rigtune = 'Y';
  Cluster cl;
  zaro::cluster_open(&cl, cfg, nullptr);
  // Six names come out of the mixed commas, semicolon and blanks; 11m is no band, which leaves
  // five.
  ASSERT_EQ(cl.bands.size(), 5u);
  // "20M" was found in spite of its capital, and the order of the setting is kept.
  EXPECT_STREQ(cl.bands[1]->name, "20m");
  EXPECT_TRUE(cl.tune);
  // The band that is none goes to the log.
  std::vector<std::string> log;
  zaro::cluster_notices(cl, ClusterState{}, Clock::now(), &log);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find("11m"), std::string::npos);
}

// Walks one Cluster through lost, back and a name that does not resolve. The order matters, as
// each step relies on what the one before left in told.
TEST(ClusterLink, LostAndBackSaidOnceEach) {
  zaro::Config cfg;
  cfg.cluster = "127.0.0.1:1";  // nothing listens there
  cfg.mycall = "JA1XYZ";
  Cluster cl;
  // The worker is needed only because cluster_notices stops early without one; the states it
  // judges are the made-up ones below.
  zaro::cluster_open(&cl, cfg, nullptr);
  ClusterState down;
  down.link = ClusterState::kDown;
  down.fault = ClusterState::kConnect;
  down.detail = "connect: Connection refused";
  ClusterState up;
  up.link = ClusterState::kUp;
  Clock::time_point t0 = Clock::now();
  // The time the link has been up counts from here: 1 second is too short, 2 seconds just enough.
  up.up_since = t0;
  std::vector<std::string> log;
  EXPECT_TRUE(zaro::cluster_notices(cl, ClusterState{}, t0, &log).empty());  // the first attempt is not over
  EXPECT_EQ(utf8(zaro::cluster_notices(cl, down, t0, &log)), std::vector<std::string>{"ｸﾗｽﾀﾆ ﾂﾅｶﾞﾘﾏｾﾝ"});
  EXPECT_TRUE(zaro::cluster_notices(cl, down, t0, &log).empty());
  // Up again, but not for long: not yet back.
  EXPECT_TRUE(zaro::cluster_notices(cl, up, t0 + std::chrono::seconds(1), &log).empty());
  // Exactly kClusterBackAfter is enough, since the comparison includes the limit.
  EXPECT_EQ(utf8(zaro::cluster_notices(cl, up, t0 + std::chrono::seconds(2), &log)),
            std::vector<std::string>{"ｸﾗｽﾀﾆ ﾂﾅｶﾞﾘﾏｼﾀ"});
  EXPECT_TRUE(zaro::cluster_notices(cl, up, t0 + std::chrono::seconds(3), &log).empty());
  // A host that does not resolve is a setting's error.
  down.fault = ClusterState::kResolve;
  // "Back" has reset told, so this trouble is news and is said.
  EXPECT_EQ(utf8(zaro::cluster_notices(cl, down, t0, &log)), std::vector<std::string>{"CLUSTERﾉ ｾｯﾃｲｶﾞ ﾏﾁｶﾞｯﾃｲﾏｽ"});
  // One line for each of the three texts said; the calls that said nothing logged nothing.
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0], "zaro: cluster: CLUSTER=127.0.0.1:1: connect: Connection refused");
  EXPECT_EQ(log[1], "zaro: cluster: CLUSTER=127.0.0.1:1: connected again");
}

// When a spot is said: between keys only, one at a time, not while a line
// is typed or the list is open, not when too old, and under NEW only a new one.
TEST(ClusterSay, TheTurnOfEachSpot) {
  Clock::time_point t0 = Clock::now();
  Cluster cl;
  cl.say = Cluster::kSayAll;
  zaro::cluster_take(cl,
                     {"DX de JA1XYZ: 7025.0 JA2ABC CW 1234Z", "WWV de W0MU <18>: SFI=150",
                      "DX de JA1XYZ: 14025.0 JH1XYZ CW 1235Z",
                      "  7030.0  W1AW        4-Jan-2027 0000Z  CW   <K1TTT>"},  // a listing's: kept, not said
                     t0);
  // Of four lines the WWV one is no spot, which leaves three in the list. The listed one does not
  // wait to be said, so two are in the queue.
  EXPECT_EQ(cl.spots.size(), 3u);
  EXPECT_EQ(cl.waiting.size(), 2u);
  EXPECT_FALSE(zaro::cluster_next_to_say(cl, true, t0).has_value());  // typing
  cl.listing = true;
  EXPECT_FALSE(zaro::cluster_next_to_say(cl, false, t0).has_value());
  cl.listing = false;
  // Not within a second of a key.
  cl.have_key = true;
  cl.key_at = t0 - std::chrono::milliseconds(500);
  EXPECT_FALSE(zaro::cluster_next_to_say(cl, false, t0).has_value());
  // Exactly 1000 ms after the key is late enough; 500 ms was not.
  cl.key_at = t0 - std::chrono::milliseconds(1000);
  std::optional<Spot> s = zaro::cluster_next_to_say(cl, false, t0);
  ASSERT_TRUE(s.has_value());
  EXPECT_EQ(s->call, "JA2ABC");
  // The next one waits for the pace.
  EXPECT_FALSE(zaro::cluster_next_to_say(cl, false, t0 + std::chrono::seconds(1)).has_value());
  // Its turn comes after more than two minutes: passed over, still in the list.
  EXPECT_FALSE(zaro::cluster_next_to_say(cl, false, t0 + std::chrono::seconds(121)).has_value());
  // After 121 seconds the pace of 3 seconds is long over, but the spot is past the limit of 120,
  // so it left the queue unsaid.
  EXPECT_TRUE(cl.waiting.empty());
  EXPECT_EQ(cl.spots.size(), 3u);

  // A flood keeps only the newest waiting.
  Cluster flood;
  flood.say = Cluster::kSayAll;
  std::vector<std::string> lines;
  // The frequencies rise from 14000 to 14999 kHz, so the last one shows which end of the queue was
  // kept.
  for (int i = 0; i < 1000; ++i) lines.push_back("DX de JA1XYZ: " + std::to_string(14000 + i) + ".0 JA2ABC CW 1234Z");
  zaro::cluster_take(flood, lines, t0);
  EXPECT_EQ(flood.waiting.size(), zaro::kSpotsWaiting);
  // 14999.0 kHz in hertz: the newest spot is still there, and the older ones made room.
  EXPECT_EQ(flood.waiting.back().hz, 14999000);
  EXPECT_LE(flood.spots.size(), zaro::SpotList::kMaxSpots);

  // CLUSTERBANDS and CLUSTERSPEAK=N: kept, never said.
  Cluster some;
  some.say = Cluster::kSayAll;
  // Of the two spots below only the one on 14025 kHz lies in this band, so it alone waits.
  some.bands = {band_by_name("20m")};
  zaro::cluster_take(some, {"DX de JA1XYZ: 7025.0 JA2ABC CW 1234Z", "DX de JA1XYZ: 14025.0 JH1XYZ CW 1235Z"}, t0);
  ASSERT_EQ(some.waiting.size(), 1u);
  EXPECT_EQ(some.waiting[0].call, "JH1XYZ");
  Cluster none;
  none.say = Cluster::kSayNone;
  zaro::cluster_take(none, {"DX de JA1XYZ: 7025.0 JA2ABC CW 1234Z"}, t0);
  EXPECT_TRUE(none.waiting.empty());
  EXPECT_EQ(none.spots.size(), 1u);
}

// The ages come from t0 plus a span: 30 seconds is said as just now, 200 seconds as 3 whole
// minutes. Without with_age nothing about time is added, and kNoBand adds no news either.
TEST(ClusterSay, TheWordsOfASpot) {
  Clock::time_point t0 = Clock::now();
  Spot s = spot("DX de JA1XYZ: 7025.0 JA2ABC CW 599 1234Z", t0);
  EXPECT_EQ(cp932_to_utf8(zaro::spot_words(s, SpotNews::kNewBand, false, t0)), "7.025 CW ｺﾉﾊﾞﾝﾄﾞﾊ ﾊｼﾞﾒﾃﾃﾞｽ");
  EXPECT_EQ(cp932_to_utf8(zaro::spot_words(s, SpotNews::kNewStation, true, t0 + std::chrono::seconds(30))),
            "7.025 CW ﾊｼﾞﾒﾃﾉ ｷｮｸﾃﾞｽ ｲﾏ");
  EXPECT_EQ(cp932_to_utf8(zaro::spot_words(s, SpotNews::kWorked, true, t0 + std::chrono::seconds(200))),
            "7.025 CW ﾊﾞﾝﾄﾞﾄ ﾓｰﾄﾞﾓ ｵﾅｼﾞﾃﾞｽ 3 ﾌﾟﾝﾏｴ");
  EXPECT_EQ(cp932_to_utf8(zaro::spot_words(s, SpotNews::kNoBand, false, t0)), "7.025 CW");
}

// A listed spot's age is that of its date and time, days old or not.
TEST(ClusterSay, TheAgeOfAListedSpot) {
  Clock::time_point t0 = Clock::now();
  Cluster cl;
  zaro::cluster_take(cl, {"  7025.0  JA2ABC      1-Jan-2020 0000Z  CW 599   <JA1XYZ>"}, t0);
  ASSERT_EQ(cl.spots.size(), 1u);
  // 1577836800 is 1 January 2020, 0000Z, in Unix seconds: the date and time of the listed line
  // above.
  long long minutes = (static_cast<long long>(std::time(nullptr)) - 1577836800LL) / 60;
  std::string words = cp932_to_utf8(zaro::spot_words(cl.spots.at(0), SpotNews::kNewStation, true, t0));
  // The number is cut out from the back: first the unit, then the blank before the digits. atoll
  // stops at the blank that follows them.
  size_t unit = words.rfind(" ﾌﾟﾝﾏｴ");
  ASSERT_NE(unit, std::string::npos) << words;
  long long said = std::atoll(words.substr(words.rfind(' ', unit - 1) + 1).c_str());
  // The code and the test read the clock at different moments, and a minute may turn over between
  // them; hence the tolerance of 1.
  EXPECT_NEAR(static_cast<double>(said), static_cast<double>(minutes), 1.0) << words;
}

// Covers both sidebands, the exception for 60 m (5357 kHz), a data mode and RTTY. The lines for
// 145000 and 27185 kHz name no mode: the first still comes out as FM, the second as none.
TEST(ClusterTune, TheRadiosModeForASpot) {
  Clock::time_point t0 = Clock::now();
  struct Case {
    const char* line;
    const char* mode;
  } cases[] = {
      {"DX de JA1XYZ: 7025.0 JA2ABC CW 1234Z", "CW"},      {"DX de JA1XYZ: 7150.0 JA2ABC 5/9 1234Z", "LSB"},
      {"DX de JA1XYZ: 14200.0 JA2ABC 5/9 1234Z", "USB"},   {"DX de JA1XYZ: 5357.0 JA2ABC SSB 1234Z", "USB"},
      {"DX de JA1XYZ: 14074.0 JA2ABC FT8 1234Z", "PKTUSB"}, {"DX de JA1XYZ: 14080.0 JA2ABC RTTY 1234Z", "RTTY"},
      {"DX de JA1XYZ: 145000.0 JA2ABC 1234Z", "FM"},       {"DX de JA1XYZ: 27185.0 JA2ABC 1234Z", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(zaro::rig_mode_for(spot(c.line, t0)), c.mode) << c.line;
}

class ClusterLog : public TempLogDir {};

// What a spot is for the operator, from the earlier contacts with exactly its call sign.
TEST_F(ClusterLog, NewStationBandAndMode) {
  start_silent_speech(dir_);
  open_plain_log(dir_);
  // The three contacts differ in what the search must tell apart: JA2ABC on 7 MHz in CW, the
  // portable JA2ABC/1 on 14 MHz, and JA2ABC in small letters on 21 MHz with a blank before the
  // mode.
  append_csv("JA2ABC,Jan/01/1994,09:00,7.010_CW,599,579,A,B,1,*,J--,PM95");
  append_csv("JA2ABC/1,Jan/01/1994,09:10,14.074_FT8,599,579,A,B,1,*,J--,PM95");
  append_csv("ja2abc,Jan/02/1994,09:20,21.2 SSB,599,579,A,B,1,*,J--,PM95");
  Clock::time_point t0 = Clock::now();
  struct Case {
    const char* line;
    SpotNews want;
  } cases[] = {
      {"DX de JA1XYZ: 7025.0 JA2ABC CW 1234Z", SpotNews::kWorked},
      {"DX de JA1XYZ: 7074.0 JA2ABC FT8 1234Z", SpotNews::kNewMode},
      {"DX de JA1XYZ: 14074.0 JA2ABC FT8 1234Z", SpotNews::kNewBand},  // only JA2ABC/1 had 20 m
      {"DX de JA1XYZ: 21300.0 JA2ABC USB 1234Z", SpotNews::kWorked},
      {"DX de JA1XYZ: 27185.0 JA2ABC 1234Z", SpotNews::kNoBand},
      {"DX de JA1XYZ: 7025.0 JA2AB CW 1234Z", SpotNews::kNewStation},  // a call that only begins those
      {"DX de JA1XYZ: 7025.0 JA2ABC/1 CW 1234Z", SpotNews::kNewBand},
  };
  // The 21300 kHz row needs both the folding of the logged call and USB counted as SSB to come out
  // as worked.
  for (const Case& c : cases) EXPECT_EQ(zaro::spot_news(zaro::g.log, spot(c.line, t0)), c.want) << c.line;
  // The entry and record buffers (View mode's record) are left as they were.
  unsigned char entry[zaro::kIndexEntrySize], record[zaro::kDataRecordSize];
  // Copies of both buffers, so that the comparison after the next search shows whether it wrote to
  // them.
  std::memcpy(entry, zaro::g.log.index_entry, sizeof entry);
  std::memcpy(record, zaro::g.log.record, sizeof record);
  zaro::spot_news(zaro::g.log, spot("DX de JA1XYZ: 7025.0 JA2ABC CW 1234Z", t0));
  EXPECT_EQ(std::memcmp(entry, zaro::g.log.index_entry, sizeof entry), 0);
  EXPECT_EQ(std::memcmp(record, zaro::g.log.record, sizeof record), 0);

  // Under NEW, a spot worked on its band and mode is not said.
  Cluster cl;
  cl.say = Cluster::kSayNew;
  // Without the log cluster_next_to_say would not judge at all and would hand over the first spot.
  cl.log = &zaro::g.log;
  zaro::cluster_take(cl, {"DX de JA1XYZ: 7025.0 JA2ABC CW 1234Z", "DX de JA1XYZ: 7074.0 JA2ABC FT8 1234Z"}, t0);
  // One call passes over the worked CW spot and goes on to the FT8 one, which is new in its mode;
  // the skipped spot does not use up the turn.
  std::optional<Spot> s = zaro::cluster_next_to_say(cl, false, t0);
  ASSERT_TRUE(s.has_value());
  EXPECT_EQ(s->hz, 7074000);
}

}  // namespace
