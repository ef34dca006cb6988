// The real terminal backend, driven as a user drives it: a program runs in a
// private tmux server (80 x 25, TERM=tmux-256color), keys are typed with
// send-keys, and the screen is read with capture-pane. The console probe shows
// the key codes and shift states that the terminal layer makes; zaro itself
// shows that the screen and the dialogue work at a terminal.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "tests/helpers/rig_daemon.h"
#include "tests/helpers/tmux_session.h"
#include "tests/helpers/run_process.h"

namespace {

const std::string kProbe = std::string(ZARO_BINARY_DIR) + "/console_probe";
const std::string kZaro = std::string(ZARO_BINARY_DIR) + "/zaro";

std::string rstrip(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::string repeat(const std::string& s, int n) {
  std::string r;
  for (int i = 0; i < n; ++i) r += s;
  return r;
}

class TmuxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (TmuxSession::tmux_path().empty()) GTEST_SKIP() << "tmux is not installed";
    dir_ = make_temp_dir("tmuxrun");
    trace_ = dir_ + "/trace";
  }
  void TearDown() override {
    if (!dir_.empty()) (void)std::system(("rm -rf '" + dir_ + "'").c_str());
  }
  std::map<std::string, std::string> env() {
    return {{"ZARO_TRACE", trace_}, {"ZARO_SPEECH", "none"}, {"ZARO_FEP", "none"}};
  }
  std::vector<std::string> trace() { return lines_of(without_voice_lines(read_file(trace_))); }
  // Waits until the trace has n lines.
  bool trace_has(size_t n, int ms = kHangMs) {
    return wait_until([&] { return trace().size() >= n; }, ms);
  }
  bool start_probe(TmuxSession& t, int cols = 80, int rows = 25) {
    if (!t.start(kProbe, env(), dir_, cols, rows)) return false;
    return wait_until([&] { return t.capture().find("Probe") != std::string::npos; });
  }
  std::string dir_, trace_;
};

struct KeyCase {
  std::vector<std::string> send;  // send-keys names; a single "-l TEXT" is literal text
  std::vector<std::string> lines; // what the probe traces for them
};

