// Every text the platform layer says itself (the console's notice of a
// small screen, speech's notices of a change of voice), in one place, each
// beside its readable form in texts.cc. The program's own texts are in
// zaro/texts.h.
#pragma once

namespace platform_text {

extern const char kScreenTooSmall[];  // "ｶﾞﾒﾝｶﾞ 80x25ﾖﾘ ﾁｲｻｲﾃﾞｽ"
extern const char kSpeechOff[];       // "ｵﾝｾｲｶﾞ ﾂｶｴﾏｾﾝ"
extern const char kToEspeak[];        // "ｽﾋﾟｰﾁｻｰﾊﾞｰｶﾞ ｵｳﾄｳｼﾏｾﾝ ﾅｲｿﾞｳﾉｺｴﾃﾞ ﾖﾐﾏｽ"
extern const char kBackToServer[];    // "ｽﾋﾟｰﾁｻｰﾊﾞｰﾆ ﾓﾄﾞﾘﾏｼﾀ"
extern const char kBackToEspeak[];    // "ﾅｲｿﾞｳﾉｺｴﾆ ﾓﾄﾞﾘﾏｼﾀ"

}  // namespace platform_text
