#include "platform/rig.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "tests/helpers/hang.h"
#include "tests/helpers/rig_daemon.h"

namespace {

using Clock = std::chrono::steady_clock;

// Blanks around the text are dropped and leading zeros of the port are accepted (04532 is read as
// 4532). A v6 address needs brackets because its own colons would hide where the port begins; the
// host comes back without them.
TEST(RigAddress, HostAndPort) {
  struct Case {
    const char* text;
    bool ok;
    const char* host;
    int port;
  } cases[] = {
      {"localhost:4532", true, "localhost", 4532},
      {" 127.0.0.1:1 ", true, "127.0.0.1", 1},
      {"[::1]:65535", true, "::1", 65535},
      {"shack.example:04532", true, "shack.example", 4532},
      {"localhost", false, "", 0},        // no port
      {"localhost:", false, "", 0},
      {":4532", false, "", 0},            // no host
      {"localhost:0", false, "", 0},      // out of range
      {"localhost:65536", false, "", 0},
      {"localhost:999999", false, "", 0},
      {"localhost:-1", false, "", 0},
      {"localhost:45x", false, "", 0},
      {"::1:4532", false, "", 0},         // IPv6 without brackets
      {"[::1]4532", false, "", 0},
      {"[::1", false, "", 0},
      {"", false, "", 0},
  };
  for (const Case& c : cases) {
    RigAddress a;
    std::string err;
    EXPECT_EQ(parse_rig_address(c.text, &a, &err), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(a.host, c.host) << c.text;
      EXPECT_EQ(a.port, c.port) << c.text;
    } else {
      EXPECT_FALSE(err.empty()) << c.text;
    }
  }
}

// Case counts, so "usb" is unknown. The empty name gives nullptr too, though parse_mode_answer
// accepts an empty mode, so the parser has to settle that case apart from this lookup.
TEST(RigModes, HamlibNamesToTheLog) {
  struct Case {
    const char* rig;
    const char* log;  // nullptr: not a name of Hamlib's
  } cases[] = {
      {"USB", "SSB"},     {"LSB", "SSB"},     {"CW", "CW"},        {"CWR", "CW"},     {"FM", "FM"},
      {"WFM", "FM"},      {"AM", "AM"},       {"RTTY", "RTTY"},    {"RTTYR", "RTTY"}, {"PKTUSB", "DATA"},
      {"PKTLSB", "DATA"}, {"PKTFM", "DATA"},  {"USB-D", "DATA"},   {"D-STAR", "DSTAR"}, {"C4FM", "C4FM"},
      {"AMS", "AM"},      {"FMN", "FM"},      {"PSK", "PSK"},      {"usb", nullptr},  {"WARP9", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    const char* got = rig_mode_to_log(c.rig);
    if (!c.log) {
      EXPECT_EQ(got, nullptr) << c.rig;
    } else {
      ASSERT_NE(got, nullptr) << c.rig;
      EXPECT_STREQ(got, c.log) << c.rig;
    }
  }
}

// The RPRT line completes an answer: without it even a readable frequency stays kIncomplete, and
// hz stays 0. A code other than 0 is a refusal, with or without the echoed command before it; RPRT
// 0 with no frequency is kBad.
TEST(RigAnswers, Frequency) {
  struct Case {
    const char* text;
    RigAnswer::Result result;
    long long hz;
  } cases[] = {
      {"get_freq:\nFrequency: 7050000\nRPRT 0\n", RigAnswer::kOk, 7050000},
      {"get_freq: currVFO\r\nFrequency: 14074000.000000\r\nRPRT 0\r\n", RigAnswer::kOk, 14074000},
      {"Frequency: 10368100000\nRPRT 0\n", RigAnswer::kOk, 10368100000LL},
      {"get_freq:\nFrequency: 7050000\n", RigAnswer::kIncomplete, 0},
      {"get_freq:\nFreq", RigAnswer::kIncomplete, 0},
      {"get_freq:\nRPRT -11\n", RigAnswer::kRefused, 0},
      {"RPRT -1\n", RigAnswer::kRefused, 0},
      // Not numbers, negative, zero, absurd.
      {"get_freq:\nFrequency: abc\nRPRT 0\n", RigAnswer::kBad, 0},
      {"get_freq:\nFrequency: -7050000\nRPRT 0\n", RigAnswer::kBad, 0},
      {"get_freq:\nFrequency: 0\nRPRT 0\n", RigAnswer::kBad, 0},
      {"get_freq:\nFrequency: 7.05e6\nRPRT 0\n", RigAnswer::kBad, 0},
      {"get_freq:\nFrequency: 99999999999999999999999\nRPRT 0\n", RigAnswer::kBad, 0},
      {"get_freq:\nFrequency: \nRPRT 0\n", RigAnswer::kBad, 0},
      {"get_freq:\nRPRT 0\n", RigAnswer::kBad, 0},
      {"hello there\n", RigAnswer::kBad, 0},
      {"get_freq:\nRPRT zero\n", RigAnswer::kBad, 0},
  };
  for (const Case& c : cases) {
    RigAnswer a = parse_freq_answer(c.text);
    EXPECT_EQ(a.result, c.result) << c.text;
    EXPECT_EQ(a.hz, c.hz) << c.text;
  }
  // A line that never ends is garbage once it is longer than any answer.
  EXPECT_EQ(parse_freq_answer(std::string(5000, 'x')).result, RigAnswer::kBad);
  // Only the first answer is taken; `used` says where the next begins.
  std::string two = "get_freq:\nFrequency: 7050000\nRPRT 0\nget_freq:\n";
  // The opening line of the second answer is 10 bytes of the 46, so used is 36, and a reader that
  // drops that many bytes starts on the next answer.
  EXPECT_EQ(parse_freq_answer(two).used, two.size() - 10);
}

// An empty mode and "None" are good answers that leave mode empty, while a name outside the table,
// such as WARP9, makes the whole answer kBad. The two cases must not be confused.
TEST(RigAnswers, Mode) {
  struct Case {
    const char* text;
    RigAnswer::Result result;
    const char* mode;
  } cases[] = {
      {"get_mode:\nMode: CW\nPassband: 500\nRPRT 0\n", RigAnswer::kOk, "CW"},
      {"get_mode: currVFO\nMode: USB\nPassband: 2400\nRPRT 0\n", RigAnswer::kOk, "SSB"},
      {"get_mode:\nMode: PKTUSB\nPassband: 3000\nRPRT 0\n", RigAnswer::kOk, "DATA"},
      {"get_mode:\nMode: \nPassband: 0\nRPRT 0\n", RigAnswer::kOk, ""},  // the radio gives none
      {"get_mode:\nMode: None\nPassband: 0\nRPRT 0\n", RigAnswer::kOk, ""},
      {"get_mode:\nMode: WARP9\nPassband: 0\nRPRT 0\n", RigAnswer::kBad, ""},
      {"get_mode:\nMode: CW\n", RigAnswer::kIncomplete, ""},
      {"get_mode:\nRPRT -5\n", RigAnswer::kRefused, ""},
  };
  for (const Case& c : cases) {
    RigAnswer a = parse_mode_answer(c.text);
    EXPECT_EQ(a.result, c.result) << c.text;
    EXPECT_EQ(a.mode, c.mode) << c.text;
  }
}

// A result of -1 has two meanings that complete tells apart: "RPRT -1" is a whole line but no
// answer to the question, while "0" without its line end may still be growing.
TEST(RigAnswers, ChkVfo) {
  struct Case {
    const char* text;
    bool complete;
    int vfo;
  } cases[] = {
      {"0\n", true, 0},          {"1\n", true, 1},         {"CHKVFO 1\n", true, 1},
      {"ChkVFO: 0\r\n", true, 0}, {"RPRT -1\n", true, -1}, {"0", false, -1},
  };
  for (const Case& c : cases) {
    size_t used = 0;
    bool complete = false;
    EXPECT_EQ(parse_chk_vfo(c.text, &used, &complete), c.vfo) << c.text;
    EXPECT_EQ(complete, c.complete) << c.text;
  }
}

// Waits until the worker's state satisfies pred (or the run is hung).
template <class Pred>
RigState wait_state(const RigWorker& w, Pred pred) {
  auto until = Clock::now() + std::chrono::milliseconds(kHangMs);
  RigState s;
  for (;;) {
    s = w.state();
    if (pred(s) || Clock::now() > until) return s;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// Poll, answer and retry times in ms: a silent daemon is given up after 400 ms and tried again
// about 500 ms later, well inside the seconds the tests wait.
const RigTimings kQuick{100, 400, 500};

TEST(RigWorker, RealDaemonReadAndFollowed) {
  Rigctld d(free_tcp_port());
  ASSERT_TRUE(d.start());
  ASSERT_TRUE(d.set("F 7050000"));
  ASSERT_TRUE(d.set("M CW 500"));
  RigWorker w({"127.0.0.1", d.port()}, kQuick);
  RigState s = wait_state(w, [](const RigState& x) { return x.link == RigState::kUp; });
  ASSERT_EQ(s.link, RigState::kUp) << s.detail;
  // Frequency and mode are checked as soon as the link shows as up, so both must be in the state
  // by the time kUp is.
  EXPECT_EQ(s.hz, 7050000);
  EXPECT_EQ(s.mode, "CW");
  ASSERT_TRUE(d.set("F 14074000"));
  ASSERT_TRUE(d.set("M PKTUSB 2400"));
  s = wait_state(w, [](const RigState& x) { return x.mode == "DATA"; });
  EXPECT_EQ(s.hz, 14074000);
  EXPECT_EQ(s.mode, "DATA");
  // Killed: down, then found again once it is back.
  d.stop();
  s = wait_state(w, [](const RigState& x) { return x.link == RigState::kDown; });
  EXPECT_EQ(s.link, RigState::kDown);
  // The kill is the first loss, which also shows that the link held through the changes of
  // frequency and mode above.
  EXPECT_EQ(s.downs, 1u);
  ASSERT_TRUE(d.start());
  s = wait_state(w, [](const RigState& x) { return x.link == RigState::kUp; });
  EXPECT_EQ(s.link, RigState::kUp) << s.detail;
  EXPECT_EQ(s.hz, 145000000);  // a new dummy radio's own frequency
}

// The tune: F and M, only when asked, read back through rigctl; a mode
// Hamlib has no name for sets the frequency alone.
TEST(RigWorker, TunedOnlyWhenAsked) {
  Rigctld d(free_tcp_port());
  ASSERT_TRUE(d.start());
  ASSERT_TRUE(d.set("F 7050000"));
  ASSERT_TRUE(d.set("M CW 500"));
  RigWorker w({"127.0.0.1", d.port()}, kQuick);
  RigState s = wait_state(w, [](const RigState& x) { return x.link == RigState::kUp; });
  ASSERT_EQ(s.link, RigState::kUp) << s.detail;
  // Polled for a while: the radio is where the operator left it.
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  EXPECT_EQ(d.get("f"), "7050000\n");
  w.tune(14025500, "USB");
  s = wait_state(w, [](const RigState& x) { return x.tunes == 1; });
  EXPECT_EQ(s.tunes, 1u);
  EXPECT_EQ(d.get("f"), "14025500\n");
  EXPECT_EQ(d.get("m").substr(0, 4), "USB\n");
  s = wait_state(w, [](const RigState& x) { return x.hz == 14025500; });
  EXPECT_EQ(s.mode, "SSB");
  w.tune(7010000, "FT8");
  s = wait_state(w, [](const RigState& x) { return x.tunes == 2; });
  EXPECT_EQ(d.get("f"), "7010000\n");
  EXPECT_EQ(d.get("m").substr(0, 4), "USB\n");
  EXPECT_EQ(s.tunes_refused, 0u);
  // With the daemon gone, a tune is refused at once, not kept for later.
  d.stop();
  s = wait_state(w, [](const RigState& x) { return x.link == RigState::kDown; });
  w.tune(21025000, "CW");
  EXPECT_EQ(w.state().tunes_refused, 1u);
}

// A daemon that refuses the tune (RPRT -1): counted with its reason, the
// link stays up and the readings go on.
TEST(RigWorker, ATuneRefusedLeavesTheLinkUp) {
  RigStandIn stand_in(RigStandIn::kBadFreq);
  stand_in.bad_freq = "7050000";  // read well; every other command refused
  ASSERT_TRUE(stand_in.start());
  RigWorker w({"127.0.0.1", stand_in.port()}, kQuick);
  RigState s = wait_state(w, [](const RigState& x) { return x.link == RigState::kUp; });
  ASSERT_EQ(s.link, RigState::kUp) << s.detail;
  w.tune(14025000, "CW");
  s = wait_state(w, [](const RigState& x) { return x.tunes_refused == 1; });
  EXPECT_EQ(s.tunes_refused, 1u);
  EXPECT_EQ(s.tunes, 0u);
  EXPECT_EQ(s.tune_detail, "F 14025000: RPRT -1");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  s = w.state();
  EXPECT_EQ(s.link, RigState::kUp);
  EXPECT_EQ(s.downs, 0u);
  EXPECT_EQ(s.hz, 7050000);
}

TEST(RigAnswers, SetAnswers) {
  EXPECT_EQ(parse_set_answer("RPRT 0\n").result, RigAnswer::kOk);
  EXPECT_EQ(parse_set_answer("RPRT 0\n").used, 7u);
  EXPECT_EQ(parse_set_answer("RPRT -11\n").result, RigAnswer::kRefused);
  EXPECT_EQ(parse_set_answer("RPRT").result, RigAnswer::kIncomplete);
  EXPECT_EQ(parse_set_answer("Frequency: 7\n").result, RigAnswer::kBad);
}

// A daemon back after a minute's retry time is reached at once when the
// program asks; an ask in the middle of a reading does not cut it off.
TEST(RigWorker, TryNowReachesADaemonBackBeforeItsNextTurn) {
  Rigctld d(free_tcp_port());
  const RigTimings slow{100, 2000, 60000};
  RigWorker w({"127.0.0.1", d.port()}, slow);
  RigState s = wait_state(w, [](const RigState& x) { return x.link == RigState::kDown; });
  ASSERT_EQ(s.link, RigState::kDown);
  ASSERT_TRUE(d.start());
  ASSERT_TRUE(d.set("F 7100000"));
  w.try_now();
  s = wait_state(w, [](const RigState& x) { return x.link == RigState::kUp; });
  ASSERT_EQ(s.link, RigState::kUp) << s.detail;
  EXPECT_EQ(s.hz, 7100000);
  // Asked while up, and again and again while it reads: it stays up.
  for (int i = 0; i < 50; ++i) {
    w.try_now();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  s = w.state();
  EXPECT_EQ(s.link, RigState::kUp) << s.detail;
  EXPECT_EQ(s.downs, 1u);
}

TEST(RigWorker, FaultsAreReportedNeverWaitedFor) {
  struct Case {
    RigStandIn::Kind kind;
    RigState::Fault fault;
  } cases[] = {
      {RigStandIn::kSilent, RigState::kTimeout},
      {RigStandIn::kGarbage, RigState::kBadAnswer},
      {RigStandIn::kBadFreq, RigState::kBadAnswer},
      {RigStandIn::kBadMode, RigState::kBadAnswer},
      {RigStandIn::kRefuses, RigState::kRefused},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    RigStandIn stand_in(c.kind);
    ASSERT_TRUE(stand_in.start());
    RigWorker w({"127.0.0.1", stand_in.port()}, kQuick);
    RigState s = wait_state(w, [](const RigState& x) { return x.link == RigState::kDown; });
    EXPECT_EQ(s.link, RigState::kDown);
    EXPECT_EQ(s.fault, c.fault) << s.detail;
    // Tried again in the background.
    auto until = Clock::now() + std::chrono::milliseconds(kHangMs);
    while (stand_in.connections() < 2 && Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_GE(stand_in.connections(), 2);
  }
}

TEST(RigWorker, NothingThereOrNoSuchHost) {
  RigWorker refused({"127.0.0.1", free_tcp_port()}, kQuick);
  RigState s = wait_state(refused, [](const RigState& x) { return x.link == RigState::kDown; });
  EXPECT_EQ(s.fault, RigState::kConnect) << s.detail;
  RigWorker nohost({"no-such-host.invalid", 4532}, kQuick);
  // A name lookup takes as long as the machine's resolver does.
  s = wait_state(nohost, [](const RigState& x) { return x.link == RigState::kDown; });
  EXPECT_EQ(s.fault, RigState::kResolve) << s.detail;
}

// While the worker waits for a daemon that never answers, a look at its
// state comes back and the worker ends, neither waiting with it. The worker
// is given four times the hang bound for the answer, so a look or an end
// that waited for it would be seen as hung.
TEST(RigWorker, NeitherALookNorTheEndWaitsWithTheWorker) {
  RigStandIn silent(RigStandIn::kSilent);
  ASSERT_TRUE(silent.start());
  auto w = std::make_unique<RigWorker>(RigAddress{"127.0.0.1", silent.port()}, RigTimings{100, 4 * kHangMs, 500});
  auto until = Clock::now() + std::chrono::milliseconds(kHangMs);
  while (silent.connections() < 1 && Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_GE(silent.connections(), 1);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // its question asked, it waits for the answer
  auto t0 = Clock::now();
  RigState s = w->state();
  EXPECT_LT(Clock::now() - t0, std::chrono::milliseconds(kHangMs)) << "state() waited";
  EXPECT_NE(s.link, RigState::kUp);
  t0 = Clock::now();
  w.reset();
  EXPECT_LT(Clock::now() - t0, std::chrono::milliseconds(kHangMs)) << "the end waited";
}

}  // namespace