TEST_F(TmuxTest, KeysBecomePc98CodesWithTheirShiftState) {
  TmuxSession t;
  ASSERT_TRUE(start_probe(t)) << t.error();
  const KeyCase cases[] = {
      {{"F1"}, {"key 0x6200 shift 0x00"}},
      {{"F6"}, {"key 0x6700 shift 0x00"}},
      {{"F10"}, {"key 0x6B00 shift 0x00"}},
      {{"F12"}, {"key 0x3F00 shift 0x00"}},    // HELP
      {{"End"}, {"key 0x3F00 shift 0x00"}},    // HELP as well
      {{"S-F6"}, {"key 0x8700 shift 0x01"}},
      {{"S-F1"}, {"key 0x8200 shift 0x01"}},
      {{"S-F10"}, {"key 0x8B00 shift 0x01"}},
      {{"Up"}, {"key 0x3A00 shift 0x00"}},
      {{"Down"}, {"key 0x3D00 shift 0x00"}},
      {{"Left"}, {"key 0x3B00 shift 0x00"}},
      {{"Right"}, {"key 0x3C00 shift 0x00"}},
      {{"C-Up"}, {"key 0x3A00 shift 0x10"}},
      {{"C-Down"}, {"key 0x3D00 shift 0x10"}},
      {{"Home"}, {"key 0x3E00 shift 0x00"}},
      {{"NPage"}, {"key 0x3600 shift 0x00"}},  // ROLL UP
      {{"PPage"}, {"key 0x3700 shift 0x00"}},  // ROLL DOWN
      {{"IC"}, {"key 0x3800 shift 0x00"}},
      {{"DC"}, {"key 0x3900 shift 0x00"}},
      {{"BSpace"}, {"key 0x0E08 shift 0x00"}},
      {{"Tab"}, {"key 0x0F09 shift 0x00"}},
      {{"Enter"}, {"key 0x1C0D shift 0x00"}},
      {{"S-Enter"}, {"key 0x1C0D shift 0x01"}},
      {{"M-Enter"}, {"key 0x1C0D shift 0x01"}},  // Alt+Enter stands in for Shift+Enter
      // ... also where the terminal reports it as modifyOtherKeys (ESC [27;3;13~).
      {{"-H", "1b", "5b", "32", "37", "3b", "33", "3b", "31", "33", "7e"}, {"key 0x1C0D shift 0x01"}},
      {{"Escape"}, {"key 0x001B shift 0x00"}},
      {{"Space"}, {"key 0x3420 shift 0x00"}},
      {{"KP1"}, {"key 0x4A31 shift 0x00"}},
      {{"KP2"}, {"key 0x4B32 shift 0x00"}},
      {{"KP4"}, {"key 0x4634 shift 0x00"}},
      {{"KP6"}, {"key 0x4836 shift 0x00"}},
      {{"KP7"}, {"key 0x4237 shift 0x00"}},
      {{"KP8"}, {"key 0x4338 shift 0x00"}},
      {{"a"}, {"key 0x1D61 shift 0x00"}},
      {{"A"}, {"key 0x1D41 shift 0x01"}},
      {{"W"}, {"key 0x1157 shift 0x01"}},
      {{"1"}, {"key 0x0131 shift 0x00"}},
      // Ctrl+S and Ctrl+Q are keys, not flow control that would stop the screen.
      {{"C-s"}, {"key 0x1E13 shift 0x10"}},
      {{"F2"}, {"key 0x6300 shift 0x00"}},
      {{"C-q"}, {"key 0x1011 shift 0x10"}},
      // Typed kanji and kana: their CP932 bytes, one keystroke each.
      {{"-l", "東ｶ"}, {"key 0x0093 shift 0x00", "key 0x008C shift 0x00", "key 0x00B6 shift 0x00"}},
      // A character with no CP932 form is refused with a beep.
      {{"-l", "é"}, {"beep"}},
      // The keypad in the CSI u form (ESC [57400u is KP_1).
      {{"-H", "1b", "5b", "35", "37", "34", "30", "30", "75"}, {"key 0x4A31 shift 0x00"}},
      // An escape sequence that no table knows is dropped whole: neither an
      // ESC nor typed characters come of it (the next key shows it).
      {{"-H", "1b", "5b", "39", "39", "3b", "39", "7e"}, {}},
      {{"x"}, {"key 0x2A78 shift 0x00"}},
  };
  size_t n = 0;
  for (const KeyCase& c : cases) {
    if (c.send.size() == 2 && c.send[0] == "-l") t.text(c.send[1]);
    else t.keys(c.send);
    n += c.lines.size();
    ASSERT_TRUE(trace_has(n)) << "no answer to " << c.send.back();
    std::vector<std::string> tr = trace();
    for (size_t i = 0; i < c.lines.size(); ++i) {
      EXPECT_EQ(tr[n - c.lines.size() + i], c.lines[i]) << "for " << c.send.back();
    }
  }
}

TEST_F(TmuxTest, ScreenKeepsEveryColumnWhereTheLayoutPutsIt) {
  TmuxSession t;
  ASSERT_TRUE(start_probe(t)) << t.error();
  std::vector<std::string> rows = lines_of(t.capture());
  ASSERT_GE(rows.size(), 16u);
  EXPECT_EQ(rstrip(rows[2]), "   Probe  Input mode                   green");
  // Each line-drawing code keeps two columns: ─ goes on to the right after
  // ┌ ─ ┬, a blank follows ┐ and │.
  EXPECT_EQ(rstrip(rows[3]), "   ┌─────┬───┐");
  EXPECT_EQ(rstrip(rows[4]), "   │     │   │");
  EXPECT_EQ(rstrip(rows[12]), "   東京|");
  EXPECT_EQ(rstrip(rows[13]), "   ← → |");   // one-column arrows are followed by a blank
  EXPECT_EQ(rstrip(rows[14]), "   ｶﾀｶﾅ|");
  // ESC shows nothing, an invalid byte '?', an unmapped pair the two-column 〓.
  EXPECT_EQ(rstrip(rows[15]), "   a[2Jb?c〓d|");
  std::vector<std::string> e = lines_of(t.capture(true));
  ASSERT_GE(e.size(), 3u);
  size_t title = e[2].find("Probe");
  ASSERT_NE(title, std::string::npos);
  EXPECT_NE(e[2].rfind("\x1b[7m", title), std::string::npos) << "title not reverse: " << e[2];
  size_t green = e[2].find("green");
  std::string before = e[2].substr(title, green - title);
  EXPECT_NE(before.find("\x1b[7m"), std::string::npos) << e[2];
  EXPECT_NE(before.find("32m"), std::string::npos) << "not green: " << e[2];
  // Frames are white, normal: no attribute codes on their row.
  EXPECT_EQ(e[3].find("\x1b[7m"), std::string::npos) << e[3];
}

