// The radio in whole runs: zaro on the headless console with its keys
// through a FIFO, beside the real rigctld with Hamlib's dummy radio (set with
// rigctl as the operator's radio would be tuned), beside stand-ins that never
// answer or answer garbage, and with RIG values that name no radio.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "common/cp932.h"
#include "tests/helpers/live_run_test.h"
#include "tests/helpers/live_zaro.h"
#include "tests/helpers/rig_daemon.h"
#include "tests/helpers/run_process.h"

namespace fs = std::filesystem;

namespace {

const char kLost[] = "speak ﾑｾﾝｷﾄ ﾂﾅｶﾞﾘﾏｾﾝ";
const char kBack[] = "speak ﾑｾﾝｷﾄ ﾂﾅｶﾞﾘﾏｼﾀ";
const char kBadAnswer[] = "speak ﾑｾﾝｷﾉ ﾍﾝﾄｳｶﾞ ﾖﾒﾏｾﾝ";
const char kBadRig[] = "speak RIGﾉ ｾｯﾃｲｶﾞ ﾏﾁｶﾞｯﾃｲﾏｽ";
const char kNoRadio[] = "speak ﾑｾﾝｷﾄ ﾂﾅｶﾞｯﾃｲﾏｾﾝ";
const char kFreqInstead[] = "speak ﾑｾﾝｷｶﾞ ﾜｶﾗﾅｲﾉﾃﾞ FREQｦ ﾂｶｲﾏｽ";
const std::vector<std::string> kOpening = {"speak 新規ﾃﾞｰﾀ作成しました", "speak ﾃﾞｰﾀ 0 ｹﾝ", "speak ｲﾝﾌﾟｯﾄ",
                                           "speak Call:"};

class Radio : public LiveRunTest {
 protected:
  void SetUp() override {
    open_run("radio");
    env_.erase("ZARO_RIG");
  }
  void config(const std::string& extra) {
    write_file(dir_ + "/ZARO.CFG", "DATA_PATH=./\r\nFREQ=21.000_SSB\r\nRSNUM=599\r\n" + extra);
  }
  // F8 until it says `want` (the worker polls every 500 ms).
  void f8_until(LiveZaro& z, const std::string& want) {
    for (int i = 0; i < kHangMs / 200; ++i) {
      z.send("key F8\n");
      std::string got = z.next_line();
      if (got == want) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    FAIL() << "F8 never said " << want;
  }
  // A contact from the Call to F10, with hRS and mRS by RET.
  void contact(LiveZaro& z, const std::string& call, const std::vector<std::string>& after_call) {
    z.send("type " + call + "\nkey RET\n");
    heard(z, after_call);
    heard(z, {"speak hRS:"});
    z.send("key RET\nkey RET\nkey F10\n");
    heard(z, {"speak mRS:", "speak Qra:", "beep", "speak 登録しました", "speak Call:"});
  }
  std::vector<std::string> frq_of_log() {
    std::string problem;
    std::vector<std::string> out;
    for (const LogRecord& r : read_log(dir_ + "/ZARO.DBC", dir_ + "/ZARO.DBL", &problem)) {
      out.push_back(cp932_to_utf8(r.field[3]));
    }
    EXPECT_EQ(problem, "");
    return out;
  }
  long count(LiveZaro& z, const std::string& line) {
    return std::count(z.seen().begin(), z.seen().end(), line);
  }

};

// Enter on an empty Frq&Mode takes the radio's frequency and mode, and says
// what it took before the next field.
TEST_F(Radio, ReturnTakesTheRadiosFrequencyAndSaysIt) {
  Rigctld rig(free_tcp_port());
  ASSERT_TRUE(rig.start());
  ASSERT_TRUE(rig.set("F 7050000"));
  ASSERT_TRUE(rig.set("M CW 500"));
  config("RIG=" + rig.address() + "\r\n");
  env_.erase("ZARO_ECHO");  // the default
  LiveZaro z;
  start(z);
  heard(z, kOpening);
  f8_until(z, "speak 7.050 CW");
  z.send("key RIGHT\nkey RIGHT\nkey RIGHT\nkey RET\n");
  heard(z, {"speak Date:", "speak Time:", "speak Frq&Mode:", "echo 7.050_CW", "speak hRS:"});
  // The contact holds a text now: ESC asks first.
  z.send("key ESC\nkey ESC\n");
  heard(z, {"speak ﾃﾞｰﾀｶﾞ ｱﾘﾏｽ ﾓｳｲﾁﾄﾞ ESCﾃﾞ ｼｭｳﾘｮｳ", "speak 終了します"});
  EXPECT_EQ(z.finish(), 0) << z.err();
}

TEST_F(Radio, FrequencyAndModeFromTheRealDaemonLostAndFoundAgain) {
  Rigctld rig(free_tcp_port());
  ASSERT_TRUE(rig.start());
  ASSERT_TRUE(rig.set("F 7050000"));
  ASSERT_TRUE(rig.set("M CW 500"));
  config("RIG=" + rig.address() + "\r\n");
  LiveZaro z;
  start(z);
  heard(z, kOpening);
  f8_until(z, "speak 7.050 CW");

  // The follow-ups take the radio's Frq&Mode; RET on an empty field too.
  z.send("type ja1abc\nkey RET\n");
  heard(z, {"speak hRS:"});
  z.send("key LEFT\nkey RET\nkey LEFT\nkey RET\nkey LEFT\n");
  heard(z, {"speak 7.050_CW", "speak hRS:", "speak Frq&Mode:", "speak hRS:", "speak 7.050_CW"});
  z.send("key RIGHT\nkey RET\nkey RET\nkey F10\n");
  heard(z, {"speak hRS:", "speak mRS:", "speak Qra:", "beep", "speak 登録しました", "speak Call:"});
  // F8 in View mode too, with no announcement after it.
  z.send("key HOME\nkey F8\nkey HOME\n");
  heard(z, {"speak ﾋﾞｭｰ      ", "speak JA1ABC", "speak 7.050 CW", "speak ｲﾝﾌﾟｯﾄ", "speak Call:"});

  // Tuned to 20 m USB: heard on F8, taken by the next contact, and the
  // station is worked before on another band.
  ASSERT_TRUE(rig.set("F 14074000"));
  ASSERT_TRUE(rig.set("M USB 2400"));
  f8_until(z, "speak 14.074 SSB");
  contact(z, "ja1abc", {"beep", "beep", "speak ｶｺﾆQSOｶﾞｱﾘﾏｽ", "speak ｺﾉﾊﾞﾝﾄﾞﾊ ﾊｼﾞﾒﾃﾃﾞｽ"});

  // The daemon dies: said once, between keys; the next contact has FREQ.
  rig.stop();
  ASSERT_TRUE(z.wait_for(kLost)) << z.err();
  z.send("key F8\n");
  heard(z, {kNoRadio});
  contact(z, "jh1new", {kFreqInstead});
  std::this_thread::sleep_for(std::chrono::milliseconds(700));

  // Started again: found again within the retry time, and said so.
  ASSERT_TRUE(rig.start());
  ASSERT_TRUE(rig.set("F 7050000"));
  ASSERT_TRUE(rig.set("M CW 500"));
  ASSERT_TRUE(z.wait_for(kBack)) << z.err();
  f8_until(z, "speak 7.050 CW");
  z.send("key ESC\n");
  heard(z, {"speak 終了します"});
  EXPECT_EQ(z.finish(), 0) << z.err();
  EXPECT_EQ(count(z, kLost), 1);
  EXPECT_EQ(count(z, kBack), 1);
  // The run's log (standard error, the log file at the terminal) says why.
  const std::string logged = "zaro: radio: RIG=" + rig.address() + ": ";
  EXPECT_NE(z.err().find(logged), std::string::npos) << z.err();
  EXPECT_NE(z.err().find(logged + "answers again\n"), std::string::npos) << z.err();
  EXPECT_EQ(frq_of_log(), (std::vector<std::string>{"7.050_CW", "14.074_SSB", "21.000_SSB"}));
}

TEST_F(Radio, RigspeakSaysTheSettledFrequencyBetweenKeys) {
  Rigctld rig(free_tcp_port());
  ASSERT_TRUE(rig.start());
  ASSERT_TRUE(rig.set("F 7050000"));
  ASSERT_TRUE(rig.set("M CW 500"));
  config("RIG=" + rig.address() + "\r\nRIGSPEAK=Y\r\n");
  LiveZaro z;
  start(z);
  heard(z, kOpening);
  f8_until(z, "speak 7.050 CW");
  // Tuned with no key pressed: said by itself, once it has settled.
  ASSERT_TRUE(rig.set("F 7010000"));
  heard(z, {"speak 7.010 CW"});
  // It answers no key: F9 says again the answer to the last key (F8), not it.
  z.send("key F9\n");
  heard(z, {"speak 7.050 CW"});
  ASSERT_TRUE(rig.set("M LSB 2400"));
  ASSERT_TRUE(rig.set("F 3520000"));
  heard(z, {"speak 3.520 SSB"});
  z.send("key ESC\n");
  heard(z, {"speak 終了します"});
  EXPECT_EQ(z.finish(), 0) << z.err();
}

// Stand-ins that never answer or answer garbage: the keys go on at full
// speed while the worker waits, the contact has FREQ, the operator is told
// once, and the run ends at once.
TEST_F(Radio, SilentAndGarbageDaemonsHoldNothingUp) {
  struct Case {
    RigStandIn::Kind kind;
    const char* told;
  } cases[] = {{RigStandIn::kSilent, kLost}, {RigStandIn::kGarbage, kBadAnswer}, {RigStandIn::kStream, kBadAnswer}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.told);
    RigStandIn stand_in(c.kind);
    ASSERT_TRUE(stand_in.start());
    config("RIG=" + stand_in.address() + "\r\n");
    fs::remove(dir_ + "/ZARO.DBC");
    fs::remove(dir_ + "/ZARO.DBL");
    LiveZaro z;
    start(z);
    heard(z, kOpening);
    // Two hundred keys in one go, all answered, then a contact.
    std::string keys;
    for (int i = 0; i < 100; ++i) keys += "key RIGHT\nkey LEFT\n";
    z.send(keys);
    // The note may come between any two of them.
    for (int i = 0; i < 200; ++i) {
      std::string got = z.next_line();
      if (got == c.told) got = z.next_line();
      ASSERT_EQ(got, i % 2 ? "speak Call:" : "speak Date:") << i;
    }
    if (c.kind == RigStandIn::kSilent) {
      // Every key was answered while the worker still waited the 2 s for
      // the daemon's first answer: none of them waited with it.
      EXPECT_EQ(count(z, c.told), 0);
      contact(z, "ja1abc", {kFreqInstead});
    }
    if (count(z, c.told) == 0) {
      ASSERT_TRUE(z.wait_for(c.told)) << z.err();
    }
    if (c.kind != RigStandIn::kSilent) contact(z, "ja1abc", {kFreqInstead});
    z.send("key F8\nkey ESC\n");
    heard(z, {kNoRadio, "speak 終了します"});
    EXPECT_EQ(z.finish(), 0) << z.err();
    EXPECT_EQ(count(z, c.told), 1);
    EXPECT_EQ(frq_of_log(), std::vector<std::string>{"21.000_SSB"});
    if (c.kind == RigStandIn::kGarbage) {
      // The daemon's bytes reach the run's log escaped, never as themselves.
      EXPECT_EQ(z.err().find('\x01'), std::string::npos) << z.err();
      EXPECT_NE(z.err().find("not an answer line: \\x01\xFFhello there"), std::string::npos) << z.err();
    }
    if (c.kind == RigStandIn::kStream) {
      EXPECT_NE(z.err().find("answer too long"), std::string::npos) << z.err();
    }
  }
}

// RIG values and answers that give no radio: one clear note, FREQ as
// without a radio, and nothing stops.
TEST_F(Radio, BadValuesAndBadAnswersAreSaidOnce) {
  RigStandIn bad_freq(RigStandIn::kBadFreq), huge_freq(RigStandIn::kBadFreq), bad_mode(RigStandIn::kBadMode),
      refuses(RigStandIn::kRefuses);
  huge_freq.bad_freq = "99999999999999999";
  ASSERT_TRUE(refuses.start());
  ASSERT_TRUE(bad_freq.start());
  ASSERT_TRUE(huge_freq.start());
  ASSERT_TRUE(bad_mode.start());
  struct Case {
    std::string rig;
    const char* where;  // "cfg" or "env"
    const char* told;
  } cases[] = {
      {"localhost", "cfg", kBadRig},
      {"127.0.0.1:70000", "cfg", kBadRig},
      {":4532", "env", kBadRig},
      {"\x1b]2;OWNED\a:4532", "env", kBadRig},  // (the run's log has it escaped)
      {"no-such-host.invalid:4532", "cfg", kBadRig},
      {bad_freq.address(), "cfg", kBadAnswer},
      {huge_freq.address(), "env", kBadAnswer},
      {bad_mode.address(), "cfg", kBadAnswer},
      // No daemon there at start; a daemon whose radio does not answer it.
      {"127.0.0.1:" + std::to_string(free_tcp_port()), "cfg", kLost},
      {refuses.address(), "env", kLost},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rig);
    fs::remove(dir_ + "/ZARO.DBC");
    fs::remove(dir_ + "/ZARO.DBL");
    if (std::string(c.where) == "env") {
      config("RIG=127.0.0.1:1\r\n");  // ZARO_RIG wins over it
      env_["ZARO_RIG"] = c.rig;
    } else {
      config("RIG=" + c.rig + "\r\n");
      env_.erase("ZARO_RIG");
    }
    LiveZaro z;
    start(z);
    heard(z, kOpening);
    // A name lookup takes as long as the machine's resolver does.
    ASSERT_TRUE(z.wait_for(c.told)) << z.err();
    contact(z, "ja1abc", {kFreqInstead});
    z.send("key F8\nkey ESC\n");
    heard(z, {kNoRadio, "speak 終了します"});
    EXPECT_EQ(z.finish(), 0) << z.err();
    EXPECT_EQ(count(z, c.told), 1);
    EXPECT_EQ(frq_of_log(), std::vector<std::string>{"21.000_SSB"});
    // The run's log names the value and why it gave no radio.
    std::string shown = c.rig;
    for (auto [raw, escaped] : {std::pair<std::string, std::string>{"\x1b", "\\x1b"}, {"\a", "\\x07"}}) {
      for (size_t at; (at = shown.find(raw)) != std::string::npos;) shown.replace(at, raw.size(), escaped);
    }
    std::string logged = std::string("zaro: radio: ") + (std::string(c.where) == "env" ? "ZARO_RIG=" : "RIG=") + shown + ": ";
    EXPECT_NE(z.err().find(logged), std::string::npos) << z.err();
    EXPECT_EQ(z.err().find('\x1b'), std::string::npos) << z.err();
  }
}

