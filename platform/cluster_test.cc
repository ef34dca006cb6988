#include "platform/cluster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "tests/helpers/cluster_standin.h"
#include "tests/helpers/rig_daemon.h"

namespace {

using Clock = std::chrono::steady_clock;

std::vector<std::string> lines_of_feed(const std::string& bytes) {
  ClusterText t;
  std::vector<std::string> lines;
  t.feed(bytes, &lines);
  return lines;
}

TEST(ClusterText, TelnetBellsAndEscapesTakenOut) {
  // Literals are split after a hex escape because a letter such as b is itself a hex digit and
  // would be read as part of the escape.
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"abc\r\n", {"abc"}},
      {std::string("\xFF\xFB\x01\xFF\xFD\x1F" "abc\n", 10), {"abc"}},                  // WILL ECHO, DO NAWS
      {std::string("a\xFF\xFA\x18\x01\xFF\xF0" "b\n", 10), {"ab"}},                      // a subnegotiation
      {std::string("a\xFF\xFA\x18\xFF\xFF\x01\xFF\xF0" "b\n", 12), {"ab"}},              // IAC IAC inside it
      {std::string("a\xFF\xFF" "b\n", 5), {"ab"}},                                         // a data 0xFF: dropped
      {std::string("a\xFF\xF1" "b\n", 5), {"ab"}},                                         // NOP
      {"\a\x1B[1;32mHello\x1B[0m JA1XYZ\a\r\n", {"Hello JA1XYZ"}},                         // bells, colours
      {"a\x1B" "7b\x1B[2Jc\x1B[?25ld\x1B(Be\n", {"abcde"}},                               // other escapes
      {"a\tb\x01\x7F" "c\n\n", {"a bc", ""}},
      {"no end yet", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(lines_of_feed(c.bytes), c.lines) << c.bytes;

  // The same, whatever the pieces the bytes come in.
  std::string all;
  std::vector<std::string> want;
  for (const Case& c : cases) {
    all += c.bytes;
  }
  // The joined cases in one piece give the expected lines. The case without a line feed must stay
  // last, or its text would run into the next case.
  want = lines_of_feed(all);
  ClusterText t;
  std::vector<std::string> got;
  // One byte at a time splits every telnet and escape sequence at each possible place, so this
  // passes only if feed keeps its mode between calls.
  for (char ch : all) t.feed(std::string_view(&ch, 1), &got);
  EXPECT_EQ(got, want);
  EXPECT_EQ(t.partial(), "no end yet");
}

TEST(ClusterText, LongLinesCut) {
  ClusterText t;
  std::vector<std::string> lines;
  std::string huge(10 * 1024 * 1024, 'x');
  // 160 pieces of 64 KB without a line feed: no line is handed over, and the line begun stops
  // growing at 1024 bytes.
  for (size_t i = 0; i < huge.size(); i += 65536) t.feed(std::string_view(huge).substr(i, 65536), &lines);
  EXPECT_TRUE(lines.empty());
  EXPECT_EQ(t.partial().size(), ClusterText::kMaxLine);
  // The line feed ends the cut line: yz is dropped with its rest, and the next line starts whole.
  t.feed("yz\nDX de JA1XYZ: 7025.0 JA2ABC CW 1234Z\n", &lines);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], std::string(ClusterText::kMaxLine, 'x'));
  EXPECT_EQ(lines[1], "DX de JA1XYZ: 7025.0 JA2ABC CW 1234Z");
}

TEST(ClusterText, LoginPrompts) {
  for (const char* p : {"login: ", "Login:", "Please enter your call: ", "Please enter your callsign:", "call:",
                        "Your call sign: ", "Enter your call sign >", "callsign:"}) {
    EXPECT_TRUE(cluster_is_login_prompt(p)) << p;
  }
  // A prompt word inside a line does not count, as in the spot with call: before its time, nor
  // does a closing > by itself.
  for (const char* p : {"", "JA1XYZ de JA7CL-2  4-Jan-2027 0300Z dxspider >", "DX de JA1XYZ: 7025.0 JA2ABC call: 1234Z",
                        "Welcome to the cluster", "Hello JA1XYZ"}) {
    EXPECT_FALSE(cluster_is_login_prompt(p)) << p;
  }
}