TEST_F(TmuxTest, LineEditingAtTheTerminal) {
  TmuxSession t;
  ASSERT_TRUE(start_probe(t)) << t.error();
  t.keys({"l"});
  ASSERT_TRUE(trace_has(1));
  t.text("JA1東");
  t.keys({"BSpace"});  // the kanji goes whole
  t.text("x");
  t.keys({"Up"});      // passed over
  t.text("ｶ");
  ASSERT_TRUE(wait_until([&] { return lines_of(t.capture())[21].find("JA1xｶ") != std::string::npos; }));
  t.keys({"Enter"});
  // Each character is said as it is typed, the kanji BS took back too; the
  // line itself is said by the probe.
  const std::vector<std::string> want = {"echo J", "echo A", "echo 1", "echo 東", "echo 東",
                                         "echo x", "echo ｶ", "line JA1xｶ", "speak JA1xｶ"};
  ASSERT_TRUE(trace_has(1 + want.size()));
  std::vector<std::string> tr = trace();
  EXPECT_EQ(std::vector<std::string>(tr.begin() + 1, tr.end()), want);
}

TEST_F(TmuxTest, TerminalIsRestoredAtTheEnd) {
  TmuxSession t;
  ASSERT_TRUE(start_probe(t)) << t.error();
  EXPECT_EQ(t.display("#{alternate_on}"), "1");
  t.keys({"q"});
  ASSERT_TRUE(wait_until([&] { return t.exit_code() >= 0; }));
  EXPECT_EQ(t.exit_code(), 0);
  EXPECT_EQ(t.display("#{alternate_on} #{keypad_flag} #{cursor_flag}"), "0 0 1");
}

// SIGINT is no end while the screen is taken: the program has it as Ctrl+C.
TEST_F(TmuxTest, TerminalIsRestoredWhenASignalEndsTheProgram) {
  for (int sig : {SIGTERM, SIGHUP, SIGQUIT, SIGSEGV}) {
    TmuxSession t;
    ASSERT_TRUE(start_probe(t)) << t.error();
    int pid = t.command_pid("console_probe");
    ASSERT_GT(pid, 0);
    kill(pid, sig);
    ASSERT_TRUE(wait_until([&] { return t.exit_code() >= 0; })) << sig;
    if (sig == SIGSEGV) {
      // A crash ends as it would have (a sanitizer's report may take its place).
      EXPECT_NE(t.exit_code(), 0);
    } else {
      EXPECT_EQ(t.exit_code(), 128 + sig) << "ended otherwise than by the signal " << sig;
    }
    EXPECT_EQ(t.display("#{alternate_on} #{keypad_flag} #{cursor_flag}"), "0 0 1") << sig;
  }
}

TEST_F(TmuxTest, SmallTerminalIsSaidOnceAndWorkGoesOn) {
  TmuxSession t;
  ASSERT_TRUE(start_probe(t, 70, 20)) << t.error();
  t.keys({"F1"});
  ASSERT_TRUE(trace_has(2));
  t.resize(60, 20);
  t.keys({"F2"});
  ASSERT_TRUE(trace_has(3));
  std::vector<std::string> tr = trace();
  EXPECT_EQ(tr[0], "speak ｶﾞﾒﾝｶﾞ 80x25ﾖﾘ ﾁｲｻｲﾃﾞｽ");
  EXPECT_EQ(tr[1], "key 0x6200 shift 0x00");
  EXPECT_EQ(tr[2], "key 0x6300 shift 0x00");
}