// A contact whose Frq&Mode is FREQ's because the radio named is not known
// says so; once the daemon is back on another frequency, the next contact
// takes that one.
TEST_F(Radio, FreqInPlaceOfTheRadioIsSaidAndTheRadioBackIsUsedAgain) {
  Rigctld rig(free_tcp_port());
  ASSERT_TRUE(rig.start());
  ASSERT_TRUE(rig.set("F 7050000"));
  ASSERT_TRUE(rig.set("M CW 500"));
  config("RIG=" + rig.address() + "\r\n");
  LiveZaro z;
  start(z);
  heard(z, kOpening);
  f8_until(z, "speak 7.050 CW");
  rig.stop();
  ASSERT_TRUE(z.wait_for(kLost)) << z.err();
  contact(z, "jh1new", {kFreqInstead});
  ASSERT_TRUE(rig.start());
  ASSERT_TRUE(rig.set("F 7100000"));
  ASSERT_TRUE(rig.set("M USB 2400"));
  ASSERT_TRUE(z.wait_for(kBack)) << z.err();
  contact(z, "ja1abc", {});
  z.send("key ESC\n");
  heard(z, {"speak 終了します"});
  EXPECT_EQ(z.finish(), 0) << z.err();
  EXPECT_EQ(count(z, kFreqInstead), 1);
  EXPECT_EQ(frq_of_log(), (std::vector<std::string>{"21.000_SSB", "7.100_SSB"}));
}

}  // namespace

