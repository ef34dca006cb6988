// The DX cluster in whole runs: zaro on the headless console with its keys
// through a FIFO, beside the cluster stand-in (a TCP server on loopback
// that logs the program in and sends real-format spot lines, bells, colour
// escapes and telnet negotiation, closes and comes back, or misbehaves) and
// the real rigctld with Hamlib's dummy radio for the tune.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <thread>

#include "common/cp932.h"
#include "tests/helpers/cluster_standin.h"
#include "tests/helpers/live_run_test.h"
#include "tests/helpers/live_zaro.h"
#include "tests/helpers/rig_daemon.h"
#include "tests/helpers/run_process.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

const std::string kZaro = std::string(ZARO_BINARY_DIR) + "/zaro";
const char kSpot[] = "speak ｽﾎﾟｯﾄ";
const char kLost[] = "speak ｸﾗｽﾀﾆ ﾂﾅｶﾞﾘﾏｾﾝ";
const char kBack[] = "speak ｸﾗｽﾀﾆ ﾂﾅｶﾞﾘﾏｼﾀ";
const char kBadValue[] = "speak CLUSTERﾉ ｾｯﾃｲｶﾞ ﾏﾁｶﾞｯﾃｲﾏｽ";
const char kNoMycall[] = "speak MYCALLｶﾞ ｾｯﾃｲｻﾚﾃｲﾏｾﾝ";
// ESC with a contact begun asks first.
const char kHalfTyped[] = "speak ﾃﾞｰﾀｶﾞ ｱﾘﾏｽ ﾓｳｲﾁﾄﾞ ESCﾃﾞ ｼｭｳﾘｮｳ";
const std::vector<std::string> kOpening = {"speak 新規ﾃﾞｰﾀ作成しました", "speak ﾃﾞｰﾀ 0 ｹﾝ", "speak ｲﾝﾌﾟｯﾄ",
                                           "speak Call:"};

std::string live(const char* spotter, const char* khz, const char* call, const char* comment, const char* time) {
  char b[200];
  std::snprintf(b, sizeof b, "DX de %-9s %9s  %-12s %-30s %s JA\r\n", (std::string(spotter) + ":").c_str(), khz, call,
                comment, time);
  return b;
}