const char kAskEnd[] = "speak ﾃﾞｰﾀｶﾞ ｱﾘﾏｽ ﾓｳｲﾁﾄﾞ ESCﾃﾞ ｼｭｳﾘｮｳ";

// zaro at the terminal: the Input mode screen as laid out, and the dialogue
// answering F-keys, arrows, Ctrl+arrows, Shift+F6, Shift+F9, Enter, Esc,
// Ctrl+C and typed kanji and kana.
TEST_F(TmuxTest, ZaroInputModeAtTheTerminal) {
  write_file(dir_ + "/ZARO.CFG", "DATA_PATH=./\r\n");
  TmuxSession t;
  ASSERT_TRUE(t.start(kZaro + " ZARO.CFG", env(), dir_)) << t.error();
  auto ends_with = [&](const std::vector<std::string>& want) {
    return wait_until([&] {
      std::vector<std::string> tr = trace();
      if (tr.size() < want.size()) return false;
      return std::equal(want.begin(), want.end(), tr.end() - static_cast<long>(want.size()));
    });
  };
  ASSERT_TRUE(ends_with({"speak Call:"})) << "zaro did not announce Call:";
  ASSERT_TRUE(wait_until([&] { return lines_of(t.capture()).size() >= 12 &&
                                      lines_of(t.capture())[11].find("Call:") != std::string::npos; }));
  std::vector<std::string> rows = lines_of(t.capture());
  const std::string h = "─", v = "│ ";
  EXPECT_EQ(rstrip(rows[2]), "   Zaro   Input mode     Data_Max: 0");
  EXPECT_EQ(rstrip(rows[3]), "   ┌─" + repeat(h, 12) + "┬─" + repeat(h, 18) + "┬─" + repeat(h, 10) + "┬─" +
                                 repeat(h, 14) + "┐");
  EXPECT_EQ(rstrip(rows[4]), "   " + v + "Call:" + std::string(7, ' ') + v + std::string(18, ' ') + v +
                                 std::string(10, ' ') + v + std::string(14, ' ') + "│");
  EXPECT_EQ(rstrip(rows[5]), "   └─" + repeat(h, 12) + "┴─" + repeat(h, 18) + "┴─" + repeat(h, 10) + "┴─" +
                                 repeat(h, 14) + "┘");
  EXPECT_EQ(rstrip(rows[6]), "   ┌─" + repeat(h, 14) + "┬─" + repeat(h, 32) + "┬─" + repeat(h, 10) + "┐");
  EXPECT_EQ(rstrip(rows[7]), "   " + v + std::string(14, ' ') + v + std::string(32, ' ') + v +
                                 std::string(10, ' ') + "│");
  EXPECT_EQ(rstrip(rows[8]), "   ├─" + repeat(h, 14) + "┴─" + repeat(h, 16) + "┬─" + repeat(h, 14) + "┼─" +
                                 repeat(h, 10) + "┤");
  EXPECT_EQ(rstrip(rows[9]), "   " + v + std::string(32, ' ') + v + std::string(14, ' ') + v +
                                 std::string(10, ' ') + "│");
  EXPECT_EQ(rstrip(rows[10]), "   └─" + repeat(h, 32) + "┴─" + repeat(h, 14) + "┴─" + repeat(h, 10) + "┘");
  EXPECT_EQ(rstrip(rows[11]), "   Call:");
  std::string title = lines_of(t.capture(true))[2];
  size_t z = title.find("Zaro");
  ASSERT_NE(z, std::string::npos);
  EXPECT_NE(title.rfind("\x1b[7m", z), std::string::npos) << "title not reverse: " << title;
  EXPECT_EQ(title.find("\x1b[7m", z), std::string::npos) << "reverse after the title: " << title;

  struct Step {
    std::vector<std::string> keys;  // "-l TEXT" as under the probe test
    std::vector<std::string> heard;
  };
  const Step steps[] = {
      {{"Right"}, {"speak Date:"}},
      {{"C-Down"}, {"speak Qra:"}},  // Ctrl+Down is the down arrow
      {{"C-Up"}, {"speak Call:"}},
      {{"F1"}, {"speak Call:"}},
      // Shift+F6 has no character: the text it begins is dropped at RET.
      {{"S-F6"}, {}},
      {{"Enter"}, {"speak Call:"}},
      {{"F12"}, {"speak ｻﾞﾛﾍﾙﾌﾟ ｳｴｼﾀｶｰｿﾙﾃﾞ ﾍﾙﾌﾟﾉﾅｲﾖｰｦｶｸﾆﾝ ﾘﾀｰﾝﾃﾞﾓﾄﾆﾓﾄﾞﾙ", "speak ←→: 項目移動"}},
      {{"Up"}, {"beep", "speak F3: DXｸﾗｽﾀのｽﾎﾟｯﾄ一覧"}},
      {{"Down"}, {"beep", "speak ←→: 項目移動"}},
      {{"Escape"}, {"speak Call:"}},
      // F3 reaches zaro: the spot list, with no cluster named.
      {{"F3"}, {"speak ｽﾎﾟｯﾄｶﾞ ｱﾘﾏｾﾝ", "speak Call:"}},
      {{"Down"}, {"speak Qra:"}},
      {{"Right"}, {"speak Qth:"}},
      {{"Right"}, {"speak JccG:"}},
      {{"Right"}, {"speak ﾒﾓ:"}},
      {{"-l", "東京ｶ"}, {"echo 東", "echo 京", "echo ｶ"}},
      {{"Enter"}, {"echo 東京ｶ", "speak Qsl:"}},
      {{"Left"}, {"speak 東京ｶ"}},
      {{"S-F9"}, {"speak ｲﾝﾌﾟｯﾄ 1 ﾊﾞﾝﾒ ﾃﾞｰﾀ 0 ｹﾝ"}},
      // Ctrl+C with a contact half typed asks, as ESC does; any other key goes on.
      {{"C-c"}, {kAskEnd}},
      {{"Right"}, {"speak Qsl:"}},
      {{"Right"}, {"speak Grid:"}},
      // Typing stops at Ctrl+C and keeps what was typed.
      {{"-l", "pm95"}, {"echo p", "echo m", "echo 9", "echo 5"}},
      {{"C-c"}, {"echo pm95", kAskEnd}},
      {{"Left"}, {"speak Qsl:"}},
      {{"Right"}, {"speak pm95"}},
  };
  for (const Step& s : steps) {
    size_t before = trace().size();
    if (s.keys.size() == 2 && s.keys[0] == "-l") t.text(s.keys[1]);
    else t.keys(s.keys);
    if (s.heard.empty()) {
      // Nothing is heard: give the key time to arrive before the next one.
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
      EXPECT_EQ(trace().size(), before) << "after " << s.keys.back() << ": " << trace().back();
      continue;
    }
    // Exactly these lines, and no more, come from this key.
    ASSERT_TRUE(trace_has(before + s.heard.size())) << "after " << s.keys.back() << ": " << trace().back();
    std::vector<std::string> tr = trace();
    EXPECT_EQ(std::vector<std::string>(tr.begin() + static_cast<long>(before), tr.end()), s.heard)
        << "after " << s.keys.back();
  }
  rows = lines_of(t.capture());
  EXPECT_EQ(rows[9].substr(0, std::string("   │ 東京ｶ").size()), "   │ 東京ｶ");
  EXPECT_EQ(rstrip(rows[11]), "   pm95");  // the question leaves nothing behind
  // A SIGINT sent to the program is Ctrl+C too: it asks, and a second one ends.
  int pid = t.command_pid("zaro");
  ASSERT_GT(pid, 0);
  kill(pid, SIGINT);
  EXPECT_TRUE(ends_with({kAskEnd}));
  t.keys({"C-c"});
  EXPECT_TRUE(ends_with({"speak 終了します"}));
  ASSERT_TRUE(wait_until([&] { return t.exit_code() >= 0; }));
  EXPECT_EQ(t.exit_code(), 0);
  EXPECT_EQ(t.display("#{alternate_on} #{keypad_flag} #{cursor_flag}"), "0 0 1");
}

