// awdconv's command line and its prompt loop, driven through standard input
// as a script drives it.
#include <string>

#include "tests/helpers/aja_records.h"

namespace conv_test {
namespace {

TEST(AwdconvCommandLine, UsageSwitchErrorAndTheSecondCharacter) {
  struct Case {
    std::vector<std::string> args;
    std::string out;
  };
  const std::string usage =
      "\n  usage: awdconv  /t | /b    <return>\n"
      "\t/t :   aja.dbl(binary) -> aja.txt(text)\n"
      "\t/b :  aja.txt(text) -> aja.dbl(binary)\n";
  const std::vector<Case> cases = {
      {{}, usage},
      {{"/x"}, "switch error"},
      {{"/"}, "switch error"},
      {{""}, "switch error"},
      {{"b"}, "switch error"},  // the first character is not looked at; the second is missing
      {{"/b"}, kHeadToList + kPrompt},
      {{"-B", "ignored"}, kHeadToList + kPrompt},
      {{"/bx"}, kHeadToList + kPrompt},
      {{"/t"}, kHeadToText + kPrompt},
      {{"-T"}, kHeadToText + kPrompt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.empty() ? "(none)" : c.args[0]);
    WorkDir w;
    ProcessResult r = w.run("awdconv", c.args, "\033");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, c.out);
  }
}

TEST(AwdconvPromptLoop, AreaAfterAreaUntilEscThenNothingMore) {
  WorkDir w;
  w.put("1AJA.TXT", "A1,a,b\r\n");
  w.put("2AJA.TXT", "A2,c,d\r\n");
  w.put("3AJA.TXT", "A3,e,f\r\n");
  ProcessResult r = w.run("awdconv", {"/b"}, "12\0333");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, kHeadToList + kPrompt + "1   ok\n" + kPrompt + "2   ok\n" + kPrompt);
  EXPECT_EQ(w.get("1AJA.DBL"), aja_rec("A1", "a", "b"));
  EXPECT_EQ(w.get("2AJA.DBL"), aja_rec("A2", "c", "d"));
  EXPECT_FALSE(w.exists("3AJA.DBL"));
}

// A script that ends without ESC ends the run as ESC does; line feeds and
// other control bytes between the areas name no area.
TEST(AwdconvPromptLoop, EndOfInputEndsAndControlBytesArePassedOver) {
  WorkDir w;
  w.put("1AJA.TXT", "A1,a,b\r\n");
  w.put("2AJA.TXT", "A2,c,d\r\n");
  ProcessResult r = w.run("awdconv", {"/b"}, "1\n\r\t2\n");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, kHeadToList + kPrompt + "1   ok\n" + kPrompt + "2   ok\n" + kPrompt);
  EXPECT_EQ(w.get("2AJA.DBL"), aja_rec("A2", "c", "d"));
}

TEST(AwdconvPromptLoop, FailedAreaEndsTheRunAndKeepsEarlierOnes) {
  WorkDir w;
  w.put("1AJA.DBL", aja_rec("A1", "a", "b"));
  ProcessResult r = w.run("awdconv", {"/t"}, "12\033");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, kHeadToText + kPrompt + "1   ok\n" + kPrompt + "2" + "2AJA.DBL  not found");
  EXPECT_EQ(w.get("1AJA.TXT"), "A1,a,b\r\n");
}

// Any key names its area, a letter or a half-width katakana byte too.
TEST(AwdconvPromptLoop, AreaKeyIsAnyCharacter) {
  WorkDir w;
  w.put("aAJA.TXT", "A1,a,b\r\n");
  w.put("\xB1" "AJA.TXT", "A2,c,d\r\n");
  ProcessResult r = w.run("awdconv", {"/b"}, "a\xB1\033");
  EXPECT_EQ(r.out, kHeadToList + kPrompt + "a   ok\n" + kPrompt + "ｱ   ok\n" + kPrompt);
  EXPECT_EQ(w.get("\xB1" "AJA.DBL"), aja_rec("A2", "c", "d"));
}

}  // namespace
}  // namespace conv_test