// Waits until the worker's state satisfies pred.
template <class Pred>
bool state_until(const ClusterWorker& w, Pred pred, int ms = 20000) {
  auto until = Clock::now() + std::chrono::milliseconds(ms);
  // A satisfied state returns within about 20 ms; the deadline only bounds a failure. A state that
  // lasts less than one round can be missed.
  while (Clock::now() < until) {
    if (pred(w.state())) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

std::vector<std::string> lines_until(ClusterWorker& w, const std::string& last, int ms = 20000) {
  std::vector<std::string> all;
  auto until = Clock::now() + std::chrono::milliseconds(ms);
  while (Clock::now() < until) {
    for (std::string& l : w.take_lines()) all.push_back(std::move(l));
    // Stops only when the wanted line is the newest one taken; another line after it in the same
    // batch would keep this waiting.
    if (!all.empty() && all.back() == last) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return all;
}

TEST(ClusterWorker, LogsInReadsLinesAndComesBack) {
  ClusterStandIn server;
  ASSERT_TRUE(server.start());
  ClusterTimings fast;
  // 200 and 400 ms in place of the default 10 and 120 s, so the second login comes well within the
  // waits below.
  fast.first_retry_ms = 200;
  fast.longest_retry_ms = 400;
  RigAddress where{"127.0.0.1", server.port()};
  ClusterWorker w(where, "JA1XYZ", fast);
  // The call sign at the prompt, then one request for the last spots; nothing else.
  ASSERT_TRUE(server.wait_received("sh/dx 20\n"));
  EXPECT_EQ(server.received(), "JA1XYZ\nsh/dx 20\n");
  EXPECT_TRUE(state_until(w, [](const ClusterState& s) { return s.link == ClusterState::kUp; }));
  server.send("DX de JA1XYZ:     7025.0  JA2ABC       CW 599\a TNX   1234Z JA\r\n");
  std::vector<std::string> got = lines_until(w, "DX de JA1XYZ:     7025.0  JA2ABC       CW 599 TNX   1234Z JA");
  ASSERT_FALSE(got.empty());
  // The welcome came without its bells and colours; the prompt line ended the login.
  EXPECT_NE(std::find(got.begin(), got.end(), "Hello JA1XYZ, this is JA7CL-2 in Sendai"), got.end());
  // TAB has become a blank, so no byte below 0x20 may remain. The cast keeps bytes of 0x80 and up
  // from comparing as negative where char is signed.
  for (const std::string& l : got) {
    for (char c : l) EXPECT_TRUE(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) << l;
  }
  // Closed in the middle of a line: down; back at the next try, logged in again.
  server.send("DX de JA1XYZ:     70");
  server.hang_up();
  // Waits for the count, not for kDown: the link may be down for only some 200 ms, while downs
  // stays at 1.
  EXPECT_TRUE(state_until(w, [](const ClusterState& s) { return s.downs == 1; }));
  EXPECT_EQ(w.state().fault, ClusterState::kClosed);
  EXPECT_TRUE(state_until(w, [](const ClusterState& s) { return s.link == ClusterState::kUp; }));
  ASSERT_TRUE(server.wait_received("JA1XYZ\nsh/dx 20\nJA1XYZ\nsh/dx 20\n"));
  EXPECT_EQ(server.connections(), 2);
  // The half line of the connection lost was never handed over.
  for (const std::string& l : w.take_lines()) EXPECT_NE(l, "DX de JA1XYZ:     70");
}

TEST(ClusterWorker, RefusedThenFoundAtALaterTry) {
  int port = free_tcp_port();
  ClusterTimings fast;
  fast.first_retry_ms = 100;
  fast.longest_retry_ms = 400;
  RigAddress where{"127.0.0.1", port};
  ClusterWorker w(where, "JA1XYZ", fast);
  EXPECT_TRUE(state_until(w, [](const ClusterState& s) { return s.link == ClusterState::kDown; }));
  EXPECT_EQ(w.state().fault, ClusterState::kConnect);
  EXPECT_NE(w.state().detail.find("refused"), std::string::npos) << w.state().detail;
  // With waits of 100, 200 and then 400 ms, at least two more tries fail in this time.
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  // Down once however many tries failed; up when a server listens there.
  EXPECT_EQ(w.state().downs, 1u);
  ClusterStandIn server;
  ASSERT_TRUE(server.start_on(port));
  EXPECT_TRUE(state_until(w, [](const ClusterState& s) { return s.link == ClusterState::kUp; }));
  EXPECT_TRUE(server.wait_received("JA1XYZ\n"));
  EXPECT_EQ(w.state().downs, 1u);
}

// A server that takes each connection and drops it at once is tried ever
// less often: 100, 200, 400, 800, 800 ... ms apart, not every 100 ms.
TEST(ClusterWorker, DroppedAtOnceTriedEverLessOften) {
  ClusterStandIn server(ClusterStandIn::kHangUp);
  ASSERT_TRUE(server.start());
  ClusterTimings fast;
  fast.first_retry_ms = 100;
  fast.longest_retry_ms = 800;
  {
    ClusterWorker w({"127.0.0.1", server.port()}, "JA1XYZ", fast);
    // Tries at 0, 0.1, 0.3, 0.7 and 1.5 s; the next would be at 2.3 s.
    std::this_thread::sleep_for(std::chrono::milliseconds(2000));
  }
  EXPECT_GE(server.connections(), 2);
  // Five tries fit into 2 s when the waits double; a fixed wait of 100 ms would make about 20.
  EXPECT_LE(server.connections(), 5);
}

TEST(ClusterWorker, AHostThatDoesNotResolve) {
  // The top-level name invalid is reserved and never resolves.
  RigAddress where{"no-such-host.invalid", 7300};
  ClusterWorker w(where, "JA1XYZ");
  EXPECT_TRUE(state_until(w, [](const ClusterState& s) { return s.link == ClusterState::kDown; }));
  EXPECT_EQ(w.state().fault, ClusterState::kResolve);
}

TEST(ClusterWorker, ASilentServerGetsNoCallAndTheLinesWaitingAreBounded) {
  ClusterStandIn server(ClusterStandIn::kNoPrompt);
  ASSERT_TRUE(server.start());
  RigAddress where{"127.0.0.1", server.port()};
  ClusterWorker w(where, "JA1XYZ");
  EXPECT_TRUE(state_until(w, [](const ClusterState& s) { return s.link == ClusterState::kUp; }));
  std::string many;
  for (int i = 0; i < 5000; ++i) many += "DX de JA1XYZ: 7025.0 JA2ABC CW " + std::to_string(i) + " 1234Z\r\n";
  server.send(many);
  // The count includes dropped lines, so at 5000 the whole batch has been read. The newest 1000
  // wait, numbers 4000 to 4999, and 5000 - 1000 = 4000 are dropped.
  EXPECT_TRUE(state_until(w, [](const ClusterState& s) { return s.lines == 5000; }));
  std::vector<std::string> got = w.take_lines();
  ASSERT_EQ(got.size(), ClusterWorker::kMaxWaiting);
  EXPECT_EQ(got.back(), "DX de JA1XYZ: 7025.0 JA2ABC CW 4999 1234Z");
  EXPECT_EQ(w.state().dropped, 4000u);
  EXPECT_EQ(server.received(), "");
}

TEST(ClusterWorker, EndsAtOnceSayingBye) {
  ClusterStandIn server;
  ASSERT_TRUE(server.start());
  {
    RigAddress where{"127.0.0.1", server.port()};
    ClusterWorker w(where, "JA1XYZ");
    // The login is finished before the block ends, so the destructor finds the worker connected
    // and able to say goodbye.
    ASSERT_TRUE(server.wait_received("sh/dx 20\n"));
  }
  EXPECT_TRUE(server.wait_received("sh/dx 20\nbye\n"));
}

}  // namespace