// A first run at the terminal, in a folder without a control file: the
// offer is on the screen and heard, Enter makes ZARO.CFG from the sample, and
// the run is in Input mode; Esc ends it as ever.
TEST_F(TmuxTest, FirstRunMakesTheControlFileWithEnter) {
  TmuxSession t;
  ASSERT_TRUE(t.start(kZaro, env(), dir_)) << t.error();
  auto last_is = [&](const std::string& want) {
    return wait_until([&] {
      std::vector<std::string> tr = trace();
      return !tr.empty() && tr.back() == want;
    });
  };
  ASSERT_TRUE(last_is("speak ﾘﾀｰﾝﾃﾞ ﾂｸﾘﾏｽ ｴｽｹｰﾌﾟﾃﾞ ｼｭｳﾘｮｳｼﾏｽ")) << t.capture();
  ASSERT_TRUE(wait_until([&] { return t.capture().find("ZARO.CFG がありません") != std::string::npos; }))
      << t.capture();
  EXPECT_NE(t.capture().find("ESC: 終了"), std::string::npos) << t.capture();
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/ZARO.CFG"));
  t.keys({"Enter"});
  ASSERT_TRUE(last_is("speak Call:")) << t.capture();
  std::vector<std::string> tr = trace();
  EXPECT_NE(std::find(tr.begin(), tr.end(), "speak ｾｲｷﾞｮﾌｧｲﾙｦ ﾂｸﾘﾏｼﾀ"), tr.end());
  ASSERT_TRUE(wait_until([&] {
    std::vector<std::string> rows = lines_of(t.capture());
    return rows.size() >= 12 && rows[11].find("Call:") != std::string::npos;
  })) << t.capture();
  EXPECT_EQ(read_file(dir_ + "/ZARO.CFG"), read_file(std::string(ZARO_SOURCE_DIR) + "/packaging/examples/ZARO.CFG"));
  t.keys({"Escape"});
  EXPECT_TRUE(last_is("speak 終了します"));
  ASSERT_TRUE(wait_until([&] { return t.exit_code() >= 0; }));
  EXPECT_EQ(t.exit_code(), 0);
}

