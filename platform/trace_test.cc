#include "platform/trace.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include "platform/pc98_keys.h"
#include "platform/speech.h"
#include "tests/helpers/run_process.h"

namespace {

TEST(Trace, SpeakLinesAreUtf8WithControlsEscaped) {
  std::string dir = make_temp_dir("trace");
  std::string path = dir + "/trace";
  setenv("ZARO_TRACE", path.c_str(), 1);
  setenv("ZARO_SPEECH", "none", 1);
  speech_start();
  speak("\x93\x6f\x98\x5e\x82\xb5\x82\xdc\x82\xb5\x82\xbd");  // 登録しました
  speak("\xB6\xBA\xC6QSO");                                    // ｶｺﾆQSO
  speak("a\\b\x1b[2J\x08\x7f" "c");
  speak("\x07");
  speak("");
  const std::string long_name(3000, 'n');  // a formatted text is held whole
  speakf("%s not found", long_name.c_str());
  trace_beep();
  trace_fep(true);
  trace_fep(false);
  speech_end();
  unsetenv("ZARO_TRACE");
  // Where the voice is given another text than the speak line's, a voice
  // line says which, right after it.
  std::string tr = read_file(path);
  EXPECT_NE(tr.find("speak 登録しました\nspeak ｶｺﾆQSO\nvoice ｶｺﾆ QSO\n"
                    "speak a\\\\b\\x1B[2J\\x08\\x7Fc\nvoice A ｴﾝ B 2 J C\n"
                    "speak \\x07\nvoice \nspeak \nspeak n"),
            std::string::npos)
      << tr;
  EXPECT_EQ(without_voice_lines(tr),
            "speak 登録しました\n"
            "speak ｶｺﾆQSO\n"
            "speak a\\\\b\\x1B[2J\\x08\\x7Fc\n"
            "speak \\x07\n"
            "speak \n"
            "speak " + long_name + " not found\n"
            "beep\n"
            "fep on\n"
            "fep off\n");
  unlink(path.c_str());
  rmdir(dir.c_str());
}

}  // namespace

namespace {

// F9 says a field's value again as it was said: with its kind, so that its
// spoken form is the same the second time; so is a value being typed.
TEST(Trace, RepeatedValuesKeepTheirSpokenForm) {
  std::string dir = make_temp_dir("trace");
  std::string path = dir + "/trace";
  setenv("ZARO_TRACE", path.c_str(), 1);
  setenv("ZARO_SPEECH", "none", 1);
  speech_start();
  speech_key(key::kRight);
  speak_as(SpokenKind::kQsl, "J*-");
  speak_as(SpokenKind::kCall, "7K1XYZ/1");
  speech_key(key::kF9);
  speech_repeat();
  // F9 while a field is typed: the text so far as the field's value, or
  // the prompt as a message.
  char typed[8] = "599";
  speech_typing("hRS:", typed, SpokenKind::kDigits);
  speech_key(key::kF9);
  typed[0] = 0;
  speech_key(key::kF9);
  speech_typing(nullptr, nullptr);
  speech_end();
  unsetenv("ZARO_TRACE");
  const std::string once =
      "speak J*-\nvoice ﾙｰﾄ J ｶｰﾄﾞ ｳｹﾄﾘｽﾞﾐ ﾗﾍﾞﾙ ﾐｻｸｾｲ\n"
      "speak 7K1XYZ/1\nvoice 7 K 1 X Y Z ｽﾗｯｼｭ 1\n";
  EXPECT_EQ(read_file(path), once + once + "speak 599\nvoice 5 9 9\nspeak hRS:\nvoice ﾋｽﾞ ﾚﾎﾟｰﾄ\n");
  unlink(path.c_str());
  rmdir(dir.c_str());
}

}  // namespace
