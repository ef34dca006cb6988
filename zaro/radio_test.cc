/*
 * Feeds made-up link states and times to the radio code and checks the spoken texts, log lines and
 * field texts that result. Most tests pass a table of steps through one Radio, so the order of the
 * steps counts: each result depends on what that Radio has already said. Times are computed rather
 * than waited for, which keeps the settling rule exact and the tests quick. Spoken texts are
 * turned from CP932 into UTF-8 before they are compared.
 */
#include "zaro/radio.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "common/cp932.h"
#include "tests/helpers/rig_daemon.h"

namespace {

using Clock = std::chrono::steady_clock;
using Texts = std::vector<std::string>;

// Held in UTF-8, as this source is, and written out here rather than taken from the program's
// texts, so a change of wording there makes these tests fail.
const char kLost[] = "ﾑｾﾝｷﾄ ﾂﾅｶﾞﾘﾏｾﾝ";
const char kBack[] = "ﾑｾﾝｷﾄ ﾂﾅｶﾞﾘﾏｼﾀ";
const char kBadAnswer[] = "ﾑｾﾝｷﾉ ﾍﾝﾄｳｶﾞ ﾖﾒﾏｾﾝ";
const char kBadRig[] = "RIGﾉ ｾｯﾃｲｶﾞ ﾏﾁｶﾞｯﾃｲﾏｽ";
const char kNoRadio[] = "ﾑｾﾝｷﾄ ﾂﾅｶﾞｯﾃｲﾏｾﾝ";

Texts utf8(const Texts& cp932) {
  Texts out;
  for (const std::string& t : cp932) out.push_back(cp932_to_utf8(t));
  return out;
}

// changed is the moment from which the settling time of the frequency and mode is counted.
RigState up(long long hz, const char* mode, Clock::time_point changed) {
  RigState s;
  s.link = RigState::kUp;
  s.hz = hz;
  s.mode = mode;
  s.changed_at = changed;
  return s;
}

// detail stays empty, so a log line for this state falls back to "no answer" unless the test fills
// it in.
RigState down(RigState::Fault f) {
  RigState s;
  s.link = RigState::kDown;
  s.fault = f;
  return s;
}

zaro::Config config(const char* rig, char rigspeak) {
  zaro::Config c{};
  c.rig = rig;
  c.rigspeak = rigspeak;
  return c;
}

// A radio with a worker that is never asked (the states come from the test).
struct TestRadio {
  // A free port gives a valid address, so radio_open makes a worker; without one radio_notices
  // would return before looking at the state. What that worker finds does not matter, as
  // radio_state is not called on this radio.
  explicit TestRadio(char rigspeak) {
    zaro::radio_open(&r, config(("127.0.0.1:" + std::to_string(free_tcp_port())).c_str(), rigspeak), nullptr,
                     RigTimings{500, 2000, 60000});
  }
  zaro::Radio r;
};

// Closed, connect and timeout all count as lost, so only the first of the three is heard. Going
// from a bad answer to a refusal is a new kind and is told without a "back" between them.
TEST(RadioNotices, EachChangeOfTheLinkIsSaidOnce) {
  TestRadio t('N');
  Clock::time_point now = Clock::now();
  struct Step {
    RigState state;
    Texts heard;
  } steps[] = {
      {RigState{}, {}},  // starting
      {up(7050000, "CW", now), {}},  // the radio found at start is no news
      {up(7050000, "CW", now), {}},
      {down(RigState::kClosed), {kLost}},
      {down(RigState::kConnect), {}},  // tried again, still not there
      {down(RigState::kTimeout), {}},
      {up(7050000, "CW", now), {kBack}},
      {down(RigState::kBadAnswer), {kBadAnswer}},
      {down(RigState::kBadAnswer), {}},
      {down(RigState::kRefused), {kLost}},
      {down(RigState::kResolve), {kBadRig}},
      {up(14074000, "SSB", now), {kBack}},  // RIGSPEAK=N: no frequency
  };
  for (const Step& s : steps) {
    // Five seconds is well past kRadioSettle, so the silence about 14.074 in the last step comes
    // from RIGSPEAK=N and not from settling.
    EXPECT_EQ(utf8(zaro::radio_notices(t.r, s.state, now + std::chrono::seconds(5))), s.heard)
        << "link " << s.state.link << " fault " << s.state.fault;
  }
}

// What is said about the link goes to the run's log too, with the RIG value
// and why; the frequencies RIGSPEAK says do not.
TEST(RadioNotices, EachChangeOfTheLinkSaidHasItsLogLine) {
  TestRadio t('Y');
  // named is "RIG=" and the address; dropping those four bytes leaves the address, whose port
  // differs from run to run.
  const std::string rig = "zaro: radio: RIG=" + t.r.named.substr(4) + ": ";
  Clock::time_point now = Clock::now();
  RigState closed = down(RigState::kClosed);
  closed.detail = "+f: connection closed";
  RigState refused = down(RigState::kConnect);
  refused.detail = "connect: Connection refused";
  struct Step {
    RigState state;
    Texts log;
  } steps[] = {
      {up(7050000, "CW", now), {}},
      {up(7060000, "CW", now), {}},  // said (RIGSPEAK), not logged
      {closed, {rig + "+f: connection closed"}},
      {refused, {}},  // not said again, not logged again
      {up(7060000, "CW", now), {rig + "answers again"}},
      {down(RigState::kBadAnswer), {rig + "no answer"}},
  };
  for (const Step& s : steps) {
    Texts log;
    // The spoken texts are ignored here; the second step does speak a frequency, yet its log must
    // stay empty.
    zaro::radio_notices(t.r, s.state, now + std::chrono::seconds(5), &log);
    EXPECT_EQ(log, s.log) << "link " << s.state.link << " fault " << s.state.fault;
  }
  zaro::Radio bad;
  zaro::radio_open(&bad, config("localhost", 'N'), nullptr);
  Texts log;
  zaro::radio_notices(bad, zaro::radio_state(&bad), now, &log);
  EXPECT_EQ(log, Texts{"zaro: radio: RIG=localhost: no port (host:port)"});
  zaro::Radio env;
  // The configured address is good, but ZARO_RIG goes before it. The bad value is reported under
  // the name it came from, with no falling back to RIG.
  zaro::radio_open(&env, config("127.0.0.1:4532", 'N'), "127.0.0.1:0");
  log.clear();
  zaro::radio_notices(env, zaro::radio_state(&env), now, &log);
  EXPECT_EQ(log, Texts{"zaro: radio: ZARO_RIG=127.0.0.1:0: the port is not a number from 1 to 65535"});
}

// The 7.051 step is 500 ms old when asked about and is replaced before it settles, so it is never
// heard. After the loss, 7.052 SSB is still remembered as said, so only the return of the link is
// told. The last step is exactly 1000 ms old, which is enough.
TEST(RadioNotices, RigspeakSaysASettledNewFrequency) {
  TestRadio t('Y');
  Clock::time_point t0 = Clock::now();
  auto at = [&](int ms) { return t0 + std::chrono::milliseconds(ms); };
  struct Step {
    RigState state;
    int now_ms;
    Texts heard;
  } steps[] = {
      {up(7050000, "CW", at(0)), 2000, {}},           // the first frequency is not said
      {up(7051000, "CW", at(2000)), 2500, {}},        // tuning: not settled
      {up(7052000, "CW", at(2600)), 3000, {}},
      {up(7052000, "CW", at(2600)), 3600, {"7.052 CW"}},  // a second without change
      {up(7052000, "CW", at(2600)), 5000, {}},        // said once
      {up(7052000, "SSB", at(6000)), 7000, {"7.052 SSB"}},
      {down(RigState::kClosed), 8000, {kLost}},
      {up(7052000, "SSB", at(6000)), 9000, {kBack}},  // back where it was: nothing new
      {up(1296100000, "SSB", at(9000)), 10000, {"1296.100 SSB"}},
  };
  for (const Step& s : steps) {
    EXPECT_EQ(utf8(zaro::radio_notices(t.r, s.state, at(s.now_ms))), s.heard) << s.now_ms;
  }
}

// "10368.100_SSB" would take 13 bytes, so the frequency gives up its last digit and the mode stays
// whole. Without a mode there is no underscore either.
TEST(RadioText, FieldAndReadOut) {
  Clock::time_point now = Clock::now();
  struct Case {
    RigState state;
    const char* field;
    const char* readout;
  } cases[] = {
      {up(7050000, "CW", now), "7.050_CW", "7.050 CW"},
      {up(14074000, "SSB", now), "14.074_SSB", "14.074 SSB"},
      {up(1296100000, "SSB", now), "1296.100_SSB", "1296.100 SSB"},
      {up(10368100000LL, "SSB", now), "10368.10_SSB", "10368.10 SSB"},  // cut to 12 bytes
      {up(7059999, "CW", now), "7.059_CW", "7.059 CW"},                  // cut, not rounded
      {up(144000000, "", now), "144.000", "144.000"},
      {down(RigState::kClosed), "", kNoRadio},
      {RigState{}, "", kNoRadio},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(zaro::radio_frq_text(c.state), c.field);
    EXPECT_EQ(cp932_to_utf8(zaro::radio_readout(c.state)), c.readout);
  }
}

TEST(RadioOpen, WhichValueAndBadValues) {
  struct Case {
    const char* rig;
    const char* env;
    bool worker;
    bool bad;
  } cases[] = {
      {"", nullptr, false, false},  // no radio: nothing at all
      {"", "", false, false},
      {"127.0.0.1:4532", nullptr, true, false},
      {"localhost", "127.0.0.1:4532", true, false},  // ZARO_RIG wins
      {"127.0.0.1:4532", "", true, false},           // an empty ZARO_RIG is not set
      {"localhost", nullptr, false, true},           // no port
      {"localhost:70000", nullptr, false, true},
      {"127.0.0.1:4532", "localhost:0", false, true},
      {":4532", nullptr, false, true},
  };
  for (const Case& c : cases) {
    zaro::Radio r;
    zaro::radio_open(&r, config(c.rig, 'N'), c.env);
    EXPECT_EQ(r.worker != nullptr, c.worker) << c.rig << " " << (c.env ? c.env : "-");
    EXPECT_EQ(r.bad_value, c.bad) << c.rig << " " << (c.env ? c.env : "-");
    if (c.bad) {
      // The first call tells of the bad value and the second must be silent, since the Radio
      // remembers it.
      EXPECT_EQ(utf8(zaro::radio_notices(r, zaro::radio_state(&r), Clock::now())), Texts{kBadRig});
      EXPECT_EQ(utf8(zaro::radio_notices(r, zaro::radio_state(&r), Clock::now())), Texts{});
    } else if (!c.worker) {
      // Having no radio named is no fault, so nothing is said.
      EXPECT_EQ(utf8(zaro::radio_notices(r, zaro::radio_state(&r), Clock::now())), Texts{});
    }
    EXPECT_EQ(zaro::radio_frq_text(zaro::radio_state(&r)), "");
  }
  // A null radio gives a state that is down, and so an empty field text.
  EXPECT_EQ(zaro::radio_frq_text(zaro::radio_state(nullptr)), "");
}

}  // namespace