// At the terminal too the radio is heard between keys: a frequency tuned
// while no key is pressed is said once it has settled (RIGSPEAK=Y), and the
// keys pressed meanwhile are answered as ever.
TEST_F(TmuxTest, RadioHeardWhileTheTerminalWaitsForAKey) {
  Rigctld rig(free_tcp_port());
  ASSERT_TRUE(rig.start());
  ASSERT_TRUE(rig.set("F 7050000"));
  ASSERT_TRUE(rig.set("M CW 500"));
  write_file(dir_ + "/ZARO.CFG", "DATA_PATH=./\r\nRIG=" + rig.address() + "\r\nRIGSPEAK=Y\r\n");
  TmuxSession t;
  ASSERT_TRUE(t.start(kZaro + " ZARO.CFG", env(), dir_)) << t.error();
  auto last_is = [&](const std::string& want, int ms = kHangMs) {
    return wait_until([&] {
      std::vector<std::string> tr = trace();
      return !tr.empty() && tr.back() == want;
    }, ms);
  };
  ASSERT_TRUE(last_is("speak Call:"));
  // F8 until the worker has read the radio (it reads it every 500 ms).
  for (int i = 0; i < kHangMs / 500; ++i) {
    t.keys({"F8"});
    if (last_is("speak 7.050 CW", 500)) break;
  }
  ASSERT_EQ(trace().back(), "speak 7.050 CW");
  ASSERT_TRUE(rig.set("F 10120000"));
  EXPECT_TRUE(last_is("speak 10.120 CW"));
  t.keys({"Right"});
  EXPECT_TRUE(last_is("speak Date:"));
  t.keys({"Escape"});
  EXPECT_TRUE(last_is("speak 終了します"));
  ASSERT_TRUE(wait_until([&] { return t.exit_code() >= 0; }));
  EXPECT_EQ(t.exit_code(), 0);
}

}  // namespace

namespace {

// Neither a terminal nor a key script: a clear message and no run.
TEST(ConsoleStart, NoTerminalAndNoKeyScript) {
  auto env = current_env();
  env.erase("ZARO_KEYS");
  env["ZARO_SPEECH"] = "none";
  ProcessResult r = run_process({kProbe}, env, "", "", 30);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("no terminal and no key script"), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "");  // nothing of a screen written to a pipe
}

}  // namespace
