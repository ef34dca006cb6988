#include "zaro/message_line.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/speech_console.h"
#include "tests/helpers/headless_console.h"
#include "tests/helpers/global_state.h"
#include "zaro/state.h"

using zaro::g;
using zaro::message_line;

namespace {

using MessageLine = Headless;
using Lines = std::vector<std::string>;

// Row 12 filled with marks, so that what the message line blanks shows.
void mark_row12() { con_show(1, 12, std::string(80, '#').c_str()); }

TEST_F(MessageLine, MessageModeShowsSpeaksAndPlacesTheCursor) {
  start("");  // reading a key would end the run: message mode reads none
  mark_row12();
  // Reverse colour and a hidden cursor go in first, so the later checks pass only if message_line
  // sets both itself.
  con_attr(attr::kGreenReverse);
  con_cursor_hide();
  EXPECT_EQ(message_line("ABCDE", zaro::kMessageShow), 0);

  std::string r = row(12);
  // Column 1 and columns 35-80 keep their marks (1 and 46). Columns 2-34 are blanked before the 5
  // bytes go in at column 4, which leaves 2 blanks before the text and 26 after.
  EXPECT_EQ(r, "#  ABCDE" + std::string(26, ' ') + std::string(46, '#'));
  EXPECT_EQ(con_cursor_col(), 10);  // 5 + 5 bytes
  EXPECT_EQ(con_cursor_row(), 12);
  EXPECT_TRUE(con_screen().cursor_visible());
  EXPECT_EQ(con_screen().attr(), attr::kWhite);
  EXPECT_EQ(attr_at(4, 12), attr::kWhite);
  EXPECT_EQ(attr_at(2, 12), attr::kWhite);
  EXPECT_EQ(trace(), Lines{"speak ABCDE"});
}

TEST_F(MessageLine, DoubleByteTextCountsItsBytes) {
  start("");
  // "登録しました": 12 bytes, 12 columns.
  message_line("\x93o\x98^\x82\xB5\x82\xDC\x82\xB5\x82\xBD", zaro::kMessageShow);
  EXPECT_EQ(row(12).substr(3, 12), sj("登録しました"));
  EXPECT_EQ(con_cursor_col(), 17);
  EXPECT_EQ(trace(), Lines{"speak 登録しました"});
}

TEST_F(MessageLine, ANewMessageBlanksTheLongerOneBefore) {
  start("");
  // 31 characters from column 4 end at column 34, the last one that the next message blanks; a
  // longer text would leave its tail standing.
  message_line("0123456789012345678901234567890", zaro::kMessageShow);
  message_line("OK", zaro::kMessageShow);
  EXPECT_EQ(row(12).substr(0, 40), "   OK" + std::string(35, ' '));
}

struct FieldCase {
  const char* what;
  char first;          // the caller's first byte
  const char* keys;    // the key script typed after it
  int answer;
  std::string text;    // the line buffer's text afterwards
  Lines heard;         // the trace: each character typed, and each one BS took back
  std::string echoed;  // row 12 from column 10 (after "Call:")
};

TEST_F(MessageLine, FieldInput) {
  const FieldCase cases[] = {
      {"a typed text", 'J', "type A1XYZ\nkey RET\n", 0, "JA1XYZ",
       {"echo J", "echo A", "echo 1", "echo X", "echo Y", "echo Z"}, "JA1XYZ  "},
      {"BS then RET: empty", 'J', "key BS\nkey RET\n", -1, "", {"echo J", "echo J"}, "  "},
      {"BS takes the last character back", 'A', "type B\nkey BS\ntype C\nkey RET\n", 0, "AC",
       {"echo A", "echo B", "echo B", "echo C"}, "AC  "},
      {"first byte NUL reads as empty", '\0', "type ABC\nkey RET\n", -1, "", {"echo A", "echo B", "echo C"},
       "ABC "},
      {"after a first byte NUL, BS has nothing to take back: it ends at once", '\0', "key BS\n", -1, "", {},
       "  "},
      {"a text after a first byte NUL stays dropped, BS or not", '\0', "type AB\nkey BS\nkey RET\n", -1,
       "", {"echo A", "echo B", "echo B"}, "A  "},
      {"ESC and TAB are part of the text, and not heard", 'J', "key ESC\nkey TAB\ntype A\nkey RET\n", 0,
       "J\x1B\tA", {"echo J", "echo A"}, "J    A "},
      {"keys without a character are passed over", 'J',
       "key LEFT\nkey F1\nkey INS\nkey SHIFT+F6\ntype A\nkey HOME\nkey RET\n", 0, "JA", {"echo J", "echo A"},
       "JA "},
      {"BS removes a double-byte character whole, and says it", 'J', "type ア\nkey BS\ntype B\nkey RET\n", 0,
       "JB", {"echo J", "echo ア", "echo ア", "echo B"}, "JB  "},
      {"kanji and kana typed", 'J', "type 東ｱ\nkey RET\n", 0, "J\x93\x8C\xB1", {"echo J", "echo 東", "echo ｱ"},
       "J\x93\x8C\xB1 "},
      {"a capital letter is kept as typed", 'j', "type a1B\nkey RET\n", 0, "ja1B",
       {"echo j", "echo a", "echo 1", "echo B"}, "ja1B "},
  };
  for (const FieldCase& c : cases) {
    SCOPED_TRACE(c.what);
    start(c.keys);
    char line[zaro::kLineSize] = {c.first, 0};
    int answer = 0;
    bool ended = runs_out_of_keys([&] { answer = message_line("Call:", zaro::kMessageField, line); });
    EXPECT_FALSE(ended) << "field input waited for a key after its end";
    EXPECT_EQ(answer, c.answer);
    if (c.answer == 0) {
      EXPECT_EQ(std::string(line), c.text);
    } else {
      EXPECT_EQ(line[0], 0);
    }
    // The prompt is not said (the caller said it); what RET put in the field
    // is said by the caller too.
    EXPECT_EQ(trace(), c.heard);
    std::string r = row(12);
    EXPECT_EQ(r.substr(3, 5), "Call:");
    EXPECT_EQ(r.substr(9, c.echoed.size()), c.echoed);
    TearDown();
    SetUp();
  }
}

TEST_F(MessageLine, FieldInputSecondBsEndsAtOnce) {
  // Nothing follows the second BS: reading one more key would end the run.
  start("key BS\nkey BS\n");
  char line[zaro::kLineSize] = {'J', 0};
  int answer = 0;
  EXPECT_FALSE(runs_out_of_keys([&] { answer = message_line("Call:", zaro::kMessageField, line); }));
  EXPECT_EQ(answer, -1);
  EXPECT_EQ(line[0], 0);
  EXPECT_EQ(trace(), (Lines{"echo J", "echo J"}));
}

TEST_F(MessageLine, FieldInputEchoesAndErasesAtTheCursor) {
  // J, A and 1 stand in columns 14, 15 and 16. Two BS go back to 15, 東 takes 15 and 16, and the
  // cursor ends at 17.
  start("type A1\nkey BS\nkey BS\ntype 東\nkey RET\n");
  char line[zaro::kLineSize] = {'J', 0};
  // "Frq&Mode:" is 9 bytes: the cursor and the echo begin at column 14.
  EXPECT_EQ(message_line("Frq&Mode:", zaro::kMessageField, line), 0);
  EXPECT_EQ(std::string(line), "J\x93\x8C");
  EXPECT_EQ(row(12).substr(0, 20), sj("   Frq&Mode: J東    "));
  EXPECT_EQ(con_cursor_col(), 17);
}

TEST_F(MessageLine, FieldInputFirstByteIsALeadByte) {
  // A first key that gave the lead byte of ア (0x83 0x41): its trail comes next.
  start("type A\nkey RET\n");
  char line[zaro::kLineSize] = {'\x83', 0};
  EXPECT_EQ(message_line("Qth:", zaro::kMessageField, line), 0);
  EXPECT_EQ(std::string(line), "\x83\x41");
  EXPECT_EQ(row(12).substr(8, 3), sj("ア "));
}

TEST_F(MessageLine, FieldInputHoldsAtMost63Bytes) {
  // 1 + 61 bytes, then ア would make 64: refused; B makes 63; C is refused.
  start("type " + std::string(61, 'A') + "\ntype ア\ntype B\ntype C\nkey BS\ntype D\nkey RET\n");
  char line[zaro::kLineSize] = {'J', 0};
  EXPECT_EQ(message_line("Call:", zaro::kMessageField, line), 0);
  EXPECT_EQ(std::string(line), "J" + std::string(61, 'A') + "D");
  Lines heard{"echo J"};
  heard.insert(heard.end(), 61, "echo A");
  for (const char* l : {"beep", "echo B", "beep", "echo B", "echo D"}) heard.push_back(l);
  EXPECT_EQ(trace(), heard);
}

TEST_F(MessageLine, LineInput) {
  // With speech on the console's keys, as the program has it: each character
  // the line editor takes in or back is said, the line once RET ends it, and
  // F9 says what is typed so far.
  struct Case {
    const char* keys;
    int answer;
    std::string text;
    Lines heard;  // after the prompt
  } cases[] = {
      {"key RET\n", -1, "", {}},
      {"type JA1\nkey RET\n", 0, "JA1", {"echo J", "echo A", "echo 1", "echo JA1"}},
      {"type JA1\nkey LEFT\nkey F5\nkey BS\ntype 2\nkey RET\n", 0, "JA2",
       {"echo J", "echo A", "echo 1", "echo 1", "echo 2", "echo JA2"}},
      {"type ab\nkey ESC\nkey RET\n", -1, "", {"echo a", "echo b"}},
      {"type 東\nkey F9\nkey BS\nkey F9\nkey RET\n", -1, "",
       {"echo 東", "speak 東", "echo 東", "speak 新しいデータ :"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    start(c.keys);
    speech_attach_console();
    char line[zaro::kLineSize] = "OLD";
    // "新しいデータ :"
    EXPECT_EQ(message_line("\x90V\x82\xB5\x82\xA2\x83" "f\x81[\x83^ :", zaro::kMessageLine, line), c.answer);
    EXPECT_EQ(std::string(line), c.text);
    Lines heard{"speak 新しいデータ :"};
    heard.insert(heard.end(), c.heard.begin(), c.heard.end());
    EXPECT_EQ(trace(), heard);
    // The prompt is 14 bytes: the line is echoed from column 19.
    EXPECT_EQ(row(12).substr(3, 15 + c.text.size()), sj("新しいデータ : ") + c.text);
    TearDown();
    SetUp();
  }
}

TEST_F(MessageLine, EchoOffSaysNothingTyped) {
  setenv("ZARO_ECHO", "off", 1);
  struct Unset { ~Unset() { unsetenv("ZARO_ECHO"); } } unset;
  start("type A\nkey BS\ntype B\nkey RET\ntype JA1\nkey BS\nkey F9\nkey RET\n");
  speech_attach_console();
  char field[zaro::kLineSize] = {'J', 0};
  EXPECT_EQ(message_line("Call:", zaro::kMessageField, field), 0);
  EXPECT_EQ(std::string(field), "JB");
  char line[zaro::kLineSize] = {};
  EXPECT_EQ(message_line("?", zaro::kMessageLine, line), 0);
  EXPECT_EQ(std::string(line), "JA");
  // F9 is an answer, not an echo: it is still heard.
  EXPECT_EQ(trace(), (Lines{"speak ?", "speak JA"}));
}

TEST_F(MessageLine, LineInputHoldsAtMost63Bytes) {
  start("type " + std::string(64, 'x') + "\nkey RET\n");
  char line[zaro::kLineSize] = {};
  EXPECT_EQ(message_line("?", zaro::kMessageLine, line), 0);
  EXPECT_EQ(std::string(line), std::string(63, 'x'));
  EXPECT_EQ(trace(), (Lines{"speak ?", "beep", "echo " + std::string(63, 'x')}));
}

TEST_F(MessageLine, KeyInput) {
  struct Case {
    const char* keys;
    int answer;
  } cases[] = {
      {"key ESC\n", -1},
      {"type 1\n", 49},
      {"key UP\nkey F10\ntype y\n", 'y'},  // keys without a character are passed over
      {"type ｱ\n", 0xB1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    start(c.keys);
    // Half-width ｱ is the single byte 0xB1 and must answer 177, not a negative number, so that -1
    // can mean ESC alone.
    EXPECT_EQ(message_line("OK?", zaro::kMessageKey), c.answer);
    EXPECT_EQ(trace(), Lines{"speak OK?"});
    EXPECT_EQ(row(12).substr(0, 10), "   OK?    ");  // no echo
    EXPECT_EQ(con_cursor_col(), 8);
    TearDown();
    SetUp();
  }
}

TEST_F(MessageLine, SwitchRunPrintsTheMessage) {
  // No console: a switch run.
  setenv("ZARO_TRACE", (dir_ + "/trace").c_str(), 1);
  setenv("ZARO_SPEECH", "none", 1);
  speech_start();
  // message_line does not look at this flag: it prints because con_active() is false, no console
  // having been started.
  g.run.switch_run = true;
  testing::internal::CaptureStdout();
  // "新規ﾃﾞｰﾀ作成しました"
  EXPECT_EQ(message_line("\x90V\x8BK\xC3\xDE\xB0\xC0\x8D\xEC\x90\xAC\x82\xB5\x82\xDC\x82\xB5\x82\xBD",
                         zaro::kMessageShow),
            0);
  std::fflush(stdout);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "新規ﾃﾞｰﾀ作成しました\n");
  EXPECT_EQ(trace(), Lines{"speak 新規ﾃﾞｰﾀ作成しました"});
}

// Each of the twelve fields is tried at its limit and one or more bytes over, where 0 turns to 1.
// Numbers 12 and -1 are outside the limit table and give 0 even for 200 bytes.
TEST(SizeCheck, LimitsByField) {
  struct Case {
    int field;
    std::string text;
    int result;
  } cases[] = {
      {zaro::kFieldCall, std::string(12, 'A'), 0},
      {zaro::kFieldCall, std::string(13, 'A'), 1},
      {zaro::kFieldDate, std::string(11, '1'), 0},
      {zaro::kFieldDate, std::string(12, '1'), 1},
      {zaro::kFieldTime, std::string(6, '1'), 0},
      {zaro::kFieldTime, std::string(7, '1'), 1},
      {zaro::kFieldFrq, std::string(12, '1'), 0},
      {zaro::kFieldFrq, std::string(13, '1'), 1},
      {zaro::kFieldHrs, "599", 0},
      {zaro::kFieldHrs, "5999", 1},
      {zaro::kFieldMrs, "599", 0},
      {zaro::kFieldMrs, "5999", 1},
      {zaro::kFieldQra, std::string(10, 'a'), 0},
      {zaro::kFieldQra, std::string(11, 'a'), 1},
      {zaro::kFieldQth, std::string(32, 'a'), 0},
      {zaro::kFieldQth, std::string(33, 'a'), 1},
      {zaro::kFieldJccg, std::string(8, '1'), 0},
      {zaro::kFieldJccg, std::string(9, '1'), 1},
      {zaro::kFieldMemo, std::string(32, 'm'), 0},
      {zaro::kFieldMemo, std::string(33, 'm'), 1},
      {zaro::kFieldQsl, "J--*", 0},
      {zaro::kFieldQsl, "J--**", 1},
      {zaro::kFieldGrid, "PM95vq", 0},
      {zaro::kFieldGrid, "PM95vqx", 1},
      // Bytes are counted: six double-byte characters are 12 bytes.
      {zaro::kFieldGrid, "\x93\x8C\x8B\x9E\x93\x73\x8D\x60\x8B\xE6\x8B\xE6", 1},
      {zaro::kFieldQth, std::string(16, '\x82') , 0},
      {zaro::kFieldCall, "", 0},
      {12, std::string(200, 'A'), 0},
      {-1, std::string(200, 'A'), 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(zaro::size_check(c.field, c.text.c_str()), c.result)
        << "field " << c.field << ", " << c.text.size() << " bytes";
  }
}

}  // namespace