long rss_kb(pid_t pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(f, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

// The trace holds the answers and the spots.
class Cluster : public LiveRunTest {
 protected:
  void SetUp() override {
    open_run("cluster");
    env_.erase("ZARO_RIG");
    env_.erase("ZARO_CLUSTER");
    env_["ZARO_SCREEN"] = dir_ + "/screen";
  }
  void config(const std::string& extra) {
    write_file(dir_ + "/ZARO.CFG", "DATA_PATH=./\r\nFREQ=21.000_SSB\r\nRSNUM=599\r\nMYCALL=ja1xyz\r\n" + extra);
  }
  std::vector<std::string> frq_of_log() {
    std::string problem;
    std::vector<std::string> out;
    for (const LogRecord& r : read_log(dir_ + "/ZARO.DBC", dir_ + "/ZARO.DBL", &problem)) {
      out.push_back(cp932_to_utf8(r.field[0]) + " " + cp932_to_utf8(r.field[3]));
    }
    EXPECT_EQ(problem, "");
    return out;
  }
  long count(LiveZaro& z, const std::string& line) { return std::count(z.seen().begin(), z.seen().end(), line); }
  // Until rigctl reads `want` for the radio's frequency (the worker tunes before its next reading).
  bool radio_at(const Rigctld& rig, const std::string& want) {
    for (int i = 0; i < kHangMs / 100; ++i) {
      if (rig.get("f") == want + "\n") return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }
  std::string row(int n) {
    std::vector<std::string> rows = lines_of(read_file(dir_ + "/screen"));
    return n - 1 < static_cast<int>(rows.size()) ? rows[n - 1] : "";
  }
};

TEST_F(Cluster, SpotsSaidBetweenKeysListedTakenAndTuned) {
  Rigctld rig(free_tcp_port());
  ASSERT_TRUE(rig.start());
  ASSERT_TRUE(rig.set("F 7050000"));
  ASSERT_TRUE(rig.set("M CW 500"));
  ClusterStandIn server;
  ASSERT_TRUE(server.start());
  config("CLUSTER=" + server.address() + "\r\nRIG=" + rig.address() + "\r\nRIGTUNE=Y\r\n");
  LiveZaro z;
  start(z);
  heard(z, kOpening);
  // Logged in with the call sign, and the last spots asked for; the listing
  // (the fixture's old spots) is kept and not said.
  ASSERT_TRUE(server.wait_received("JA1XYZ\nsh/dx 20\n")) << server.received();
  std::vector<FixtureLine> listing;
  for (const FixtureLine& f : cluster_fixture()) {
    if (f.text.find(" <") != std::string::npos) listing.push_back(f);
  }
  server.send_fixture(listing);
  ASSERT_TRUE(server.wait_sent());
  z.send("key RIGHT\nkey LEFT\n");
  heard(z, {"speak Date:", "speak Call:"});

  // A live spot, with a bell and colour escapes in it, while zaro waits for a key.
  server.send("DX de JA1XYZ:\a     7025.0  \x1b[1mJA2ABC\x1b[0m       CW 599 TNX          1234Z JA\r\n");
  heard(z, {kSpot, "speak JA2ABC", "speak 7.025 CW ﾊｼﾞﾒﾃﾉ ｷｮｸﾃﾞｽ"});
  // Shown on row 24; it answers no key: F9 says the answer to the last key.
  z.send("screen\nkey F9\n");
  heard(z, {"speak Call:"});
  EXPECT_EQ(row(24).substr(0, 45), "JA2ABC  7.025 CW  1234Z  <JA1XYZ> CW 599 TNX ");

  // F3: the newest first; up at the newest end beeps; Enter takes it and tunes the radio.
  z.send("key F3\nkey UP\nkey RET\n");
  heard(z, {"speak ｽﾎﾟｯﾄ ｲﾁﾗﾝ", "speak JA2ABC", "speak 7.025 CW ﾊｼﾞﾒﾃﾉ ｷｮｸﾃﾞｽ ｲﾏ", "beep", "speak hRS:"});
  EXPECT_TRUE(radio_at(rig, "7025000"));
  EXPECT_EQ(rig.get("m").substr(0, 3), "CW\n");
  z.send("key RET\nkey RET\nkey F10\n");
  heard(z, {"speak mRS:", "speak Qra:", "beep", "speak 登録しました", "speak Call:"});

  // Worked on 40 m CW now: a spot there is not said (NEW), one on 20 m is.
  server.send(live("JA1XYZ", "7030.0", "JA2ABC", "CW 599", "1240Z"));
  server.send(live("K1TTT", "14025.0", "JA2ABC", "CW 23 dB", "1241Z"), 100);
  heard(z, {kSpot, "speak JA2ABC", "speak 14.025 CW ｺﾉﾊﾞﾝﾄﾞﾊ ﾊｼﾞﾒﾃﾃﾞｽ"});
  // The list: the 20 m spot, the 40 m one that replaced the first, then the listing's.
  z.send("key F3\nkey DOWN\nkey UP\nkey RET\n");
  heard(z, {"speak ｽﾎﾟｯﾄ ｲﾁﾗﾝ", "speak JA2ABC", "speak 14.025 CW ｺﾉﾊﾞﾝﾄﾞﾊ ﾊｼﾞﾒﾃﾃﾞｽ ｲﾏ", "speak JA2ABC",
            "speak 7.030 CW ﾊﾞﾝﾄﾞﾄ ﾓｰﾄﾞﾓ ｵﾅｼﾞﾃﾞｽ ｲﾏ", "speak JA2ABC", "speak 14.025 CW ｺﾉﾊﾞﾝﾄﾞﾊ ﾊｼﾞﾒﾃﾃﾞｽ ｲﾏ"});
  // Taken: the past-QSO check and the worked-before answer, as if typed.
  heard(z, {"beep", "beep", "speak ｶｺﾆQSOｶﾞｱﾘﾏｽ", "speak ｺﾉﾊﾞﾝﾄﾞﾊ ﾊｼﾞﾒﾃﾃﾞｽ", "speak hRS:"});
  EXPECT_TRUE(radio_at(rig, "14025000"));
  z.send("key RET\nkey RET\nkey F10\n");
  heard(z, {"speak mRS:", "speak Qra:", "beep", "speak 登録しました", "speak Call:"});
  // The bottom of the list is the listing's oldest spot: the end beeps.
  std::string keys = "key F3\n";
  for (int i = 0; i < 200; ++i) keys += "key DOWN\n";
  z.send(keys + "key ESC\n");
  heard(z, {"speak ｽﾎﾟｯﾄ ｲﾁﾗﾝ"});
  int beeps = 0, spots = 0;
  for (std::string l = z.next_line(); l != "speak Call:"; l = z.next_line()) {
    ASSERT_NE(l, "") << z.err();
    if (l == "beep") ++beeps;
    // Each spot's words end with its age (a listing's in the future of a
    // machine's clock: "ｲﾏ").
    auto ends = [&](const std::string& e) { return l.size() > e.size() && l.compare(l.size() - e.size(), e.size(), e) == 0; };
    if (ends("ﾌﾟﾝﾏｴ") || ends("ｲﾏ")) ++spots;
  }
  EXPECT_GT(spots, 20);
  EXPECT_GT(beeps, 0);
  z.send("key ESC\n");
  heard(z, {"speak 終了します"});
  EXPECT_EQ(z.finish(), 0) << z.err();
  EXPECT_EQ(frq_of_log(), (std::vector<std::string>{"JA2ABC 7.025_CW", "JA2ABC 14.025_CW"}));
  // The quit at the end, and nothing else was ever sent.
  EXPECT_TRUE(server.wait_received("bye\n"));
  EXPECT_EQ(server.received(), "JA1XYZ\nsh/dx 20\nbye\n");
  // No byte of the server's reached the log file raw.
  EXPECT_EQ(z.err().find_first_of("\a\x1b\xff"), std::string::npos) << z.err();
}

// A spot that comes while a field is typed waits until the field ends.
TEST_F(Cluster, ASpotWaitsWhileAFieldIsTyped) {
  ClusterStandIn server;
  ASSERT_TRUE(server.start());
  config("CLUSTER=" + server.address() + "\r\nCLUSTERSPEAK=Y\r\nCLUSTERBANDS=20m,15m\r\n");
  LiveZaro z;
  start(z);
  heard(z, kOpening);
  ASSERT_TRUE(server.wait_received("sh/dx 20\n"));
  z.send("type jh1a\n");
  // One on a band CLUSTERBANDS leaves out (kept, never said), one it names.
  server.send(live("JA1XYZ", "7025.0", "W1AW", "CW", "1234Z"));
  server.send(live("JA1XYZ", "21025.0", "VK2DX", "CW", "1234Z"));
  ASSERT_TRUE(server.wait_sent());
  EXPECT_EQ(z.next_line(1500), "");  // nothing while typing
  z.send("type bc\nkey RET\n");
  heard(z, {"speak hRS:", kSpot, "speak VK2DX", "speak 21.025 CW ﾊｼﾞﾒﾃﾉ ｷｮｸﾃﾞｽ"});
  // Both in the list, newest first; Ctrl+C leaves it as ESC does.
  z.send("key F3\nkey DOWN\ntype \x03\nkey ESC\nkey ESC\n");
  heard(z, {"speak ｽﾎﾟｯﾄ ｲﾁﾗﾝ", "speak VK2DX", "speak 21.025 CW ﾊｼﾞﾒﾃﾉ ｷｮｸﾃﾞｽ ｲﾏ", "speak W1AW",
            "speak 7.025 CW ﾊｼﾞﾒﾃﾉ ｷｮｸﾃﾞｽ ｲﾏ", "speak hRS:", kHalfTyped, "speak 終了します"});
  EXPECT_EQ(z.finish(), 0) << z.err();
}

// Without RIGTUNE the radio is never written to: a spot taken gives the
// contact its frequency and mode, and the radio stays where it is. In View
// mode the list is for listening: Enter leaves it.
TEST_F(Cluster, WithoutRigtuneTheRadioStaysWhereItIs) {
  Rigctld rig(free_tcp_port());
  ASSERT_TRUE(rig.start());
  ASSERT_TRUE(rig.set("F 7050000"));
  ASSERT_TRUE(rig.set("M CW 500"));
  ClusterStandIn server;
  ASSERT_TRUE(server.start());
  config("CLUSTER=" + server.address() + "\r\nRIG=" + rig.address() + "\r\nCLUSTERSPEAK=N\r\n");
  LiveZaro z;
  start(z);
  heard(z, kOpening);
  ASSERT_TRUE(server.wait_received("sh/dx 20\n"));
  server.send(live("JA1XYZ", "14074.0", "VK2DX", "FT8 -12 dB", "1234Z"));
  ASSERT_TRUE(server.wait_sent());
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  z.send("key F3\nkey RET\n");
  heard(z, {"speak ｽﾎﾟｯﾄ ｲﾁﾗﾝ", "speak VK2DX", "speak 14.074 FT8 ﾊｼﾞﾒﾃﾉ ｷｮｸﾃﾞｽ ｲﾏ", "speak hRS:"});
  z.send("key RET\nkey RET\nkey F10\n");
  heard(z, {"speak mRS:", "speak Qra:", "beep", "speak 登録しました", "speak Call:"});
  z.send("key HOME\nkey F3\nkey RET\nkey HOME\nkey ESC\n");
  heard(z, {"speak ﾋﾞｭｰ      ", "speak VK2DX", "speak ｽﾎﾟｯﾄ ｲﾁﾗﾝ", "speak VK2DX",
            "speak 14.074 FT8 ﾊﾞﾝﾄﾞﾄ ﾓｰﾄﾞﾓ ｵﾅｼﾞﾃﾞｽ ｲﾏ", "speak VK2DX", "speak ｲﾝﾌﾟｯﾄ", "speak Call:", "speak 終了します"});
  EXPECT_EQ(z.finish(), 0) << z.err();
  EXPECT_EQ(frq_of_log(), (std::vector<std::string>{"VK2DX 14.074_FT8"}));
  EXPECT_EQ(rig.get("f"), "7050000\n");
}

// The whole fixture (the three programs' spots and the listing's, with
// announcements, WWV and WCY lines, talk and prompts among them) through a
// run: the list holds the newest 200, each said as its line gave it; then
// the server closes, comes back, and the list is still there.
TEST_F(Cluster, TheWholeFixtureThroughARun) {
  std::vector<FixtureLine> fixture = cluster_fixture();
  std::set<std::string> calls, words;
  for (const FixtureLine& f : fixture) {
    if (!f.spot) continue;
    calls.insert("speak " + f.call);
    char mhz[32];
    std::snprintf(mhz, sizeof mhz, "speak %lld.%03lld ", f.hz / 1000000, f.hz / 1000 % 1000);
    words.insert(mhz);
  }
  ClusterStandIn server;
  ASSERT_TRUE(server.start());
  config("CLUSTER=" + server.address() + "\r\nCLUSTERSPEAK=N\r\n");
  LiveZaro z;
  start(z);
  heard(z, kOpening);
  ASSERT_TRUE(server.wait_received("sh/dx 20\n"));
  server.send_fixture(fixture);
  ASSERT_TRUE(server.wait_sent());
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  auto go_through = [&](int* said) {
    std::string keys = "key F3\n";
    for (int i = 0; i < 210; ++i) keys += "key DOWN\n";
    z.send(keys + "key ESC\n");
    heard(z, {"speak ｽﾎﾟｯﾄ ｲﾁﾗﾝ"});
    *said = 0;
    int beeps = 0;
    for (std::string l = z.next_line(); l != "speak Call:"; l = z.next_line()) {
      ASSERT_NE(l, "") << z.err();
      if (l == "beep") {
        ++beeps;
        continue;
      }
      ++*said;
      EXPECT_EQ(calls.count(l), 1u) << l;
      std::string w = z.next_line();
      EXPECT_EQ(words.count(w.substr(0, w.find(' ', 6) + 1)), 1u) << w;
    }
    EXPECT_EQ(*said + beeps, 211);
  };
  int first = 0;
  go_through(&first);
  EXPECT_EQ(first, 200);
  server.hang_up();
  ASSERT_TRUE(z.wait_for(kLost)) << z.err();
  ASSERT_TRUE(z.wait_for(kBack, 30000)) << z.err();
  int again = 0;
  go_through(&again);
  EXPECT_EQ(again, 200);
  z.send("key ESC\n");
  heard(z, {"speak 終了します"});
  EXPECT_EQ(z.finish(), 0) << z.err();
}

// RIGTUNE with a daemon that refuses the tune: the spot is still taken,
// and the refusal is said between keys, its reason in the log.
TEST_F(Cluster, ATuneTheRadioRefusesIsSaid) {
  RigStandIn rig(RigStandIn::kBadFreq);
  rig.bad_freq = "7050000";  // read well; every other command refused
  ASSERT_TRUE(rig.start());
  ClusterStandIn server;
  ASSERT_TRUE(server.start());
  config("CLUSTER=" + server.address() + "\r\nRIG=" + rig.address() + "\r\nRIGTUNE=Y\r\nCLUSTERSPEAK=N\r\n");
  LiveZaro z;
  start(z);
  heard(z, kOpening);
  ASSERT_TRUE(server.wait_received("sh/dx 20\n"));
  server.send(live("JA1XYZ", "7025.0", "JA2ABC", "CW", "1234Z"));
  ASSERT_TRUE(server.wait_sent());
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  z.send("key F3\nkey RET\n");
  heard(z, {"speak ｽﾎﾟｯﾄ ｲﾁﾗﾝ", "speak JA2ABC", "speak 7.025 CW ﾊｼﾞﾒﾃﾉ ｷｮｸﾃﾞｽ ｲﾏ", "speak hRS:",
            "speak ﾑｾﾝｷｦ ｱﾜｾﾗﾚﾏｾﾝﾃﾞｼﾀ"});
  z.send("key ESC\nkey ESC\n");
  heard(z, {kHalfTyped, "speak 終了します"});
  EXPECT_EQ(z.finish(), 0) << z.err();
  EXPECT_NE(z.err().find("zaro: radio: RIG=" + rig.address() + ": F 7025000: RPRT -1"), std::string::npos) << z.err();
}

// Lost, refused and wrong settings: each said once, the run goes on.
TEST_F(Cluster, LostAndBackAndSettingsThatNameNoCluster) {
  struct Case {
    std::string cfg;
    const char* env;
    const char* said;
    const char* logged;
  } cases[] = {
      {"CLUSTER=127.0.0.1\r\n", nullptr, kBadValue, "CLUSTER=127.0.0.1: no port"},
      {"CLUSTER=no-such-host.invalid:7300\r\n", nullptr, kBadValue, "no-such-host.invalid"},
      {"", "127.0.0.1:0", kBadValue, "ZARO_CLUSTER=127.0.0.1:0"},
      {"CLUSTER=127.0.0.1:" + std::to_string(free_tcp_port()) + "\r\nMYCALL=\r\n", nullptr, kNoMycall, "no MYCALL"},
      {"CLUSTER=127.0.0.1:" + std::to_string(free_tcp_port()) + "\r\n", nullptr, kLost, "Connection refused"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cfg);
    fs::remove(dir_ + "/ZARO.DBC");
    fs::remove(dir_ + "/ZARO.DBL");
    config(c.cfg);
    auto e = env_;
    if (c.env) e["ZARO_CLUSTER"] = c.env;
    LiveZaro z;
    ASSERT_TRUE(z.start({kZaro, "ZARO.CFG"}, e, dir_, dir_ + "/trace")) << z.error();
    ASSERT_TRUE(z.wait_for(c.said)) << z.err();
    z.send("key RIGHT\nkey ESC\n");
    heard(z, {"speak Date:", "speak 終了します"});
    EXPECT_EQ(z.finish(), 0) << z.err();
    EXPECT_EQ(count(z, c.said), 1);
    EXPECT_NE(z.err().find(c.logged), std::string::npos) << z.err();
  }

  // Closed by the server: said once, tried again, said when back, logged in again.
  ClusterStandIn server;
  ASSERT_TRUE(server.start());
  config("");
  env_["ZARO_CLUSTER"] = server.address();
  fs::remove(dir_ + "/ZARO.DBC");
  fs::remove(dir_ + "/ZARO.DBL");
  LiveZaro z;
  start(z);
  heard(z, kOpening);
  ASSERT_TRUE(server.wait_received("sh/dx 20\n"));
  server.send("DX de JA1XYZ:     14025.0  JA");  // the middle of a line
  server.hang_up();
  ASSERT_TRUE(z.wait_for(kLost)) << z.err();
  ASSERT_TRUE(z.wait_for(kBack, 30000)) << z.err();
  ASSERT_TRUE(server.wait_received("sh/dx 20\nJA1XYZ\nsh/dx 20\n"));
  server.send(live("JA1XYZ", "14025.0", "JA2ABC", "CW", "1234Z"));
  ASSERT_TRUE(z.wait_for(kSpot));
  heard(z, {"speak JA2ABC", "speak 14.025 CW ﾊｼﾞﾒﾃﾉ ｷｮｸﾃﾞｽ"});
  z.send("key ESC\n");
  heard(z, {"speak 終了します"});
  EXPECT_EQ(z.finish(), 0) << z.err();
  EXPECT_EQ(count(z, kLost), 1);
  EXPECT_EQ(count(z, kBack), 1);
}

// Bad servers: the keys are answered as always, memory stays bounded, and
// nothing is said but the program's texts and what spot lines carried.
TEST_F(Cluster, BadServersHoldNothingUp) {
  std::string flood;
  for (int i = 0; i < 1000; ++i) {
    flood += live("JA1XYZ", (std::to_string(14000 + i % 300) + ".0").c_str(), ("JA" + std::to_string(i % 10) + "FLD").c_str(),
                  "CW", "1234Z");
  }
  struct Case {
    const char* name;
    ClusterStandIn::Greeting greeting;
    std::function<void(ClusterStandIn&)> act;
  } cases[] = {
      {"never a prompt", ClusterStandIn::kNoPrompt, [](ClusterStandIn&) {}},
      {"one byte a second", ClusterStandIn::kNoPrompt,
       [](ClusterStandIn& s) {
         std::string l = live("JA1XYZ", "7025.0", "JA2SLO", "CW", "1234Z");
         for (char c : l) s.send(std::string(1, c), 1000);
       }},
      {"a line of 10 MB", ClusterStandIn::kLogin,
       [](ClusterStandIn& s) { s.send(std::string(10 * 1024 * 1024, 'x') + "\r\n" + live("JA1XYZ", "7025.0", "JA2BIG", "CW", "1234Z")); }},
      {"1000 spots a second", ClusterStandIn::kLogin,
       [&flood](ClusterStandIn& s) {
         for (int sec = 0; sec < 10; ++sec) s.send(flood, 1000);
       }},
      {"closed in the middle of a line", ClusterStandIn::kLogin,
       [](ClusterStandIn& s) {
         s.send("DX de JA1XYZ:     7025.0  JA2");
         s.hang_up();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClusterStandIn server(c.greeting);
    ASSERT_TRUE(server.start());
    config("CLUSTER=" + server.address() + "\r\nCLUSTERSPEAK=Y\r\n");
    fs::remove(dir_ + "/ZARO.DBC");
    fs::remove(dir_ + "/ZARO.DBL");
    LiveZaro z;
    start(z);
    heard(z, kOpening);
    long rss_before = rss_kb(z.pid());
    c.act(server);
    // Two hundred keys at a time, five times over, while the server does its worst.
    for (int round = 0; round < 5; ++round) {
      std::string keys;
      for (int i = 0; i < 100; ++i) keys += "key RIGHT\nkey LEFT\n";
      z.send(keys);
      for (int i = 0; i < 200; ++i) {
        std::string got = z.next_line();
        // Spots may come between any two keys: a spot, its call sign, its words.
        while (got == kSpot || got == kLost || got == kBack || got.rfind("speak JA", 0) == 0 ||
               got.rfind("speak 7.025 CW", 0) == 0 || got.rfind("speak 14.", 0) == 0) {
          got = z.next_line();
        }
        ASSERT_EQ(got, i % 2 ? "speak Call:" : "speak Date:") << i << " stderr: " << z.err();
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    long rss_after = rss_kb(z.pid());
    z.send("key ESC\n");
    ASSERT_TRUE(z.wait_for("speak 終了します"));
    EXPECT_EQ(z.finish(), 0) << z.err();
    // Bounded: lines cut at 1 KB, 200 spots kept (a hang-sized bound; the figure is the benchmark's).
    EXPECT_LT(rss_after - rss_before, 20000) << rss_before << " -> " << rss_after;
    std::printf("%s: resident %ld KB before, %ld KB after; %ld spots said\n", c.name, rss_before, rss_after,
                count(z, kSpot));
    for (const std::string& l : z.seen()) {
      for (char ch : l) EXPECT_NE(ch, '\x1b') << l;
      if (l.rfind("speak JA", 0) == 0) {
        EXPECT_TRUE(l == "speak JA2SLO" || l == "speak JA2BIG" || l.find("FLD") == 9) << l;
      }
    }
    EXPECT_EQ(z.err().find_first_of("\a\x1b"), std::string::npos);
  }
}

}  // namespace
